// The check record builder: CreateAPCPrint's frame and the run's checks, one APCPRINT row
// per check (per copy), with the payee, the stub lines, the totals, the subcontract
// summary and the lines handed on to the continuation sheets.
#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/checks/run/InstantChecks.hpp"
#include "klvap/checks/run/PrintAPChecks.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::checks {

using namespace klvdata;
using klv::rt::by;
using klv::rt::by_desc;
using klv::rt::clip;
using klv::rt::Dec;

namespace {

std::array<InstantCheckBuilder, 4> instant_builders{};

// The share of an invoice's unapproved amount that each of its marked payments shows as
// not paid, and what is still to be spread over them (one CreateAPCPrint call).
struct NotPaidShares {
  std::vector<std::pair<Long, Dec>> shares;  // payment, share, in the invoice's order
  Dec remainder;
};
std::map<Long, NotPaidShares> npq;

std::string s(std::string_view v) { return clip(std::string(v)); }
template <std::size_t N>
std::string s(const klv::rt::Text<N>& t) {
  return clip(std::string(t.view()));
}

std::string counter_digits() { return std::to_string(static_cast<long long>(Dec(FirstCheck).to_int64())); }

bool builder_vouchers_pass() { return s(PrintPass) == "Vouchers"; }

std::string mmddyy(Long d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02ld/%02ld/%02ld", static_cast<long>(klv::rt::month(d)),
                static_cast<long>(klv::rt::day(d)), static_cast<long>(klv::rt::year(d) % 100));
  return buf;
}

// What is left of the invoice to pay after its payments so far and in this run.
Dec open_balance() {
  return Dec(API.ApprovedAmount) - API.Retention - API.Payments - API.PendingPayments - API.DiscountTaken -
         API.DiscountToBePosted;
}

bool builder_read_job(std::string_view job) {
  JCHEADER.clear();
  JCH.JobID = std::string(job);
  if (s(job).empty() || JCHEADER.get(JCHEADER.KeyJobID) != 0) {
    JCHEADER.clear();
    return false;
  }
  return true;
}

// The budget line of a job's cost code (the first of its cost types).
bool builder_read_cost_code(std::string_view job, std::string_view code) {
  JCCOST.clear();
  JCC.JobID = std::string(job);
  JCC.EntryMask = std::string(code);
  if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) == 0 && JCCOST.next() == 0 &&
      s(JCC.JobID) == s(job) && s(JCC.EntryMask) == s(code)) {
    return true;
  }
  JCCOST.clear();
  return false;
}

void place_expiration_line(const std::string& line, bool& full) {
  if (s(Expiration1).empty()) {
    Expiration1 = line;
  } else if (s(Expiration2).empty()) {
    Expiration2 = line;
  } else {
    full = true;
  }
}

// NotPaidShare: the current payment's share of API:NotApproved, added to the line.
void not_paid_share(StubLineRow& line) {
  const Long invoice = API.InvoiceID;
  auto it = npq.find(invoice);
  if (it == npq.end()) {
    NotPaidShares entry;
    entry.remainder = API.NotApproved;
    std::vector<std::pair<Long, Dec>> marked;
    for (const auto& p : klv::db::rows(APIPALIAS, APIPALIAS.KeyInvoiceID, invoice))
      if (p.Posted >= 11) marked.emplace_back(p.RecordID, Dec(p.AmountPaid));
    // The payments of this printing share in proportion to what they pay; without pending
    // payments on the invoice their own sum is the divisor, and without that they share
    // evenly.
    Dec divisor = API.PendingPayments;
    if (divisor.is_zero()) {
      for (const auto& m : marked) divisor += m.second;
    }
    for (const auto& [payment, paid] : marked) {
      Dec share;
      if (!divisor.is_zero()) {
        share = (Dec(API.NotApproved) * paid / divisor - Dec::from_parts(5, 3)).round(2);
      } else {
        share = (Dec(API.NotApproved) / Dec(static_cast<long long>(marked.size())) - Dec::from_parts(5, 3)).round(2);
      }
      entry.shares.emplace_back(payment, share);
      entry.remainder -= share;
    }
    it = npq.emplace(invoice, std::move(entry)).first;
  }
  NotPaidShares& e = it->second;
  std::size_t current = 0;
  while (current < e.shares.size() && e.shares[current].first != APIP.RecordID) ++current;
  // A remainder of either sign goes out a cent at a time from the current payment on,
  // round the invoice's payments again when it is larger than they are many.
  if (current < e.shares.size()) {
    const Dec cent = e.remainder.sign() > 0 ? Dec::from_parts(1, 2) : Dec::from_parts(-1, 2);
    for (std::size_t k = current; !e.remainder.is_zero(); k = (k + 1) % e.shares.size()) {
      e.shares[k].second += cent;
      e.remainder -= cent;
    }
    line.NotPaid = Dec(line.NotPaid) + e.shares[current].second;
    line.Gross = Dec(line.Gross) + e.shares[current].second;
  }
}

