// The vendors' payment history rebuilt from the posted invoice payments and the journal's
// instant checks: each year's APHIST row rewritten in place or removed, the vendor's two
// totals stored, and the paid-this-year figure set for every vendor in one statement.
#include "klvap/vendors/RecalcVendorPayments.hpp"

#include <optional>
#include <string>

#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/totals.hpp"
#include "platform/db/view.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap {

using namespace klvap::window_names;
using klv::rt::Dec;

namespace {

// An instant check the general journal wrote for the vendor: a check number, journal
// "G/J" and a description that begins (after leading blanks) with "Instant Check to".
bool is_instant_check() {
  if (klv::rt::clip(GLT.CheckNo.str()).empty()) return false;
  if (GLT.JournalCode != "G/J") return false;
  return klv::rt::left(GLT.Description.str()).substr(0, 16) == "Instant Check to";
}

// Adds `amount` to the vendor's APHIST row of `year`, making the row when there is none.
void add_to_year_row(klv::rt::ULong vendorId, int year, const Dec& amount, const char* failureText) {
  APHIST.clear();
  APH.VendorID = vendorId;
  APH.Year = static_cast<klv::rt::Short>(year);
  if (APHIST.get(APHIST.KeyVendorYear) != 0) {
    APHIST.clear();
    APH.VendorID = vendorId;
    APH.Year = static_cast<klv::rt::Short>(year);
    APH.Amount = amount;
    APHIST.add();
    return;
  }
  APH.Amount = APH.Amount + amount;
  if (APHIST.put() != 0) klv::ui::message(klv::db::error() + failureText);
}

// Inside the caller's transaction: the lock of the vendor's history rows (`vendor`), or of
// every vendor's (0). One not had is told and the transaction given up; false then.
bool HoldHistoryOf(klv::rt::ULong vendor) {
  const int rc = vendor != 0 ? klvmisc::HoldVendorHistoryLock(static_cast<long>(vendor))
                             : klvmisc::HoldEveryVendorHistoryLock();
  if (rc == 0 || rc == klv::db::NoTransaction) return true;
  const std::string failed = klv::db::error() + " Locking APHist";
  klv::db::rollback();
  klv::ui::message(failed);
  return false;
}

}  // namespace

std::map<int, Dec> VendorPaymentsByYear(klv::rt::ULong vendorId) {
  const klv::abc::BufferGuard savedGLT(GLT);
  const klv::abc::BufferGuard savedAPI(API);
  const klv::abc::BufferGuard savedAPIP(APIP);
  std::map<int, Dec> years;

  GLTRANS.clear();
  GLT.VendorID = vendorId;
  if (GLTRANS.set(GLTRANS.KeyVendorID, GLTRANS.KeyVendorID) == 0) {
    while (GLTRANS.next() == 0 && GLT.VendorID == vendorId) {
      if (!is_instant_check()) continue;
      const Dec amount = GLT.DebitCredit == "C" ? Dec(GLT.Amount) : Dec(0) - GLT.Amount;
      years[klv::rt::year(GLT.TransDate)] += amount;
    }
  }

  APINV.clear();
  API.VendorID = static_cast<klv::rt::Long>(vendorId);
  if (APINV.set(APINV.KeyVendorID, APINV.KeyVendorID) == 0) {
    while (APINV.next() == 0 && API.VendorID == static_cast<klv::rt::Long>(vendorId)) {
      // A check that paid only retention leaves API:Payments at 0: the invoice counts
      // when either is not 0, as the posting counted the payment.
      if (API.Payments == 0 && API.RetentionBillingsApplied == 0) continue;
      const auto invoiceId = API.InvoiceID;
      APINVPMT.clear();
      APIP.InvoiceID = invoiceId;
      if (APINVPMT.set(APINVPMT.KeyInvoiceID, APINVPMT.KeyInvoiceID) != 0) continue;
      while (APINVPMT.next() == 0 && APIP.InvoiceID == invoiceId) {
        if (APIP.Posted != 1) continue;
        years[klv::rt::year(APIP.PaidDate)] += Dec(APIP.AmountPaid) + APIP.RetentionPaid;
      }
    }
  }

  return years;
}

