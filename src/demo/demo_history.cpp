// The demo company's posted history (docs/company.md, "The posted history"). Everything the
// ledgers, invoices' paid figures, vendors' balances, yearly amounts paid and job cost hold
// of it comes from the posting controller: this step only enters what a clerk enters
// (batches, a check run's printed payments, a check void) and hands it over.
// This file runs the history's parts month by month (each part in a file of its own, see
// demo_history_parts.hpp) and reads what they work with.
#include "demo/demo_history_parts.hpp"
#include "klvdata/demo/demo_reads.hpp"

namespace klvap::demo_history {

DemoHistorySummary History::run() {
  // A demo too small for a history (no active subcontractor, supplier or budget line to
  // bill) keeps the base demo alone.
  if (!load()) return sum_;
  const Period* current = nullptr;
  std::vector<const Period*> months;
  for (const Period& p : periods_)
    if (p.start <= as_of_) {
      months.push_back(&p);
      if (p.end >= as_of_) current = &p;
    }
  if (!current || months.empty()) fail("the demo's today lies in no fiscal period");
  std::vector<Payable> unpaid;  // posted last month, paid this month
  for (std::size_t m = 0; m < months.size(); ++m) {
    const Period& p = *months[m];
    const bool last = &p == current;
    const Date end = std::min(p.end, as_of_);
    set_status(p, "O");
    if (m == 0) opening_balances(p);
    std::vector<Payable> posted = post_month(p, end, static_cast<int>(m), unpaid_subcontracts_);
    if (!unpaid.empty()) check_run(p, std::min<Date>(p.start + 24, end), unpaid, static_cast<int>(m));
    if (last) voids(p, posted);
    unpaid = std::move(posted);
    if (!last) set_status(p, "C");
    ++sum_.months;
  }
  clear_older_checks();
  lien_waiver_cases();
  unposted_retention_release();
  unposted_progress_billings();
  payment_selection_cases();
  check_run_cases(*current);
  post_retention_hand_check(as_of_, next_check_);
  lock_next_period(*current);
  // The checking account's next check follows the last one written.
  GLMASTER.clear();
  GLM.Account = kChecking;
  must(GLMASTER.get(GLMASTER.KeyAccount), "Reading GLMaster");
  GLM.NextCheckNo = next_check_;
  if (vouchers_) GLM.NextVoucherNumber = next_voucher_;
  must(GLMASTER.put(), "Saving GLMaster");
  // The system password (asked before sensitive batch work) is the administrator's.
  must(SetSystemPassword(o_.admin_password, o_.password_iterations), "Saving the system password");
  return sum_;
}

bool History::load() {
  as_of_ = o_.as_of != 0 ? o_.as_of : klv::rt::today();
  GLFISCAL.clear();
  must(GLFISCAL.set(GLFISCAL.KeyFiscalPeriodUp), "Reading GLFiscal");
  while (GLFISCAL.next() == 0) periods_.push_back({GLF.FiscalPeriod, GLF.StartDate, GLF.EndDate, GLF.Status.clipped()});
  // Vendors, jobs and budget lines: only the fields looked at are read.
  APVENDOR.clear();
  must(klvdata::demo::read_fields(APVENDOR, &APVENDOR.KeyVendorID, {"VendorID", "VendorName", "PrintLienWaiver", "Active", "Type"},
                                  [&] {
                                    names_[APV.VendorID] = APV.VendorName.clipped();
                                    if (APV.PrintLienWaiver != 0) waiver_vendors_.insert(APV.VendorID);
                                    if (APV.Active != 0)
                                      (APV.Type.clipped() == "S" ? subs_ : suppliers_).push_back({APV.VendorID, 0});
                                    return true;
                                  }),
       "Reading APVendor");
  if (subs_.empty() || suppliers_.empty()) return false;
  std::map<std::string, bool> active;
  JCHEADER.clear();
  must(klvdata::demo::read_fields(JCHEADER, &JCHEADER.KeyJobID, {"JobID", "Active", "CompletionStatus"},
                                  [&] {
                                    active[JCH.JobID.clipped()] = JCH.Active != 0 && JCH.CompletionStatus.clipped() != "C";
                                    return true;
                                  }),
       "Reading JCHeader");
  JCCOST.clear();
  must(klvdata::demo::read_fields(JCCOST, &JCCOST.KeyJobCodeType, {"JobID", "CostType", "EntryMask", "Inactive"},
                                  [&] {
                                    if (JCC.Inactive != 0 || !active[JCC.JobID.clipped()]) return true;
                                    const std::string type = JCC.CostType.clipped();
                                    if (type == "M") materials_.push_back({JCC.JobID.clipped(), JCC.EntryMask.clipped()});
                                    if (type == "S") subcontracts_.push_back({JCC.JobID.clipped(), JCC.EntryMask.clipped()});
                                    return true;
                                  }),
       "Reading JCCost");
  if (materials_.empty() || subcontracts_.empty()) return false;
  // Purchase order lines a supplier bills in full later: job lines on active jobs not
  // billed at all yet, nor linked to an invoice being entered.
  std::set<klv::rt::ULong> supplier_ids;
  for (const Vendor& v : suppliers_) supplier_ids.insert(v.id);
  std::map<klv::rt::Long, klv::rt::ULong> order_vendor;
  POMASTER.clear();
  if (POMASTER.set(POMASTER.KeyPOID) == 0)
    while (POMASTER.next() == 0) order_vendor[POM.POID] = static_cast<klv::rt::ULong>(POM.VendorID);
  PODETAIL.clear();
  if (PODETAIL.set(PODETAIL.KeyDetailID) == 0)
    while (PODETAIL.next() == 0 && order_lines_.size() < 12) {
      if (POD.JobID.clipped().empty() || !active[POD.JobID.clipped()] || POD.Reconciliation != 0 ||
          POD.QtyInvoiced.units() != 0 || POD.QtyThisInvoice.units() != 0 || POD.TotalAmount.units() <= 0 ||
          POD.QtyOrdered.units() <= 0)
        continue;
      const klv::rt::ULong vendor = order_vendor[POD.POID];
      if (!supplier_ids.count(vendor)) continue;
      order_lines_.push_back({POD.DetailID, POD.POID, vendor, POD.JobID.clipped(), POD.CostCode.clipped(),
                              POD.Account.clipped(), POD.QtyOrdered.units(), POD.PreTaxAmount.units(),
                              POD.TaxAmount.units(), POD.TotalAmount.units()});
    }
  for (auto it = order_lines_.begin(); it != order_lines_.end();) {
    POREC.clear();
    POR.DetailID = static_cast<klv::rt::ULong>(it->detail);
    const bool linked = POREC.set(POREC.KeyDetailID, POREC.KeyDetailID) == 0 && POREC.next() == 0 &&
                        POR.DetailID == static_cast<klv::rt::ULong>(it->detail);
    it = linked ? order_lines_.erase(it) : std::next(it);
  }
  next_detail_ = std::max(highest(APDETAIL, APDETAIL.KeyDetailID, [] { return static_cast<std::int64_t>(APD.DetailID); }),
                          highest(APDETB, APDETB.KeyDetailID, [] { return static_cast<std::int64_t>(APDB.DetailID); })) + 1;
  next_batch_ = highest(APBATCH, APBATCH.KeyBatchID, [] { return static_cast<std::int64_t>(APB.BatchID); }) + 1;
  GLMASTER.clear();
  GLM.Account = kChecking;
  must(GLMASTER.get(GLMASTER.KeyAccount), "Reading GLMaster");
  next_check_ = static_cast<std::int64_t>(GLM.NextCheckNo.units());
  next_voucher_ = std::max<std::int64_t>(1001, static_cast<std::int64_t>(GLM.NextVoucherNumber.units()));
  GLBANK.clear();
  GLBK.Account = kChecking;
  if (GLBANK.get(GLBANK.KeyAccount) == 0) {
    bank_name_ = GLBK.BankName.clipped();
    routing_ = GLBK.RoutingNumber.clipped();
    bank_account_ = GLBK.BankAccount.clipped();
  }
  // Vendors paid by electronic transfer: those whose bank data was pre-noted.
  PRDDEP.clear();
  if (PRDDEP.set() == 0)
    while (PRDDEP.next() == 0)
      if (PRDD.VendorID != 0 && PRDD.PreNoteStatus.units() != 0) eft_.insert(PRDD.VendorID);
  // A history of its own scale on top of the bulk: a few invoices a month for a small
  // demo, at most ten suppliers' and ten subcontractors' a month for a large one.
  per_month_ = std::clamp(o_.invoices / 4000, 1, 10);
  return true;
}

// The id of an invoice being entered, from the invoices' one sequence as the invoice
// forms take it (held until the invoice is written, then released).
klv::db::Reservation History::new_invoice_id() {
  klv::db::Reservation r;
  APINVB.clear();
  must(klv::db::reserve_number(APINVB, APINVB.KeyInvoiceID, r), "Autoincrementing APInvB");
  return r;
}

void History::set_status(const Period& p, const char* status) {
  GLFISCAL.clear();
  GLF.FiscalPeriod = p.number;
  must(GLFISCAL.get(GLFISCAL.KeyFiscalPeriodUp), "Reading GLFiscal");
  GLF.Status = status;
  must(GLFISCAL.put(), "Saving GLFiscal");
}

// The period after the current one is locked: no posting goes there until it is opened.
void History::lock_next_period(const Period& current) {
  for (const Period& p : periods_)
    if (p.start > current.end) {
      set_status(p, "L");
      return;
    }
}

namespace {

// The globals the postings read and write, put back afterwards.
struct SavedGlobals {
  std::string user = USERID.clipped();
  decltype(GLOBALDATE) date = GLOBALDATE;
  decltype(SELECTEDFISCALPERIOD) period = SELECTEDFISCALPERIOD;
  decltype(DECIMALVARIABLE) decimal = DECIMALVARIABLE;
  ~SavedGlobals() {
    USERID = user;
    GLOBALDATE = date;
    SELECTEDFISCALPERIOD = period;
    DECIMALVARIABLE = decimal;
    POSTTYPE = 0;
    GLTRANSDESC = "";
    TAGQUE.free();
    klv::rt::release_clock();
  }
};

}  // namespace

}  // namespace klvap::demo_history

namespace klvap {

DemoHistorySummary post_demo_history(const klvdata::demo::DemoOptions& options) {
  const klv::rt::Date as_of = options.as_of != 0 ? options.as_of : klv::rt::today();
  demo_history::SavedGlobals saved;
  klv::rt::fix_clock(as_of, klv::rt::make_time(17, 0));
  klvdata::USERID = "ADM";
  if (options.progress) options.progress("Posting the history month by month");
  demo_history::History h(options);
  try {
    return h.run();
  } catch (...) {
    if (klv::db::in_transaction()) klv::db::rollback();
    throw;
  }
}

klvdata::demo::DemoOptions with_history(klvdata::demo::DemoOptions options) {
  options.history = [](const klvdata::demo::DemoOptions& o) { post_demo_history(o); };
  return options;
}

klvdata::demo::DemoSummary create_demo_company_with_history(const std::filesystem::path& folder,
                                                   const klvdata::demo::DemoOptions& options) {
  return klvdata::demo::create_demo_company(folder, with_history(options));
}

}  // namespace klvap