void trade_invoice_line(StubLineRow& line) {
  line.Gross = Dec(line.Gross) + APIP.AmountPaid + APIP.DiscountTaken;
  line.Discount = Dec(line.Discount) + APIP.DiscountTaken;
  if (open_balance().is_zero() && !Dec(API.NotApproved).is_zero()) not_paid_share(line);
  line.NetAmount = Dec(line.NetAmount) + APIP.AmountPaid;
  if (SeparateChecksByJob != 0) {
    line.Description = s(API.Description) + "(Job: " + s(APIP.JobID) + ")";
    return;
  }
  line.Description = s(API.Description).empty() ? std::string("Trade Invoice") : std::string(API.Description.view());
  if (IncludeJobInfo != 0 && !s(API.JobID).empty()) {
    builder_read_job(API.JobID.view());
    const std::string name = s(JCH.JobName);
    line.Description =
        klv::rt::left(s(API.Description) + " (Job " + s(API.JobID) + (name.empty() ? "" : " - " + name) + ")");
  }
}

void progress_payment_line(StubLineRow& line) {
  if (!Dec(APIP.AmountPaid).is_zero()) {
    if (!open_balance().is_zero()) {
      line.Gross = Dec(line.Gross) + APIP.AmountPaid + APIP.DiscountTaken;
      line.Discount = Dec(line.Discount) + APIP.DiscountTaken;
    } else {
      line.Gross = Dec(line.Gross) + API.ApprovedAmount + API.BackCharged + API.WCSurchargeAmount - API.Payments -
                   API.RetentionBillingsApplied - API.RetentionToBePosted - API.DiscountTaken;
      line.Retained = Dec(line.Retained) + API.Retention - API.RetentionBillingsApplied - API.RetentionToBePosted;
      line.Discount = Dec(line.Discount) + API.DiscountToBePosted;
      line.Backcharge = Dec(line.Backcharge) + API.BackCharged + API.WCSurchargeAmount;
    }
    line.Description = s(API.Description).empty() ? std::string("Progress Pmt.") : std::string(API.Description.view());
    if (IncludeJobInfo != 0 && StubLineNamesJob(API.JobID.view())) {
      builder_read_job(API.JobID.view());
      line.Description = klv::rt::left(s(line.Description) + "  Job: " + s(JCH.JobName));
    }
    line.NetAmount = Dec(line.NetAmount) + APIP.AmountPaid;
  }
  if (!Dec(APIP.RetentionPaid).is_zero()) {
    const std::string d = s(line.Description);
    const std::string tag = d.size() >= 8 ? "/Retn. Pmt." : d.empty() ? "Retention Pmt." : "/Retention Pmt.";
    // A payment without a job names none (no empty "(Job )").
    const std::string job = s(APIP.JobID);
    line.Description = d + tag + (job.empty() ? std::string() : " (Job " + job + ")");
    line.NetAmount = Dec(line.NetAmount) + APIP.RetentionPaid;
    line.Gross = Dec(line.Gross) + APIP.RetentionPaid;
  }
}

