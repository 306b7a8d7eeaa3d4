// The demo's late cases of posted invoices: the proof listing's further cases in its batch,
// paid taxed invoices of vendors in no state and overseas, the 1099 year-end's payees and
// the cash projection's open invoices, each posted with its payments and the vendor's paid
// amounts as posting would leave them.
#include "klvdata/demo/demo_cases_writer.hpp"
#include "klvdata/demo/demo_reads.hpp"
#include "platform/db/view.hpp"

namespace klvdata::demo::cases {

// ---- the proof listing's further cases, in its batch: a remit-to address, a posted
// invoice entered again, a serialized item bought by the unit, a subcontract line over
// its budget, a vendor without a city and a retention payment releasing retention
void Cases::proof_batch_cases() {
  int batch = 0;
  APBATCH.clear();
  if (APBATCH.set(APBATCH.KeyBatchID) == 0)
    while (APBATCH.next() == 0)
      if (APB.Description.clipped() == "Proof listing cases") {
        batch = APB.BatchID;
        break;
      }
  if (batch == 0) return;
  std::vector<InvoiceDef> proof;
  // A vendor's remit-to address on an invoice of that vendor (the second supplier's own
  // lockbox when no vendor has one).
  std::uint32_t remit_vendor = 0, remit = 0;
  ARSHIPTO.clear();
  if (ARSHIPTO.set(ARSHIPTO.KeyRecordID) == 0)
    while (ARSHIPTO.next() == 0)
      if (ARS.VendorID > 0) {
        remit_vendor = static_cast<std::uint32_t>(ARS.VendorID);
        remit = static_cast<std::uint32_t>(ARS.RecordID);
        break;
      }
  if (remit == 0) {
    ARSHIPTO.clear();
    ARS.VendorID = supplier2_;
    ARS.Name = "Accounts Receivable Lockbox";
    ARS.Address1 = "PO Box 4410";
    ARS.City = c_.canada ? "Vancouver" : "Portland";
    ARS.State = c_.canada ? "BC" : "OR";
    ARS.Zip = c_.canada ? "V6B 3K9" : "97208";
    must(ARSHIPTO.add(), ARSHIPTO);
    remit_vendor = supplier2_;
    remit = static_cast<std::uint32_t>(ARS.RecordID);
  }
  InvoiceDef remitted{remit_vendor, "T", "PC-REMIT-01", 5, {{"G/L Account", "6500", "", "Safety supplies", 31250}}};
  remitted.remit_to = remit;
  proof.push_back(remitted);
  // The supplier's first posted invoice entered again, with its number and amount.
  APINV.clear();
  API.VendorID = static_cast<decltype(API.VendorID)>(supplier_);
  if (APINV.set(APINV.KeyVendorID, APINV.KeyVendorID) == 0 && APINV.next() == 0 &&
      static_cast<std::uint32_t>(API.VendorID) == supplier_) {
    posted_again_ = API.InvoiceNo.clipped();
    proof.push_back({supplier_, "T", posted_again_.c_str(), 1,
                     {{"G/L Account", "6500", "", "Entered twice", static_cast<Cents>(API.ApprovedAmount.units())}}});
  }
  // A serialized pump bought by the unit: its line carries the unit's serial number.
  INMASTER.clear();
  INM.ItemID = "PUMP-3";
  INM.Description = "Trash pump, 3 in.";
  INM.UnitName = "EA";
  INM.StockUnit = "EA";
  INM.DefaultLocationID = "MAIN";
  INM.DefaultBinID = "YARD";
  INM.Serialized = 1;
  INM.Taxable = 1;
  must(INMASTER.add(), INMASTER);
  LineDef pump{"Inventory", "5100", "", "Trash pump, 3 in.", 184000};
  pump.item = "PUMP-3";
  pump.unit = "EA";
  pump.serial = "20417";
  proof.push_back({supplier2_, "T", "PC-SN-01", 3, {pump}});
  // A subcontract line billing 2,500.00 more than its budget has left: the last
  // subcontract budget line of the bulk's active jobs (not the case job's, which the
  // commitment invoices bill).
  std::set<std::string> active;
  JCHEADER.clear();
  read_fields(JCHEADER, &JCHEADER.KeyJobID, {"JobID", "Active", "Closed"}, [&] {
    if (JCH.Active != 0 && JCH.Closed == 0 && !case_job(JCH.JobID.clipped())) active.insert(JCH.JobID.clipped());
    return true;
  });
  JCCOST.clear();
  read_fields(JCCOST, &JCCOST.KeyJobCodeType, {"JobID", "CostType", "EntryMask", "VendorNo", "CurrentBudget", "CostToDate"},
              [&] {
                if (JCC.CostType.clipped() == "S" && active.count(JCC.JobID.clipped())) {
                  over_job_ = JCC.JobID.clipped();
                  over_code_ = JCC.EntryMask.clipped();
                  over_vendor_ = JCC.VendorNo > 0 ? static_cast<std::uint32_t>(JCC.VendorNo) : sub_;
                  over_amount_ = JCC.CurrentBudget.units() - JCC.CostToDate.units() + 250000;
                }
                return true;
              });
  if (!over_job_.empty() && over_amount_ > 0) {
    LineDef over{"Job", "5200", over_code_.c_str(), "Slab placement, final", over_amount_};
    over.job = over_job_.c_str();
    proof.push_back({over_vendor_, "S", "PC-SUB-02", 2, {over}});
  }
  // A vendor whose address has no city.
  const std::uint32_t no_city = case_vendor("Dockside Tool Rental", "Pier 4, Terminal 2", "", c_.canada ? "BC" : "OR",
                                            c_.canada ? "V6A 3X1" : "97217", c_.canada ? "Canada" : "USA", "(503) 555-0148");
  proof.push_back({no_city, "T", "DTR-0311", 6, {{"G/L Account", "6500", "", "Pressure washer rental", 27500}}});
  // A retention payment releasing half the retention that the newest posted subcontract
  // invoice of the bulk still holds (no change order, no release or payment of it
  // pending, and no retention payment entered for its subcontract); the invoice carries
  // the release as pending ('U'), as the retention payment form leaves it.
  // The newest is the first met reading back from the bulk's last invoice, only the fields
  // looked at.
  klv::rt::Long released = 0;
  {
    klv::db::View view(APINV);
    view.order(APINV.KeyInvoiceID);
    view.project(APINV, {"InvoiceID", "Posted", "Type", "CODID", "Retention", "RetentionBillingsApplied",
                         "RetentionToBePosted", "PendingPayments", "HoldPayment", "JobID", "CostCode"});
    if (view.open() == 0 && view.seek({klv::rt::Value(c_.bulk_invoices)}) == 0)
      while (view.previous() == 0)
        if (API.Posted == 1 && API.Type.clipped() == "S" && API.CODID == 0 &&
            API.Retention.units() - API.RetentionBillingsApplied.units() >= 2 && API.RetentionToBePosted.is_zero() &&
            API.PendingPayments.is_zero() && API.HoldPayment == 0 && !API.JobID.clipped().empty() &&
            !API.CostCode.clipped().empty()) {
          released = API.InvoiceID;
          break;
        }
  }
  APINV.clear();
  API.InvoiceID = released;
  if (released != 0 && APINV.get(APINV.KeyInvoiceID) == 0 &&
      !retention_entered(API.JobID.clipped(), API.CostCode.clipped())) {
    const Cents half = (API.Retention.units() - API.RetentionBillingsApplied.units()) / 2;
    InvoiceDef release{static_cast<std::uint32_t>(API.VendorID), "R", "PC-RET-01", 1,
                       {{"G/L Account", kRetention, "", "Retention release", half}}};
    release.releases = API.InvoiceID;
    release.release_job = API.JobID.clipped();
    release.release_code = API.CostCode.clipped();
    API.RetentionToBePosted.set_units(half);
    API.PayStatusFlag = "U";
    must(APINV.put(), APINV, "update a row of");
    proof.push_back(release);
  }
  for (const InvoiceDef& def : proof) invoice(batch, def);
}

// Whether a retention payment of the job and cost code is entered and not posted.
bool Cases::retention_entered(const std::string& job, const std::string& code) {
  APINVB.clear();
  APIB.JobID = job;
  if (APINVB.set(APINVB.KeyJobID, APINVB.KeyJobID) != 0) return false;
  while (APINVB.next() == 0 && APIB.JobID.clipped() == job)
    if (APIB.Type.clipped() == "R" && APIB.CostCode.clipped() == code) return true;
  return false;
}

void Cases::taxed_paid_invoices() {
  // The material budget lines of the first two active jobs of the bulk.
  std::vector<std::pair<std::string, std::string>> lines;
  std::set<std::string> active;
  JCHEADER.clear();
  read_fields(JCHEADER, &JCHEADER.KeyJobID, {"JobID", "Active", "Closed"}, [&] {
    if (JCH.Active != 0 && JCH.Closed == 0 && !case_job(JCH.JobID.clipped())) active.insert(JCH.JobID.clipped());
    return true;
  });
  JCCOST.clear();
  if (JCCOST.set(JCCOST.KeyJobCodeType) == 0)
    while (JCCOST.next() == 0 && lines.size() < 2)
      if (JCC.CostType.clipped() == "M" && active.count(JCC.JobID.clipped()) &&
          (lines.empty() || lines.back().first != JCC.JobID.clipped()))
        lines.emplace_back(JCC.JobID.clipped(), JCC.EntryMask.clipped());
  if (lines.size() < 2) return;
  const std::uint32_t stateless =
      case_vendor("Cascade Mobile Welding", "PO Box 1188", "Portland", "", "97208", "USA", "(503) 555-0163");
  const std::uint32_t overseas = case_vendor("Pacific Rim Steel Trading Co.", "88 Haeundae-ro", "Busan", "OS", "48060",
                                             "South Korea", "+82 51 555 0190");
  paid_invoice(stateless, "CMW-2207", 40, {{lines[0].first, lines[0].second, "Field welding, column bases", 16, "HR", 152000}});
  paid_invoice(overseas, "PRS-81904", 55,
               {{lines[0].first, lines[0].second, "Steel pipe, 4 in. sch. 40", 24, "EA", 297600},
                {lines[1].first, lines[1].second, "Base plates, 12 x 12", 40, "EA", 118000}});
}

void Cases::payees_1099() {
  std::string job, code;
  JCCOST.clear();
  if (JCCOST.set(JCCOST.KeyJobCodeType) == 0)
    while (JCCOST.next() == 0)
      if ((JCC.CostType.clipped() == "S" || JCC.CostType.clipped() == "M") && !case_job(JCC.JobID.clipped())) {
        job = JCC.JobID.clipped();
        code = JCC.EntryMask.clipped();
        break;
      }
  if (job.empty()) return;
  static const Payee1099 payees[] = {
      {"Northgate Concrete Finishing", "4410 SE Division St.", "Portland", "OR", "97206-1542", "USA",
       "93-4417208", 3, 1, "", "NCF-1180", 425000},
      {"Alvarez;Marco", "18 Alder Ct.", "Salem", "OR", "97301", "USA", "412-55-0187", 1, 1, "", "AM-2026-03",
       720000},
      {"Summit Equipment Finance", "900 Pine St., Suite 12", "Seattle", "WA", "98101", "USA", "91-2270415", 2, 1,
       "", "SEF-INT-26", 118000},
      {"Ridgeline Holdings", "77 Broad St.", "Boise", "ID", "83702", "USA", "82-5561903", 4, 1, "", "RH-DIV-26",
       250000},
      {"Juniper Tile Works", "602 Juniper Ave.", "Bend", "OR", "97701", "USA", "93-8812046", 3, 1, "",
       "JTW-0415", 59999},
      {"Maple Leaf Survey Ltd.", "1200 Bay St.", "Toronto", "ON", "M5R 2A5", "Canada", "98-0654321", 3, 1,
       "Maple Leaf Surveying", "MLS-7731", 150000},
  };
  const auto first_id = static_cast<klv::rt::ULong>(
      highest(APVENDOR, APVENDOR.KeyVendorID, [] { return static_cast<std::int64_t>(APV.VendorID); }) + 1);
  int days = 20;
  klv::rt::ULong next_id = first_id;
  for (const Payee1099& p : payees) {
    const klv::rt::ULong id = next_id++;
    APVENDOR.clear();
    APV.VendorID = id;
    char external[16];
    std::snprintf(external, sizeof external, "V%06lu", static_cast<unsigned long>(id));
    APV.VendorName = p.name;
    APV.ExternalID = external;
    APV.Address = p.address;
    APV.City = p.city;
    APV.State = p.state;
    APV.Zip = p.zip;
    APV.Country = p.country;
    APV.Type = "S";
    APV.Active = 1;
    APV.DueTerms = "Net 30";
    APV.DueType = "N";
    APV.DueDays = 30;
    APV.DefaultAccount = "5100";
    APV.APAccount = kPayable;
    APV.SPAccount = kRetention;
    APV.Print1099 = static_cast<klv::rt::Byte>(p.type);
    APV.Print1099Box = static_cast<klv::rt::Byte>(p.box);
    APV.FederalID = p.federal_id;
    if (*p.dba) {
      APV.DBA = 1;
      APV.DBAName = p.dba;
    }
    must(APVENDOR.add(), APVENDOR);
    ++s_.vendors;
    paid_invoice(static_cast<std::uint32_t>(id), p.invoice, days, {{job, code, "Services for the year", 1, "LS", p.amount}}, false);
    days += 3;
  }
}

// ---- the cash projection's cases: the first supplier floats its payments 10 days and the
// first subcontractor 5; two open invoices of the supplier fall due past the projection's
// weeks (a year's terms on an order billed ahead); rows of the cash requirements work file.
void Cases::cash_projection_cases() {
  const auto float_days = [](std::uint32_t vendor, int days) {
    APVENDOR.clear();
    APV.VendorID = vendor;
    must(APVENDOR.get(APVENDOR.KeyVendorID), APVENDOR, "read a row of");
    APV.FloatDays = static_cast<klv::rt::Byte>(days);
    must(APVENDOR.put(), APVENDOR, "update a row of");
  };
  float_days(c_.suppliers.front(), 10);
  float_days(c_.subcontractors.front(), 5);
  std::string job, code;
  JCCOST.clear();
  if (JCCOST.set(JCCOST.KeyJobCodeType) == 0)
    while (JCCOST.next() == 0)
      if (JCC.CostType.clipped() == "M" && !case_job(JCC.JobID.clipped())) {
        job = JCC.JobID.clipped();
        code = JCC.EntryMask.clipped();
        break;
      }
  if (!job.empty()) {
    open_invoice(c_.suppliers.front(), "PRE-3345", 345, {job, code, "Curtain wall units, billed on order", 12, "EA", 1860000});
    open_invoice(c_.suppliers.front(), "PRE-3420", 420, {job, code, "Elevator cab finishes, deposit", 1, "LS", 425000});
  }
  for (klv::rt::UShort id = 1; id <= 3; ++id) {
    APTEMP.clear();
    APT.RecordID = id;
    must(APTEMP.add(), APTEMP);
  }
}

// A posted trade invoice dated today, open, due `due_in` days from today; its line charged
// to its budget line and the vendor's balance raised by it.
void Cases::open_invoice(std::uint32_t vendor, const char* number, int due_in, const PaidLine& l) {
  const Date date = c_.today;
  APINV.clear();
  API.InvoiceID = static_cast<klv::rt::Long>(invoice_id_++);
  API.VendorID = static_cast<decltype(API.VendorID)>(vendor);
  API.Type = "T";
  API.InvoiceNo = number;
  API.InvoiceDate = date;
  API.EnterDate = date;
  API.DueDate = date + due_in;
  API.Terms = "Net " + std::to_string(due_in);
  API.Description = l.description;
  API.APAccount = kPayable;
  API.SPAccount = kRetention;
  API.Posted = 1;
  API.FPPosted = static_cast<klv::rt::Short>(fiscal_period(date).first);
  API.FPPostedLabel = fiscal_period(date).second;
  API.LineItemCheckStub = 1;
  API.JobID = l.job;
  API.CostCode = l.code;
  API.PreTaxAmount.set_units(l.amount);
  API.ApprovedAmount.set_units(l.amount);
  API.PayStatusFlag = "O";
  must(APINV.add(), APINV);
  ++s_.posted_invoices;
  APDETAIL.clear();
  APD.DetailID = static_cast<klv::rt::ULong>(detail_id_++);
  APD.InvoiceID = API.InvoiceID;
  APD.DetailType = "Job";
  APD.JobID = l.job;
  APD.CostCode = l.code;
  APD.ControlAccount = "5100";
  APD.AccountDisplay = "   (J " + l.job + " " + l.code + ") " + l.description;
  APD.Description = l.description;
  APD.Quantity.set_units(l.quantity * 10000);
  APD.UnitName = l.unit;
  APD.UnitCost = money(l.amount / l.quantity);
  APD.Amount.set_units(l.amount);
  APD.TotalAmount.set_units(l.amount);
  must(APDETAIL.add(), APDETAIL);
  ++s_.posted_lines;
  JCCOST.clear();
  JCC.JobID = l.job;
  JCC.EntryMask = l.code;
  JCC.CostType = l.code.substr(l.code.size() - 1);
  must(JCCOST.get(JCCOST.KeyJobCodeType), JCCOST, "read a row of");
  JCC.CostToDate.set_units(JCC.CostToDate.units() + l.amount);
  must(JCCOST.put(), JCCOST, "update a row of");
  APVENDOR.clear();
  APV.VendorID = vendor;
  must(APVENDOR.get(APVENDOR.KeyVendorID), APVENDOR, "read a row of");
  APV.CurrentBalance.set_units(APV.CurrentBalance.units() + l.amount);
  must(APVENDOR.put(), APVENDOR, "update a row of");
}

// A posted trade invoice, its taxable lines charged to their budget lines, paid in full
// by the company card 12 days after its date; the vendor's paid amounts follow.
void Cases::paid_invoice(std::uint32_t vendor, const char* number, int days_ago,
                         const std::vector<PaidLine>& lines, bool taxed) {
  auto tax = [&](Cents amount) { return taxed ? this->tax(amount) : 0; };
  const Date date = c_.today - days_ago;
  const Date paid = std::min<Date>(c_.today - 1, date + 12);
  Cents pre = 0, tax_total = 0;
  for (const PaidLine& l : lines) {
    pre += l.amount;
    tax_total += tax(l.amount);
  }
  const Cents total = pre + tax_total;
  const auto [period, label] = fiscal_period(paid);
  APINV.clear();
  API.InvoiceID = static_cast<klv::rt::Long>(invoice_id_++);
  API.VendorID = static_cast<decltype(API.VendorID)>(vendor);
  API.Type = "T";
  API.InvoiceNo = number;
  API.InvoiceDate = date;
  API.EnterDate = date;
  API.DueDate = date + 30;
  API.Terms = "Net 30";
  API.Description = lines.front().description;
  API.APAccount = kPayable;
  API.SPAccount = kRetention;
  API.Posted = 1;
  API.FPPosted = static_cast<klv::rt::Short>(fiscal_period(date).first);
  API.FPPostedLabel = fiscal_period(date).second;
  API.LineItemCheckStub = 1;
  API.JobID = lines.front().job;
  API.CostCode = lines.front().code;
  API.PreTaxAmount.set_units(pre);
  API.Tax.set_units(tax_total);
  API.ApprovedAmount.set_units(total);
  API.Payments.set_units(total);
  API.PayStatusFlag = "P";
  API.PaidDate = paid;
  API.CheckNo = "Card";
  API.CheckingAccount = kCard;
  must(APINV.add(), APINV);
  ++s_.posted_invoices;
  APINVPMT.clear();
  APIP.VendorID = API.VendorID;
  APIP.InvoiceID = API.InvoiceID;
  APIP.PaidDate = paid;
  APIP.Posted = 1;
  APIP.CheckNo = "Card";
  APIP.CheckingAccount = kCard;
  APIP.HandCheck = 2;
  APIP.AmountPaid.set_units(total);
  APIP.JobID = API.JobID;
  APIP.FiscalPeriod = static_cast<klv::rt::Short>(period);
  APIP.FPPosted = static_cast<klv::rt::UShort>(period);
  must(APINVPMT.add(), APINVPMT);
  ++s_.payments;
  for (const PaidLine& l : lines) {
    const Cents line_total = l.amount + tax(l.amount);
    APDETAIL.clear();
    APD.DetailID = static_cast<klv::rt::ULong>(detail_id_++);
    APD.InvoiceID = API.InvoiceID;
    APD.DetailType = "Job";
    APD.JobID = l.job;
    APD.CostCode = l.code;
    APD.ControlAccount = "5100";
    APD.AccountDisplay = "   (J " + l.job + " " + l.code + ") " + l.description;
    APD.Description = l.description;
    APD.Quantity.set_units(l.quantity * 10000);
    APD.UnitName = l.unit;
    APD.UnitCost = money(l.amount / l.quantity);
    APD.Amount.set_units(l.amount);
    APD.TaxAmount.set_units(tax(l.amount));
    APD.TotalAmount.set_units(line_total);
    APD.Taxable = taxed ? 1 : 0;
    APD.Payments.set_units(line_total);
    must(APDETAIL.add(), APDETAIL);
    ++s_.posted_lines;
    APDETPMT.clear();
    APDP.APIPID = APIP.RecordID;
    APDP.DetailID = APD.DetailID;
    APDP.CheckNo = "Card";
    APDP.Posted = 1;
    APDP.AmountPaid.set_units(line_total);
    must(APDETPMT.add(), APDETPMT);
    ++s_.payment_lines;
    // The budget line's cost to date, as the posting charges it.
    JCCOST.clear();
    JCC.JobID = l.job;
    JCC.EntryMask = l.code;
    JCC.CostType = l.code.substr(l.code.size() - 1);
    must(JCCOST.get(JCCOST.KeyJobCodeType), JCCOST, "read a row of");
    JCC.CostToDate.set_units(JCC.CostToDate.units() + line_total);
    must(JCCOST.put(), JCCOST, "update a row of");
  }
  // The vendor's amounts paid, by calendar year.
  const int year = klv::rt::year(paid);
  APVENDOR.clear();
  APV.VendorID = vendor;
  must(APVENDOR.get(APVENDOR.KeyVendorID), APVENDOR, "read a row of");
  if (year == klv::rt::year(c_.today)) APV.PaidThisYear.set_units(APV.PaidThisYear.units() + total);
  if (year == klv::rt::year(c_.today) - 1) APV.PaidLastYear.set_units(APV.PaidLastYear.units() + total);
  must(APVENDOR.put(), APVENDOR, "update a row of");
  APHIST.clear();
  APH.VendorID = vendor;
  APH.Year = static_cast<klv::rt::Short>(year);
  if (APHIST.get(APHIST.KeyVendorYear) == 0) {
    APH.Amount.set_units(APH.Amount.units() + total);
    must(APHIST.put(), APHIST, "update a row of");
  } else {
    APHIST.clear();
    APH.VendorID = vendor;
    APH.Year = static_cast<klv::rt::Short>(year);
    APH.Amount.set_units(total);
    must(APHIST.add(), APHIST);
    ++s_.paid_years;
  }
}

// The fiscal period holding the date, and its label (0 and blank when none does).
std::pair<int, std::string> Cases::fiscal_period(Date date) {
  GLFISCAL.clear();
  if (GLFISCAL.set(GLFISCAL.KeyFiscalPeriodUp) == 0)
    while (GLFISCAL.next() == 0)
      if (GLF.StartDate <= date && date <= GLF.EndDate) return {GLF.FiscalPeriod, GLF.Label.clipped()};
  return {0, ""};
}

}  // namespace klvdata::demo::cases