int PaymentsByVendorYear(std::map<std::pair<klv::rt::ULong, int>, Dec>& years,
                         const std::set<klv::rt::ULong>& invoiceVendors) {
  const klv::abc::BufferGuard savedGLT(GLT);
  const klv::abc::BufferGuard savedAPI(API);
  const klv::abc::BufferGuard savedAPIP(APIP);
  {
    klv::db::View checks(GLTRANS);
    checks.project(GLTRANS, {"VendorID", "JournalCode", "TransDate", "CheckNo", "Description", "DebitCredit", "Amount"});
    checks.filter("GLT:JournalCode = 'G/J'");
    checks.page_size(2000);
    int rc = checks.open();
    while (rc == 0 && (rc = checks.next()) == 0) {
      if (!is_instant_check()) continue;
      const Dec amount = GLT.DebitCredit == "C" ? Dec(GLT.Amount) : Dec(0) - GLT.Amount;
      years[{GLT.VendorID, klv::rt::year(GLT.TransDate)}] += amount;
    }
    if (rc != 33) return rc;
  }
  // A check that paid only retention leaves API:Payments at 0: the invoice counts when
  // either is not 0, as the posting counted the payment.
  klv::db::View paid(APINVPMT);
  paid.join(APINV, APINV.KeyInvoiceID, {"APIP:InvoiceID"}, klv::db::JoinKind::Inner);
  paid.project(APINVPMT, {"InvoiceID", "Posted", "PaidDate", "AmountPaid", "RetentionPaid"});
  paid.project(APINV, {"InvoiceID", "VendorID", "Payments", "RetentionBillingsApplied"});
  paid.filter("APIP:Posted = 1 AND (API:Payments <> 0 OR API:RetentionBillingsApplied <> 0)");
  paid.page_size(2000);
  int rc = paid.open();
  // Consecutive payments of one vendor and year (a vendor's invoices paid together) are
  // added up before they go into the map.
  std::pair<klv::rt::ULong, int> last{0, -1};
  Dec run(0);
  while (rc == 0 && (rc = paid.next()) == 0) {
    const std::pair<klv::rt::ULong, int> key{static_cast<klv::rt::ULong>(API.VendorID), klv::rt::year(APIP.PaidDate)};
    if ((last.second == -1 || key.first != last.first) && invoiceVendors.count(key.first) == 0) continue;
    if (key != last) {
      if (last.second != -1) years[last] += run;
      last = key;
      run = Dec(0);
    }
    run += Dec(APIP.AmountPaid) + APIP.RetentionPaid;
  }
  if (last.second != -1) years[last] += run;
  return rc == 33 ? 0 : rc;
}

void RecalcVendorPayments(const std::function<void()>& reloadHistory, bool viewOnly) {
  if (viewOnly || !UserMayChangeVendors()) {
    klv::ui::message("You do not have the rights to change vendors.", "Recalculate Balances?", MessageIcon::Exclamation);
    return;
  }
  if (klv::ui::message("This program will recalculate Year to Date Paid |balances for the current year and each prior "
                       "year |for the current vendor record.",
                       "Recalculate Balances?", MessageIcon::Question, "&Proceed|&Cancel") != 1)
    return;
  std::optional<klv::ui::WaitCursor> wait(std::in_place);
  const klv::rt::ULong vendorId = APV.VendorID;
  const int thisYear = klv::rt::year(klv::rt::today());
  const bool byHand = APV.Print1099Box == 99;

  const bool inTransaction = klv::db::logout(5, APHIST) == 0;
  // The vendor's history rows held first, as a history save holds them: a posting, a
  // recalculation or a save of the vendor's rows at another station commits before this
  // reads the books and the rows, or waits for this.
  if (inTransaction && !HoldHistoryOf(vendorId)) return;
  const std::map<int, Dec> years = VendorPaymentsByYear(vendorId);

  // The vendor's history is rebuilt. Rows of years with payments are rewritten in place
  // (a hand-split of the 1099 boxes stays with its year); the others go.
  std::map<int, bool> written;
  APHIST.clear();
  APH.VendorID = vendorId;
  if (APHIST.set(APHIST.KeyVendorID, APHIST.KeyVendorID) == 0) {
    while (APHIST.next() == 0 && APH.VendorID == vendorId) {
      const int y = APH.Year;
      const auto it = years.find(y);
      if (it == years.end() || written[y] || !byHand) {
        APHIST.remove();
        continue;
      }
      APH.Amount = it->second;
      if (APHIST.put() != 0) klv::ui::message(klv::db::error() + " Saving APHist");
      written[y] = true;
    }
  }
  Dec paidThisYear(0), paidLastYear(0);
  for (const auto& [y, amount] : years) {
    if (!written[y]) add_to_year_row(vendorId, y, amount, " Saving APHist");
    if (y == thisYear) paidThisYear += amount;
    else if (y == thisYear - 1) paidLastYear += amount;
  }

  // Only the two totals are written to the stored vendor; the form's buffer keeps its
  // other edits (still to be saved or cancelled) and gets the new totals.
  auto form = APV;
  form.PaidThisYear = paidThisYear;
  form.PaidLastYear = paidLastYear;
  APVENDOR.clear();
  APV.VendorID = vendorId;
  if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) {
    APV.PaidThisYear = paidThisYear;
    APV.PaidLastYear = paidLastYear;
    if (APVENDOR.put() != 0) klv::ui::message(klv::db::error() + " Saving APVendor");
  }
  APV = form;

  if (inTransaction) klv::db::commit();
  if (reloadHistory) reloadHistory();
  wait.reset();
  klv::ui::message("Figures have been recalculated.", "Process Complete", MessageIcon::Tick, "&OK");
}

