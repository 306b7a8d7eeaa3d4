// What the demo history leaves for the next check run: pending payments of every kind
// selected through payment selection's own routines, with the cases around them (co-payees,
// bank rows missing numbers, a disputed amount, discounts, notes shown while selecting),
// and the check run's own cases (many stub lines, remit-to addresses, a credit, checks
// split by job).
#include "demo/demo_history_parts.hpp"
#include "klvdata/demo/demo_reads.hpp"

namespace klvap::demo_history {

// What the payment selection finds waiting after the last check run, written by its own
// routines where a clerk would use them: pending payments of every kind (a printed check
// taking its discount, a hand check, a card payment, EFT to the pre-noted vendor, EFT with
// a pre-note to the vendor still waiting for it, a joint check with the co-payee vendor's
// default co-payee, the open retention of a subcontract billing, and a partial payment
// spread over a trade invoice's lines); beside them a vendor requiring co-payees, bank
// rows missing the routing or the account number, a disputed amount, discounts open,
// expiring and expired around the demo's today, and notes flagged to show while
// selecting ('G' on a job, 'B' on a vendor).
void History::payment_selection_cases() {
  const std::vector<OpenInvoice> open = open_invoices();
  // The vendors of the bank rows: pre-noted, waiting for the pre-note.
  klv::rt::ULong prenoted = 0, waiting = 0;
  std::set<klv::rt::ULong> banked;
  PRDDEP.clear();
  if (PRDDEP.set(PRDDEP.KeyVendorID) == 0)
    while (PRDDEP.next() == 0) {
      banked.insert(PRDD.VendorID);
      if (PRDD.Routing.clipped().empty() || PRDD.Account.clipped().empty()) continue;
      if (PRDD.PreNoteStatus.units() != 0 && prenoted == 0) prenoted = PRDD.VendorID;
      if (PRDD.PreNoteStatus.units() == 0 && waiting == 0) waiting = PRDD.VendorID;
    }
  std::set<klv::rt::Long> used;
  std::set<klv::rt::ULong> used_vendors;
  auto take = [&](const std::function<bool(const OpenInvoice&)>& fits) -> const OpenInvoice* {
    for (const OpenInvoice& o : open)
      if (!used.count(o.id) && fits(o)) {
        used.insert(o.id);
        used_vendors.insert(o.vendor);
        return &o;
      }
    return nullptr;
  };
  auto read_invoice = [](klv::rt::Long id) {
    APINV.clear();
    API.InvoiceID = id;
    must(APINV.get(APINV.KeyInvoiceID), "Reading APInv");
  };
  auto read_vendor = [](klv::rt::ULong id) {
    APVENDOR.clear();
    APV.VendorID = id;
    return APVENDOR.get(APVENDOR.KeyVendorID) == 0;
  };
  // The vendor requiring co-payees: the first subcontractor with an open billing, its
  // default co-payee the first supplier.
  klv::rt::ULong copayee_vendor = 0, copayee = 0;
  for (const Vendor& v : suppliers_)
    if (copayee == 0) copayee = v.id;
  for (const OpenInvoice& o : open)
    if (o.type == "S" && o.vendor != copayee && o.vendor != prenoted && o.vendor != waiting) {
      copayee_vendor = o.vendor;
      break;
    }

  transaction("Selecting payments", [&] {
    if (copayee_vendor != 0 && copayee != 0 && read_vendor(copayee_vendor)) {
      APV.CoPayeeRequired = 1;
      APV.CoPayeeVendorID = copayee;
      must(APVENDOR.put(), "Saving APVendor");
    }
    PaySelection s;
    s.WarnUnsignedContract = 0;  // the clerk has read the unsigned contract warnings
    auto select = [&](const OpenInvoice* o, klv::rt::Byte method, const std::string& number, const char* account) {
      if (!o) return;
      ClearPaySelectModule();
      auto& m = PaySelectModule();
      m.PaymentMethod = method;
      if (method == 1 || method == 2) {
        m.HandCheckNumber = number;
        m.HandCheckDate = as_of_;
        m.HandCheckAccount = account;
      }
      read_invoice(o->id);
      SelectInvoiceForPayment(s);
      ++sum_.pending_payments;
    };
    // Invoices of vendors without a part of their own below.
    auto other = [&](const OpenInvoice& x) { return x.vendor != copayee_vendor && x.vendor != prenoted && x.vendor != waiting; };
    // A partial payment of a trade invoice with several open lines: half of it, spread
    // over the lines as the pending payment form spreads an amount entered.
    if (const OpenInvoice* o = take([&](const OpenInvoice& x) { return x.type == "T" && open_lines(x) > 1 && other(x); })) {
      read_invoice(o->id);
      const Cents half = OpenAmount().units() / 2;
      std::vector<PaymentLine> lines = LoadPaymentLines(o->id);
      PayAmount amount{};
      amount.set_units(half);
      SpreadEntered(lines, amount);
      SavePaymentLines(lines);
      APINVPMT.clear();
      APIP.InvoiceID = API.InvoiceID;
      APIP.VendorID = API.VendorID;
      APIP.AmountPaid = amount;
      APIP.JobID = API.JobID;
      APIP.Posted = 0;
      must(APINVPMT.add(), "Adding APInvPmt");
      LineShareRows();
      API.PendingPayments = amount;
      API.PartialPayment = 1;
      must(APINV.put(), "Saving APInv");
      ++sum_.pending_payments;
    }
    // EFT to the pre-noted vendor, EFT with a pre-note to the one still waiting for it.
    if (prenoted != 0) select(take([&](const OpenInvoice& x) { return x.vendor == prenoted; }), 3, "", "");
    if (waiting != 0) select(take([&](const OpenInvoice& x) { return x.vendor == waiting; }), 4, "", "");
    // A printed check taking the discount still open.
    if (const OpenInvoice* o = take([&](const OpenInvoice& x) { return other(x) && open_lines(x) <= 1; })) {
      read_invoice(o->id);
      API.Discount.set_units(std::min<Cents>(OpenAmount().units() / 50, 50000));
      API.DiscountExpires = as_of_ + 10;
      must(APINV.put(), "Saving APInv");
      select(o, 0, "", "");
    }
    // A hand check takes the next number of the book only when there is an invoice to pay.
    if (const OpenInvoice* o = take([&](const OpenInvoice& x) { return other(x) && open_lines(x) <= 1; }))
      select(o, 1, std::to_string(next_check_++), kChecking);
    select(take([&](const OpenInvoice& x) { return other(x) && open_lines(x) <= 1; }), 2, "Card", kCard);
    // The joint check: the clerk answered the co-payee question with the vendor's default.
    if (const OpenInvoice* o = take([&](const OpenInvoice& x) { return x.vendor == copayee_vendor; })) {
      s.MultiMode = 1;
      s.CoPayeeAnswers.emplace_back(static_cast<klv::rt::Long>(copayee_vendor), static_cast<klv::rt::Long>(copayee));
      select(o, 0, "", "");
      s.MultiMode = 0;
      s.CoPayeeAnswers.clear();
    }
    // The open retention of a subcontract billing, by printed check.
    if (const OpenInvoice* o = take([&](const OpenInvoice& x) { return x.type == "S" && x.retention && x.vendor != copayee_vendor; })) {
      ClearPaySelectModule();
      read_invoice(o->id);
      SelectRetentionForPayment(s);
      ++sum_.pending_payments;
    }
    // A disputed amount, and discounts expiring today and expired, on invoices left unselected.
    if (const OpenInvoice* o = take([&](const OpenInvoice& x) { return x.vendor != copayee_vendor; })) {
      read_invoice(o->id);
      API.NotApproved.set_units(std::min<Cents>(OpenAmount().units() / 10, 100000));
      must(APINV.put(), "Saving APInv");
    }
    const Date expiries[] = {as_of_, as_of_ - 3};
    for (const Date expires : expiries)
      if (const OpenInvoice* o = take([&](const OpenInvoice& x) { return x.vendor != copayee_vendor; })) {
        read_invoice(o->id);
        API.Discount.set_units(std::min<Cents>(OpenAmount().units() / 50, 50000));
        API.DiscountExpires = expires;
        must(APINV.put(), "Saving APInv");
      }
    ClearPaySelectModule();
    missing_bank_rows(banked);
    selection_notes(open, used);
    waiver_sent_reminder();
  });
}

// The posted trade and subcontract invoices open in full with nothing pending, in the
// order of their ids. Only the fields the choice looks at are read.
std::vector<History::OpenInvoice> History::open_invoices() const {
  std::vector<OpenInvoice> open;
  APINV.clear();
  must(klvdata::demo::read_fields(
           APINV, &APINV.KeyInvoiceID,
           {"InvoiceID", "VendorID", "Type", "JobID", "Posted", "PayStatusFlag", "ApprovedAmount", "Retention",
            "Payments", "PendingPayments", "DiscountTaken", "DiscountToBePosted", "RetentionBillingsApplied",
            "RetentionToBePosted", "NotApproved", "HoldPayment", "PartialPayment"},
           [&] {
             const std::string type = API.Type.clipped();
             if (API.Posted != 1 || API.PayStatusFlag.clipped() != "O" || (type != "T" && type != "S") ||
                 API.ApprovedAmount.units() <= 0 || !API.PendingPayments.is_zero() ||
                 !API.RetentionToBePosted.is_zero() || !API.DiscountToBePosted.is_zero() || !API.NotApproved.is_zero() ||
                 API.HoldPayment != 0 || API.PartialPayment != 0 || OpenAmount().units() <= 0)
               return true;
             open.push_back({API.InvoiceID, static_cast<klv::rt::ULong>(API.VendorID), type, API.JobID.clipped(),
                             OpenRetention().units() > 0});
             return true;
           }),
       "Reading APInv");
  return open;
}

// The invoice's lines not paid in full, read the first time a choice asks for them (a few
// invoices are looked at, not every open one). Only invoices not yet taken are asked
// about, and nothing before writes their lines.
int History::open_lines(const OpenInvoice& o) {
  if (o.lines >= 0) return o.lines;
  o.lines = 0;
  APDETAIL.clear();
  APD.InvoiceID = o.id;
  if (APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) == 0)
    while (APDETAIL.next() == 0 && APD.InvoiceID == o.id)
      if (APD.TotalAmount.units() > APD.Payments.units()) ++o.lines;
  return o.lines;
}