// The description of a detail line from its distribution line (APD).
std::string builder_detail_description() {
  const std::string own = s(APD.Description);
  if (!own.empty() && own != s(API.Description)) return "   " + own;
  const std::string type = s(APD.DetailType);
  if (type == "G/L Account") {
    const klv::abc::BufferGuard keep(GLM);
    GLMASTER.clear();
    GLM.Account = APD.ControlAccount;
    const std::string d = GLMASTER.get(GLMASTER.KeyAccount) == 0 ? s(GLM.Description) : std::string();
    return "   (A " + s(APD.ControlAccount) + ") " + d;
  }
  if (type == "Job") {
    const klv::abc::BufferGuard keep(JCC);
    const std::string d = builder_read_cost_code(APD.JobID.view(), APD.CostCode.view()) ? s(JCC.Description) : std::string();
    return "   (J " + s(APD.JobID) + " " + s(APD.CostCode) + ") " + d;
  }
  if (type == "Equipment") {
    EQCODE.clear();
    EQD.CategoryID = APD.CostCategory;
    const std::string d = EQCODE.get(EQCODE.KeyCategoryID) == 0 ? s(EQD.Description) : std::string();
    return "   (E " + s(APD.EquipmentID) + " " + s(APD.CostCategory) + ") " + d;
  }
  if (type == "Inventory") {
    INMASTER.clear();
    INM.ItemID = APD.ItemID;
    const std::string d = INMASTER.get(INMASTER.KeyItemID) == 0 ? s(INM.Description) : std::string();
    return "   (I " + s(APD.ItemID) + ") " + d;
  }
  return {};
}

void detail_lines(const std::string& check_no) {
  const Long payment = APIP.RecordID;
  for (const auto& share : klv::db::rows(APDETPMT, APDETPMT.KeyAPIPID, payment)) {
    APDETAIL.clear();
    APD.DetailID = share.DetailID;
    if (APDETAIL.get(APDETAIL.KeyDetailID) != 0) APDETAIL.clear();
    auto& b = StubLineQueue.buf;
    b = StubLineRow{};
    b.InvoiceID = static_cast<ULong>(API.InvoiceID);
    b.CheckNumber = check_no;
    b.InvoiceNo = s(API.InvoiceNo).empty() ? std::string("  Invoice Detail") : "  " + s(API.InvoiceNo) + " Detail";
    b.Date = API.InvoiceDate;
    b.Gross = share.AmountPaid;
    b.APIPRecordID = static_cast<ULong>(payment);
    b.Description = builder_detail_description();
    StubLineQueue.add();
  }
}

// A detail line of an invoice (its invoice text begins with two blanks, its description
// with three).
bool detail_line(const StubLineRow& l) {
  return std::string(l.InvoiceNo.view()).rfind("  ", 0) == 0 || std::string(l.Description.view()).rfind("   ", 0) == 0;
}

// The payments of the check in PayQueue.buf, as stub lines; each payment gets its check.
void payment_lines(const std::string& counter) {
  const std::string paid_no = builder_vouchers_pass() ? "EFT" + counter : counter;
  const Long mark = PayQueue.buf.PayAPIPID;
  std::vector<Long> payments;
  for (const auto& p : klv::db::rows(APINVPMT, APINVPMT.KeyPosted, mark)) payments.push_back(p.RecordID);
  std::map<Long, long> lines;  // invoice, its line in StubLineQueue
  for (Long id : payments) {
    APINVPMT.clear();
    APIP.RecordID = id;
    if (APINVPMT.get(APINVPMT.KeyRecordID) != 0 || APIP.HandCheck == 1) continue;
    APINV.clear();
    API.InvoiceID = APIP.InvoiceID;
    if (APINV.get(APINV.KeyInvoiceID) != 0) continue;
    StubLineRow line;
    const auto found = lines.find(API.InvoiceID);
    if (found != lines.end()) {
      line = StubLineQueue.at(found->second);
    } else {
      line.APIPRecordID = static_cast<ULong>(APIP.RecordID);
      line.InvoiceID = static_cast<ULong>(API.InvoiceID);
      line.InvoiceNo = API.InvoiceNo;
      line.Date = API.InvoiceDate;
      line.CheckNumber = counter;
    }
    const std::string type = s(API.Type);
    if (type == "S" || type == "R") {
      CheckWork.StubKind = "S";
      progress_payment_line(line);
    } else {
      CheckWork.StubKind = "T";
      trade_invoice_line(line);
    }
    if (found != lines.end()) {
      StubLineQueue.at(found->second) = line;
    } else {
      StubLineQueue.buf = line;
      StubLineQueue.add();
      lines[API.InvoiceID] = static_cast<long>(StubLineQueue.records());
    }
    // The payment takes its check: written now, or with the posting when the run holds its
    // writes (a company file).
    const auto give_check = [date = CheckDate, account = s(ACCOUNTFIELD), paid_no](klvdata::APINVPMT_Record& r) {
      r.PaidDate = date;
      r.CheckingAccount = account;
      r.CheckNo = paid_no;
    };
    if (RunWritesHeld()) {
      WriteRunPayment(APIP.RecordID, give_check, &APIP, paid_no);
      give_check(APIP);
    } else {
      give_check(APIP);
      (void)APINVPMT.put();
    }
    if (API.LineItemCheckStub != 0) detail_lines(paid_no);
  }
}