void RefreshPaidThisYear() {
  const APVENDOR_Record held = APV;
  const klv::rt::ULong remembered = APV.VendorID;
  const auto thisYear = static_cast<klv::rt::Short>(klv::rt::year(klv::rt::today()));
  // The figure depends on no other vendor and on no order of reading, so one statement
  // sets it for all of them: other stations' writes wait only as long as it runs.
  const bool logged = klv::db::logout(5, APVENDOR) == 0;
  klv::db::Totals paid(APHIST);
  paid.by("VendorID").where("Year", thisYear).first("Amount");
  const int rc = paid.update(APVENDOR, "PaidThisYear", {"VendorID"}, klv::rt::Value(0));
  if (logged) {
    if (rc == 0) klv::db::commit();
    else klv::db::rollback();
  }
  if (remembered != 0) {
    APVENDOR.clear();
    APV.VendorID = remembered;
    APVENDOR.get(APVENDOR.KeyVendorID);
  } else {
    // A caller without a vendor gets its buffer back.
    APV = held;
  }
}

bool RecalcAllVendorBalances(const std::function<int(klv::rt::ULong, klv::rt::Decimal<15, 2>&)>& currentBalance,
                             const std::function<void(int)>& progress) {
  klv::ui::WaitCursor wait;
  const std::int64_t count = APVENDOR.records();
  const double step = count > 0 ? 100.0 / static_cast<double>(count) : 0.0;
  double position = 0;
  int percent = 0;
  const int thisYear = klv::rt::year(klv::rt::today());
  const bool inTransaction = klv::db::logout(5, APVENDOR, APHIST) == 0;
  // Every vendor's history rows held first, as the 1099 recalculation holds them.
  if (inTransaction && !HoldHistoryOf(0)) return false;

  APVENDOR.clear();
  if (APVENDOR.set() == 0) {
    while (APVENDOR.next() == 0) {
      position += step;
      if (static_cast<int>(position + 1e-9) > percent) {
        percent = static_cast<int>(position + 1e-9);
        if (progress) progress(percent);
      }
      const klv::rt::ULong vendorId = APV.VendorID;
      if (currentBalance) {
        klv::rt::Decimal<15, 2> balance = APV.CurrentBalance;
        if (currentBalance(vendorId, balance) != 0) {
          klv::ui::message(klv::db::error() + " Reading APInv");
          if (inTransaction) klv::db::rollback();
          return false;
        }
        APV.CurrentBalance = balance;
      }
      const auto years = VendorPaymentsByYear(vendorId);
      const auto it = years.find(thisYear);
      APV.PaidThisYear = it == years.end() ? Dec(0) : it->second;

      const auto vendor = APV;
      APHIST.clear();
      APH.VendorID = vendorId;
      APH.Year = static_cast<klv::rt::Short>(thisYear);
      if (APHIST.get(APHIST.KeyVendorYear) != 0) {
        APHIST.clear();
        APH.VendorID = vendorId;
        APH.Year = static_cast<klv::rt::Short>(thisYear);
        APH.Amount = vendor.PaidThisYear;
        APHIST.add();
      } else {
        APH.Amount = vendor.PaidThisYear;
        if (APHIST.put() != 0) klv::ui::message(klv::db::error() + " saving APHist");
      }
      APV = vendor;
      if (APVENDOR.put() != 0) klv::ui::message(klv::db::error() + " Saving APVendor");
    }
  }
  if (inTransaction) klv::db::commit();
  return true;
}

}  // namespace klvap
