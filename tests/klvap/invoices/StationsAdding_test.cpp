// Stations (processes) at work on one company at once. Six adding, as the forms add: vendors,
// invoices of two lines (the id reserved first, the lines saved before the header, all in one
// transaction), and batches: every add is saved, none is lost or numbered twice, and the
// ledger holds together afterwards. Clerks entering beside a station tagging and posting.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../posting/posting_fixture.hpp"
#include "batch_fixture.hpp"
#include "klvap/invoices/BatchRules.hpp"
#include "klvdata/company.hpp"
#include "support/stations_fixture.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/transaction.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_StationsAdding_test {
using namespace ::batch_test;

namespace batch_test {
namespace {

using klv::abc::Level;

class StationsAddingTest : public BatchTest {};

// One station's adds: each line of `out` is "V <id>", "I <id>" or "B <id>" for a saved
// vendor, invoice or batch, or "R <what> <code> <text>" for an add that was refused.
void AddAsAStation(int station, int each, std::ostream& out) {
  klv::abc::FileManager& vendors = klv::abc::access(APVENDOR);
  klv::abc::FileManager& invoices = klv::abc::access(APINVB);
  klv::abc::FileManager& lines = klv::abc::access(APDETB);
  klv::abc::FileManager& batches = klv::abc::access(APBATCH);
  auto refused = [&out](const char* what, const klv::abc::FileManager& m) {
    out << "R " << what << ' ' << m.errorcode() << ' ' << m.error() << '\n';
  };
  const std::string me = "station " + std::to_string(station);
  for (int i = 0; i < each; ++i) {
    // A vendor, numbered as the vendor form numbers it.
    if (vendors.TryPrimeRecord() != Level::Benign) {
      refused("vendor number", vendors);
    } else {
      APV.VendorName = me + " vendor " + std::to_string(i);
      APV.Active = 1;
      const klv::rt::ULong id = APV.VendorID;
      if (vendors.TryInsert() == Level::Benign) {
        out << "V " << id << '\n';
      } else {
        refused("vendor", vendors);
        vendors.CancelAutoInc();
      }
    }

    // An invoice: its id held, two lines under it, then the header; one transaction.
    if (const int rc = klv::db::logout(10, APINVB, APDETB); rc != 0) {
      out << "R invoice-transaction " << rc << ' ' << klv::db::error() << '\n';
    } else if (invoices.TryPrimeRecord() != Level::Benign) {
      refused("invoice number", invoices);
      klv::db::rollback();
    } else {
      const klv::rt::ULong id = APIB.InvoiceID;
      bool ok = true;
      for (int l = 0; l < 2 && ok; ++l) {
        if (lines.TryPrimeRecord() != Level::Benign) {
          refused("line number", lines);
          ok = false;
          break;
        }
        APDB.InvoiceID = id;
        APDB.Amount = std::string_view("15.00");
        APDB.TotalAmount = std::string_view("15.00");
        if (lines.TryInsert() != Level::Benign) {
          refused("line", lines);
          lines.CancelAutoInc();
          ok = false;
        }
      }
      if (ok) {
        APIB.BatchNo = "1";
        APIB.VendorID = 1;
        APIB.Type = "T";
        APIB.InvoiceNo = me + "-" + std::to_string(i);
        APIB.InvoiceDate = klv::rt::date(3, 10, 2025);
        APIB.PayStatusFlag = "O";
        APIB.ApprovedAmount = std::string_view("30.00");
        if (invoices.TryInsert() != Level::Benign) {
          refused("invoice", invoices);
          ok = false;
        }
      }
      if (ok && klv::db::commit() != 0) {
        out << "R invoice-commit " << klv::db::errorcode() << ' ' << klv::db::error() << '\n';
        ok = false;
      }
      if (ok) {
        out << "I " << id << '\n';
      } else {
        if (klv::db::in_transaction()) klv::db::rollback();
        invoices.CancelAutoInc();
      }
    }

    // A batch, sorted as it is numbered.
    if (batches.TryPrimeRecord() != Level::Benign) {
      refused("batch number", batches);
    } else {
      const klv::rt::UShort id = APB.BatchID;
      APB.Description = me + " batch " + std::to_string(i);
      APB.UserID = "CLK";
      APB.SortID = id;
      APB.DEFAULTINVOICETYPE = "T";
      if (batches.TryInsert() == Level::Benign) {
        out << "B " << id << '\n';
      } else {
        refused("batch", batches);
        batches.CancelAutoInc();
      }
    }
  }
}

TEST_F(StationsAddingTest, SixStationsAddingAtOnceSaveEveryRecord) {
  constexpr int kStations = 6, kEach = 8;
  add_batch(1, "Entry");
  const std::filesystem::path folder = root / "co";
  const std::vector<std::string> said =
      klv_test::RunStations(folder, kStations, "CLK", [](int s, std::ostream& out) { AddAsAStation(s, kEach, out); });
  std::map<char, std::multiset<long>> saved;
  std::string refusals;
  for (const std::string& text : said) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("R ")) {
        refusals += line + '\n';
        continue;
      }
      saved[line[0]].insert(std::stol(line.substr(2)));
    }
  }
  // The waits for another station's lock are bounded, and far longer than an add here
  // takes: nothing is refused.
  EXPECT_EQ(refusals, "");
  klvdata::open_company(folder);
  USERID = "ADM";
  auto on_file = [](auto& file, auto& key, auto& field) {
    std::multiset<long> ids;
    file.clear();
    EXPECT_EQ(file.set(key), 0);
    while (file.next() == 0) ids.insert(static_cast<long>(field));
    return ids;
  };
  std::multiset<long> vendors = saved['V'], invoices = saved['I'], batch_ids = saved['B'];
  EXPECT_EQ(vendors.size(), static_cast<std::size_t>(kStations * kEach));
  EXPECT_EQ(invoices.size(), static_cast<std::size_t>(kStations * kEach));
  EXPECT_EQ(batch_ids.size(), static_cast<std::size_t>(kStations * kEach));
  // What each station was told it saved is on file, once, and nothing else was added.
  vendors.insert({1, 2});
  EXPECT_EQ(on_file(APVENDOR, APVENDOR.KeyVendorID, APV.VendorID), vendors);
  EXPECT_EQ(on_file(APINVB, APINVB.KeyInvoiceID, APIB.InvoiceID), invoices);
  batch_ids.insert(1);
  EXPECT_EQ(on_file(APBATCH, APBATCH.KeyBatchID, APB.BatchID), batch_ids);
  std::multiset<long> line_invoices = on_file(APDETB, APDETB.KeyDetailID, APDB.InvoiceID), expected_lines;
  for (long id : saved['I']) expected_lines.insert({id, id});
  EXPECT_EQ(line_invoices, expected_lines);
  EXPECT_TRUE(klv::db::reservations().empty());
  posting_test::ExpectBooksAgree();
}