void slots_and_totals(const std::string& counter) {
  SortStubLines();
  int slot = 0;
  for (const auto& l : StubLineQueue) {
    if (s(l.CheckNumber) != counter) continue;
    if (slot == 17) break;
    PutStubSlot(slot++, l);
  }
  auto& w = CheckWork;
  for (const auto& l : StubLineQueue) {
    if (std::string(l.Description.view()).rfind("Inv Detail:", 0) == 0) continue;
    if (!detail_line(l)) w.TotalGross = Dec(w.TotalGross) + l.Gross;
    w.TotalDiscount = Dec(w.TotalDiscount) + l.Discount;
    w.TotalRetained = Dec(w.TotalRetained) + l.Retained;
    w.TotalBackcharge = Dec(w.TotalBackcharge) + l.Backcharge;
    w.TotalNotPaid = Dec(w.TotalNotPaid) + l.NotPaid;
    w.TotalNetAmount = Dec(w.TotalNetAmount) + l.NetAmount;
    if (s(w.StubKind) == "S") w.SummaryInvoiceID = l.InvoiceID;
  }
}

void summary_block() {
  JCHEADER.clear();
  JCCOST.clear();
  if (CheckWork.SummaryInvoiceID == 0) return;
  APINV.clear();
  API.InvoiceID = static_cast<Long>(CheckWork.SummaryInvoiceID);
  if (APINV.get(APINV.KeyInvoiceID) != 0) return;
  const std::string job = s(API.JobID);
  std::string text = "(" + job + ") ";
  if (!builder_read_job(API.JobID.view())) {
    text += " Job Not Found";
    JCH.JobID = API.JobID;
  } else if (JCH.Closed != 0) {
    text += " " + s(JCH.JobName) + " (Closed)";
  } else {
    text += " " + s(JCH.JobName);
  }
  CheckWork.JobString = text.substr(0, 30);
  const std::string code = s(API.CostCode);
  if (!builder_read_cost_code(API.JobID.view(), API.CostCode.view())) {
    CheckWork.OriginalBudget = 0;
    CheckWork.ChangeOrders = 0;
    CheckWork.CurrentContract = 0;
    CheckWork.CostCodeDescription = "Not Found (" + code + ")";
    return;
  }
  CheckWork.OriginalBudget = JCC.OriginalContract;
  CheckWork.ChangeOrders = Dec(JCC.CurrentBudget) - JCC.OriginalContract;
  CheckWork.CurrentContract = JCC.CurrentBudget;
  CheckWork.CostCodeDescription = s(JCC.Description) + " (" + code + ")";
}

// Slot `slot` of the stub left blank.
void clear_stub_slot(std::size_t slot) {
  auto& w = CheckWork;
  w.Invoice[slot] = "";
  w.Date[slot] = 0;
  w.Description[slot] = "";
  for (auto* column : {&w.Gross, &w.Discount, &w.Retained, &w.NotPaid, &w.Backcharge, &w.NetAmount})
    (*column)[slot] = Decimal<15, 2>();
}

