// invoice_misc.robot end to end on a demo company: the first invoice of the first batch
// moves to the second batch, whose invoice dates then move on by a month.
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "platform/rt/date.hpp"
#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_invoice_misc_robot_test {

namespace {

namespace fs = std::filesystem;

struct Invoice {
  std::string batch;
  long date = 0;
};

// The unposted invoices by id: batch and invoice date.
std::map<long, Invoice> invoices(const fs::path& db) {
  sqlite3* h = nullptr;
  std::map<long, Invoice> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT InvoiceID, BatchNo, InvoiceDate FROM APINVB", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string b = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        while (!b.empty() && b.back() == ' ') b.pop_back();
        out[sqlite3_column_int(st, 0)] = {b, sqlite3_column_int(st, 2)};
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}

// The batch ids in their manual order.
std::vector<std::string> batch_order(const fs::path& db) {
  sqlite3* h = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT BatchID FROM APBATCH ORDER BY SortID", -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) out.push_back(std::to_string(sqlite3_column_int(st, 0)));
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}

class InvoiceMiscRobot : public robot_test::DemoRobotTest {};

TEST_F(InvoiceMiscRobot, AnInvoiceMovesToTheSecondBatchWhoseDatesMoveOnByAMonth) {
  const fs::path db = root / "demo" / "company.db";
  const auto order = batch_order(db);
  ASSERT_GE(order.size(), 2u);
  const auto before = invoices(db);
  long moved = -1;
  for (const auto& [id, inv] : before)
    if (inv.batch == order[0]) {
      moved = id;
      break;
    }
  ASSERT_NE(moved, -1);

  const robot_test::Outcome o = robot({"--run", "BrowseAPBatch", script("invoice_misc.robot")});
  const std::string& transcript = o.out;
  EXPECT_EQ(o.status, 0) << o.err << transcript;

  const auto after = invoices(db);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.at(moved).batch, order[1]) << transcript;
  for (const auto& [id, inv] : after) {
    const auto& was = before.at(id);
    const bool shifted = inv.batch == order[1] && was.date > 0;
    const long expect = shifted ? klv::rt::date(klv::rt::month(was.date) + 1, klv::rt::day(was.date),
                                                klv::rt::year(was.date))
                                : was.date;
    EXPECT_EQ(inv.date, expect) << "invoice " << id << " of batch " << inv.batch;
  }
}

}  // namespace

}  // namespace robot_invoice_misc_robot_test