// Two vendors without bank rows get one each: one missing its routing number, the other
// its account number.
void History::missing_bank_rows(const std::set<klv::rt::ULong>& banked) {
  int missing = 0;
  std::vector<Vendor> vendors = suppliers_;
  vendors.insert(vendors.end(), subs_.begin(), subs_.end());
  for (const Vendor& v : vendors) {
    if (missing == 2) break;
    if (banked.count(v.id)) continue;
    PRDDEP.clear();
    PRDD.VendorID = v.id;
    PRDD.BankName = missing == 0 ? "Harbor Savings Bank" : "Inland Credit Union";
    PRDD.Routing = missing == 0 ? "" : "251480576";
    PRDD.Account = missing == 0 ? "4418009372" : "";
    PRDD.Type = "C";
    PRDD.PreNoteStatus = 0;
    must(PRDDEP.add(), "Adding PRDDep");
    ++missing;
  }
}

// Notes shown while selecting: one on the first job with an open invoice, one on the
// vendor of the first selected invoice.
void History::selection_notes(const std::vector<OpenInvoice>& open, const std::set<klv::rt::Long>& used) {
  std::string job;
  klv::rt::ULong vendor = 0;
  for (const OpenInvoice& o : open)
    if (used.count(o.id)) {
      if (job.empty() && !o.job.empty()) job = o.job;
      if (vendor == 0) vendor = o.vendor;
    }
  if (!job.empty()) {
    NOTES.clear();
    NOTE.JobID = job;
    NOTE.FileName = "JCHeader";
    NOTE.Date = as_of_ - 6;
    NOTE.Heading = "Owner's payment";
    NOTE.Note = "The owner's draw for this job is late: pay its subcontractors only as the draw comes in.";
    NOTE.RemindFlags = "G";
    NOTE.UserID = "ADM";
    must(NOTES.add(), "Adding Notes");
  }
  if (vendor != 0) {
    NOTES.clear();
    NOTE.VendorID = vendor;
    NOTE.Date = as_of_ - 4;
    NOTE.Heading = "Remit by the 30th";
    NOTE.Note = "The vendor asked that payments reach them by the 30th; mail checks a week ahead.";
    NOTE.RemindFlags = "B";
    NOTE.UserID = "ADM";
    must(NOTES.add(), "Adding Notes");
  }
}