void overflow_from(int capacity) {
  // The lines past the stub's capacity print on the sheet only: their slots are left blank,
  // so a layout or designed form showing more lines than the stub holds never prints one twice.
  for (std::size_t slot = static_cast<std::size_t>(std::max(capacity, 0)); slot < std::size(CheckWork.Invoice); ++slot)
    clear_stub_slot(slot);
  SortStubLines();
  const bool eft = PayQueue.buf.PayEFT != 0;
  const std::string counter = counter_digits();
  long position = 0;
  for (const auto& l : StubLineQueue) {
    if (++position <= capacity) continue;
    ContinuationRow row;
    row.CheckNo = eft ? "EFT" + counter : counter;
    row.Type = eft ? "Voucher" : "Check";
    row.Vendor = PayQueue.buf.PayVendorID;
    row.InvoiceNo = l.InvoiceNo;
    row.Date = l.Date;
    row.Description = std::string(l.Description.view()).substr(0, 40);
    row.Goss = l.Gross;
    row.NotPaid = l.NotPaid;
    row.Discount = l.Discount;
    row.NetAmount = l.NetAmount;
    // A line is on the sheets once for its check (the copies of a check share its number);
    // another check's line that reads the same is that check's own.
    bool known = false;
    for (const auto& c : ContinuationQueue) {
      if (c.CheckNo == row.CheckNo && c.Vendor == row.Vendor && c.InvoiceNo == row.InvoiceNo && c.Date == row.Date &&
          c.Description == row.Description && c.Goss == row.Goss && c.NotPaid == row.NotPaid &&
          c.Discount == row.Discount && c.NetAmount == row.NetAmount) {
        known = true;
        break;
      }
    }
    if (known) continue;
    ContinuationQueue.buf = row;
    ContinuationQueue.add();
  }
}

void payee_block() {
  const ULong vendor = PayQueue.buf.PayVendorID;
  APVENDOR.clear();
  APV.VendorID = vendor;
  if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) {
    APVENDOR.clear();
    APV.VendorID = vendor;
  }
  CheckWork.VendorPrintName = PayeePrintName(APV.VendorName.view());
  std::string name = "(" + std::to_string(vendor) + ") " + s(CheckWork.VendorPrintName);
  if (PayQueue.buf.PayCoPayee != 0) {
    const klv::abc::BufferGuard keep(APVA);
    APVENDORALIAS.clear();
    APVA.VendorID = PayQueue.buf.PayCoPayee;
    const std::string co = APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0 ? s(APVA.VendorName) : std::string();
    name = clip(name) + " AND " + co;
  }
  CheckWork.VendorName = name;
  InsuranceExpiryLines();
  if (SYS.DBAOnChecks == 1 && APV.DBA == 1 && !s(APV.DBAName).empty()) {
    CheckWork.VendorPrintName = s(APV.DBAName) + " dba " + s(CheckWork.VendorPrintName);
  }
  RemitToBlock();
}

void build_run_checks() {
  const int copies = SYS.CheckCopies > 1 && SYS.CollateCheckCopies == 0 ? SYS.CheckCopies : 1;
  if (s(CheckSortOrder) == "A") {
    PayQueue.sort(by(&PayRow::PayEFT), by(&PayRow::PayVendorName));
  } else {
    PayQueue.sort(by(&PayRow::PayEFT), by(&PayRow::PayVendorID));
  }
  const std::string pass = s(PrintPass);
  for (long n = 1; n <= static_cast<long>(PayQueue.records()); ++n) {
    for (int copy = 1; copy <= copies; ++copy) {
      PayQueue.get(n);
      if ((pass == "Checks" && PayQueue.buf.PayEFT == 3) || (pass == "Vouchers" && PayQueue.buf.PayEFT == 0)) break;
      StubLineQueue.free();
      const std::string counter = counter_digits();
      PayQueue.buf.PayCheckNo = counter;
      PayQueue.put();
      ClearCheckWork();
      payee_block();
      payment_lines(counter);
      slots_and_totals(counter);
      PayQueue.buf.PayAmount = CheckWork.TotalNetAmount;
      CheckAmountInWords();
      summary_block();
      CheckWork.Remainder = "REMAINDER";
      CheckWork.CheckNumber = builder_vouchers_pass() ? "EFT" + counter : counter;
      if (SeparateChecksBySub == 0) CheckWork.StubKind = "T";
      const std::string account = s(APV.CustomerAccount);
      AccountString = account.empty() ? std::string() : "Account: " + account;
      AccountStringCheckFace = APV.AccountOnCheck == 1 || APV.AccountOnCheck == 3 ? AccountString : Text<50>();
      SubcontractSummaryLines();
      if (copy == copies) FirstCheck = Dec(FirstCheck) + Dec(1);
      WriteCheckRecord();
    }
  }
}

