// The batch browse's repair at opening beside an invoice that another process is entering:
// its lines, saved before its header under the id it holds in the number reservations,
// are left alone while that process runs, and go with the id once it has ended without
// saving the header (its unsaved work: no invoice of no vendor is made for them).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "../posting/posting_fixture.hpp"
#include "batch_fixture.hpp"
#include "klvap/invoices/BrowseAPBatch_Window.hpp"
#include "klvdata/company.hpp"
#include "platform/db/reservation.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_BatchRepairProcesses_test {
using namespace ::batch_test;

namespace batch_test {
namespace {

class BatchRepairProcessesTest : public BatchTest {};

TEST_F(BatchRepairProcessesTest, AnInvoiceBeingEnteredElsewhereIsLeftAloneThenItsLinesGoWithItsId) {
  add_batch(1, "Entry");
  add_invoice(5, 1);
  const std::filesystem::path folder = root / "co";
  klvdata::close_company();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::int64_t id = 0;
    try {
      klvdata::open_company(folder);
      USERID = "CLK";
      // The form holds the new invoice's id and saves three lines before the header.
      APINVB.clear();
      klv::db::Reservation r;
      if (klv::db::reserve_number(APINVB, APINVB.KeyInvoiceID, r) == 0) {
        id = r.number;
        for (int i = 0; i < 3 && id != 0; ++i) {
          APDETB.clear();
          APDB.InvoiceID = static_cast<klv::rt::ULong>(id);
          APDB.Amount = std::string_view("10.00");
          APDB.TotalAmount = std::string_view("10.00");
          if (APDETB.add() != 0) id = 0;
        }
      }
    } catch (...) {
      id = 0;
    }
    if (::write(ready[1], &id, sizeof id) != sizeof id) ::_exit(1);
    for (;;) ::pause();  // entering, until killed
  }
  ASSERT_GT(pid, 0);
  std::int64_t id = 0;
  ASSERT_EQ(::read(ready[0], &id, sizeof id), static_cast<ssize_t>(sizeof id));
  ASSERT_GT(id, 5);
  klvdata::open_company(folder);
  USERID = "ADM";

  // Another station opens the browse while the invoice is being entered: nothing changes.
  klvap::invoices::RepairReport report = klvap::invoices::RepairUnpostedInvoices();
  EXPECT_TRUE(report.empty()) << report.text();
  EXPECT_FALSE(invoice_on_file(static_cast<klv::rt::ULong>(id)));
  EXPECT_EQ(APINVB.records(), 1);
  EXPECT_EQ(APDETB.records(), 3);

  // Its process ends without saving the header: the lines were never an invoice's.
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  report = klvap::invoices::RepairUnpostedInvoices();
  EXPECT_TRUE(report.empty()) << report.text();
  EXPECT_FALSE(invoice_on_file(static_cast<klv::rt::ULong>(id)));
  EXPECT_EQ(posting_test::RawRowCount("APINVB"), 1);
  EXPECT_EQ(posting_test::RawRowCount("APDETB"), 0);
  EXPECT_TRUE(klv::db::reservations().empty());
  posting_test::ExpectBooksAgree();
  for (int fd : ready) ::close(fd);
}

}  // namespace
}  // namespace batch_test

}  // namespace invoices_BatchRepairProcesses_test
