// The demo company's posted history (docs/company.md, "The posted history"). Everything the
// ledgers, invoices' paid figures, vendors' balances, yearly amounts paid and job cost hold
// of it comes from the posting controller: this step only enters what a clerk enters
// (batches, a check run's printed payments, a check void) and hands it over.
#include "demo/demo_history.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo/demo_retention_hand_check.hpp"
#include "klvap/frame/DollarAmountInWords.hpp"
#include "klvap/invoices/UpdateAPBatch.hpp"
#include "klvap/payments/PaySelectList.hpp"
#include "klvap/payments/PaySelectModule.hpp"
#include "klvap/payments/PaymentDistribution.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APCHIST.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APLIENP.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/APVOID.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/GLBANK.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/GLREC.hpp"
#include "klvdata/files/GLRECTRN.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "siblings/klvmisc/posting_ledger.hpp"

namespace klvap {

namespace {

using namespace klvdata;
using Cents = std::int64_t;
using klv::rt::Date;

constexpr const char* kPayable = "2000";
constexpr const char* kRetention = "2010";
constexpr const char* kChecking = "1010";
constexpr const char* kCard = "2100";
constexpr const char* kEquity = "3000";  // retained earnings: where opening balances come from
constexpr const char* kBackchargeAccount = "5100";  // the cleanup done for the subcontractor
constexpr const char* kSurchargeAccount = "6400";   // insurance

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("The demo's history: " + what); }

void must(int rc, const char* what) {
  if (rc != 0) fail(std::string(what) + ": " + klv::db::error());
}

// The same draws for the same seed (xorshift), apart from the base generator's.
struct Draws {
  std::uint64_t s;
  explicit Draws(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull ^ 0x68697374ull) {
    if (s == 0) s = 1;
  }
  std::uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  Cents between(Cents lo, Cents hi) { return lo + static_cast<Cents>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
};

struct Period {
  klv::rt::Short number = 0;
  Date start = 0, end = 0;
  std::string status;
};

struct BudgetLine {
  std::string job, mask;
};

struct Vendor {
  klv::rt::ULong id = 0;
  int invoices = 0;
};

// A posted history invoice a later check run pays.
struct Payable {
  klv::rt::ULong id = 0, vendor = 0;
  Cents due = 0;  // approved - retention
  Cents retention = 0;
  bool subcontract = false;
};

// A subcontract invoice's standard backcharge and insurance surcharge.
struct Backcharges {
  Cents backcharge = 0, surcharge = 0;
};

std::string two(long n) { return (n < 10 ? "0" : "") + std::to_string(n); }

class History {
public:
  explicit History(const demo::DemoOptions& o) : o_(o), draws_(o.seed) {}

