// The demo's handwritten check of retention alone (a check of 0.00 carrying retention):
// the subcontractor, its job and budget line, the invoice with retention posted in the
// period before today, the hand check paying part of it that period, and the 0.00 hand
// check paying the retention this period, each posted by the posting controller.
#include "demo/demo_retention_hand_check.hpp"

#include "demo/demo_posting.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include "klvap/payments/PaySelectList.hpp"
#include "klvap/shared/PaySelectModule.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/demo/demo_reads.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/transaction.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"

namespace klvap {

namespace {

using namespace klvdata;
using Cents = std::int64_t;
using klv::rt::Date;
using namespace demo_posting;

constexpr const char* kCostCode = "08410";  // storefronts, a subcontract line
constexpr Cents kBilled = 1840000;         // 18,400.00
constexpr Cents kRetained = kBilled / 10;  // 1,840.00
constexpr Cents kPaidFirst = 1000000;      // 10,000.00 of the 16,560.00 due

constexpr demo_posting::Part kPart{"The demo's retention hand check"};

[[noreturn]] void fail(const std::string& what) { kPart.fail(what); }
void must(int rc, const char* what) { kPart.must(rc, what); }
void transaction(const char* what, const std::function<void()>& entry) { kPart.transaction(what, entry); }

struct Period {
  int number = 0;
  Date start = 0, end = 0;
  std::string status;
};

void set_status(int period, const std::string& status) {
  GLFISCAL.clear();
  GLF.FiscalPeriod = static_cast<decltype(GLF.FiscalPeriod)>(period);
  must(GLFISCAL.get(GLFISCAL.KeyFiscalPeriodUp), "Reading GLFiscal");
  GLF.Status = status;
  must(GLFISCAL.put(), "Saving GLFiscal");
}

// The demo's case jobs (their budget lines are its particular cases').
bool case_job(const std::string& id) { return id.rfind("9000", 0) == 0; }

// A job id of its own between the others: above the first job with a subcontract or
// material line and below the last active job with a subcontract line, so that the cases
// that take the first or the last of those take the same lines as without it. Empty when
// there is no free id between them.
std::string free_job_id() {
  std::set<std::string> ids, active;
  JCHEADER.clear();
  must(klvdata::demo::read_fields(JCHEADER, &JCHEADER.KeyJobID, {"JobID", "Active", "Closed"},
                                  [&] {
                                    ids.insert(JCH.JobID.clipped());
                                    if (JCH.Active != 0 && JCH.Closed == 0) active.insert(JCH.JobID.clipped());
                                    return true;
                                  }),
       "Reading JCHeader");
  std::string first, last;
  JCCOST.clear();
  must(klvdata::demo::read_fields(JCCOST, &JCCOST.KeyJobCodeType, {"JobID", "CostType"},
                                  [&] {
                                    const std::string job = JCC.JobID.clipped(), type = JCC.CostType.clipped();
                                    if (case_job(job)) return true;
                                    if (first.empty() && (type == "S" || type == "M")) first = job;
                                    if (type == "S" && active.count(job)) last = job;
                                    return true;
                                  }),
       "Reading JCCost");
  if (first.empty() || last.empty() || first.size() != last.size() ||
      first.find_first_not_of("0123456789") != std::string::npos ||
      last.find_first_not_of("0123456789") != std::string::npos)
    return {};
  const long low = std::stol(first);
  for (long n = std::stol(last) - 1; n > low; --n) {
    char id[16];
    std::snprintf(id, sizeof id, "%0*ld", static_cast<int>(last.size()), n);
    if (!ids.count(id)) return id;
  }
  return {};
}

template <class F, class K, class Get>
std::int64_t highest(F& file, K& key, Get get) {
  file.clear();
  if (file.set(key) != 0 || file.previous() != 0) return 0;
  return get();
}

void post(int type, const char* what) {
  POSTTYPE = static_cast<decltype(POSTTYPE)>(type);
  klvmisc::PostUnasked();
  if (klv::db::in_transaction()) klv::db::rollback();
  if (POSTTYPE != 99) fail(std::string(what) + " was not posted");
  POSTTYPE = 0;
}

void read_invoice(klv::rt::Long id) {
  APINV.clear();
  API.InvoiceID = id;
  must(APINV.get(APINV.KeyInvoiceID), "Reading APInv");
}

// The subcontractor, its job and the budget line of its storefront subcontract; answers
// the subcontractor's id.
klv::rt::ULong add_subcontractor(const std::string& job, const std::string& mask, Date contract_date) {
  klv::rt::ULong vendor = 0;
  transaction("Adding the subcontractor", [&] {
    vendor = static_cast<klv::rt::ULong>(
        highest(APVENDOR, APVENDOR.KeyVendorID, [] { return static_cast<std::int64_t>(APV.VendorID); }) + 1);
    APVENDOR.clear();
    APV.VendorID = vendor;
    char external[16];
    std::snprintf(external, sizeof external, "V%06lu", static_cast<unsigned long>(vendor));
    APV.ExternalID = external;
    APV.VendorName = DemoRetentionHandCheckVendor;
    APV.Address = "1250 Marine Dr.";
    APV.City = "Portland";
    APV.State = "OR";
    APV.Zip = "97217";
    APV.Country = "USA";
    APV.Phone = "(503) 555-0177";
    APV.Contact = "Dana Whitfield";
    APV.Type = "S";
    APV.Active = 1;
    APV.DueTerms = "Net 30";
    APV.DueType = "N";
    APV.DueDays = 30;
    APV.DefaultAccount = "5200";
    APV.APAccount = kPayable;
    APV.SPAccount = kRetention;
    APV.Print1099Box = 1;
    APV.LineItemCheckStub = 1;
    must(APVENDOR.add(), "Adding APVendor");
    JCHEADER.clear();
    JCH.JobID = job;
    JCH.JobName = "Lakeshore Dental Tenant Improvement";
    JCH.Address = "3120 N Lombard St.";
    JCH.City = "Portland";
    JCH.State = "OR";
    JCH.Zip = "97217";
    JCH.Active = 1;
    JCH.Closed = 0;
    JCH.CompletionStatus = "O";
    JCH.Type = "C";
    JCH.ContractNo = "C-" + job;
    JCH.ContractDate = contract_date;
    JCH.CreationDate = JCH.ContractDate;
    JCH.EstimatedTotalCost.set_units(4600000);
    JCH.OriginalContract.set_units(5152000);
    JCH.CurrentContract.set_units(5152000);
    must(JCHEADER.add(), "Adding JCHeader");
    JCCOST.clear();
    JCC.JobID = job;
    JCC.CostCode = kCostCode;
    JCC.CostType = "S";
    JCC.EntryMask = mask;
    std::string record = job;
    record.resize(10, ' ');
    std::string code = kCostCode;
    code.resize(10, ' ');
    JCC.RecordID = record + code + "S   ";
    JCC.JobCodeType = JCC.RecordID;
    JCC.Description = "Storefronts and Glazing";
    JCC.GLAccount = klvdata::demo::job_cost_account('S');
    JCC.OriginalBudget.set_units(4600000);
    JCC.CurrentBudget.set_units(4600000);
    JCC.UnitName = "LS";
    JCC.VendorNo = static_cast<decltype(JCC.VendorNo)>(vendor);
    JCC.RetentionRate.set_units(1000);
    must(JCCOST.add(), "Adding JCCost");
  });
  return vendor;
}

// The progress billing with its retention, in a batch of its own (entered, not posted yet);
// answers the batch and the invoice.
std::pair<klv::rt::UShort, klv::rt::Long> enter_billing(klv::rt::ULong vendor, const std::string& job, const std::string& mask,
                                                       Date billed) {
  klv::rt::UShort batch = 0;
  klv::rt::Long invoice = 0;
  transaction("Entering the billing", [&] {
    batch = static_cast<klv::rt::UShort>(
        highest(APBATCH, APBATCH.KeyBatchID, [] { return static_cast<std::int64_t>(APB.BatchID); }) + 1);
    APBATCH.clear();
    APB.BatchID = batch;
    APB.SortID = batch;
    APB.UserID = "ADM";
    APB.Description = "Storefront billing";
    APB.CheckingAccount = kChecking;
    must(APBATCH.add(), "Adding APBatch");
    klv::db::Reservation held;
    APINVB.clear();
    must(klv::db::reserve_number(APINVB, APINVB.KeyInvoiceID, held), "Autoincrementing APInvB");
    invoice = static_cast<klv::rt::Long>(held.number);
    const std::int64_t detail =
        std::max(highest(APDETAIL, APDETAIL.KeyDetailID, [] { return static_cast<std::int64_t>(APD.DetailID); }),
                 highest(APDETB, APDETB.KeyDetailID, [] { return static_cast<std::int64_t>(APDB.DetailID); })) + 1;
    APDETB.clear();
    APDB.DetailID = static_cast<decltype(APDB.DetailID)>(detail);
    APDB.InvoiceID = static_cast<decltype(APDB.InvoiceID)>(invoice);
    APDB.DetailType = "Job";
    APDB.JobID = job;
    APDB.CostCode = mask;
    APDB.ControlAccount = "5200";
    APDB.Description = "Storefront frames and glazing, first floor";
    APDB.Quantity.set_units(10000);
    APDB.Amount.set_units(kBilled);
    APDB.TotalAmount.set_units(kBilled);
    must(APDETB.add(), "Adding APDetB");
    APINVB.clear();
    APIB.InvoiceID = static_cast<decltype(APIB.InvoiceID)>(invoice);
    APIB.BatchNo = std::to_string(batch);
    APIB.VendorID = vendor;
    APIB.Type = "S";
    APIB.InvoiceNo = DemoRetentionHandCheckInvoice;
    APIB.InvoiceDate = billed;
    APIB.EnterDate = billed;
    APIB.DueDate = billed + 30;
    APIB.Terms = "Net 30";
    APIB.Description = "Storefronts, progress billing 1";
    APIB.APAccount = kPayable;
    APIB.SPAccount = kRetention;
    APIB.PayStatusFlag = "O";
    APIB.JobID = job;
    APIB.CostCode = mask;
    APIB.PreTaxAmount.set_units(kBilled);
    APIB.ApprovedAmount.set_units(kBilled);
    APIB.Retention.set_units(kRetained);
    APIB.BackChargeAccountType = "None";
    must(APINVB.add(), "Adding APInvB");
    klv::db::release_number(held);
  });
  return {batch, invoice};
}

// Part of the billing paid by a hand check, listed for the check run.
void enter_first_payment(klv::rt::Long invoice, klv::rt::ULong vendor, const std::string& job, Date first_paid,
                         const std::string& first_check) {
  transaction("Entering the first payment", [&] {
    read_invoice(invoice);
    API.PendingPayments.set_units(API.PendingPayments.units() + kPaidFirst);
    must(APINV.put(), "Saving APInv");
    APINVPMT.clear();
    APIP.VendorID = static_cast<decltype(APIP.VendorID)>(vendor);
    APIP.InvoiceID = invoice;
    APIP.PaidDate = first_paid;
    APIP.Posted = 2;
    APIP.CheckNo = first_check;
    APIP.HandCheck = 1;
    APIP.CheckingAccount = kChecking;
    APIP.AmountPaid.set_units(kPaidFirst);
    APIP.JobID = job;
    must(APINVPMT.add(), "Adding APInvPmt");
    const klv::rt::Long payment = APIP.RecordID;
    APDETAIL.clear();
    APD.InvoiceID = invoice;
    must(APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID), "Reading APDetail");
    must(APDETAIL.next(), "Reading APDetail");
    APD.PendingPayments.set_units(APD.PendingPayments.units() + kPaidFirst);
    must(APDETAIL.put(), "Saving APDetail");
    APDETPMT.clear();
    APDP.APIPID = payment;
    APDP.DetailID = APD.DetailID;
    APDP.CheckNo = first_check;
    APDP.Posted = 2;
    APDP.AmountPaid.set_units(kPaidFirst);
    must(APDETPMT.add(), "Adding APDetPmt");
  });
}

// Payment selection's hand check of the open retention (0.00 paid, the retention paid
// beside it), listed for the check run.
void select_retention(klv::rt::Long invoice, const std::string& check, Date retention_paid) {
  transaction("Selecting the retention", [&] {
    ClearPaySelectModule();
    PaySelectModule().PaymentMethod = 1;
    PaySelectModule().HandCheckNumber = check;
    PaySelectModule().HandCheckDate = retention_paid;
    PaySelectModule().HandCheckAccount = kChecking;
    read_invoice(invoice);
    PaySelection selection;
    SelectRetentionForPayment(selection);
    ClearPaySelectModule();
  });
  transaction("Listing the hand check", [&] {
    APINVPMT.clear();
    APIP.InvoiceID = invoice;
    must(APINVPMT.set(APINVPMT.KeyInvoiceID, APINVPMT.KeyInvoiceID), "Reading APInvPmt");
    bool listed = false;
    while (APINVPMT.next() == 0 && APIP.InvoiceID == invoice)
      if (APIP.Posted == 0 && APIP.HandCheck == 1) {
        APIP.Posted = 2;
        must(APINVPMT.put(), "Saving APInvPmt");
        listed = true;
        break;
      }
    if (!listed) fail("the retention was not selected");
  });
}

}  // namespace