// A lien waiver sent and not yet signed (the reminder while selecting): when the latest
// run has none, the newest waiver of an earlier run is marked sent.
void History::waiver_sent_reminder() {
  bool sent = false;
  klv::rt::ULong unsent = 0;
  APLIEN.clear();
  if (APLIEN.set(APLIEN.KeyRecordID) == 0)
    while (APLIEN.next() == 0) {
      if (APLW.DateSent != 0 && APLW.DateSigned == 0) sent = true;
      if (APLW.CurrentRun != 1 && APLW.DateSent == 0 && APLW.DateSigned == 0) unsent = APLW.RecordID;
    }
  if (!sent && unsent != 0) {
    APLIEN.clear();
    APLW.RecordID = unsent;
    must(APLIEN.get(APLIEN.KeyRecordID), "Reading APLien");
    APLW.DateSent = APLW.CheckDate + 3;
    must(APLIEN.put(), "Saving APLien");
  }
}

// The check run's own cases beside payment selection's: a batch of the current period
// posted and its invoices selected for printed checks. One supplier bills twenty invoices (twenty stub lines) and one more paid
// to its remit-to address (a check of its own); another bills two invoices, one marked
// for a check of its own, and a credit for returned material, also on a check of its
// own, which comes out below zero; a subcontractor bills budget lines of two jobs (one
// check per job and cost code when checks are split). The vendors are the first that
// have nothing else pending, as far as the demo has them.
void History::check_run_cases(const Period& p) {
  // Vendors paid by EFT or needing co-payees stay out; those with nothing pending come
  // first. Only the fields looked at are read.
  std::set<klv::rt::ULong> pending, barred(eft_.begin(), eft_.end());
  APINVPMT.clear();
  must(klvdata::demo::read_fields(APINVPMT, nullptr, {"VendorID", "Posted"},
                                  [&] {
                                    if (APIP.Posted == 0) pending.insert(static_cast<klv::rt::ULong>(APIP.VendorID));
                                    return true;
                                  }),
       "Reading APInvPmt");
  APVENDOR.clear();
  must(klvdata::demo::read_fields(APVENDOR, nullptr, {"VendorID", "CoPayeeRequired"},
                                  [&] {
                                    if (APV.CoPayeeRequired != 0) barred.insert(APV.VendorID);
                                    return true;
                                  }),
       "Reading APVendor");
  std::vector<Vendor*> free_suppliers;
  for (int pass = 0; pass < 2; ++pass)
    for (Vendor& v : suppliers_)
      if (!barred.count(v.id) && (pending.count(v.id) != 0) == (pass == 1)) free_suppliers.push_back(&v);
  Vendor* sub = nullptr;
  for (int pass = 0; pass < 2 && !sub; ++pass)
    for (Vendor& v : subs_)
      if (!sub && !barred.count(v.id) && (pending.count(v.id) != 0) == (pass == 1)) sub = &v;
  std::vector<const BudgetLine*> two_jobs;
  for (const BudgetLine& b : subcontracts_)
    if (two_jobs.empty() || (two_jobs.size() == 1 && b.job != two_jobs.front()->job)) two_jobs.push_back(&b);
  if (free_suppliers.size() < 2 || !sub || two_jobs.size() < 2 || materials_.empty()) return;

  const Date end = std::min(p.end, as_of_);
  const Date first = std::max(p.start, end - 19);
  const int batch = static_cast<int>(next_batch_++);
  std::vector<klv::rt::ULong> selected;
  transaction("Entering the batch", [&] {
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(batch);
    APB.SortID = static_cast<klv::rt::ULong>(batch);
    APB.UserID = "ADM";
    APB.Description = "Check run cases";
    APB.CheckingAccount = kChecking;
    APB.CreditCardAccount = kCard;
    must(APBATCH.add(), "Adding APBatch");
    ++sum_.batches;
    const BudgetLine& mb = materials_.front();
    Vendor& many = *free_suppliers[0];
    Vendor& apart = *free_suppliers[1];
    for (int k = 0; k < 20; ++k)
      selected.push_back(enter(batch, many, 'T', std::min<Date>(first + k, end),
                               {{"5100", amount(20, 400), &mb, 0, "Materials"}}, 0, 0, "Materials"));
    const klv::rt::ULong remitted =
        enter(batch, many, 'T', end, {{"6500", amount(50, 500), nullptr, 0, "Supplies"}}, 0, 0, "Supplies");
    const klv::rt::ULong plain =
        enter(batch, apart, 'T', end, {{"5100", amount(100, 900), &mb, 0, "Materials"}}, 0, 0, "Materials");
    const klv::rt::ULong own_check =
        enter(batch, apart, 'T', end, {{"5100", amount(100, 900), &mb, 0, "Special order"}}, 0, 0, "Special order");
    const klv::rt::ULong credit = enter(batch, apart, 'T', end, {{"5100", -amount(100, 400), &mb, 0, "Returned material"}},
                                        0, 0, "Credit for returned material");
    selected.insert(selected.end(), {remitted, plain, own_check, credit});
    for (const BudgetLine* b : two_jobs) {
      const Cents billed = amount(1000, 5000);
      selected.push_back(enter(batch, *sub, 'S', end, {{"5200", billed, b, 0, "Progress billing"}}, billed / 10, 0,
                               "Progress billing"));
    }
    for (const klv::rt::ULong id : {own_check, credit}) {
      APINVB.clear();
      APIB.InvoiceID = id;
      must(APINVB.get(APINVB.KeyInvoiceID), "Reading APInvB");
      APIB.OneCheck = 1;
      must(APINVB.put(), "Saving APInvB");
    }
    // The invoice paid to the remit-to address: the supplier's own, or one made for it.
    APINVB.clear();
    APIB.InvoiceID = remitted;
    must(APINVB.get(APINVB.KeyInvoiceID), "Reading APInvB");
    klv::rt::ULong remit = 0;
    ARSHIPTO.clear();
    ARS.VendorID = many.id;
    if (ARSHIPTO.set(ARSHIPTO.KeyVendorID, ARSHIPTO.KeyVendorID) == 0 && ARSHIPTO.next() == 0 &&
        ARS.VendorID == many.id)
      remit = ARS.RecordID;
    if (remit == 0) {
      ARSHIPTO.clear();
      ARS.VendorID = many.id;
      ARS.Name = "Accounts Receivable Lockbox";
      ARS.Address1 = "PO Box 7700";
      ARS.City = "Denver";
      ARS.State = "CO";
      ARS.Zip = "80217";
      must(ARSHIPTO.add(), "Adding ARShipTo");
      remit = ARS.RecordID;
    }
    APIB.RemitToID = remit;
    must(APINVB.put(), "Saving APInvB");
  });
  TAGQUE.free();
  ToggleTag(TAGQUE, static_cast<klv::rt::Long>(batch));
  POSTTYPE = 9;
  klvmisc::PostUnasked();
  if (POSTTYPE != 99) fail("the batch of the check run cases was not posted");
  POSTTYPE = 0;

  transaction("Selecting payments", [&] {
    PaySelection s;
    s.WarnUnsignedContract = 0;
    for (const klv::rt::ULong id : selected) {
      ClearPaySelectModule();
      APINV.clear();
      API.InvoiceID = static_cast<klv::rt::Long>(id);
      must(APINV.get(APINV.KeyInvoiceID), "Reading APInv");
      SelectInvoiceForPayment(s);
      ++sum_.pending_payments;
    }
    ClearPaySelectModule();
  });
}

}  // namespace klvap::demo_history
