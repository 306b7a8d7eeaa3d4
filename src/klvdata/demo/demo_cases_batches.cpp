// The demo's unposted batches of particular cases: a repeating and a secure batch, prepaid
// invoices, invoices on a purchase order's commitment, each invoice with its lines.
#include "klvdata/demo/demo_cases_writer.hpp"

namespace klvdata::demo::cases {

// The commitment of `def`'s invoice (in APIB): one line of the whole amount for each of
// its lines, and a second one not billed yet.
std::vector<klv::rt::Long> Cases::commitment_lines(const InvoiceDef& def) {
  POMASTER.clear();
  POM.PONumber = def.commitment;
  POM.VendorID = static_cast<std::int32_t>(def.vendor);
  POM.DefaultJob = kCaseJob;
  POM.InvoiceNumber = def.lines.front().code;
  POM.IssueDate = c_.today - 60;
  POM.PreparedDate = POM.IssueDate;
  POM.Active = 1;
  POM.SubCommitment = 1;
  must(POMASTER.add(), POMASTER);
  APIB.POID = static_cast<klv::rt::ULong>(POM.POID);
  APIB.PurchaseOrderID = def.commitment;
  std::vector<klv::rt::Long> ids;
  int seq = 0;
  auto line = [&](const std::string& description, Cents amount) {
    PODETAIL.clear();
    POD.POID = POM.POID;
    POD.SequenceNo = ++seq;
    POD.DetailType = "Job";
    POD.JobID = kCaseJob;
    POD.CostCode = def.lines.front().code;
    POD.Description = description;
    POD.UnitName = "LS";
    POD.QtyOrdered.set_units(10000);
    POD.PreTaxAmount.set_units(amount);
    POD.TotalAmount.set_units(amount);
    must(PODETAIL.add(), PODETAIL);
    ids.push_back(POD.DetailID);
  };
  Cents rest = 0;
  for (const LineDef& l : def.lines) {
    line(l.description, l.amount * 2);
    rest += l.amount;
  }
  line("Closeout and punch list", rest);
  // The order's amount, and what it commits on the budget line until it is billed.
  Cents committed = rest;
  for (const LineDef& l : def.lines) committed += l.amount * 2;
  POM.POAmount.set_units(committed);
  must(POMASTER.put(), POMASTER, "update a row of");
  JCCOST.clear();
  JCC.JobID = kCaseJob;
  JCC.EntryMask = def.lines.front().code;
  JCC.CostType = std::string(def.lines.front().code).substr(5);
  must(JCCOST.get(JCCOST.KeyJobCodeType), JCCOST, "read a row of");
  JCC.CommittedCost.set_units(JCC.CommittedCost.units() + committed);
  must(JCCOST.put(), JCCOST, "update a row of");
  return ids;
}

void Cases::batch(const char* description, const char* user, int secure, bool repeating,
                  const std::vector<InvoiceDef>& invoices) {
  const int id = c_.next_batch + static_cast<int>(s_.batches);
  APBATCH.clear();
  APB.BatchID = static_cast<klv::rt::UShort>(id);
  APB.SortID = static_cast<klv::rt::ULong>(id);
  APB.UserID = user;
  APB.Description = description;
  APB.SECURE = static_cast<klv::rt::Byte>(secure);
  APB.DEFAULTDETAILTYPE = "Job";
  APB.DEFAULTINVOICETYPE = "T";
  APB.DefaultCostType = "M";
  APB.CheckingAccount = kChecking;
  APB.CreditCardAccount = kCard;
  APB.WARNOVERBUDGET = 1;
  APB.WarnPrepaid = 1;
  APB.TAXABLETRUEBYDEFAULT = 1;
  if (repeating) {
    APB.REPEATING = 1;
    APB.FREQUENCYTYPE = 1;  // months
    APB.FREQUENCY2 = 1;
    APB.DATELASTPOSTING = klv::rt::date(klv::rt::month(c_.today) - 1, 1, klv::rt::year(c_.today));
  }
  must(APBATCH.add(), APBATCH);
  ++s_.batches;
  for (const InvoiceDef& inv : invoices) invoice(id, inv);
}

void Cases::invoice(int batch, const InvoiceDef& def) {
  const Date date = UnpostedInvoiceDate(c_.today, def.days_ago);
  APINVB.clear();
  APIB.InvoiceID = invoice_id_++;
  APIB.BatchNo = std::to_string(batch);
  APIB.VendorID = def.vendor;
  APIB.Type = def.type;
  APIB.InvoiceNo = def.number;
  APIB.InvoiceDate = date;
  APIB.EnterDate = c_.today;
  APIB.DueDate = date + 30;
  APIB.Terms = "Net 30";
  APIB.PayStatusFlag = "O";
  APIB.Description = def.lines.front().description;
  APIB.APAccount = kPayable;
  APIB.SPAccount = kRetention;
  APIB.LineItemCheckStub = 1;
  APIB.UPBINVOICEID = def.billing;
  if (std::string(def.lines.front().type) == "Job") {
    APIB.JobID = def.lines.front().job ? def.lines.front().job : kCaseJob;
    APIB.CostCode = def.lines.front().code;
  } else if (def.releases) {
    APIB.JobID = def.release_job;
    APIB.CostCode = def.release_code;
  }
  const std::vector<klv::rt::Long> commitment = def.commitment ? commitment_lines(def) : std::vector<klv::rt::Long>{};
  Cents pre = 0, tax = 0, use_tax = 0, pst = 0;
  std::vector<std::pair<std::uint32_t, Cents>> line_totals;
  for (const LineDef& l : def.lines) {
    // Canada: the job's province (British Columbia) adds its PST to taxable job lines.
    const Cents line_pst = c_.canada && l.tax && std::string(l.type) == "Job" ? (l.amount * 700 * 2 / 10000 + 1) / 2 : 0;
    APDETB.clear();
    APDB.DetailID = detail_id_++;
    APDB.InvoiceID = APIB.InvoiceID;
    APDB.DetailType = l.type;
    APDB.Description = l.description;
    APDB.Amount.set_units(l.amount);
    APDB.TaxAmount.set_units(l.tax);
    APDB.PSTAmount.set_units(line_pst);
    APDB.TotalAmount.set_units(l.amount + l.tax + line_pst);
    APDB.UseTax.set_units(l.use_tax);
    APDB.Taxable = l.tax ? 1 : 0;
    APDB.Quantity.set_units(l.quantity * 10000);
    APDB.UnitCost = money(l.amount / (l.quantity ? l.quantity : 1));
    APDB.UnitName = l.unit;
    APDB.ControlAccount = l.account;
    const std::string type = l.type;
    if (l.change_order) {
      APDB.ChangeOrder = "CO-001";
      APDB.ChangeOrderID = change_order_line_;
    }
    if (type == "Job" && def.commitment) {
      APDB.JobID = kCaseJob;
      APDB.CostCode = l.code;
      APDB.AccountDisplay = std::string("Job: ") + kCaseJob + " " + l.code;
    } else if (type == "Job") {
      const char* job = l.job ? l.job : kCaseJob;
      APDB.JobID = job;
      APDB.CostCode = l.code;
      APDB.AccountDisplay = std::string("   (J ") + job + " " + l.code + ") " + l.description;
    } else if (type == "Equipment") {
      APDB.EquipmentID = l.equipment;
      APDB.CostCategory = l.category;
      APDB.AccountDisplay = std::string("   (E ") + l.equipment + " " + l.category + ") " + l.description;
    } else if (type == "Inventory") {
      APDB.ItemID = l.item;
      APDB.LocationID = "MAIN";
      APDB.BinID = "YARD";
      APDB.AccountDisplay = std::string("   (I ") + l.item + ") " + l.description;
      if (l.serial) {
        const auto serial_id = static_cast<klv::rt::Long>(
            highest(INSERIAL, INSERIAL.KeySerialID, [] { return static_cast<std::int64_t>(INS.SerialID); }) + 1);
        INSERIAL.clear();
        INS.SerialID = serial_id;
        INS.SerialNo = l.serial;
        must(INSERIAL.add(), INSERIAL);
        APDB.SerialID = static_cast<klv::rt::ULong>(INS.SerialID);
      }
    } else {
      APDB.AccountDisplay = std::string("   (A ") + l.account + ") " + l.description;
    }
    if (def.releases) {
      APDB.RecInvID = static_cast<klv::rt::ULong>(def.releases);
      APDB.AmtRec.set_units(l.amount);
    }
    if (def.prepaid) APDB.Payments.set_units(l.amount + l.tax + line_pst);
    must(APDETB.add(), APDETB);
    ++s_.lines;
    if (def.commitment) {
      const std::size_t n = line_totals.size();
      POREC.clear();
      POR.DetailID = static_cast<klv::rt::ULong>(commitment.at(n));
      POR.InvoiceID = APIB.InvoiceID;
      POR.LinkType = "I";
      POR.TotalThisInvoice.set_units(l.amount);
      must(POREC.add(), POREC);
    }
    line_totals.emplace_back(APDB.DetailID, l.amount + l.tax + line_pst);
    pre += l.amount;
    tax += l.tax;
    pst += line_pst;
    use_tax += l.use_tax;
  }
  const Cents total = pre + tax + pst;
  APIB.PreTaxAmount.set_units(pre);
  APIB.Tax.set_units(tax);
  APIB.PSTAMOUNT.set_units(pst);
  if (pst) APIB.PSTPROVINCE = "BC";
  APIB.USETAX.set_units(use_tax);
  APIB.ApprovedAmount.set_units(total);
  if (std::string(def.type) == "S") APIB.Retention.set_units(total / 10);
  APIB.BackChargeAccountType = "None";
  if (def.backcharge) {
    APIB.BackChargeAccountType = "G/L Account";
    APIB.BackChargeAccount = "5100";
    APIB.BackCharged.set_units(def.backcharge);
  }
  APIB.RemitToID = def.remit_to;
  if (def.hold) {
    APIB.HoldPayment = 1;
    APIB.HoldReason = def.hold;
  }
  if (def.prepaid) {
    APIB.Prepaid = static_cast<klv::rt::Byte>(def.prepaid);
    APIB.PaidDate = date;
    APIB.CheckNo = def.check;
    APIB.CheckingAccount = def.prepaid == 2 ? kCard : kChecking;
    APIB.Payments.set_units(total);
    APIB.ChecksPrinted = static_cast<klv::rt::Byte>(def.checks_printed);
    // The payment and its share on every line.
    APINVPMB.clear();
    APIPB.RecordID = static_cast<klv::rt::ULong>(++s_.prepaid);
    APIPB.VendorID = def.vendor;
    APIPB.InvoiceID = APIB.InvoiceID;
    APIPB.PaidDate = date;
    APIPB.Posted = 0;
    APIPB.CheckNo = def.check;
    APIPB.CheckingAccount = APIB.CheckingAccount;
    APIPB.AmountPaid.set_units(total);
    APIPB.JobID = APIB.JobID;
    APIPB.APAccount = kPayable;
    APIPB.HandCheck = def.prepaid == 1 ? 1 : 0;
    must(APINVPMB.add(), APINVPMB);
    for (const auto& [detail, amount] : line_totals) {
      APDETPMB.clear();
      APDPB.RecordID = static_cast<klv::rt::ULong>(++shares_);
      APDPB.DetailID = detail;
      APDPB.APIPID = APIPB.RecordID;
      APDPB.CheckNo = def.check;
      APDPB.AmountPaid.set_units(amount);
      must(APDETPMB.add(), APDETPMB);
    }
  }
  must(APINVB.add(), APINVB);
  ++s_.invoices;
  if (def.note) {
    NOTES.clear();
    NOTE.FileName = "APInvB";
    NOTE.EntityID = std::to_string(static_cast<unsigned long>(APIB.InvoiceID));
    NOTE.Date = c_.today;
    NOTE.Heading = "Approval";
    NOTE.Note = def.note;
    NOTE.UserID = "ADM";
    must(NOTES.add(), NOTES);
  }
}

void Cases::batches() {
  auto job_line = [](const char* code, const char* description, Cents amount, Cents tax = 0) {
    LineDef l{"Job", "5100", code, description, amount};
    l.tax = tax;
    return l;
  };
  // A monthly repeating batch: rent and a yard lease.
  batch("Monthly rent and leases", "ADM", 0, true,
        {{supplier_, "T", "RENT-MONTHLY", 5, {{"G/L Account", "6100", "", "Office rent", 450000}}},
         {supplier2_, "T", "LEASE-YARD", 5, {{"G/L Account", "6100", "", "Equipment yard lease", 125000}}}});
  // The clerk's batches: others may look but not change (1), or not even look (2).
  batch("Clerk - supplier invoices", "CLK", 1, false,
        {{supplier_, "T", "CLK-1001", 3, {job_line("03300M", "Cast-in-Place Concrete", 184550, tax(184550))}},
         {supplier2_, "T", "CLK-1002", 2, {job_line("01500E", "Temporary Facilities", 42000)}}});
  batch("Clerk - private", "CLK", 2, false,
        {{supplier_, "T", "CLK-2001", 1, {{"G/L Account", "6500", "", "Office supplies", 8725}}}});
  // Prepaid invoices (hand check, a printed instant check, a credit card), a unit-price
  // billing, equipment, inventory and use-tax lines, and a note on an invoice.
  LineDef fuel{"Equipment", "5300", "", "Diesel, 180 gal", 72000};
  fuel.equipment = "EX-200";
  fuel.category = "FUEL";
  fuel.quantity = 180;
  fuel.unit = "GAL";
  LineDef rebar{"Inventory", "5100", "", "Rebar #4, 20 ft", 48750, tax(48750)};
  rebar.item = "REBAR-4";
  rebar.quantity = 50;
  rebar.unit = "EA";
  LineDef use{"Job", "5100", "03300M", "Form ties (no sales tax charged)", 64000};
  use.use_tax = c_.canada ? 4480 : 4640;  // accrued as use tax: 7.25 % (in Canada the 7 % PST self-assessed)
  LineDef slab = job_line("03300M", "Added slab thickness, loading dock", 142500, tax(142500));
  slab.change_order = true;
  LineDef billed = job_line("03300S", "Concrete placement, 120 CY at 85.00", 1020000);
  billed.quantity = 120;
  billed.unit = "CY";
  InvoiceDef hand{supplier_, "T", "HC-3001", 4, {job_line("01500E", "Temporary Facilities", 6500)}, 1, "9001"};
  hand.note = "Paid at the counter by hand check; receipt attached to the batch.";
  InvoiceDef instant{supplier2_, "T", "HC-3002", 2, {job_line("03300M", "Cast-in-Place Concrete", 98000, tax(98000))}, 1, "9002"};
  instant.checks_printed = 1;
  InvoiceDef card{supplier_, "T", "CC-0412", 6, {fuel}, 2, "VISA 0412"};
  InvoiceDef unit_price{sub_, "S", "UPB-0007", 3, {billed}};
  unit_price.billing = 7;
  InvoiceDef committed{sub_,
                        "S",
                        "SC-0415",
                        5,
                        {job_line("03300S", "Footings and grade beams", 450000),
                         job_line("03300S", "Slab on grade, first pour", 275000)}};
  committed.commitment = "SC-CASE-01";
  batch("Prepaid and billed", "ADM", 0, false,
        {hand, instant, card, unit_price, committed, {supplier2_, "T", "INV-5521", 8, {rebar, use}},
         {supplier_, "T", "INV-5530", 2, {slab}}});
  // A batch for the proof listing: two invoices of one vendor with the same number and
  // amount, holds with and without a reason, a subcontract invoice with a backcharge,
  // prepaid by hand check and by card, a change order line and a two-line invoice.
  InvoiceDef held{supplier_, "T", "PC-1003", 12, {job_line("01500E", "Fencing rental", 38000)}};
  held.hold = "Waiting for the lien release";
  InvoiceDef held_silent{supplier2_, "T", "PC-1004", 9, {job_line("03300M", "Form oil", 12500, tax(12500))}};
  held_silent.hold = "";
  InvoiceDef backcharged{sub_, "S", "PC-SUB-01", 6, {job_line("03300S", "Slab placement, progress 2", 90000)}};
  backcharged.backcharge = 10000;
  InvoiceDef proof_hand{supplier2_, "T", "PC-HC-01", 3, {job_line("01500E", "Site signage", 21500, tax(21500))}, 1, "9011"};
  InvoiceDef proof_card{supplier_, "T", "PC-CC-01", 2, {{"G/L Account", "6500", "", "Printer toner", 16400}}, 2,
                         "VISA 0412"};
  LineDef extra = job_line("03300M", "Thickened edge, change order", 57500, tax(57500));
  extra.change_order = true;
  batch("Proof listing cases", "ADM", 0, false,
        {{supplier_, "T", "PC-1001", 10, {job_line("03300M", "Ready-mix concrete", 125000, tax(125000))}},
         {supplier_, "T", "PC-1001", 4, {job_line("03300M", "Ready-mix concrete", 125000, tax(125000))}},
         {supplier2_, "T", "PC-1002", 8,
          {job_line("03300M", "Rebar chairs", 18000, tax(18000)), {"G/L Account", "6500", "", "Shop rags", 4200}}},
         held, held_silent, backcharged, proof_hand, proof_card,
         {supplier2_, "T", "PC-1005", 1, {extra}}});
}

}  // namespace klvdata::demo::cases
