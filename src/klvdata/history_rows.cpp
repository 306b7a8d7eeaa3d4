// Duplicate 1099 history rows of a vendor and year put together by summing them.
#include "klvdata/history_rows.hpp"

#include <algorithm>
#include <utility>

#include "klvdata/files/APHIST.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/totals.hpp"
#include "platform/db/transaction.hpp"

namespace klvdata {

namespace {

using Money = klv::rt::Decimal<11, 2>;

constexpr Money APHIST_Record::*kBoxes[] = {
    &APHIST_Record::Box1,  &APHIST_Record::Box1b, &APHIST_Record::Box2,  &APHIST_Record::Box2b, &APHIST_Record::Box2c,
    &APHIST_Record::Box2d, &APHIST_Record::Box2e, &APHIST_Record::Box2f, &APHIST_Record::Box3,  &APHIST_Record::Box4,
    &APHIST_Record::Box5,  &APHIST_Record::Box6,  &APHIST_Record::Box7,  &APHIST_Record::Box8,  &APHIST_Record::Box9,
    &APHIST_Record::Box10, &APHIST_Record::Box11, &APHIST_Record::Box12, &APHIST_Record::Box13, &APHIST_Record::Box14,
    &APHIST_Record::Box16a, &APHIST_Record::Box16b, &APHIST_Record::Box18a, &APHIST_Record::Box18b};

template <class T>
void take_text(T& to, const T& from) {
  if (to.blank()) to = from;
}

void add_into(APHIST_Record& to, const APHIST_Record& from) {
  to.Amount = klv::rt::Dec(to.Amount) + klv::rt::Dec(from.Amount);
  for (auto box : kBoxes) to.*box = klv::rt::Dec(to.*box) + klv::rt::Dec(from.*box);
  take_text(to.Box7String, from.Box7String);
  take_text(to.Box14aString, from.Box14aString);
  take_text(to.Box14bString, from.Box14bString);
  take_text(to.Box15aString, from.Box15aString);
  take_text(to.Box15bString, from.Box15bString);
  take_text(to.Box17a, from.Box17a);
  take_text(to.Box17b, from.Box17b);
}

}  // namespace

namespace {

// The vendor-years with more than one row; read only.
int doubled_years(std::vector<std::pair<klv::rt::ULong, klv::rt::Short>>& doubled) {
  if (APHIST.records() < 2) return 0;
  const klv::abc::BufferGuard keep(APH);
  klv::db::Totals years(APHIST);
  years.by("VendorID").by("Year").max("RecordID");
  int rc = years.open();
  while (rc == 0 && (rc = years.next()) == 0)
    if (years.count() > 1) doubled.emplace_back(APH.VendorID, APH.Year);
  return rc == 33 ? 0 : rc;
}

}  // namespace

int merge_duplicate_history(std::vector<MergedHistoryRow>* merged) {
  std::vector<std::pair<klv::rt::ULong, klv::rt::Short>> doubled;
  if (int rc = doubled_years(doubled); rc != 0) return rc;
  const klv::abc::BufferGuard keep(APH);
  for (const auto& [vendor, year] : doubled) {
    auto rows = klv::db::rows(APHIST, APHIST.KeyVendorYear, vendor, year);
    if (rows.size() < 2) continue;
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.RecordID < b.RecordID; });
    APHIST_Record sum = rows.front();
    for (std::size_t k = 1; k < rows.size(); ++k) add_into(sum, rows[k]);
    for (std::size_t k = 1; k < rows.size(); ++k) {
      APHIST.clear();
      APH.RecordID = rows[k].RecordID;
      if (int rc = APHIST.get(APHIST.KeyRecordID); rc != 0) return rc;
      if (int rc = APHIST.remove(); rc != 0) return rc;
    }
    APHIST.clear();
    APH.RecordID = sum.RecordID;
    if (int rc = APHIST.get(APHIST.KeyRecordID); rc != 0) return rc;
    APH = sum;
    if (int rc = APHIST.put(); rc != 0) return rc;
    if (merged) merged->push_back({vendor, year, static_cast<int>(rows.size()), klv::rt::Dec(sum.Amount)});
  }
  return 0;
}

std::vector<MergedHistoryRow> repair_duplicate_history() {
  // Looked for first without a transaction: an opening waits for no other station unless
  // there is something to repair.
  std::vector<std::pair<klv::rt::ULong, klv::rt::Short>> doubled;
  if (doubled_years(doubled) != 0 || doubled.empty()) return {};
  std::vector<MergedHistoryRow> merged;
  klv::db::Transaction tx;
  if (tx.begin(5, {&APHIST}) != 0) return {};
  if (merge_duplicate_history(&merged) != 0 || tx.commit() != 0) {
    tx.rollback();
    return {};
  }
  return merged;
}

}  // namespace klvdata
