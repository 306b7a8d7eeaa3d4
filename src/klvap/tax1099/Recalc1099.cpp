// The 1099 recalculation of every vendor and year: the books' figures gathered first,
// then the history rows compared with them and written where they differ, all in one
// transaction with the vendors' paid totals.
#include "klvap/tax1099/Recalc1099.hpp"

#include <map>
#include <set>
#include <utility>

#include "klvap/vendors/RecalcVendorPayments.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::tax1099 {

using namespace klvdata;
using klv::rt::Dec;
using klv::ui::MessageIcon;

namespace {

using VendorYear = std::pair<klv::rt::ULong, int>;

// An instant check the general journal wrote: a check number, journal "G/J" and a
// description that begins (after leading blanks) with "Instant Check to".
bool is_instant_check() {
  if (klv::rt::clip(GLT.CheckNo.str()).empty()) return false;
  if (GLT.JournalCode != "G/J") return false;
  return klv::rt::left(GLT.Description.str()).substr(0, 16) == "Instant Check to";
}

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
  const klv::abc::BufferGuard keepT(GLT);
  if (klv::db::logout(5, APHIST, APVENDOR) != 0) {
    out.error = klv::db::error();
    return out;
  }
  try {
    const int thisYear = klv::rt::year(klv::rt::today());
    std::map<VendorYear, Dec> books;
    std::set<klv::rt::ULong> onFile, byHand;

    // Posted payments and instant checks of the vendors on file, with their two totals.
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
        onFile.insert(id);
        if (APV.Print1099Box == 99) byHand.insert(id);
        const auto vendor = APV;
        const auto years = klvap::VendorPaymentsByYear(id);
        Dec paidThis(0), paidLast(0);
        for (const auto& [y, amount] : years) {
          books[{id, y}] += amount;
          if (y == thisYear) paidThis += amount;
          else if (y == thisYear - 1) paidLast += amount;
        }
        APV = vendor;
        if (APV.PaidThisYear != paidThis || APV.PaidLastYear != paidLast) {
          APV.PaidThisYear = paidThis;
          APV.PaidLastYear = paidLast;
          must(APVENDOR.put(), " Saving APVendor");
        }
      }
    }

    // Instant checks of vendors not on file (vendor 0 for a line without a vendor id).
    GLTRANS.clear();
    if (GLTRANS.set(GLTRANS.KeyCheckNo) == 0) {
      while (GLTRANS.next() == 0) {
        if (!is_instant_check() || onFile.count(GLT.VendorID) != 0) continue;
        const Dec amount = GLT.DebitCredit == "C" ? Dec(GLT.Amount) : Dec(0) - GLT.Amount;
        books[{GLT.VendorID, klv::rt::year(GLT.TransDate)}] += amount;
      }
    }

    // The rows on file against the books.
    std::set<VendorYear> seen;
    APHIST.clear();
    if (APHIST.set(APHIST.KeyVendorYear) == 0) {
      while (APHIST.next() == 0) {
        const VendorYear key{APH.VendorID, APH.Year};
        const bool hand = byHand.count(APH.VendorID) != 0;
        const auto it = books.find(key);
        if (!seen.insert(key).second && !hand) {
          must(APHIST.remove(), " Deleting APHist");  // a second row of the same year
          continue;
        }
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
      text += k.booksLack ? money(k.stored) + ", no payments on the books"
                          : "boxes divided by hand for " + money(k.stored) + ", the books give " + money(k.books);
    }
    klv::ui::message(text, "1099 Rows Kept", MessageIcon::Exclamation, "&OK");
  }
  return true;
}

}  // namespace klvap::tax1099