  DemoHistorySummary run() {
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

private:
  // What the payment selection finds waiting after the last check run, written by its own
  // routines where a clerk would use them: pending payments of every kind (a printed check
  // taking its discount, a hand check, a card payment, EFT to the pre-noted vendor, EFT with
  // a pre-note to the vendor still waiting for it, a joint check with the co-payee vendor's
  // default co-payee, the open retention of a subcontract billing, and a partial payment
  // spread over a trade invoice's lines); beside them a vendor requiring co-payees, bank
  // rows missing the routing or the account number, a disputed amount, discounts open,
  // expiring and expired around the demo's today, and notes flagged to show while
  // selecting ('G' on a job, 'B' on a vendor).
  void payment_selection_cases() {
    struct Open {
      klv::rt::Long id = 0;
      klv::rt::ULong vendor = 0;
      std::string type, job;
      bool retention = false;
      int lines = 0;
    };
    std::vector<Open> open;
    APINV.clear();
    must(APINV.set(APINV.KeyInvoiceID), "Reading APInv");
    while (APINV.next() == 0) {
      const std::string type = API.Type.clipped();
      if (API.Posted != 1 || API.PayStatusFlag.clipped() != "O" || (type != "T" && type != "S") ||
          API.ApprovedAmount.units() <= 0 || !API.PendingPayments.is_zero() || !API.RetentionToBePosted.is_zero() ||
          !API.DiscountToBePosted.is_zero() || !API.NotApproved.is_zero() || API.HoldPayment != 0 ||
          API.PartialPayment != 0 || OpenAmount().units() <= 0)
        continue;
      open.push_back({API.InvoiceID, static_cast<klv::rt::ULong>(API.VendorID), type, API.JobID.clipped(),
                      OpenRetention().units() > 0, 0});
    }
    for (Open& o : open) {
      APDETAIL.clear();
      APD.InvoiceID = o.id;
      if (APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) == 0)
        while (APDETAIL.next() == 0 && APD.InvoiceID == o.id)
          if (APD.TotalAmount.units() > APD.Payments.units()) ++o.lines;
    }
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
    auto take = [&](const std::function<bool(const Open&)>& fits) -> const Open* {
      for (const Open& o : open)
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
    for (const Open& o : open)
      if (o.type == "S" && o.vendor != copayee && o.vendor != prenoted && o.vendor != waiting) {
        copayee_vendor = o.vendor;
        break;
      }

    must(klv::db::logout_all(10), "Selecting payments");
    if (copayee_vendor != 0 && copayee != 0 && read_vendor(copayee_vendor)) {
      APV.CoPayeeRequired = 1;
      APV.CoPayeeVendorID = copayee;
      must(APVENDOR.put(), "Saving APVendor");
    }
    PaySelection s;
    s.WarnUnsignedContract = 0;  // the clerk has read the unsigned contract warnings
    auto select = [&](const Open* o, klv::rt::Byte method, const std::string& number, const char* account) {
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
    auto other = [&](const Open& x) { return x.vendor != copayee_vendor && x.vendor != prenoted && x.vendor != waiting; };
    // A partial payment of a trade invoice with several open lines: half of it, spread
    // over the lines as the pending payment form spreads an amount entered.
    if (const Open* o = take([&](const Open& x) { return x.type == "T" && x.lines > 1 && other(x); })) {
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
    if (prenoted != 0) select(take([&](const Open& x) { return x.vendor == prenoted; }), 3, "", "");
    if (waiting != 0) select(take([&](const Open& x) { return x.vendor == waiting; }), 4, "", "");
    // A printed check taking the discount still open.
    if (const Open* o = take([&](const Open& x) { return other(x) && x.lines <= 1; })) {
      read_invoice(o->id);
      API.Discount.set_units(std::min<Cents>(OpenAmount().units() / 50, 50000));
      API.DiscountExpires = as_of_ + 10;
      must(APINV.put(), "Saving APInv");
      select(o, 0, "", "");
    }
    // A hand check takes the next number of the book only when there is an invoice to pay.
    if (const Open* o = take([&](const Open& x) { return other(x) && x.lines <= 1; }))
      select(o, 1, std::to_string(next_check_++), kChecking);
    select(take([&](const Open& x) { return other(x) && x.lines <= 1; }), 2, "Card", kCard);
    // The joint check: the clerk answered the co-payee question with the vendor's default.
    if (const Open* o = take([&](const Open& x) { return x.vendor == copayee_vendor; })) {
      s.MultiMode = 1;
      s.CoPayeeAnswers.emplace_back(static_cast<klv::rt::Long>(copayee_vendor), static_cast<klv::rt::Long>(copayee));
      select(o, 0, "", "");
      s.MultiMode = 0;
      s.CoPayeeAnswers.clear();
    }
    // The open retention of a subcontract billing, by printed check.
    if (const Open* o = take([&](const Open& x) { return x.type == "S" && x.retention && x.vendor != copayee_vendor; })) {
      ClearPaySelectModule();
      read_invoice(o->id);
      SelectRetentionForPayment(s);
      ++sum_.pending_payments;
    }
    // A disputed amount, and discounts expiring today and expired, on invoices left unselected.
    if (const Open* o = take([&](const Open& x) { return x.vendor != copayee_vendor; })) {
      read_invoice(o->id);
      API.NotApproved.set_units(std::min<Cents>(OpenAmount().units() / 10, 100000));
      must(APINV.put(), "Saving APInv");
    }
    const Date expiries[] = {as_of_, as_of_ - 3};
    for (const Date expires : expiries)
      if (const Open* o = take([&](const Open& x) { return x.vendor != copayee_vendor; })) {
        read_invoice(o->id);
        API.Discount.set_units(std::min<Cents>(OpenAmount().units() / 50, 50000));
        API.DiscountExpires = expires;
        must(APINV.put(), "Saving APInv");
      }
    ClearPaySelectModule();
    // Bank rows missing the routing number and the account number.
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
    // Notes shown while selecting: one on the first job with an open invoice, one on the
    // vendor of the first selected invoice.
    std::string job;
    klv::rt::ULong vendor = 0;
    for (const Open& o : open)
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
    // A lien waiver sent and not yet signed (the reminder while selecting): when the latest
    // run has none, the newest waiver of an earlier run still unsent.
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
    must(klv::db::commit(), "Selecting payments");
  }

  // The check run's own cases beside payment selection's: a batch of the current period
  // posted and its invoices selected for printed checks. One supplier bills twenty invoices (twenty stub lines) and one more paid
  // to its remit-to address (a check of its own); another bills two invoices, one marked
  // for a check of its own, and a credit for returned material, also on a check of its
  // own, which comes out below zero; a subcontractor bills budget lines of two jobs (one
  // check per job and cost code when checks are split). The vendors are the first that
  // have nothing else pending, as far as the demo has them.
  void check_run_cases(const Period& p) {
    // Vendors paid by EFT or needing co-payees stay out; those with nothing pending come
    // first.
    std::set<klv::rt::ULong> pending, barred(eft_.begin(), eft_.end());
    for (APINVPMT.set(); APINVPMT.next() == 0;)
      if (APIP.Posted == 0) pending.insert(static_cast<klv::rt::ULong>(APIP.VendorID));
    for (APVENDOR.set(); APVENDOR.next() == 0;)
      if (APV.CoPayeeRequired != 0) barred.insert(APV.VendorID);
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
    must(klv::db::logout_all(10), "Entering the batch");
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(batch);
    APB.SortID = static_cast<klv::rt::ULong>(batch);
    APB.UserID = "ADM";
    APB.Description = "Check run cases";
    APB.CheckingAccount = kChecking;
    APB.CreditCardAccount = kCard;
    must(APBATCH.add(), "Adding APBatch");
    ++sum_.batches;
    std::vector<klv::rt::ULong> selected;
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
    must(klv::db::commit(), "Entering the batch");
    TAGQUE.free();
    ToggleTag(TAGQUE, static_cast<klv::rt::Long>(batch));
    POSTTYPE = 9;
    klvmisc::PostUnasked();
    if (POSTTYPE != 99) fail("the batch of the check run cases was not posted");
    POSTTYPE = 0;

    must(klv::db::logout_all(10), "Selecting payments");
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
    must(klv::db::commit(), "Selecting payments");
  }

  // The period after the current one is locked: no posting goes there until it is opened.
  void lock_next_period(const Period& current) {
    for (const Period& p : periods_)
      if (p.start > current.end) {
        set_status(p, "L");
        return;
      }
  }

  // A retention payment invoice entered and not posted, as its form leaves it: in a batch
  // of its own, it releases in full the retention that the posted invoices of one
  // subcontract (no change order) still hold, and each of them carries the release as
  // pending ('U').
  void unposted_retention_release() {
    std::string job, code;
    APINV.clear();
    must(APINV.set(APINV.KeyInvoiceID), "Reading APInv");
    while (APINV.next() == 0)
      if (API.Posted == 1 && API.CODID == 0 && API.Type.clipped() == "S" && API.RetentionToBePosted.is_zero() &&
          API.Retention.units() > API.RetentionBillingsApplied.units() && !API.JobID.clipped().empty() &&
          !API.CostCode.clipped().empty()) {
        job = API.JobID.clipped();
        code = API.CostCode.clipped();
        break;
      }
    if (job.empty()) return;
    struct Release {
      klv::rt::Long invoice;
      klv::rt::ULong vendor;
      Cents amount;
    };
    std::vector<Release> released;
    APINV.clear();
    API.JobID = job;
    API.CostCode = code;
    must(APINV.set(APINV.KeyJobCostCode, APINV.KeyJobCostCode), "Reading APInv");
    while (APINV.next() == 0 && API.JobID.clipped() == job && API.CostCode.clipped() == code)
      if (API.Posted == 1 && API.CODID == 0 && API.RetentionToBePosted.is_zero() &&
          API.Retention.units() != API.RetentionBillingsApplied.units())
        released.push_back({API.InvoiceID, static_cast<klv::rt::ULong>(API.VendorID),
                            API.Retention.units() - API.RetentionBillingsApplied.units()});
    klv::rt::ULong vendor = released.front().vendor;
    JCCOST.clear();
    JCC.JobID = job;
    JCC.EntryMask = code;
    if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) == 0 && JCCOST.next() == 0 &&
        JCC.JobID.clipped() == job && JCC.EntryMask.clipped() == code && JCC.VendorNo != 0)
      vendor = static_cast<klv::rt::ULong>(JCC.VendorNo);

    must(klv::db::logout_all(10), "Entering the retention payment");
    const int batch = static_cast<int>(next_batch_++);
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(batch);
    APB.SortID = static_cast<klv::rt::ULong>(batch);
    APB.UserID = "ADM";
    APB.Description = "Retention release";
    APB.CheckingAccount = kChecking;
    APB.CreditCardAccount = kCard;
    must(APBATCH.add(), "Adding APBatch");
    const klv::db::Reservation held = new_invoice_id();
    const klv::rt::ULong id = static_cast<klv::rt::ULong>(held.number);
    Cents total = 0;
    for (const Release& r : released) {
      APDETB.clear();
      APDB.DetailID = static_cast<klv::rt::ULong>(next_detail_++);
      APDB.InvoiceID = id;
      APDB.RecInvID = static_cast<klv::rt::ULong>(r.invoice);
      APDB.AmtRec.set_units(r.amount);
      must(APDETB.add(), "Adding APDetB");
      total += r.amount;
      APINV.clear();
      API.InvoiceID = r.invoice;
      must(APINV.get(APINV.KeyInvoiceID), "Reading APInv");
      API.RetentionToBePosted.set_units(API.RetentionToBePosted.units() + r.amount);
      API.PayStatusFlag = "U";
      must(APINV.put(), "Saving APInv");
    }
    APINVB.clear();
    APIB.InvoiceID = id;
    APIB.BatchNo = std::to_string(batch);
    APIB.VendorID = vendor;
    APIB.Type = "R";
    APIB.InvoiceNo = "RET-" + std::to_string(id);
    APIB.InvoiceDate = as_of_;
    APIB.EnterDate = as_of_;
    APIB.DueDate = as_of_ + 30;
    APIB.Description = "Retention release";
    APIB.JobID = job;
    APIB.CostCode = code;
    APIB.APAccount = kPayable;
    APIB.SPAccount = kRetention;
    APIB.PayStatusFlag = "O";
    APIB.BackChargeAccountType = "None";
    APIB.ApprovedAmount.set_units(total);
    must(APINVB.add(), "Adding APInvB");
    klv::db::release_number(held);
    must(klv::db::commit(), "Entering the retention payment");
  }

  // Progress billings entered on the subcontract invoice form and not posted yet: a batch
  // of its own with a header-only invoice (10 % retention) for each of up to two
  // subcontract budget lines.
  void unposted_progress_billings() {
    must(klv::db::logout_all(10), "Entering the progress billings");
    const int batch = static_cast<int>(next_batch_++);
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(batch);
    APB.SortID = static_cast<klv::rt::ULong>(batch);
    APB.UserID = "ADM";
    APB.Description = "Progress billings";
    APB.CheckingAccount = kChecking;
    APB.CreditCardAccount = kCard;
    must(APBATCH.add(), "Adding APBatch");
    const std::size_t count = std::min<std::size_t>(2, subcontracts_.size());
    for (std::size_t k = 0; k < count; ++k) {
      Vendor& sub = subs_[static_cast<std::size_t>(sub_turn_++) % subs_.size()];
      const BudgetLine& sb = subcontracts_[static_cast<std::size_t>(draws_.next() % subcontracts_.size())];
      const Cents billed = amount(2000, 25000);
      enter(batch, sub, 'S', as_of_, {{"5200", billed, &sb, 0, "Progress billing"}}, billed / 10, 0, "Progress billing",
            {}, true);
      --sum_.invoices;  // counted as unposted
      ++sum_.unposted_subcontract_invoices;
    }
    must(klv::db::commit(), "Entering the progress billings");
  }

  bool load() {
    as_of_ = o_.as_of != 0 ? o_.as_of : klv::rt::today();
    GLFISCAL.clear();
    must(GLFISCAL.set(GLFISCAL.KeyFiscalPeriodUp), "Reading GLFiscal");
    while (GLFISCAL.next() == 0) periods_.push_back({GLF.FiscalPeriod, GLF.StartDate, GLF.EndDate, GLF.Status.clipped()});
    APVENDOR.clear();
    must(APVENDOR.set(APVENDOR.KeyVendorID), "Reading APVendor");
    while (APVENDOR.next() == 0) {
      names_[APV.VendorID] = APV.VendorName.clipped();
      if (APV.PrintLienWaiver != 0) waiver_vendors_.insert(APV.VendorID);
      if (APV.Active == 0) continue;
      (APV.Type.clipped() == "S" ? subs_ : suppliers_).push_back({APV.VendorID, 0});
    }
    if (subs_.empty() || suppliers_.empty()) return false;
    std::map<std::string, bool> active;
    JCHEADER.clear();
    must(JCHEADER.set(JCHEADER.KeyJobID), "Reading JCHeader");
    while (JCHEADER.next() == 0) active[JCH.JobID.clipped()] = JCH.Active != 0 && JCH.CompletionStatus.clipped() != "C";
    JCCOST.clear();
    must(JCCOST.set(JCCOST.KeyJobCodeType), "Reading JCCost");
    while (JCCOST.next() == 0) {
      if (JCC.Inactive != 0 || !active[JCC.JobID.clipped()]) continue;
      const std::string type = JCC.CostType.clipped();
      if (type == "M") materials_.push_back({JCC.JobID.clipped(), JCC.EntryMask.clipped()});
      if (type == "S") subcontracts_.push_back({JCC.JobID.clipped(), JCC.EntryMask.clipped()});
    }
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
  static klv::db::Reservation new_invoice_id() {
    klv::db::Reservation r;
    APINVB.clear();
    must(klv::db::reserve_number(APINVB, APINVB.KeyInvoiceID, r), "Autoincrementing APInvB");
    return r;
  }

  template <class F, class K, class Get>
  static std::int64_t highest(F& file, K& key, Get get) {
    file.clear();
    if (file.set(key) != 0 || file.previous() != 0) return 0;
    return get();
  }

  void set_status(const Period& p, const char* status) {
    GLFISCAL.clear();
    GLF.FiscalPeriod = p.number;
    must(GLFISCAL.get(GLFISCAL.KeyFiscalPeriodUp), "Reading GLFiscal");
    GLF.Status = status;
    must(GLFISCAL.put(), "Saving GLFiscal");
  }

  struct Line {
    std::string account;
    Cents amount = 0;
    const BudgetLine* budget = nullptr;
    klv::rt::ULong rec_inv = 0;
    std::string description;
  };

  // One invoice of the month's batch; answers its id.
  // `header_only`: a subcontract invoice as its form writes it, without distribution
  // lines; its one line's job, cost code and amount are the header's (one unit billed).
  klv::rt::ULong enter(int batch, Vendor& v, char type, Date date, const std::vector<Line>& lines, Cents retention,
                       int prepaid, const std::string& description, Backcharges bc = {}, bool header_only = false) {
    const klv::db::Reservation held = new_invoice_id();
    const klv::rt::ULong id = static_cast<klv::rt::ULong>(held.number);
    Cents total = 0;
    for (const Line& l : lines) {
      if (header_only) {
        total += l.amount;
        continue;
      }
      APDETB.clear();
      APDB.DetailID = static_cast<klv::rt::ULong>(next_detail_++);
      APDB.InvoiceID = id;
      APDB.Description = l.description;
      APDB.ControlAccount = l.account;
      APDB.Amount.set_units(l.amount);
      APDB.TotalAmount.set_units(l.amount);
      APDB.Quantity.set_units(10000);
      if (l.budget) {
        APDB.DetailType = "Job";
        APDB.JobID = l.budget->job;
        APDB.CostCode = l.budget->mask;
      } else {
        APDB.DetailType = "G/L Account";
      }
      if (l.rec_inv) {
        APDB.RecInvID = l.rec_inv;
        APDB.AmtRec.set_units(l.amount);
      }
      must(APDETB.add(), "Adding APDetB");
      total += l.amount;
    }
    ++v.invoices;
    APINVB.clear();
    APIB.InvoiceID = id;
    APIB.BatchNo = std::to_string(batch);
    APIB.VendorID = v.id;
    APIB.Type = std::string(1, type);
    APIB.InvoiceNo = std::string(type == 'S' ? "PB-" : type == 'R' ? "RET-" : "H-") + std::to_string(id);
    APIB.InvoiceDate = date;
    APIB.EnterDate = date;
    APIB.DueDate = date + 30;
    APIB.Terms = "Net 30";
    APIB.Description = description;
    APIB.APAccount = kPayable;
    APIB.SPAccount = kRetention;
    APIB.PayStatusFlag = "O";
    if (lines.front().budget) {
      APIB.JobID = lines.front().budget->job;
      APIB.CostCode = lines.front().budget->mask;
    }
    if (header_only) APIB.Quantity.set_units(100);
    APIB.PreTaxAmount.set_units(total);
    APIB.ApprovedAmount.set_units(total);
    APIB.Retention.set_units(retention);
    APIB.BackChargeAccountType = "None";
    if (bc.backcharge) {
      APIB.BackChargeAccountType = "G/L Account";
      APIB.BackChargeAccount = kBackchargeAccount;
      APIB.BackCharged.set_units(bc.backcharge);
    }
    if (bc.surcharge) {
      APIB.WCSurchargeAccount = kSurchargeAccount;
      APIB.WCSurchargeAmount.set_units(bc.surcharge);
    }
    if (prepaid) {
      APIB.Prepaid = static_cast<klv::rt::Byte>(prepaid);
      APIB.PaidDate = date;
      if (prepaid == 1) {
        APIB.CheckNo = std::to_string(next_check_++);
        APIB.CheckingAccount = kChecking;
      } else {
        APIB.CheckNo = "Card";
        APIB.CheckingAccount = kCard;
      }
      APIB.Payments.set_units(total);
      APIB.PayStatusFlag = "P";
      ++sum_.prepaid;
    }
    must(APINVB.add(), "Adding APInvB");
    klv::db::release_number(held);
    ++sum_.invoices;
    return id;
  }

  Cents amount(Cents lo, Cents hi) { return draws_.between(lo, hi) * 100 + draws_.between(0, 99); }

  // The month's batch, entered and posted in the month's period; answers what a check run
  // pays next month.
  std::vector<Payable> post_month(const Period& p, Date end, int m, std::vector<Payable>& retained) {
    const int batch = static_cast<int>(next_batch_++);
    // The clerk's entry in one transaction, committed before the posting takes over.
    must(klv::db::logout_all(10), "Entering the batch");
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(batch);
    APB.SortID = static_cast<klv::rt::ULong>(batch);
    APB.UserID = "ADM";
    APB.Description = "History " + two(klv::rt::month(p.start)) + "/" + two(klv::rt::year(p.start) % 100);
    APB.CheckingAccount = kChecking;
    APB.CreditCardAccount = kCard;
    must(APBATCH.add(), "Adding APBatch");
    ++sum_.batches;
    const Date span = std::max<Date>(1, end - p.start + 1);
    auto day = [&](int k) { return p.start + static_cast<Date>((3 + 5 * k) % span); };
    std::vector<Payable> out;
    for (int k = 0; k < per_month_; ++k) {
      // A supplier's invoice: material on a job and an overhead line.
      Vendor& s = suppliers_[static_cast<std::size_t>(supplier_turn_++) % suppliers_.size()];
      const BudgetLine& mb = materials_[static_cast<std::size_t>(draws_.next() % materials_.size())];
      std::vector<Line> lines{{"5100", amount(200, 4000), &mb, 0, "Materials"},
                              {"6500", amount(20, 300), nullptr, 0, "Delivery and handling"}};
      klv::rt::ULong id = enter(batch, s, 'T', day(k), lines, 0, 0, "Materials");
      out.push_back({id, s.id, lines[0].amount + lines[1].amount, 0, false});
      // A subcontractor's progress billing with 10 % retention withheld.
      Vendor& sub = subs_[static_cast<std::size_t>(sub_turn_++) % subs_.size()];
      const BudgetLine& sb = subcontracts_[static_cast<std::size_t>(draws_.next() % subcontracts_.size())];
      const Cents billed = amount(2000, 25000);
      const Cents held = billed / 10;
      // Every fourth month the first one carries a standard backcharge (cleanup the
      // company did for the subcontractor) and an insurance surcharge of 2 % for a lapsed
      // certificate: the approved amount, which the lines add up to, is the gross less
      // both; the posting charges both to the job on top and credits their accounts.
      Backcharges bc;
      std::vector<Line> sub_lines{{"5200", billed, &sb, 0, "Progress billing"}};
      if (k == 0 && m % 4 == 1) {
        bc.backcharge = amount(100, 600);
        bc.surcharge = billed * 2 / 100;
        sub_lines.front().amount = billed - bc.backcharge - bc.surcharge;
        ++sum_.backcharges;
      }
      // Every other one is entered on the subcontract invoice form, without lines.
      id = enter(batch, sub, 'S', day(k + 1), sub_lines, held, 0, "Progress billing", bc, (m + k) % 2 == 1);
      const Cents approved = billed - bc.backcharge - bc.surcharge;
      out.push_back({id, sub.id, approved - held, held, true});
      retained.push_back({id, sub.id, 0, held, true});
    }
    // In even months a supplier bills one of its purchase order lines in full: the
    // invoice names the order, its line the order line's job and cost code, and the link
    // (POREC 'I') lets the posting bill the line and relieve its commitment.
    if (m % 2 == 0 && next_order_line_ < order_lines_.size()) {
      const OrderLine& ol = order_lines_[next_order_line_++];
      Vendor* s = nullptr;
      for (Vendor& v : suppliers_)
        if (v.id == ol.vendor) s = &v;
      const BudgetLine line{ol.job, ol.cost_code};
      const klv::rt::ULong id = enter(batch, *s, 'T', day(4), {{ol.account.empty() ? "5100" : ol.account, ol.total,
                                                                &line, 0, "Purchase order " + std::to_string(ol.poid)}},
                                      0, 0, "Purchase order " + std::to_string(ol.poid));
      APINVB.clear();
      APIB.InvoiceID = id;
      must(APINVB.get(APINVB.KeyInvoiceID), "Reading APInvB");
      APIB.POID = static_cast<klv::rt::ULong>(ol.poid);
      APIB.PurchaseOrderID = std::to_string(ol.poid);
      must(APINVB.put(), "Saving APInvB");
      POREC.clear();
      POR.DetailID = static_cast<klv::rt::ULong>(ol.detail);
      POR.InvoiceID = id;
      POR.LinkType = "I";
      POR.QtyReconciled.set_units(ol.quantity);
      POR.QtyThisInvoice.set_units(ol.quantity);
      POR.PreTaxReconciled.set_units(ol.pretax);
      POR.PreTaxThisInvoice.set_units(ol.pretax);
      POR.TaxReconciled.set_units(ol.tax);
      POR.TaxThisInvoice.set_units(ol.tax);
      POR.TotalReconciled.set_units(ol.total);
      POR.TotalThisInvoice.set_units(ol.total);
      must(POREC.add(), "Adding PORec");
      out.push_back({id, ol.vendor, ol.total, 0, false});
      ++sum_.order_lines;
    }
    // Prepaid invoices: a hand check in one month, the company card in the next.
    if (m % 3 != 2) {
      Vendor& s = suppliers_[static_cast<std::size_t>(supplier_turn_++) % suppliers_.size()];
      const bool card = m % 3 == 1;
      enter(batch, s, 'T', day(2), {{card ? "6300" : "6500", amount(40, 600), nullptr, 0, card ? "Fuel" : "Supplies"}}, 0,
            card ? 2 : 1, card ? "Fuel (card)" : "Supplies (hand check)");
    }
    // Every third month the oldest retention withheld is billed by a retention payment
    // invoice, which the next check run pays.
    if (m % 3 == 2 && !retained.empty()) {
      const Payable r = retained.front();
      retained.erase(retained.begin());
      Vendor* sub = nullptr;
      for (Vendor& v : subs_)
        if (v.id == r.vendor) sub = &v;
      const klv::rt::ULong id =
          enter(batch, *sub, 'R', day(3), {{kRetention, r.retention, nullptr, r.id, "Retention release"}}, 0, 0,
                "Retention release");
      out.push_back({id, r.vendor, r.retention, 0, false});
      ++sum_.retention_invoices;
    }
    must(klv::db::commit(), "Entering the batch");
    TAGQUE.free();
    ToggleTag(TAGQUE, static_cast<klv::rt::Long>(batch));
    POSTTYPE = 9;
    klvmisc::PostUnasked();
    if (POSTTYPE != 99) fail("the batch of " + std::to_string(klv::rt::month(p.start)) + "/" +
                             std::to_string(klv::rt::year(p.start)) + " was not posted");
    POSTTYPE = 0;
    return out;
  }

  // A check run on `date` paying each invoice in full (what is due: approved - retention),
  // one check per vendor; the first subcontract payment of every sixth month goes out as a
  // joint check with a supplier as co-payee.
  void check_run(const Period& p, Date date, const std::vector<Payable>& invoices, int m) {
    must(klv::db::logout_all(10), "Opening the check run");
    run_first_check_ = last_checks_.size();
    std::map<klv::rt::ULong, std::pair<std::string, int>> check_of;  // number, hand (1) or card (2)
    std::vector<Stub> stubs;
    std::map<std::pair<std::string, std::string>, Waiver> waivers;  // by check and job
    bool joint = m % 6 == 0;
    // One supplier of some runs is paid by hand: a check written from the book, or the
    // company card.
    int hand = m % 5 == 3 ? 1 : m % 5 == 4 ? 2 : 0;
    for (const Payable& inv : invoices) {
      auto it = check_of.find(inv.vendor);
      if (it == check_of.end()) {
        const bool voucher = eft_.count(inv.vendor) != 0;
        if (hand && !voucher && !inv.subcontract) {
          it = check_of.emplace(inv.vendor, std::make_pair(hand == 1 ? std::to_string(next_check_++) : "Card", hand)).first;
          ++sum_.hand_payments;
          hand = 0;
        } else {
          it = check_of.emplace(inv.vendor, std::make_pair(voucher ? "EFT" + std::to_string(next_voucher_++)
                                                                   : std::to_string(next_check_++), 0)).first;
          if (voucher) {
            ++vouchers_;
          } else {
            ++sum_.checks;
            last_checks_.push_back({inv.vendor, it->second.first});
          }
          stubs.push_back({inv.vendor, it->second.first, {}});
        }
      }
      const std::string number = it->second.first;
      const int kind = it->second.second;
      APINV.clear();
      API.InvoiceID = static_cast<klv::rt::Long>(inv.id);
      must(APINV.get(APINV.KeyInvoiceID), "Reading APInv");
      const Cents due = API.ApprovedAmount.units() - API.Retention.units() - API.Payments.units() - API.DiscountTaken.units();
      if (due <= 0) continue;
      for (Stub& st : stubs)
        if (st.vendor == inv.vendor)
          st.lines.push_back({API.InvoiceNo.clipped(), API.InvoiceDate, API.Description.clipped(),
                              API.ApprovedAmount.units(), API.Retention.units(), due, inv.subcontract});
      API.PendingPayments.set_units(API.PendingPayments.units() + due);
      must(APINV.put(), "Saving APInv");
      APINVPMT.clear();
      APIP.VendorID = static_cast<klv::rt::Long>(inv.vendor);
      APIP.InvoiceID = static_cast<klv::rt::Long>(inv.id);
      APIP.PaidDate = date;
      APIP.Posted = 2;
      APIP.CheckNo = number;
      APIP.HandCheck = static_cast<klv::rt::Byte>(kind);
      APIP.CheckingAccount = kind == 2 ? kCard : kChecking;
      APIP.AmountPaid.set_units(due);
      APIP.JobID = API.JobID;
      if (joint && inv.subcontract) {
        APIP.CoPayee = static_cast<klv::rt::Long>(suppliers_.front().id);
        joint = false;
      }
      // A lien waiver for the check's amount on each job, for vendors who sign them.
      if (!API.JobID.clipped().empty() && waiver_vendors_.count(inv.vendor)) {
        Waiver& w = waivers[{number, API.JobID.clipped()}];
        w.vendor = inv.vendor;
        w.amount += due;
        w.cutoff = std::max<Date>(w.cutoff, API.InvoiceDate);
        if (w.cost_code.empty()) w.cost_code = API.CostCode.clipped();
        if (APIP.CoPayee != 0) w.copayee = names_[static_cast<klv::rt::ULong>(APIP.CoPayee)];
      }
      must(APINVPMT.add(), "Adding APInvPmt");
      const klv::rt::Long payment = APIP.RecordID;
      ++sum_.payments;
      // Its shares on the lines, in proportion to their amounts, the last line the rest.
      std::vector<std::pair<klv::rt::Long, Cents>> lines;
      APDETAIL.clear();
      APD.InvoiceID = static_cast<klv::rt::Long>(inv.id);
      if (APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) == 0)
        while (APDETAIL.next() == 0 && APD.InvoiceID == static_cast<klv::rt::Long>(inv.id))
          lines.emplace_back(static_cast<klv::rt::Long>(APD.DetailID), APD.TotalAmount.units());
      Cents whole = 0, given = 0;
      for (const auto& l : lines) whole += l.second;
      for (std::size_t k = 0; k < lines.size(); ++k) {
        const Cents share = k + 1 == lines.size() ? due - given : (whole ? due * lines[k].second / whole : 0);
        given += share;
        APDETAIL.clear();
        APD.DetailID = static_cast<decltype(APD.DetailID)>(lines[k].first);
        must(APDETAIL.get(APDETAIL.KeyDetailID), "Reading APDetail");
        APD.PendingPayments.set_units(APD.PendingPayments.units() + share);
        must(APDETAIL.put(), "Saving APDetail");
        APDETPMT.clear();
        APDP.APIPID = payment;
        APDP.DetailID = static_cast<decltype(APDP.DetailID)>(lines[k].first);
        APDP.CheckNo = number;
        APDP.Posted = 2;
        APDP.AmountPaid.set_units(share);
        must(APDETPMT.add(), "Adding APDetPmt");
      }
    }
    for (const Stub& st : stubs) history(st, date);
    GLOBALDATE = date;
    SELECTEDFISCALPERIOD = p.number;
    DECIMALVARIABLE = 0;
    POSTTYPE = 6;
    klvmisc::PostUnasked();
    if (klv::db::in_transaction()) klv::db::rollback();
    if (POSTTYPE != 99) fail("the check run of " + std::to_string(klv::rt::month(p.start)) + "/" +
                             std::to_string(klv::rt::year(p.start)) + " was not posted");
    POSTTYPE = 0;
    ++sum_.check_runs;
    // The run's lien waivers: the previous run's are no longer the current ones.
    must(klv::db::logout_all(10), "Writing lien waivers");
    std::vector<klv::rt::ULong> current;
    APLIEN.clear();
    APLW.CurrentRun = 1;
    if (APLIEN.set(APLIEN.KeyCurrentRun, APLIEN.KeyCurrentRun) == 0)
      while (APLIEN.next() == 0 && APLW.CurrentRun == 1) current.push_back(APLW.RecordID);
    for (const klv::rt::ULong id : current) {
      APLIEN.clear();
      APLW.RecordID = id;
      must(APLIEN.get(APLIEN.KeyRecordID), "Reading APLien");
      APLW.CurrentRun = 0;
      must(APLIEN.put(), "Saving APLien");
    }
    for (const auto& [key, w] : waivers) {
      APLIEN.clear();
      APLW.VendorID = w.vendor;
      APLW.CheckNumber = key.first;
      APLW.Amount.set_units(w.amount);
      APLW.CheckDate = date;
      APLW.CutoffDate = w.cutoff;
      APLW.JobID = key.second;
      APLW.CostCode = w.cost_code;
      APLW.CurrentRun = 1;
      APLW.CoPayee = w.copayee;
      must(APLIEN.add(), "Adding APLien");
      ++sum_.lien_waivers;
    }
    must(klv::db::commit(), "Writing lien waivers");
  }

  struct Waiver {
    klv::rt::ULong vendor = 0;
    Cents amount = 0;
    Date cutoff = 0;
    std::string cost_code, copayee;
  };
  struct StubLine {
    std::string invoice;
    Date date = 0;
    std::string description;
    Cents gross = 0, retained = 0, net = 0;
    bool subcontract = false;
  };
  struct Stub {
    klv::rt::ULong vendor = 0;
    std::string number;
    std::vector<StubLine> lines;
  };

  // The check history row of one check or voucher, as the check printer leaves it: the
  // bank block, the payee, the amount, and a stub line per invoice (17 at most).
  void history(const Stub& st, Date date) {
    APVENDOR.clear();
    APV.VendorID = st.vendor;
    must(APVENDOR.get(APVENDOR.KeyVendorID), "Reading APVendor");
    APCHIST.clear();
    APCH.CheckNumber = st.number;
    APCH.LongCheckNumber = st.number.size() >= 6 ? st.number : std::string(6 - st.number.size(), '0') + st.number;
    APCH.CheckDate = date;
    APCH.BankLine1 = bank_name_;
    APCH.ABARouting = routing_;
    APCH.BankAccount = bank_account_;
    APCH.VendorNumber = st.vendor;
    APCH.VendorName = APV.VendorName.clipped();
    APCH.VendorPrintName = APV.VendorName.clipped();
    APCH.Address1 = APV.VendorName.clipped();
    APCH.Address2 = APV.Address.clipped();
    APCH.Address3 = APV.City.clipped() + ", " + APV.State.clipped() + " " + APV.Zip.clipped();
    Cents gross = 0, retained = 0, net = 0;
    bool subcontract = false;
    klv::rt::Text<30>* invoices[] = {&APCH.Invoice1, &APCH.Invoice2, &APCH.Invoice3, &APCH.Invoice4, &APCH.Invoice5,
                                     &APCH.Invoice6, &APCH.Invoice7, &APCH.Invoice8, &APCH.Invoice9, &APCH.Invoice10,
                                     &APCH.Invoice11, &APCH.Invoice12, &APCH.Invoice13, &APCH.Invoice14,
                                     &APCH.Invoice15, &APCH.Invoice16, &APCH.Invoice17};
    klv::rt::Long* dates[] = {&APCH.Date1, &APCH.Date2, &APCH.Date3, &APCH.Date4, &APCH.Date5, &APCH.Date6,
                              &APCH.Date7, &APCH.Date8, &APCH.Date9, &APCH.Date10, &APCH.Date11, &APCH.Date12,
                              &APCH.Date13, &APCH.Date14, &APCH.Date15, &APCH.Date16, &APCH.Date17};
    decltype(APCH.Gross1)* grosses[] = {&APCH.Gross1, &APCH.Gross2, &APCH.Gross3, &APCH.Gross4, &APCH.Gross5,
                                        &APCH.Gross6, &APCH.Gross7, &APCH.Gross8, &APCH.Gross9, &APCH.Gross10,
                                        &APCH.Gross11, &APCH.Gross12, &APCH.Gross13, &APCH.Gross14,
                                        &APCH.Gross15, &APCH.Gross16, &APCH.Gross17};
    decltype(APCH.Retained1)* helds[] = {&APCH.Retained1, &APCH.Retained2, &APCH.Retained3, &APCH.Retained4,
                                         &APCH.Retained5, &APCH.Retained6, &APCH.Retained7, &APCH.Retained8,
                                         &APCH.Retained9, &APCH.Retained10, &APCH.Retained11, &APCH.Retained12,
                                         &APCH.Retained13, &APCH.Retained14, &APCH.Retained15, &APCH.Retained16,
                                         &APCH.Retained17};
    decltype(APCH.NetAmount1)* nets[] = {&APCH.NetAmount1, &APCH.NetAmount2, &APCH.NetAmount3, &APCH.NetAmount4,
                                         &APCH.NetAmount5, &APCH.NetAmount6, &APCH.NetAmount7, &APCH.NetAmount8,
                                         &APCH.NetAmount9, &APCH.NetAmount10, &APCH.NetAmount11, &APCH.NetAmount12,
                                         &APCH.NetAmount13, &APCH.NetAmount14, &APCH.NetAmount15, &APCH.NetAmount16,
                                         &APCH.NetAmount17};
    for (std::size_t k = 0; k < st.lines.size(); ++k) {
      const StubLine& l = st.lines[k];
      gross += l.gross;
      retained += l.retained;
      net += l.net;
      subcontract = subcontract || l.subcontract;
      if (k >= 17) continue;
      *invoices[k] = l.invoice;
      *dates[k] = l.date;
      grosses[k]->set_units(l.gross);
      helds[k]->set_units(l.retained);
      nets[k]->set_units(l.net);
    }
    APCH.Type = subcontract ? "S" : "T";
    APCH.TotalGross.set_units(gross);
    APCH.TotalRetained.set_units(retained);
    APCH.TotalNetAmount.set_units(net);
    const klv::rt::Dec amount = klv::rt::Dec::from_parts(net, 2);
    APCH.AmountInWords = st.number.rfind("EFT", 0) == 0 ? "*** Non-Negotiable Electronic Funds Transfer Voucher For:"
                                                        : DollarAmountInWords(amount, 1);
    must(APCHIST.add(), "Adding APCHist");
  }

  // In the current month: the last check of this month's run is voided (lost in the mail,
  // its invoices open again) and one of this month's supplier invoices is voided.
  void voids(const Period& p, const std::vector<Payable>& posted) {
    if (!last_checks_.empty()) {
      const auto [vendor, number] = last_checks_.back();
      // Its payments are the run's last rows.
      bool found = false;
      klv::rt::ULong row = 0, first = 0;
      Cents cash = 0;
      Date date = 0;
      APINVPMT.clear();
      must(APINVPMT.set(APINVPMT.KeyRecordID), "Reading APInvPmt");
      while (APINVPMT.previous() == 0) {
        const bool mine = APIP.CheckNo.clipped() == number && APIP.CheckingAccount.clipped() == kChecking;
        if (!mine) {
          if (found) break;
          continue;
        }
        found = true;
        row = static_cast<klv::rt::ULong>(APIP.GLTID);
        cash += APIP.AmountPaid.units() + APIP.RetentionPaid.units();
        date = APIP.PaidDate;
        first = static_cast<klv::rt::ULong>(APIP.RecordID);
      }
      if (found && date >= p.start) {
        APVOID.clear();
        APVD.VendorID = vendor;
        APVD.CheckNumber = number;
        APVD.CheckDate = date;
        APVD.NetAmount.set_units(cash);
        APVD.VoidMethod = "R";
        APVD.FiscalPeriod = p.number;
        APVD.CheckingAccount = kChecking;
        APVD.VoidReason = "Lost in the mail";
        APVD.APIPID = first;
        APVD.GLTID = row;
        must(APVOID.add(), "Adding APVoid");
        DECIMALVARIABLE = 0;
        POSTTYPE = 10;
        klvmisc::PostUnasked();
        if (POSTTYPE != 99) fail("the check void was not posted");
        POSTTYPE = 0;
        ++sum_.check_voids;
      }
    }
    // A void recorded and not posted yet: the run's first printed check, method 'R'.
    for (std::size_t k = run_first_check_; k + 1 < last_checks_.size(); ++k) {
      const auto [vendor, number] = last_checks_[k];
      bool found = false;
      klv::rt::ULong row = 0, first = 0;
      Cents cash = 0;
      Date date = 0;
      APINVPMT.clear();
      must(APINVPMT.set(APINVPMT.KeyRecordID), "Reading APInvPmt");
      while (APINVPMT.previous() == 0) {
        if (APIP.CheckNo.clipped() != number || APIP.CheckingAccount.clipped() != kChecking) {
          if (found) break;
          continue;
        }
        found = true;
        row = static_cast<klv::rt::ULong>(APIP.GLTID);
        cash += APIP.AmountPaid.units() + APIP.RetentionPaid.units();
        date = APIP.PaidDate;
        first = static_cast<klv::rt::ULong>(APIP.RecordID);
      }
      if (date < p.start || row == 0) continue;
      APVOID.clear();
      APVD.VendorID = vendor;
      APVD.CheckNumber = number;
      APVD.CheckDate = date;
      APVD.NetAmount.set_units(cash);
      APVD.VoidMethod = "R";
      APVD.FiscalPeriod = p.number;
      APVD.CheckingAccount = kChecking;
      APVD.VoidReason = "Wrong amount, to reissue";
      APVD.APIPID = first;
      APVD.GLTID = row;
      must(APVOID.add(), "Adding APVoid");
      ++sum_.unposted_voids;
      break;
    }
    for (const Payable& inv : posted)
      if (!inv.subcontract) {
        TAGQUE.free();
        ToggleTag(TAGQUE, static_cast<klv::rt::Long>(inv.id));
        GLTRANSDESC = "Entered twice";
        DECIMALVARIABLE = 0;
        POSTTYPE = 14;
        klvmisc::PostUnasked();
        if (POSTTYPE != 99) fail("the invoice void was not posted");
        POSTTYPE = 0;
        ++sum_.invoice_voids;
        break;
      }
  }

  // Each checking account starts the history with money in it: a general journal entry on
  // the first day of the first period, from retained earnings. The operating account holds
  // enough for the history's checks.
  void opening_balances(const Period& p) {
    std::vector<std::string> banks;
    GLMASTER.clear();
    must(GLMASTER.set(GLMASTER.KeyAccount), "Reading GLMaster");
    while (GLMASTER.next() == 0)
      if (GLM.AccountType.clipped() == "B") banks.push_back(GLM.Account.clipped());
    if (banks.empty()) return;
    must(klv::db::logout_all(10), "Writing opening balances");
    klvmisc::posting::Period period = klvmisc::posting::PeriodNumbered(p.number);
    klvmisc::posting::Journal journal("G/J");
    Cents total = 0;
    for (const std::string& bank : banks) {
      const Cents amount = bank == kChecking ? 25000000 * per_month_ : 4000000;
      klvmisc::posting::Row row;
      row.account = bank;
      row.side = 'D';
      row.amount = amount;
      row.description = "Opening balance";
      row.date = p.start;
      row.period = period;
      journal.post(row);
      total += amount;
      ++sum_.opening_balances;
    }
    klvmisc::posting::Row equity;
    equity.account = kEquity;
    equity.side = 'C';
    equity.amount = total;
    equity.description = "Opening balances of the bank accounts";
    equity.date = p.start;
    equity.period = period;
    journal.post(equity);
    journal.finish();
    must(klv::db::commit(), "Writing opening balances");
  }

  // The bank statements came back for every month but the last: the checks and vouchers
  // written on the operating account more than 45 days ago are cleared, month by month, each
  // month one reconciliation dated at the end of the month after. A voided check and its
  // reversal stay outstanding.
  void clear_older_checks() {
    const Date cutoff = as_of_ - 45;
    std::map<std::pair<long, long>, std::vector<klv::rt::ULong>> by_month;
    GLTRANS.clear();
    GLT.AccountNumber = kChecking;
    must(GLTRANS.set(GLTRANS.KeyAccountNumber, GLTRANS.KeyAccountNumber), "Reading GLTrans");
    while (GLTRANS.next() == 0 && GLT.AccountNumber.clipped() == kChecking) {
      if (GLT.JournalCode.clipped() != "A/P" || GLT.DebitCredit.clipped() != "C" || GLT.CheckNo.clipped().empty() ||
          GLT.VoidReference != 0 || GLT.TransDate >= cutoff)
        continue;
      by_month[{klv::rt::year(GLT.TransDate), klv::rt::month(GLT.TransDate)}].push_back(GLT.RecordID);
    }
    if (by_month.empty()) return;
    must(klv::db::logout_all(10), "Clearing checks");
    for (const auto& [month, rows] : by_month) {
      long y = month.first, m = month.second + 1;
      if (m > 12) {
        m = 1;
        ++y;
      }
      GLREC.clear();
      GLR.ReconcileDate = klv::rt::date(m, klv::rt::days_in_month(m, y), y);
      must(GLREC.add(), "Adding GLRec");
      const auto reconciliation = GLR.RecordID;
      ++sum_.reconciliations;
      for (const klv::rt::ULong id : rows) {
        GLTRANS.clear();
        GLT.RecordID = id;
        must(GLTRANS.get(GLTRANS.KeyRecordID), "Reading GLTrans");
        GLT.ClearedFlag = "C";
        GLT.ClearedStatus = "C";
        must(GLTRANS.put(), "Saving GLTrans");
        GLRECTRN.clear();
        GLRT.GLTransID = static_cast<decltype(GLRT.GLTransID)>(id);
        GLRT.ReconcileID = reconciliation;
        must(GLRECTRN.add(), "Adding GLRecTrn");
        ++sum_.cleared_checks;
      }
    }
    must(klv::db::commit(), "Clearing checks");
  }

  // The waivers' paper trail and print queues: of the latest run, the first half waits in
  // the administrator's print queue and the first one in the clerk's too; the first waiver
  // carries a disputed amount, the second was sent, the third came back signed; of the
  // earlier runs, the oldest came back signed, the next was signed but never marked sent.
  // The company prints waivers on its built-in forms ("Lien Waivers" settings).
  void lien_waiver_cases() {
    std::vector<klv::rt::ULong> current, earlier;
    APLIEN.clear();
    if (APLIEN.set(APLIEN.KeyRecordID) == 0)
      while (APLIEN.next() == 0) (APLW.CurrentRun == 1 ? current : earlier).push_back(APLW.RecordID);
    must(klv::db::logout_all(10), "Writing lien waivers");
    auto change = [](klv::rt::ULong id, const std::function<void()>& edit) {
      APLIEN.clear();
      APLW.RecordID = id;
      must(APLIEN.get(APLIEN.KeyRecordID), "Reading APLien");
      edit();
      must(APLIEN.put(), "Saving APLien");
    };
    if (!current.empty()) {
      change(current[0], [] { APLW.Disputed.set_units(std::min<Cents>(APLW.Amount.units() / 10, 250000)); });
      if (current.size() > 1) change(current[1], [this] { APLW.DateSent = as_of_ - 1; });
      if (current.size() > 2) change(current[2], [this] {
        APLW.DateSent = as_of_ - 1;
        APLW.DateSigned = as_of_;
        APLW.Comments = "Signed copy returned by fax";
      });
    }
    if (!earlier.empty()) change(earlier[0], [] {
      APLW.DateSent = APLW.CheckDate + 2;
      APLW.DateSigned = APLW.CheckDate + 16;
    });
    if (earlier.size() > 1) change(earlier[1], [] { APLW.DateSigned = APLW.CheckDate + 20; });
    for (std::size_t k = 0; k < (current.size() + 1) / 2; ++k) {
      APLIENP.clear();
      APLP.LienRecordID = current[k];
      APLP.UserID = "ADM";
      must(APLIENP.add(), "Adding APLienP");
      ++sum_.queued_lien_waivers;
    }
    if (!current.empty()) {
      APLIENP.clear();
      APLP.LienRecordID = current[0];
      APLP.UserID = "CLK";
      must(APLIENP.add(), "Adding APLienP");
      ++sum_.queued_lien_waivers;
    }
    APLIMITS.clear();
    APL.Report = "Lien Waivers";
    const bool found = APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0 &&
                       APL.Report.clipped() == "Lien Waivers";
    // The base demo's row keeps its forms (the unconditional final on the sample layout).
    if (!found) {
      APLIMITS.clear();
      APL.Report = "Lien Waivers";
      APL.ReportTitle = "All";
      APL.PayStatusOpen = 1;   // conditional progress
      APL.PayStatusReady = 2;  // unconditional progress
      APL.PayStatusPaid = 1;   // conditional final
      APL.PayStatusAsOf = 2;   // unconditional final
      must(APLIMITS.add(), "Saving APLimits");
    }
    must(klv::db::commit(), "Writing lien waivers");
  }

  const demo::DemoOptions& o_;
  Draws draws_;
  Date as_of_ = 0;
  std::vector<Period> periods_;
  std::vector<Vendor> subs_, suppliers_;
  std::vector<BudgetLine> materials_, subcontracts_;
  std::vector<Payable> unpaid_subcontracts_;
  std::vector<std::pair<klv::rt::ULong, std::string>> last_checks_;
  std::set<klv::rt::ULong> eft_, waiver_vendors_;
  std::map<klv::rt::ULong, std::string> names_;
  std::size_t run_first_check_ = 0;
  struct OrderLine {
    klv::rt::Long detail = 0, poid = 0;
    klv::rt::ULong vendor = 0;
    std::string job, cost_code, account;
    std::int64_t quantity = 0;  // ten-thousandths
    Cents pretax = 0, tax = 0, total = 0;
  };
  std::vector<OrderLine> order_lines_;
  std::size_t next_order_line_ = 0;
  std::string bank_name_, routing_, bank_account_;
  std::int64_t next_voucher_ = 1001, vouchers_ = 0;
  std::int64_t next_detail_ = 1, next_batch_ = 1, next_check_ = 1;
  int per_month_ = 1, supplier_turn_ = 0, sub_turn_ = 0;
  DemoHistorySummary sum_;
};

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

DemoHistorySummary post_demo_history(const demo::DemoOptions& options) {
  const Date as_of = options.as_of != 0 ? options.as_of : klv::rt::today();
  SavedGlobals saved;
  klv::rt::fix_clock(as_of, klv::rt::make_time(17, 0));
  USERID = "ADM";
  if (options.progress) options.progress("Posting the history month by month");
  History h(options);
  try {
    return h.run();
  } catch (...) {
    if (klv::db::in_transaction()) klv::db::rollback();
    throw;
  }
}

demo::DemoOptions with_history(demo::DemoOptions options) {
  options.history = [](const demo::DemoOptions& o) { post_demo_history(o); };
  return options;
}

demo::DemoSummary create_demo_company_with_history(const std::filesystem::path& folder,
                                                   const demo::DemoOptions& options) {
  return demo::create_demo_company(folder, with_history(options));
}

}  // namespace klvap
