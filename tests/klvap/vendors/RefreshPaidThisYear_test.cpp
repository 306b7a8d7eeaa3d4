// The vendor list's paid-this-year refresh at open, done as one set update, against the
// row-by-row pass it replaces on a demo company.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "klvap/vendors/RecalcVendorPayments.hpp"
#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/db/database.hpp"
#include "platform/rt/date.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_RefreshPaidThisYear_test {

namespace {

namespace fs = std::filesystem;
using namespace klvdata;

struct Figure {
  std::string paid;
  std::int64_t version;
  bool operator==(const Figure&) const = default;
};

// Every vendor's stored figure and row version, read with the raw engine.
std::map<klv::rt::ULong, Figure> stored(const std::string& db) {
  std::map<klv::rt::ULong, Figure> out;
  sqlite3* h = nullptr;
  sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "SELECT VendorID, PaidThisYear, _ver FROM APVENDOR", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    out[static_cast<klv::rt::ULong>(sqlite3_column_int64(st, 0))] = {
        reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_int64(st, 2)};
  sqlite3_finalize(st);
  sqlite3_close(h);
  return out;
}

// The row-by-row pass the vendor list used to make: each vendor's figure from the first
// APHIST row of the year by its key, 0 without one.
std::map<klv::rt::ULong, std::string> row_loop(klv::rt::Short year) {
  std::map<klv::rt::ULong, std::string> out;
  APVENDOR.set();
  while (APVENDOR.next() == 0) {
    APHIST.clear();
    APH.VendorID = APV.VendorID;
    APH.Year = year;
    klv::rt::Decimal<15, 2> paid;
    if (APHIST.get(APHIST.KeyVendorYear) == 0) paid = APH.Amount;
    out[APV.VendorID] = std::to_string(paid.units());
  }
  return out;
}

TEST(RefreshPaidThisYear, SameFiguresAsTheRowLoopWritingOnlyChangedVendors) {
  char tmpl[] = "/tmp/klvrefreshXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  fs::path root = tmpl;
  const klv::rt::Date today = klv::rt::date(3, 15, 2026);
  klv::rt::fix_clock(today, 1);
  demo::DemoOptions o;
  o.vendors = 40;
  o.invoices = 400;
  o.as_of = today;
  o.admin_password = "admin pass";
  o.clerk_password = "clerk pass";
  o.password_iterations = MinPasswordIterations;
  demo::create_demo_company(root / "demo", o);
  const std::string db = klv::db::Database::path();
  const auto year = static_cast<klv::rt::Short>(klv::rt::year(today));

  // Figures gone stale: a vendor's figure off, a vendor with a figure but no history
  // row, a vendor with a second history row of the year (the first one counts).
  APVENDOR.set();
  int n = 0;
  std::vector<klv::rt::ULong> ids;
  while (APVENDOR.next() == 0) ids.push_back(APV.VendorID);
  ASSERT_GE(ids.size(), 3u);
  for (klv::rt::ULong id : ids) {
    APV.VendorID = id;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    if (n++ % 3 == 0) {
      APV.PaidThisYear += 17;
      ASSERT_EQ(APVENDOR.put(), 0);
    }
  }
  APHIST.clear();
  APH.VendorID = ids[1];
  APH.Year = year;
  if (APHIST.get(APHIST.KeyVendorYear) == 0) {
    ASSERT_EQ(APHIST.remove(), 0);
  }
  APV.VendorID = ids[1];
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.PaidThisYear = 5;
  ASSERT_EQ(APVENDOR.put(), 0);
  APHIST.clear();
  APH.VendorID = ids[2];
  APH.Year = year;
  APH.Amount = 999;
  ASSERT_EQ(APHIST.add(), 0);  // after the vendor's own row of the year, if it has one

  const auto expected = row_loop(year);
  const auto before = stored(db);
  APV.VendorID = ids[0];
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  klvap::RefreshPaidThisYear();
  EXPECT_EQ(APV.VendorID, ids[0]);  // the buffer stays on its vendor, read again
  const auto after = stored(db);

  int written = 0;
  for (const auto& [id, paid] : expected) {
    SCOPED_TRACE(id);
    EXPECT_EQ(after.at(id).paid, paid);
    bool differed = before.at(id).paid != paid;
    EXPECT_EQ(after.at(id).version, before.at(id).version + (differed ? 1 : 0));
    written += differed;
  }
  EXPECT_GE(written, static_cast<int>(ids.size() / 3));
  EXPECT_EQ(after.at(ids[1]).paid, "0");
  // A second refresh finds nothing to write.
  klvap::RefreshPaidThisYear();
  EXPECT_EQ(stored(db), after);

  close_company();
  klv::rt::release_clock();
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace

}  // namespace vendors_RefreshPaidThisYear_test