// The rows this program wrote for print run `run` go (never another program's, even one
// that came to carry that id), then the run id is given back. A failed delete is told once
// (after a lost connection every row would fail alike); the others are still tried.
void RemoveRunRows(Long run, const std::vector<Long>& rows) {
  const klv::abc::BufferGuard keep(APCP);
  bool told = false;
  for (Long id : rows) {
    APCPRINT.clear();
    APCP.RecordID = id;
    if (APCPRINT.get(APCPRINT.KeyRecordID) == 0 && APCP.RunID == run && APCPRINT.remove() != 0 && !told) {
      klv::ui::message(klv::db::error() + " Deleting APCPrint");
      told = true;
    }
  }
  if (run != 0) ReleaseAPCPrintRunID(run);
}

}  // namespace

void PlaceStubLinesAndTotals(std::string_view check_no) { slots_and_totals(std::string(check_no)); }

void SummaryLookups() { summary_block(); }

void SortStubLines() {
  StubLineQueue.sort(by(&StubLineRow::Date), by(&StubLineRow::InvoiceID), by_desc(&StubLineRow::InvoiceNo));
}

std::string PayeePrintName(std::string_view vendor_name) {
  const std::string name(vendor_name);
  const auto semi = name.find(';');
  if (semi == std::string::npos) return clip(name);
  return clip(klv::rt::left(name.substr(semi + 1))) + " " + clip(name.substr(0, semi));
}

bool StubLineNamesJob(std::string_view job) { return !clip(job).empty(); }

void InsuranceExpiryLines() {
  Expiration1 = "";
  Expiration2 = "";
  const Long today = CheckDate;
  bool full = false;
  struct Block {
    Byte on_file;
    Long expires;
    const char* future;
    const char* past;
  };
  const Block blocks[] = {
      {APV.WCompFile, APV.WCompExpire, "Workers Comp Insurance Certificate Expires: ",
       "Workers Comp Insurance Certificate Expired: "},
      {APV.LiabFile, APV.LiabExpire, "Liability Insurance Certificate Expires: ",
       "Liability Insurance Certificate Expired: "},
      {APV.ExLiabFile, APV.ExLiabExpire, "Excess Liability Insurance Certificate Expires: ",
       "Excess Liability Insurance Certificate Expired: "},
      {APV.AutoFile, APV.AutoExpire, "Auto Insurance Certificate Expires: ", "Auto Insurance Certificate Expired: "},
  };
  for (const Block& b : blocks) {
    if (b.on_file != 1 || b.expires == 0 || b.expires >= today + 30) continue;
    place_expiration_line(std::string(b.expires > today ? b.future : b.past) + mmddyy(b.expires), full);
    if (full) return;
  }
  const klv::abc::BufferGuard keep(EXP);
  const Long vendor = static_cast<Long>(APV.VendorID);
  EXPIRE.clear();
  EXP.VendorID = vendor;
  if (EXPIRE.set(EXPIRE.KeyVendorExpire, EXPIRE.KeyVendorExpire) != 0) return;
  while (EXPIRE.next() == 0 && EXP.VendorID == vendor) {
    if (EXP.Certificate != 1 || EXP.ExpireDate == 0 || EXP.ExpireDate >= today + 30) continue;
    place_expiration_line(s(EXP.Document) + (EXP.ExpireDate > today ? " Expires: " : " Expired: ") +
                              mmddyy(EXP.ExpireDate),
                          full);
    if (full) return;
  }
}

