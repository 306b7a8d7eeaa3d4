// The single checks built outside the check run: the sample check, the instant check of a
// group of unposted ledger entries and the instant check of an invoice being entered, each
// filling the check print record's payee, stub line slots, totals and amount in words.
#include "klvap/checks/run/InstantChecks.hpp"

#include <string>

#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/GLTRANSB.hpp"
#include "klvdata/files/GLTRANSGROUP.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::checks {

// Builds one check print record at a time from sample constants, an unposted ledger group or an
// unposted invoice. Each builder empties the stub queue and CheckWork, fills the payee and the
// lines, places up to 17 lines in the slots, and sets the totals before the amount in words.
// WriteCheckRecord comes last because it takes no arguments and works from that shared state. The
// lookups load global file buffers, so each one replaces the record its buffer held. This flag
// matters only to the invoice builder, and there only for type "S".
bool InstantSubcontractSummary = false;

namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Dec;
using klv::rt::Long;

// The budget row of a job and cost code (its entry mask); false when there is none.
bool instant_read_cost_code(std::string_view job, std::string_view code) {
  // Positions by job and code and takes the next row, which can belong to a neighbouring job or
  // code; hence the comparison at the end. On false, JCC may still hold that neighbour's row, so
  // callers must not use its amounts.
  JCCOST.clear();
  JCC.JobID = clip(job);
  JCC.EntryMask = clip(code);
  if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) != 0 || JCCOST.next() != 0) return false;
  return clip(JCC.JobID.str()) == clip(job) && clip(JCC.EntryMask.str()) == clip(code);
}

// The buffer is cleared before the blank test, so even a blank job drops the job JCH held before.
bool instant_read_job(std::string_view job) {
  JCHEADER.clear();
  JCH.JobID = clip(job);
  return !clip(job).empty() && JCHEADER.get(JCHEADER.KeyJobID) == 0;
}

// Stub line slots 1 to 17 from StubLineQueue in its order, whatever their check number.
void fill_slots() {
  SortStubLines();
  int slot = 0;
  for (const auto& line : StubLineQueue) {
    // Slots count from 0, so 0 to 16 are filled and an 18th line gets none.
    if (slot == 17) break;
    PutStubSlot(slot++, line);
  }
}

// The totals of the lines that are not detail lines (Part of the run's slots and totals).
void total_lines() {
  // The sums are built up with +=, so they must start from zero. They run over the whole queue,
  // including lines that found no slot.
  CheckWork.TotalGross = 0;
  CheckWork.TotalDiscount = 0;
  CheckWork.TotalRetained = 0;
  CheckWork.TotalBackcharge = 0;
  CheckWork.TotalNotPaid = 0;
  CheckWork.TotalNetAmount = 0;
  for (const auto& line : StubLineQueue) {
    const std::string d = line.Description.str();
    if (d.rfind("Inv Detail:", 0) == 0) continue;
    // Three leading spaces mark a breakdown of a line already counted, so its gross is not added
    // again. A 1000.00 line followed by an indented 400.00 line totals 1000.00 gross; the indented
    // line's other columns are still added.
    if (d.rfind("   ", 0) != 0) CheckWork.TotalGross += line.Gross;
    CheckWork.TotalDiscount += line.Discount;
    CheckWork.TotalRetained += line.Retained;
    CheckWork.TotalBackcharge += line.Backcharge;
    CheckWork.TotalNotPaid += line.NotPaid;
    CheckWork.TotalNetAmount += line.NetAmount;
  }
}

// The amount in words for the check's net amount, with PayAmount put back afterwards.
void words_for_total() {
  // CheckAmountInWords takes no argument, so the net total is lent to it through PayAmount. The
  // totals must be set before this runs.
  const auto kept = PayQueue.buf.PayAmount;
  PayQueue.buf.PayAmount = CheckWork.TotalNetAmount;
  CheckAmountInWords();
  PayQueue.buf.PayAmount = kept;
}