bool post_retention_hand_check(Date today, std::int64_t& next_check) {
  std::vector<Period> periods;
  GLFISCAL.clear();
  must(GLFISCAL.set(GLFISCAL.KeyFiscalPeriodUp), "Reading GLFiscal");
  while (GLFISCAL.next() == 0) periods.push_back({GLF.FiscalPeriod, GLF.StartDate, GLF.EndDate, GLF.Status.clipped()});
  const auto current = std::find_if(periods.begin(), periods.end(),
                                    [&](const Period& p) { return p.start <= today && today <= p.end; });
  if (current == periods.end() || current == periods.begin() || current->status != "O") return false;
  const Period previous = *(current - 1);
  if (previous.end < previous.start + 20) return false;
  const std::string job = free_job_id();
  if (job.empty()) return false;
  const std::string mask = std::string(kCostCode) + "S";

  // The subcontractor, its job and the budget line of its storefront subcontract.
  const klv::rt::ULong vendor = add_subcontractor(job, mask, previous.start - 60);

  // The previous period is opened for the billing and its first payment.
  transaction("Opening the period", [&] { set_status(previous.number, "O"); });

  // The progress billing with its retention, in a batch of its own, posted.
  const Date billed = previous.start + 4;
  const auto [batch, invoice] = enter_billing(vendor, job, mask, billed);
  TAGQUE.free();
  ToggleTag(TAGQUE, static_cast<klv::rt::Long>(batch));
  post(9, "the storefront billing");
  TAGQUE.free();

  // Part of it paid by a hand check late in that period, posted with that period's run.
  const Date first_paid = previous.end - 3;
  const std::string first_check = std::to_string(next_check++);
  enter_first_payment(invoice, vendor, job, first_paid, first_check);
  GLOBALDATE = first_paid;
  SELECTEDFISCALPERIOD = static_cast<decltype(SELECTEDFISCALPERIOD)>(previous.number);
  DECIMALVARIABLE = 0;
  post(6, "the first payment");

  transaction("Closing the period", [&] { set_status(previous.number, previous.status); });

  // This period the retention: payment selection's hand check of the open retention
  // (0.00 paid, the retention paid beside it), listed and posted with the run.
  const Date retention_paid = std::max(current->start, today - 2);
  select_retention(invoice, std::to_string(next_check++), retention_paid);
  GLOBALDATE = retention_paid;
  SELECTEDFISCALPERIOD = static_cast<decltype(SELECTEDFISCALPERIOD)>(current->number);
  DECIMALVARIABLE = 0;
  post(6, "the retention's hand check");
  return true;
}

}  // namespace klvap