void RemitToBlock() {
  CheckWork.Address1 = "";
  CheckWork.Address2 = "";
  CheckWork.Address3 = "";
  CheckWork.Address4 = "";
  if (PayQueue.buf.PayRemitTo != 0) {
    const klv::abc::BufferGuard keep(ARS);
    ARSHIPTO.clear();
    ARS.RecordID = static_cast<ULong>(PayQueue.buf.PayRemitTo);
    if (ARSHIPTO.get(ARSHIPTO.KeyRecordID) == 0) {
      APV.VendorName = ARS.Name;
      APV.Address = ARS.Address1;
      APV.Address2 = ARS.Address2;
      APV.City = ARS.City;
      APV.State = ARS.State;
      APV.Zip = ARS.Zip;
      APV.Phone = ARS.Phone;
      CheckWork.VendorPrintName = ARS.Name;
    }
  }
  const std::string city = s(APV.City);
  const std::string city_line =
      city.empty() ? klv::rt::left(std::string(APV.State.view()) + " " + s(APV.Zip)) : city + ", " + s(APV.State) + " " + s(APV.Zip);
  std::vector<std::string> lines;
  if (PayQueue.buf.PayCoPayee != 0) {
    const klv::abc::BufferGuard keep(APVA);
    APVENDORALIAS.clear();
    APVA.VendorID = PayQueue.buf.PayCoPayee;
    if (APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0) lines.push_back("AND TO: " + s(APVA.VendorName));
  }
  lines.push_back(std::string(APV.Address.view()));
  lines.push_back(std::string(APV.Address2.view()));
  lines.push_back(city_line);
  Text<60>* out[] = {&CheckWork.Address1, &CheckWork.Address2, &CheckWork.Address3, &CheckWork.Address4};
  int k = 0;
  for (const auto& l : lines) {
    if (clip(l).empty() || k == 4) continue;
    *out[k++] = l;
  }
}

// A stub that continues on the continuation sheet, on a layout that prints the note saying so
// on the stub's last line, gives that line up: it is left blank for the note and its invoice
// goes to the sheet with the lines after it (the stub once ran to its foot and said nothing).
void StubOverflowToContinuation() {
  int capacity = StubLineCapacity;
  if (StubNoteOnLastLine != 0 && ContinuationSheetsFollow != 0 && capacity > 1 &&
      static_cast<long>(StubLineQueue.records()) > capacity) {
    --capacity;  // its slot is left blank with those after it
  }
  overflow_from(capacity);
}

void SubcontractSummaryLines() {
  if (s(CheckWork.StubKind) != "S") {
    StubOverflowToContinuation();
    return;
  }
  const klv::abc::BufferGuard keepI(API);
  const klv::abc::BufferGuard keepP1(APIP1);
  auto& w = CheckWork;
  const std::string job = s(JCH.JobID);
  std::string code;
  {
    APINV.clear();
    API.InvoiceID = static_cast<Long>(w.SummaryInvoiceID);
    if (APINV.get(APINV.KeyInvoiceID) == 0) code = s(API.CostCode);
  }
  const Long vendor = static_cast<Long>(PayQueue.buf.PayVendorID);
  APINV.clear();
  API.JobID = job;
  API.CostCode = code;
  if (w.SummaryInvoiceID != 0 && APINV.set(APINV.KeyJobCostCode, APINV.KeyJobCostCode) == 0) {
    while (APINV.next() == 0 && s(API.JobID) == job && s(API.CostCode) == code) {
      if (API.VendorID != vendor) continue;
      w.PaymentSummary = Dec(w.PaymentSummary) + API.Payments + API.PendingPayments;
      if (s(API.Type) == "S" && open_balance().is_zero()) {
        w.RetainageSummary =
            Dec(w.RetainageSummary) + API.Retention - API.RetentionBillingsApplied - API.RetentionToBePosted;
      }
      w.BackchargeSummary = Dec(w.BackchargeSummary) + API.BackCharged + API.WCSurchargeAmount;
      const Long invoice = API.InvoiceID;
      APIPALIAS.clear();
      APIP1.InvoiceID = invoice;
      if (APIPALIAS.set(APIPALIAS.KeyInvoiceID, APIPALIAS.KeyInvoiceID) == 0) {
        while (APIPALIAS.next() == 0 && APIP1.InvoiceID == invoice) {
          w.PaymentSummary = Dec(w.PaymentSummary) + APIP1.RetentionPaid;
          w.DiscountTakenSummary = Dec(w.DiscountTakenSummary) + APIP1.DiscountTaken;
        }
      }
    }
  }
  w.TotalSummary = Dec(w.PaymentSummary) + w.DiscountTakenSummary + w.RetainageSummary + w.BackchargeSummary;
  w.RemainderAmount = Dec(JCC.CurrentBudget) - w.TotalSummary;
  overflow_from(SummaryStubLineCapacity);
}