// The description of an unposted distribution line on the stub; false for a kind of line
// the stub leaves out.
bool instant_detail_description(std::string& out) {
  const std::string type = clip(APDB.DetailType.str());
  if (type != "G/L Account" && type != "Job" && type != "Equipment" && type != "Inventory") return false;
  const std::string own = clip(APDB.Description.str());
  // The line's own text is used only when it differs from the invoice's, which the stub already
  // shows. Otherwise the text is built from the account, job, equipment or item codes.
  if (!own.empty() && own != clip(APIB.Description.str())) {
    out = "   " + own;
    return true;
  }
  if (type == "G/L Account") {
    GLMASTER.clear();
    GLM.Account = clip(APDB.ControlAccount.str());
    const bool found = GLMASTER.get(GLMASTER.KeyAccount) == 0;
    // A failed lookup leaves the codes with no name after them: account 5010 gives "   (A 5010) ".
    out = "   (A " + clip(APDB.ControlAccount.str()) + ") " + (found ? clip(GLM.Description.str()) : std::string());
  } else if (type == "Job") {
    const bool found = instant_read_cost_code(APDB.JobID.str(), APDB.CostCode.str());
    out = "   (J " + clip(APDB.JobID.str()) + " " + clip(APDB.CostCode.str()) + ") " +
          (found ? clip(JCC.Description.str()) : std::string());
  } else if (type == "Equipment") {
    EQCODE.clear();
    EQD.CategoryID = clip(APDB.CostCategory.str());
    const bool found = EQCODE.get(EQCODE.KeyCategoryID) == 0;
    out = "   (E " + clip(APDB.EquipmentID.str()) + " " + clip(APDB.CostCategory.str()) + ") " +
          (found ? clip(EQD.Description.str()) : std::string());
  } else {
    // The inventory item's own text is the line's description, blank here.
    out = "   (I " + clip(APDB.ItemID.str()) + ") ";
  }
  return true;
}

// The account lines of the vendor in the APV buffer.
void account_strings() {
  const std::string account = clip(APV.CustomerAccount.str());
  AccountString = account.empty() ? std::string() : "Account: " + account;
  // AccountString is set whatever AccountOnCheck holds; only 1 and 3 also put it on the check
  // face. With no customer account both are blank.
  AccountStringCheckFace = (APV.AccountOnCheck == 1 || APV.AccountOnCheck == 3) ? AccountString.str() : std::string();
}

}  // namespace

// Fills every amount column of six made-up lines, numbered 99991 to 99996 and dated from yesterday
// back to six days ago, so that alignment can be judged on a full form. Each column totals 6 x
// 99999.99 = 599999.94, and the net total goes into words.
void BuildSampleCheck(Long) {
  StubLineQueue.clear();
  StubLineQueue.free();
  ClearCheckWork();
  CheckWork.CheckNumber = "99999";
  CheckWork.VendorPrintName = "Vendor Name";
  CheckWork.VendorName = "(999) Vendor Name";
  CheckWork.Address1 = "Vendor Address 1";
  CheckWork.Address2 = "Vendor Address 2";
  CheckWork.Address3 = "Vendor City, ST  99999-9999";
  const Dec amount = *Dec::parse("99999.99");
  for (int n = 1; n <= 6; ++n) {
    auto& q = StubLineQueue;
    q.buf = {};
    q.buf.InvoiceID = static_cast<klv::rt::ULong>(99990 + n);
    q.buf.InvoiceNo = std::to_string(99990 + n);
    q.buf.Date = klv::rt::today() - n;
    q.buf.Description = "Invoice Description";
    q.buf.Gross = amount;
    q.buf.NotPaid = amount;
    q.buf.Discount = amount;
    q.buf.Retained = amount;
    q.buf.Backcharge = amount;
    q.buf.NetAmount = amount;
    q.buf.CheckNumber = "99999";
    q.add();
  }
  fill_slots();
  total_lines();
  words_for_total();
  CheckWork.OriginalBudget = amount;
  CheckWork.ChangeOrders = amount;
  CheckWork.CurrentContract = amount;
  CheckWork.CostCodeDescription = "Cost Code (00000)";
  CheckWork.JobString = "(00000) Job Name";
  CheckWork.Remainder = "REMAINDER";
  CheckWork.StubKind = "A";
  WriteCheckRecord();
}

