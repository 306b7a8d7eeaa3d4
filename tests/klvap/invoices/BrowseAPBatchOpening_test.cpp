// The batch browse's opening on a batch larger than its list's window: the vendor shown on
// each row (none for a vendor not on file) and, on a server, the opening's round trips.
#include <cstdint>
#include <string>

#include "batch_fixture.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvdata/company.hpp"
#include "platform/db/server_admin.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_BrowseAPBatchOpening_test {
using namespace ::batch_test;

namespace batch_test {
namespace {

class BatchBrowseOpeningTest : public BatchTest {
 protected:
  // Invoice i of the batch: vendor 1, 2, or 9 (not on file) by turns, two lines each.
  static klv::rt::ULong vendor_of(klv::rt::ULong i) { return i % 3 == 1 ? 1 : i % 3 == 2 ? 2 : 9; }
  static void add_batch_of(int invoices) {
    add_batch(1, "Big");
    for (klv::rt::ULong i = 1; i <= static_cast<klv::rt::ULong>(invoices); ++i) {
      add_invoice(i, 1, vendor_of(i));
      add_line(2 * i, i);
      add_line(2 * i + 1, i);
    }
  }
  static void open_and_check(int invoices) {
    ScriptDriver script;
    script
        .then([invoices](Window& w) {
          auto& list = w.control("?BROWSEAPINVB");
          ASSERT_EQ(list.row_count(), invoices);
          for (long r : {1L, 2L, 3L, 4L, 39L, 40L, 41L, static_cast<long>(invoices)}) {
            const klv::rt::ULong v = vendor_of(static_cast<klv::rt::ULong>(r));
            EXPECT_EQ(trim(list.cell(r, 7)), std::to_string(r));
            EXPECT_EQ(trim(list.cell(r, 3)), v == 1 ? "Able Concrete" : v == 2 ? "Baker Steel" : "") << r;
          }
        })
        .press("?CLOSE");
    klvap::BrowseAPBatch();
    script.verify_done();
  }
};

TEST_F(BatchBrowseOpeningTest, EachRowShowsItsOwnVendorAndTheOpeningTakesAFewRoundTrips) {
  constexpr int kInvoices = 60;  // beyond the list's window of 40 rows
  add_batch_of(kInvoices);
  open_and_check(kInvoices);  // the first opening reads the files' definitions
  const std::uint64_t before = klv::db::server_round_trips();
  open_and_check(kInvoices);
  if (klv_test::test_server().empty()) return;  // a database file has no round trips
  const std::uint64_t trips = klv::db::server_round_trips() - before;
  // The files' tables are looked for in one question, the repair reads the invoice ids of
  // the lines and of the invoices grouped, and the window's vendors come with its rows
  // (a look at each table, a page of lines or invoices, a vendor for each row shown before).
  EXPECT_LE(trips, 40u) << trips;
}

// The connection to the server lost (a restart) just before the browse opens: the opening
// connects again and the window opens on the batches as the server has them.
TEST_F(BatchBrowseOpeningTest, AConnectionLostBeforeTheOpeningStillOpensTheBrowse) {
  if (klv_test::test_server().empty()) GTEST_SKIP() << "a lost server needs the test database server";
  add_batch_of(3);
  ASSERT_EQ(klv_test::lose_server_connections(klvdata::company_folder()), "");
  ScriptDriver script;
  script.then([](Window& w) { EXPECT_EQ(w.control("?BROWSEAPINVB").row_count(), 3); }).press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
}

}  // namespace
}  // namespace batch_test

}  // namespace invoices_BrowseAPBatchOpening_test
