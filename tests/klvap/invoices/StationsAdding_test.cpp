// Six stations (processes) adding to one company at once, as the forms add: vendors, invoices
// of two lines (the id reserved first, the lines saved before the header, all in one
// transaction), and batches. Every add is saved, none is lost or numbered twice, and the
// ledger holds together afterwards.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../posting/posting_fixture.hpp"
#include "batch_fixture.hpp"
#include "klvdata/company.hpp"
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
  klvdata::close_company();
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (int s = 0; s < kStations; ++s) {
    const pid_t pid = ::fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
      ::close(go[1]);
      int code = 0;
      try {
        klvdata::open_company(folder);
        USERID = "CLK";
        char c;
        if (::read(go[0], &c, 1) != 0) ::_exit(101);  // all start when the pipe closes
        std::ofstream out(root / ("station-" + std::to_string(s)));
        AddAsAStation(s, kEach, out);
        out.close();
        code = out ? 0 : 102;
        klvdata::close_company();
      } catch (const std::exception& e) {
        // What went wrong goes where the test reads it: the station's own file.
        std::ofstream(root / ("station-" + std::to_string(s) + ".error")) << e.what() << '\n';
        code = 103;
      } catch (...) {
        code = 103;
      }
      ::_exit(code);
    }
    children.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a station did not finish";
  }
  for (int s = 0; s < kStations; ++s) {
    std::ifstream error(root / ("station-" + std::to_string(s) + ".error"));
    std::string why;
    if (std::getline(error, why)) ADD_FAILURE() << "station " << s << ": " << why;
  }

  std::map<char, std::multiset<long>> saved;
  std::string refusals;
  for (int s = 0; s < kStations; ++s) {
    std::ifstream in(root / ("station-" + std::to_string(s)));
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

}  // namespace
}  // namespace batch_test

}  // namespace invoices_StationsAdding_test