void BuildGLGroupInstantCheck(Long group_id) {
  // The pay queue's buffer is shared with the check run, where PayEFT 3 marks a voucher; a value
  // left there must not carry over to this check.
  PayQueue.buf.PayEFT = 0;
  GLTRANSGROUP.clear();
  GLTG.GroupID = static_cast<klv::rt::Short>(group_id);
  if (GLTRANSGROUP.get(GLTRANSGROUP.KeyGroupID) != 0)
    klv::ui::message(GLTRANSGROUP.error() + " Getting Instant Check Record");
  StubLineQueue.clear();
  // Blanking the buffer leaves the rows in place; free() removes the lines of the check built
  // before.
  StubLineQueue.free();
  ClearCheckWork();
  const std::string number = clip(GLTG.CheckNumber.str()).substr(0, 15);
  CheckWork.CheckNumber = number;
  CheckWork.VendorPrintName = clip(GLTG.PayeeName.str());
  Long payee = 0;
  // The highest-numbered payee field that is not zero wins: with 12, 40 and 0 in fields 1 to 3,
  // the name is prefixed "(40) ". With all three at zero the name stands alone.
  for (Long n : {GLTG.PayeeNumber3, GLTG.PayeeNumber2, GLTG.PayeeNumber1})
    if (payee == 0 && n != 0) payee = n;
  CheckWork.VendorName = payee != 0 ? "(" + std::to_string(payee) + ") " + clip(GLTG.PayeeName.str())
                                    : clip(GLTG.PayeeName.str());
  CheckWork.Address1 = clip(GLTG.Address1.str());
  CheckWork.Address2 = clip(GLTG.Address2.str());
  CheckWork.Address3 = clip(GLTG.Address3.str());
  AccountString = clip(GLTG.AccountText.str());
  AccountStringCheckFace = clip(GLTG.AccountText.str());
  // Lines with a reference belong elsewhere: only the unreferenced ones are on the stub.
  const klv::rt::Short group = GLTG.GroupID;
  GLTRANSB.clear();
  GLTB.GroupID = group;
  if (GLTRANSB.set(GLTRANSB.KeyGroupID, GLTRANSB.KeyGroupID) == 0) {
    // The key order runs on into the next group, so the group number is tested on each row to end
    // the loop.
    while (GLTRANSB.next() == 0 && GLTB.GroupID == group) {
      if (!clip(GLTB.Reference.str()).empty()) continue;
      auto& q = StubLineQueue;
      q.buf = {};
      q.buf.InvoiceID = 0;
      q.buf.InvoiceNo = "n/a";
      q.buf.Date = GLTB.LineDate;
      q.buf.Description = GLTB.Description.str();
      // The ledger amount goes into the net column alone. The other amount columns keep the
      // defaults of the fresh buffer, so no value from the line before slips in.
      q.buf.NetAmount = GLTB.Amount;
      q.buf.CheckNumber = number.substr(0, 10);
      q.add();
    }
  }
  StubOverflowToContinuation();
  // By date alone, each date's lines in the group's order.
  StubLineQueue.sort(klv::rt::by(&StubLineRow::Date));
  // The slots are filled here and not through fill_slots, whose SortStubLines call would replace
  // the date order just made.
  int slot = 0;
  for (const auto& line : StubLineQueue) {
    if (slot == 17) break;
    CheckWork.Invoice[slot] = clip(line.InvoiceNo.str());
    CheckWork.Date[slot] = line.Date;
    CheckWork.Description[slot] = line.Description.str();
    CheckWork.NetAmount[slot] = line.NetAmount;
    ++slot;
  }
  total_lines();
  CheckDate = GLTG.CheckDate;
  words_for_total();
  WriteCheckRecord();
}