std::string WhyFileWorkFailed() {
  if (std::string lost = klv::db::connection_lost(); !lost.empty()) return lost;
  // A server's sentence or a damaged company file, in the words the other paths use.
  if (std::string sentence = klv::db::error_sentence(); !sentence.empty()) return sentence;
  // A payment another station posted or changed meanwhile, or the files it kept locked.
  if (const klv::db::Failure f = klv::db::last_failure();
      f.code != 0 && f.code == klv::db::errorcode() && !f.sentence.empty())
    return f.sentence;
  const std::string error = clip(klv::db::error());
  return error.empty() ? std::string("The database gave no reason.") : error;
}

void EndAPCPrintRun() {
  const std::vector<Long> rows = std::move(APCPrintRowsOwn);
  APCPrintRowsOwn.clear();
  const Long run = APCPrintRunID;
  APCPrintRunID = 0;
  RemoveRunRows(run, rows);
}

void RegisterInstantCheckBuilder(int mode, InstantCheckBuilder builder) {
  if (mode >= 1 && mode <= 3) instant_builders[static_cast<std::size_t>(mode)] = builder;
}

int CreateAPCPrint(int mode, Long instant_id) {
  const klv::ui::WaitCursor wait;
  APCPrintMode = mode;
  APCPrintRowsWritten = 0;
  npq.clear();

  // A new run id, held for this program (taken while the previous run is still held, so it
  // is never that one); then the rows this program wrote for its previous printing go,
  // other programs' rows stay, and the previous id is given back.
  const Long previous_run = APCPrintRunID;
  const std::vector<Long> previous_rows = std::move(APCPrintRowsOwn);
  APCPrintRowsOwn.clear();
  APCPrintRunID = NewAPCPrintRunID();
  // A check run that lost its connection to the server is told so once, as it ends.
  if (APCPrintRunID == 0 && (mode != CheckRunPrint || klv::db::connection_lost().empty())) {
    klv::ui::message("The checks could not be prepared for printing: no print run could be reserved in the check "
                     "print file (APCPrint).|" + WhyFileWorkFailed(),
                     "Checks Not Printed", klv::ui::MessageIcon::Exclamation);
  }
  RemoveRunRows(previous_run, previous_rows);
  if (APCPrintRunID == 0) return 0;

  SYSTEMS.clear();
  if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) SYSTEMS.clear();
  CoName = SYS.CompanyName;
  CompanyAddress1 = SYS.Address1;
  CompanyAddress2 = SYS.Address2;
  CompanyCity = std::string(SYS.City.view()).substr(0, 20);
  CompanyState = SYS.State;
  CompanyZipCode = SYS.Zip;
  CompanyPhone = SYS.Phone;

  HoldCheckLanguage(true);
  if (mode == 0) {
    if (SYS.CheckCopies > 1 && SYS.CollateCheckCopies != 0) {
      const Dec first = FirstCheck;
      for (int copy = 0; copy < SYS.CheckCopies; ++copy) {
        FirstCheck = first;
        build_run_checks();
      }
    } else {
      build_run_checks();
    }
  } else if (mode >= 1 && mode <= 3 && instant_builders[static_cast<std::size_t>(mode)] != nullptr) {
    instant_builders[static_cast<std::size_t>(mode)](instant_id);
  }
  HoldCheckLanguage(false);
  return APCPrintRowsWritten;
}

void CreateAPCPrint() {
  const int mode = static_cast<int>(Dec(DECIMALVARIABLE).to_int64());
  Long id = 0;
  const std::string filter = clip(std::string(REPORTFILTER.view()));
  if (klv::rt::is_numeric(filter)) id = static_cast<Long>(klv::rt::to_number(filter).trunc(0).to_int64());
  // The subcontract summary as this caller's filter asks ("2051.1"), not as the last
  // printing did.
  InstantSubcontractSummary = mode == 3 && filter.find(".1") != std::string::npos;
  CreateAPCPrint(mode, id);
}

}  // namespace klvap::checks
