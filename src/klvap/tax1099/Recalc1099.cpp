// The 1099 recalculation of every vendor and year: the books' figures gathered first (one
// pass over the posted payments and one over the journal, whatever the number of vendors),
// then the history rows compared with them and written where they differ, all in one
// transaction with the vendors' paid totals, under the lock of every vendor's history rows.
#include "klvap/shared/WindowNames.hpp"
#include "klvap/tax1099/Recalc1099.hpp"

#include <limits>
#include <map>
#include <set>
#include <utility>

#include "klvap/vendors/RecalcVendorPayments.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/history_rows.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap::tax1099 {

using namespace klvap::window_names;
using klv::rt::Dec;

namespace {

using VendorYear = std::pair<klv::rt::ULong, int>;

// Thrown out of the run by the first failed write; the run rolls back.
struct WriteFailed {
  std::string text;
};

void must(int rc, const char* what) {
  if (rc != 0) throw WriteFailed{klv::db::error() + what};
}

std::string money(const Dec& d) { return klv::rt::clip(klv::rt::left(klv::rt::format(d, "@n-15.2"))); }

}  // namespace

Recalc1099Outcome RecalcAll1099History(const std::function<void(int)>& progress) {
  Recalc1099Outcome out;
  const klv::abc::BufferGuard keepV(APV);
  const klv::abc::BufferGuard keepH(APH);
  if (klv::db::logout(5, APHIST, APVENDOR) != 0) {
    out.error = klv::db::error();
    return out;
  }
  try {
    // The history form's saves at other stations first finish, or wait for this run: no
    // row of a vendor and year is added or changed between this run's read and its write.
    if (const int rc = klvmisc::HoldEveryVendorHistoryLock(); rc != 0)
      throw WriteFailed{klv::db::error() + " Locking APHist"};
    const int thisYear = klv::rt::year(klv::rt::today());
    std::map<VendorYear, Dec> books;
    std::set<klv::rt::ULong> onFile, byHand;

    // The vendors on file, then the books of every vendor and year in one pass over each
    // file: posted payments of the vendors on file, instant checks of every vendor id
    // (vendor 0 for a line without one).
    {
      klv::db::View vendors(APVENDOR);
      vendors.project(APVENDOR, {"VendorID", "Print1099Box"});
      vendors.page_size(2000);
      int rc = vendors.open();
      while (rc == 0 && (rc = vendors.next()) == 0) {
        onFile.insert(APV.VendorID);
        if (APV.Print1099Box == 99) byHand.insert(APV.VendorID);
      }
      if (rc != 33) throw WriteFailed{klv::db::error() + " Reading APVendor"};
    }
    if (klvap::PaymentsByVendorYear(books, onFile) != 0) throw WriteFailed{klv::db::error() + " Reading APInvPmt"};

    // Each vendor's two totals.
    const std::int64_t count = APVENDOR.records();
    const double step = count > 0 ? 100.0 / static_cast<double>(count) : 0.0;
    double position = 0;
    int percent = 0;
    APVENDOR.clear();
    if (APVENDOR.set() == 0) {
      while (APVENDOR.next() == 0) {
        position += step;
        if (static_cast<int>(position + 1e-9) > percent) {
          percent = static_cast<int>(position + 1e-9);
          if (progress) progress(percent);
        }
        const klv::rt::ULong id = APV.VendorID;
        Dec paidThis(0), paidLast(0);
        for (auto it = books.lower_bound({id, std::numeric_limits<int>::min()}); it != books.end() && it->first.first == id;
             ++it) {
          if (it->first.second == thisYear) paidThis += it->second;
          else if (it->first.second == thisYear - 1) paidLast += it->second;
        }
        if (APV.PaidThisYear != paidThis || APV.PaidLastYear != paidLast) {
          APV.PaidThisYear = paidThis;
          APV.PaidLastYear = paidLast;
          must(APVENDOR.put(), " Saving APVendor");
        }
      }
    }

    // A vendor and year with several rows (an earlier desk added them) is one row first,
    // summed as the opening of the company sums them; listed.
    std::vector<klvdata::MergedHistoryRow> merged;
    must(klvdata::merge_duplicate_history(&merged), " Merging APHist");
    for (const auto& m : merged) {
      KeptHistoryRow k;
      k.vendorId = m.vendorId;
      k.year = m.year;
      k.stored = m.amount;
      k.rowsSummed = m.rows;
      out.kept.push_back(k);
    }

    // The rows on file against the books.
    std::set<VendorYear> seen;
    APHIST.clear();
    if (APHIST.set(APHIST.KeyVendorYear) == 0) {
      while (APHIST.next() == 0) {
        const VendorYear key{APH.VendorID, APH.Year};
        const bool hand = byHand.count(APH.VendorID) != 0;
        const auto it = books.find(key);
        seen.insert(key);
        if (it == books.end()) {
          out.kept.push_back({key.first, key.second, Dec(APH.Amount), Dec(0), true});
          continue;
        }
        if (Dec(APH.Amount) == it->second) continue;
        if (hand) {
          out.kept.push_back({key.first, key.second, Dec(APH.Amount), it->second, false});
          APH.Amount = it->second;
        } else {
          const auto id = APH.RecordID;
          APH = APHIST_Record{};
          APH.RecordID = id;
          APH.VendorID = key.first;
          APH.Year = static_cast<klv::rt::Short>(key.second);
          APH.Amount = it->second;
        }
        must(APHIST.put(), " Saving APHist");
      }
    }
    for (const auto& [key, amount] : books) {
      if (seen.count(key) != 0) continue;
      APHIST.clear();
      APH.VendorID = key.first;
      APH.Year = static_cast<klv::rt::Short>(key.second);
      APH.Amount = amount;
      must(APHIST.add(), " Inserting APHist");
    }
    if (klv::db::commit() != 0) throw WriteFailed{klv::db::error() + " Saving APHist"};
    out.done = true;
  } catch (const WriteFailed& f) {
    klv::db::rollback();
    out.error = f.text;
    out.kept.clear();
  }
  return out;
}

bool Recalculate1099Amounts(const std::function<void(int)>& progress) {
  if (klv::ui::message("This program will recalculate Year to Date Paid |balances for the current year and each prior "
                       "year |in each vendor record.",
                       "Recalculate Balances?", MessageIcon::Question, "&Proceed|&Cancel") != 1)
    return false;
  Recalc1099Outcome r;
  {
    klv::ui::WaitCursor wait;
    r = RecalcAll1099History(progress);
  }
  if (!r.done) {
    klv::ui::message("The figures could not be recalculated:|" + r.error + "|Nothing was changed.", "Recalculate Balances",
                     MessageIcon::Exclamation);
    return false;
  }
  klv::ui::message("Figures have been recalculated.", "Process Complete", MessageIcon::Tick, "&OK");
  if (!r.kept.empty()) {
    std::string text = "These rows were kept as they were entered by hand; please check them:";
    for (const auto& k : r.kept) {
      text += "|Vendor " + std::to_string(k.vendorId) + ", " + std::to_string(k.year) + ": ";
      if (k.rowsSummed > 0)
        text += std::to_string(k.rowsSummed) + " rows of the year summed into one, " + money(k.stored);
      else
        text += k.booksLack ? money(k.stored) + ", no payments on the books"
                            : "boxes divided by hand for " + money(k.stored) + ", the books give " + money(k.books);
    }
    klv::ui::message(text, "1099 Rows Kept", MessageIcon::Exclamation, "&OK");
  }
  return true;
}

}  // namespace klvap::tax1099