// Works from the unposted invoice in APIB, which stays loaded throughout. The invoice makes one
// stub line that alone sets the totals; distribution lines and the subcontract summary are added
// around it.
void BuildInvoiceInstantCheck(Long invoice_id) {
  // 1.
  PayQueue.buf.PayEFT = 0;
  APINVB.clear();
  APIB.InvoiceID = static_cast<klv::rt::ULong>(invoice_id);
  if (APINVB.get(APINVB.KeyInvoiceID) != 0) APIB.InvoiceID = static_cast<klv::rt::ULong>(invoice_id);
  StubLineQueue.clear();
  StubLineQueue.free();
  ClearCheckWork();
  IncludeJobInfo = 1;
  // 2. The payee, with the payee block of the run.
  CheckWork.CheckNumber = clip(APIB.CheckNo.str());
  APVENDOR.clear();
  APV.VendorID = APIB.VendorID;
  if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) APV.VendorID = APIB.VendorID;
  // PayeePrintName and RemitToBlock are not passed the vendor, co-payee or remit-to address, so
  // these go into the pay queue's buffer before the calls, as for a check of the run.
  PayQueue.buf.PayVendorID = APIB.VendorID;
  PayQueue.buf.PayCoPayee = 0;
  // 3.
  std::string print_name = clip(APV.VendorName.str());
  // The company setting, the vendor's flag and a DBA name are all needed. VendorName "A Co" with
  // DBAName "B Co" then prints as "B Co dba A Co".
  if (SYS.DBAOnChecks == 1 && APV.DBA == 1 && !clip(APV.DBAName.str()).empty())
    print_name = clip(APV.DBAName.str()) + " dba " + clip(APV.VendorName.str());
  // 4.
  account_strings();
  // 5.
  print_name = PayeePrintName(print_name);
  CheckWork.VendorPrintName = print_name;
  CheckWork.VendorName = "(" + std::to_string(APIB.VendorID) + ") " + print_name;
  // 6.
  PayQueue.buf.PayRemitTo = static_cast<Long>(APIB.RemitToID);
  RemitToBlock();
  // 7. The invoice's line.
  const std::string type = clip(APIB.Type.str());
  auto& q = StubLineQueue;
  q.buf = {};
  q.buf.InvoiceID = APIB.InvoiceID;
  q.buf.InvoiceNo = clip(APIB.InvoiceNo.str());
  q.buf.Date = APIB.InvoiceDate;
  q.buf.CheckNumber = clip(APIB.CheckNo.str()).substr(0, 10);
  std::string description = clip(APIB.Description.str());
  if (type == "T") {
    if (description.empty()) description = "Trade Invoice";
    if (!clip(APIB.JobID.str()).empty()) {
      instant_read_job(APIB.JobID.str());
      description = klv::rt::left(clip(APIB.Description.str()) + " (Job " + clip(APIB.JobID.str()) + " - " +
                                  clip(JCH.JobName.str()) + ")");
    }
    // Gross includes the part not approved, which the NotPaid column takes off again. Approved
    // 900, not approved 100 and discount 18 give gross 1000 and net 882, which is 1000 - 100 - 18.
    q.buf.Gross = Dec(APIB.ApprovedAmount) + Dec(APIB.NotApproved);
    q.buf.NotPaid = APIB.NotApproved;
    q.buf.Discount = APIB.Discount;
    q.buf.NetAmount = Dec(APIB.ApprovedAmount) - Dec(APIB.Discount);
  } else {
    if (description.empty()) description = "Progress Pmt.";
    // Without a job the line names no job, and no cost code when there is none either.
    const std::string job = clip(APIB.JobID.str());
    const std::string code = klv::rt::Text<14>(APIB.CostCode.str()).str();
    if (StubLineNamesJob(job))
      description = clip(description) + "  Job: " + job + " Cost Code: " + code;
    else if (!clip(code).empty())
      description = clip(description) + "  Cost Code: " + code;
    // ApprovedAmount is already net of back charges, so they are added back for the gross and
    // shown in their own column. Approved 900, back charge 80, surcharge 20, discount 10 and
    // retention 90 give gross 1000, backcharge 100 and net 800.
    q.buf.Gross = Dec(APIB.ApprovedAmount) + Dec(APIB.BackCharged) + Dec(APIB.WCSurchargeAmount);
    q.buf.NotPaid = 0;
    q.buf.Discount = APIB.Discount;
    q.buf.Backcharge = Dec(APIB.BackCharged) + Dec(APIB.WCSurchargeAmount);
    q.buf.Retained = APIB.Retention;
    q.buf.NetAmount = Dec(APIB.ApprovedAmount) - Dec(APIB.Discount) - Dec(APIB.Retention);
  }
  q.buf.Description = description;
  // Copied now because the distribution lines reuse q.buf. Taking the totals from this copy keeps
  // those lines out: an invoice of 1000 split into 600 and 400 still totals 1000.
  const StubLineRow invoice_line = q.buf;
  q.add();
  // 8. The totals are the invoice line's.
  CheckWork.TotalGross = invoice_line.Gross;
  CheckWork.TotalNotPaid = invoice_line.NotPaid;
  CheckWork.TotalRetained = invoice_line.Retained;
  CheckWork.TotalBackcharge = invoice_line.Backcharge;
  CheckWork.TotalDiscount = invoice_line.Discount;
  CheckWork.TotalNetAmount = invoice_line.NetAmount;
  CheckDate = APIB.PaidDate;
  // 9. The distribution lines.
  if (APIB.LineItemCheckStub != 0) {
    const std::string number = clip(APIB.InvoiceNo.str());
    APDETB.clear();
    APDB.InvoiceID = APIB.InvoiceID;
    if (APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID) == 0) {
      while (APDETB.next() == 0 && APDB.InvoiceID == APIB.InvoiceID) {
        std::string text;
        if (!instant_detail_description(text)) continue;
        q.buf = {};
        q.buf.InvoiceID = APIB.InvoiceID;
        q.buf.InvoiceNo = number.empty() ? "  Invoice Detail" : "  " + number + " Detail";
        q.buf.Date = APIB.InvoiceDate;
        q.buf.Description = text;
        // Only the gross column is filled, as the discount, retention and net belong to the
        // invoice line above.
        q.buf.Gross = APDB.TotalAmount;
        q.buf.CheckNumber = clip(APIB.CheckNo.str()).substr(0, 10);
        q.add();
      }
    }
    // Needed only in this branch, since without distribution lines the queue holds a single line.
    // It comes before the slots are filled.
    StubOverflowToContinuation();
  }
  // 10.
  fill_slots();
  // 11.
  InsuranceExpiryLines();
  // 12. The subcontract summary, asked for by the caller.
  if (type == "S" && InstantSubcontractSummary) {
    CheckWork.StubKind = "S";
    const std::string job = clip(APIB.JobID.str()), code = clip(APIB.CostCode.str());
    const bool job_found = instant_read_job(job);
    CheckWork.JobString = job_found ? "(" + job + ") " + clip(JCH.JobName.str()) : "(" + job + ")  Job Not Found";
    if (!instant_read_cost_code(job, code)) {
      // The failed lookup can leave another code's row in JCC, and the remainder below reads
      // JCC.CurrentBudget; clearing keeps that budget out.
      JCCOST.clear();
      CheckWork.OriginalBudget = 0;
      CheckWork.ChangeOrders = 0;
      CheckWork.CurrentContract = 0;
      CheckWork.CostCodeDescription = "Not Found (" + code + ")";
    } else {
      CheckWork.OriginalBudget = JCC.OriginalContract;
      // An original contract of 50000 and a current budget of 55000 show 5000 in change orders.
      CheckWork.ChangeOrders = Dec(JCC.CurrentBudget) - Dec(JCC.OriginalContract);
      CheckWork.CurrentContract = JCC.CurrentBudget;
      CheckWork.CostCodeDescription = clip(JCC.Description.str()) + " (" + code + ")";
    }
    CheckWork.Remainder = "REMAINDER";
    // The summary starts from this check's own figures, because its invoice is still unposted; the
    // posted invoices are added in the loop.
    CheckWork.PaymentSummary = CheckWork.TotalNetAmount;
    CheckWork.DiscountTakenSummary = 0;
    CheckWork.RetainageSummary = APIB.Retention;
    CheckWork.BackchargeSummary = Dec(APIB.BackCharged) + Dec(APIB.WCSurchargeAmount);
    // The vendor's posted invoices on the job and cost code, with their payments.
    const klv::abc::BufferGuard keep_inv(API);
    // Both guards last to the end of this block, so the posted invoice and payment buffers come
    // back as the caller had them.
    const klv::abc::BufferGuard keep_pmt(APIP);
    APINV.clear();
    API.JobID = job;
    API.CostCode = code;
    if (APINV.set(APINV.KeyJobCostCode, APINV.KeyJobCostCode) == 0) {
      while (APINV.next() == 0 && clip(API.JobID.str()) == job && clip(API.CostCode.str()) == code) {
        // The key covers job and cost code but not vendor, so other vendors' invoices turn up in
        // the range and are passed over.
        if (static_cast<klv::rt::ULong>(API.VendorID) != APIB.VendorID) continue;
        CheckWork.PaymentSummary += Dec(API.Payments) + Dec(API.PendingPayments);
        const Dec open = Dec(API.ApprovedAmount) - Dec(API.Retention) - Dec(API.Payments) -
                         Dec(API.PendingPayments) - Dec(API.DiscountTaken) - Dec(API.DiscountToBePosted);
        // Retention counts as held only once nothing else is open. Approved 10000, retention 1000
        // and payments 9000 leave open at 0, so 1000 is added; with 8000 paid, open is 1000 and no
        // retention is added.
        if (clip(API.Type.str()) == "S" && open.is_zero())
          CheckWork.RetainageSummary +=
              Dec(API.Retention) - Dec(API.RetentionBillingsApplied) - Dec(API.RetentionToBePosted);
        CheckWork.BackchargeSummary += Dec(API.BackCharged) + Dec(API.WCSurchargeAmount);
        const klv::rt::ULong invoice = API.InvoiceID;
        APINVPMT.clear();
        APIP.InvoiceID = invoice;
        if (APINVPMT.set(APINVPMT.KeyInvoiceID, APINVPMT.KeyInvoiceID) == 0) {
          while (APINVPMT.next() == 0 && static_cast<klv::rt::ULong>(APIP.InvoiceID) == invoice) {
            // The invoice's ordinary payments were added above from its own totals, so only
            // retention paid and discount are taken from the payment rows; adding AmountPaid here
            // would count payments twice.
            CheckWork.PaymentSummary += APIP.RetentionPaid;
            CheckWork.DiscountTakenSummary += APIP.DiscountTaken;
          }
        }
      }
    }
    CheckWork.TotalSummary = Dec(CheckWork.PaymentSummary) + Dec(CheckWork.DiscountTakenSummary) +
                             Dec(CheckWork.RetainageSummary) + Dec(CheckWork.BackchargeSummary);
    // Needs the finished TotalSummary. With a budget of 55000, payments 20000, discounts 100,
    // retainage 1000 and back charges 400, the total is 21500 and the remainder 33500. When no
    // cost code was found the budget is blank and the remainder is the total with its sign
    // reversed.
    CheckWork.RemainderAmount = Dec(JCC.CurrentBudget) - Dec(CheckWork.TotalSummary);
  }
  // 13.
  words_for_total();
  WriteCheckRecord();
}

// PrintAPChecks calls this at the start of each printing, before any record is built. The numbers
// must stay in step with the print modes by which a builder is picked.
void RegisterInstantCheckBuilders() {
  RegisterInstantCheckBuilder(1, &BuildSampleCheck);
  RegisterInstantCheckBuilder(2, &BuildGLGroupInstantCheck);
  RegisterInstantCheckBuilder(3, &BuildInvoiceInstantCheck);
}

}  // namespace klvap::checks