// A station tagging and posting beside clerks entering invoices: it shows the batch's
// count and total (a grouped total read by the engine), and then claims the batch or
// starts a posting's transaction while the others commit. Each claim and each start went
// through; they failed at once with "File Is Locked (32)" (the total's read left the
// station's view of the data open, and the engine refuses a write on a view older than
// the last commit without waiting), and nothing entered is lost.
void TagAndPostAsAStation(int rounds, std::ostream& out) {
  for (int i = 0; i < rounds; ++i) {
    long count = 0;
    klv::rt::Decimal<15, 2> total;
    klvap::invoices::BatchCountAndTotal(1, count, total);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the clerks commit meanwhile
    if (i % 2 == 0) {
      if (!klvap::invoices::ReadBatch(1)) {
        out << "R batch-read " << APBATCH.errorcode() << ' ' << APBATCH.error() << '\n';
        continue;
      }
      APB.InUseBy = i % 4 == 0 ? "CLK" : "";
      if (APBATCH.put() != 0)
        out << "R tag " << APBATCH.errorcode() << ' ' << APBATCH.error() << '\n';
      else
        out << "T 1\n";
    } else if (const int rc = klv::db::logout_all(10); rc != 0) {
      out << "R posting-transaction " << rc << ' ' << klv::db::error() << '\n';
    } else {
      klv::db::rollback();
      out << "T 2\n";
    }
  }
}

TEST_F(StationsAddingTest, TaggingAndPostingBesideClerksEnteringNeverFailsAtOnce) {
  constexpr int kClerks = 3, kEach = 6, kRounds = 30;
  add_batch(1, "Entry");
  const std::filesystem::path folder = root / "co";
  const std::vector<std::string> said = klv_test::RunStations(folder, kClerks + 1, "CLK", [](int s, std::ostream& out) {
    if (s == kClerks)
      TagAndPostAsAStation(kRounds, out);
    else
      AddAsAStation(s, kEach, out);
  });
  std::string refusals;
  std::multiset<long> invoices;
  int done = 0;
  for (const std::string& text : said) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("R ")) refusals += line + '\n';
      if (line.starts_with("I ")) invoices.insert(std::stol(line.substr(2)));
      if (line.starts_with("T ")) ++done;
    }
  }
  EXPECT_EQ(refusals, "");
  EXPECT_EQ(done, kRounds);
  EXPECT_EQ(invoices.size(), static_cast<std::size_t>(kClerks * kEach));
  klvdata::open_company(folder);
  USERID = "ADM";
  std::multiset<long> on_file;
  APINVB.clear();
  ASSERT_EQ(APINVB.set(APINVB.KeyInvoiceID), 0);
  while (APINVB.next() == 0) on_file.insert(static_cast<long>(APIB.InvoiceID));
  EXPECT_EQ(on_file, invoices);
  posting_test::ExpectBooksAgree();
}

}  // namespace
}  // namespace batch_test

}  // namespace invoices_StationsAdding_test
