// Two stations (processes with host names of their own) importing on one company: the same
// invoice file or purchase order file at the same moment, or one held at its preview while
// the other imports; an invoice import and the posting of its batch at the same moment, or
// the posting while the import is held at its preview, or the posting held at its question
// while the import writes into its batch. Afterwards the rows are counted
// against the file (each number once, no invoice in a batch that is not on file) and the
// ledger's invariants hold. The delete of a batch at the browse beside an import into it, at
// the same moment or held at its question while the import writes. On the database server
// too (klvap_import_writes).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "../posting/posting_fixture.hpp"
#include "batch_books.hpp"
#include "klvap/interchange/ImportLists.hpp"
#include "klvap/interchange/ImportSources.hpp"
#include "klvap/interchange/InvoiceImportFiles.hpp"
#include "klvap/interchange/InvoiceImportWrite.hpp"
#include "klvap/interchange/POImportWrite.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvap/posting/PostingGuard.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "platform/db/transaction.hpp"
#include "siblings/klvmisc/write_locks.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/held_box.hpp"
#include "support/held_station.hpp"

namespace interchange_import_stations_test {
namespace {

using namespace posting_test;
using namespace klvap::interchange;

// How the two stations meet: at the write at once, or the first held at its preview until
// the second has done all its work.
enum class Meeting { Together, FirstHeldAtItsPreview };

class ImportStationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvimportstationsXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    MakeCompany(root);
    company = COMPANYID.clipped();
    SYSTEMS.clear();
    must(SYSTEMS.set(), "systems");
    must(SYSTEMS.next(), "systems");
    SYS.CheckDuplicateInvoiceNo = 1;
    must(SYSTEMS.put(), "systems");
  }
  void TearDown() override {
    ExpectBooksAgree();
    ExpectNothingOutsideABatch();
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Starts a station named `name` (its host name too, where the system allows one of a
  // process's own) that opens the company, runs `preview`, says it holds, waits for the
  // word and runs `write`; `End` answers what `write` answered.
  template <class Preview, class Write>
  klv_test::AnsweringStation Start(const std::string& name, Preview preview, Write write) {
    return klv_test::StartAnsweringStation(name, root, [&](const std::function<void()>& hold) {
      open_company(root / "co");
      klv::rt::fix_clock(kToday, 1);
      USERID = "ADM";
      COMPANYID = company;
      auto previewed = preview();
      hold();
      std::ostringstream said;
      said << write(previewed);
      close_company();
      return said.str();
    });
  }
  // Both stations previewed, then brought to their writes as `meeting` says; the company is
  // open again afterwards. Answers what each wrote of itself.
  template <class PreviewA, class WriteA, class PreviewB, class WriteB>
  std::pair<std::string, std::string> Meet(Meeting meeting, PreviewA pa, WriteA wa, PreviewB pb, WriteB wb) {
    close_company();
    klv_test::AnsweringStation a = Start("STATION-A", pa, wa);
    std::pair<std::string, std::string> said;
    if (meeting == Meeting::FirstHeldAtItsPreview) {
      a.WaitHeld();  // A reads its preview; B does all its work meanwhile
      klv_test::AnsweringStation b = Start("STATION-B", pb, wb);
      b.WaitHeld();
      b.Go();
      said.second = b.End();
      a.Go();
      said.first = a.End();
    } else {
      klv_test::AnsweringStation b = Start("STATION-B", pb, wb);
      klv_test::GoTogether(a, b);
      said = {a.End(), b.End()};
    }
    open_company(root / "co");
    klv::rt::fix_clock(kToday, 1);
    USERID = "ADM";
    return said;
  }

  // Batch 7 holding the invoice <prefix>OLD (id 90000 + `round`, 25.00), and the file of
  // `count` invoices <prefix>1 ... to import into it.
  void BatchAndFile(const std::string& prefix, int round, int count) {
    AddBatch(7);
    Invoice old;
    old.id = static_cast<klv::rt::ULong>(90000 + round);
    old.number = prefix + "OLD";
    old.lines = {Line{.amount = 2500}};
    AddInvoice(7, old);
    InvoiceFile(prefix, count);
  }
  // A one-file invoice source of `count` invoices of vendor 100 numbered <prefix>1 ...,
  // each of one line of 10.00 on account 5100, as the source of JCLIMITS.
  void InvoiceFile(const std::string& prefix, int count) {
    const fs::path file = root / (prefix + "invoices.csv");
    {
      std::ofstream out(file, std::ios::binary);
      for (int i = 1; i <= count; ++i)
        out << "H,100,\"" << prefix << i << "\",11/20/2026, 0/ 0/0000,T,\"imported\",\"\",\"\",1,0,0, 0/ 0/0000,0,\"\",10\r\n"
            << "D,1,10,10,\"\",\"\",\"\",\"\",\"5100\",\"line\r\n";
    }
    ASSERT_EQ(EnsureBuiltInSource(Family::Invoice), "");
    JCL.NameFrom = file.string();
    ASSERT_EQ(JCLIMITS.put(), 0);
  }

  // The purchase order import's preview of `count` orders of vendor 100 numbered <prefix>1
  // ..., each of one line of 5.00 on account 5100 (the built-in source's layout, its checks
  // against the company), and its write: "<orders refused> <error>".
  auto OrderPreview(const std::string& prefix, int count) {
    const fs::path file = root / (prefix + "orders.csv");
    {
      std::ofstream out(file, std::ios::binary);
      for (int i = 1; i <= count; ++i)
        out << "H,100,\"Kim\",,\"" << prefix << i << "\",,,,,0,0,0,0\r\n"
            << "D,0,\"\",\"\",\"Line\",1,5,\"EA\",5,\"G\",\"5100\"\r\n";
    }
    return [file] {
      POSourceLayout l;
      l.Map = FieldMap::Load(Family::PurchaseOrder, BuiltInMap(Family::PurchaseOrder));
      POFileLines lines(file);
      CompanyPOLookups lookups;
      POImportCheck check(lookups);
      POReading r = ReadPurchaseOrderFiles(l, lines, nullptr, check, kToday);
      CheckImportedOrders(r, lookups, check.LinkedByNumber());
      return r;
    };
  }
  static auto OrderWrite() {
    return [](POReading& r) {
      std::vector<std::string> refused;
      const std::string e = WriteImportedOrders(r, OneFileHeaderDetail, 20, nullptr, &refused);
      return std::to_string(r.Orders.size() - refused.size()) + " " + std::to_string(refused.size()) + " " + e;
    };
  }
  static std::map<std::string, int> OrderNumbers(const std::string& prefix) {
    std::map<std::string, int> seen;
    POMASTER.clear();
    EXPECT_EQ(POMASTER.set(), 0);
    while (POMASTER.next() == 0)
      if (POM.PONumber.clipped().rfind(prefix, 0) == 0) ++seen[POM.PONumber.clipped()];
    return seen;
  }
  // The invoice import's preview of the source in JCLIMITS and its write into `batch`, as
  // the import window runs them: "<invoices written> <invoices refused> <error>".
  static auto InvoicePreview() {
    return [source = JCL] {
      JCL = source;
      return ReadInvoiceSource();
    };
  }
  static auto InvoiceWrite(long batch) {
    return [batch](InvoiceReading& r) {
      ImportTarget t;
      t.BatchID = batch;
      t.FileType = OneFileHeaderDetail;
      const ImportWritten w = WriteImportedBatch(r, t, kToday, 20);
      return std::to_string(w.invoices) + " " + std::to_string(w.refused.size()) + " " + w.error;
    };
  }

  // Each vendor's invoice numbers, posted and unposted, with how often each stands.
  static std::map<std::string, int> InvoiceNumbers(const std::string& prefix) {
    std::map<std::string, int> seen;
    APINVB.clear();
    EXPECT_EQ(APINVB.set(), 0);
    while (APINVB.next() == 0)
      if (APIB.InvoiceNo.clipped().rfind(prefix, 0) == 0) ++seen[APIB.InvoiceNo.clipped()];
    APINV.clear();
    EXPECT_EQ(APINV.set(), 0);
    while (APINV.next() == 0)
      if (API.InvoiceNo.clipped().rfind(prefix, 0) == 0) ++seen[API.InvoiceNo.clipped()];
    return seen;
  }
  // Every unposted invoice is in a batch on file.
  static void ExpectNothingOutsideABatch() {
    std::set<std::string> batches;
    APBATCH.clear();
    ASSERT_EQ(APBATCH.set(), 0);
    while (APBATCH.next() == 0) batches.insert(std::to_string(APB.BatchID));
    APINVB.clear();
    ASSERT_EQ(APINVB.set(), 0);
    while (APINVB.next() == 0)
      EXPECT_TRUE(batches.contains(APIB.BatchNo.clipped()))
          << "invoice " << APIB.InvoiceNo.clipped() << " is in batch " << APIB.BatchNo.clipped() << ", not on file";
  }

  fs::path root;
  std::string company;
};


// One invoice file imported at two stations into two batches: each invoice is imported
// once, by whichever write comes first; the other refuses it as already in that batch, as
// it would after the first import's end.
TEST_F(ImportStationsTest, TwoStationsImportingOneInvoiceFileWriteEachInvoiceOnce) {
  constexpr int kInvoices = 300;
  AddBatch(7);
  AddBatch(8);
  for (const Meeting meeting : {Meeting::Together, Meeting::FirstHeldAtItsPreview}) {
    const std::string prefix = meeting == Meeting::Together ? "T-" : "H-";
    SCOPED_TRACE(prefix);
    InvoiceFile(prefix, kInvoices);
    const auto [a, b] = Meet(meeting, InvoicePreview(), InvoiceWrite(7), InvoicePreview(), InvoiceWrite(8));
    const std::map<std::string, int> numbers = InvoiceNumbers(prefix);
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kInvoices));
    for (const auto& [number, times] : numbers) {
      EXPECT_EQ(times, 1) << number;
    }
    // One station wrote them all and the other refused them all, its error empty.
    const std::set<std::string> said{a, b};
    EXPECT_EQ(said, (std::set<std::string>{std::to_string(kInvoices) + " 0 ", "0 " + std::to_string(kInvoices) + " "}));
    if (meeting == Meeting::FirstHeldAtItsPreview) {
      EXPECT_EQ(a, "0 " + std::to_string(kInvoices) + " ");  // B came first
    }
    interchange_test::ExpectBatchAgrees();
  }
}

// An import behind another station's import held in its write (its files and the invoice
// numbers' lock taken, as an import holds them while it writes) waits its time and says
// in words that another station's import kept it out, naming that station and its user, and
// that nothing was imported: not "Could not gain exclusive access to A/P Data files", no
// file's name, no code. A station writing the same files without importing (a posting) is
// told as before. (Before, a held import was told as any station writing.)
TEST_F(ImportStationsTest, AnImportBehindAnotherStationsHeldImportIsToldInWords) {
  BatchAndFile("K-", 1, 3);
  const auto preview = InvoicePreview();
  for (const bool importing : {true, false}) {
    SCOPED_TRACE(importing ? "an import held" : "files held");
    close_company();
    klv_test::AnsweringStation other = klv_test::StartAnsweringStation(
        "STATION-B", root, [&](const std::function<void()>& hold) {
          open_company(root / "co");
          USERID = "ADM";
          COMPANYID = company;
          std::optional<ImportAtWork> at_work;
          if (importing) at_work.emplace("invoice", 0);
          klv::db::Transaction tx;
          if ((at_work && !at_work->refusal().empty()) || tx.begin(5, {&APINVB, &APDETB, &APINVPMB, &APDETPMB}) != 0 ||
              klvmisc::HoldInvoiceNumbersLock() != 0 || klvmisc::HoldInvoiceBatchLock(7) != 0)
            return std::string("not held");
          hold();
          tx.rollback();
          at_work.reset();
          close_company();
          return std::string("held");
        });
    other.WaitHeld();
    open_company(root / "co");
    klv::rt::fix_clock(kToday, 1);
    USERID = "ADM";
    COMPANYID = company;
    InvoiceReading r = preview();
    ImportTarget t;
    t.BatchID = 7;
    t.FileType = OneFileHeaderDetail;
    const ImportWritten w = WriteImportedBatch(r, t, kToday, 0.5);
    other.Go();
    EXPECT_EQ(other.End(), "held");
    EXPECT_EQ(w.invoices, 0);
    EXPECT_EQ(w.error,
              importing ? "User ADM at station STATION-B is importing invoices and kept them longer than this station "
                          "waits.|Nothing was imported.|Please try again when that import has finished."
                        : "Another station is importing or posting invoices, or writing to the company's files, and "
                          "kept them longer than this station waits.|Nothing was imported.|Please try again when it "
                          "has finished.");
    EXPECT_EQ(InvoiceNumbers("K-"), (std::map<std::string, int>{{"K-OLD", 1}}));
  }
}

// An import into a batch and the posting of that batch at another station: the posting
// takes the batch with every invoice the import wrote, or the import finds its batch gone
// and writes nothing. No invoice is left in a batch that is not on file.
TEST_F(ImportStationsTest, AnImportAndThePostingOfItsBatchLeaveNoInvoiceOutsideABatch) {
  constexpr int kInvoices = 300;
  int round = 0;
  for (const Meeting meeting : {Meeting::Together, Meeting::Together, Meeting::FirstHeldAtItsPreview}) {
    const std::string prefix = "P" + std::to_string(++round) + "-";
    SCOPED_TRACE(prefix);
    BatchAndFile(prefix, round, kInvoices);
    const auto post = [] {
      return [](int) {
        const long posted = Post({7});
        return std::to_string(posted);
      };
    };
    const auto [a, b] = Meet(meeting, InvoicePreview(), InvoiceWrite(7), [] { return 0; }, post());
    EXPECT_EQ(b, "99");  // posted
    const std::map<std::string, int> numbers = InvoiceNumbers(prefix);
    for (const auto& [number, times] : numbers) {
      EXPECT_EQ(times, 1) << number;
    }
    EXPECT_EQ(numbers.count(prefix + "OLD"), 1u);
    if (a.rfind("0 0 Batch 7 is no longer on file", 0) == 0) {
      EXPECT_EQ(numbers.size(), 1u);  // the import wrote nothing
    } else {
      // The import came first: the posting took its invoices with the batch.
      EXPECT_EQ(a, std::to_string(kInvoices) + " 0 ");
      EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kInvoices + 1));
      EXPECT_NE(meeting, Meeting::FirstHeldAtItsPreview);
    }
    ExpectNothingOutsideABatch();
    APINVB.clear();
    ASSERT_EQ(APINVB.set(), 0);
    long unposted = 0;  // the posting took the batch whole, or the import wrote nothing
    while (APINVB.next() == 0) ++unposted;
    EXPECT_EQ(unposted, 0);
  }
}

// The posting of a batch held at its question while an import at another station writes
// 300 invoices into the batch: under the batch's lock the posting reads a batch that is
// not the one its clerk was asked about, posts nothing and says so; asked again, it posts
// what its question then shows and tells what it wrote.
TEST_F(ImportStationsTest, APostingHeldAtItsQuestionWhileAnImportWritesIntoItsBatchPostsWhatItShowed) {
  constexpr int kInvoices = 300;
  BatchAndFile("Q-", 1, kInvoices);  // batch 7 holds Q-OLD, 25.00
  const fs::path at_question = root / "at-question", imported = root / "imported";
  const auto wait_for = [](const fs::path& signal) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(signal) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  // "<posted unposted>" after the refused posting, then after the one asked again.
  const auto post = [&](int) {
    const auto rows = [] {
      const auto count = [](klv::db::File& file) {
        long n = 0;
        file.clear();
        if (file.set() == 0)
          while (file.next() == 0) ++n;
        return std::to_string(n);
      };
      return count(APINV) + " " + count(APINVB);
    };
    TAGQUE.free();
    ToggleTag(TAGQUE, 7);
    std::string said;
    {
      klv_test::HeldAtBox script("Post 1 invoice batch (7)?", [&] {
        std::ofstream{at_question};
        wait_for(imported);
      });
      script.answer("&Post", "Post 1 invoice batch (7)?|1 invoice, total $25.00|")
          .answer("&OK", "Batch 7 changed at another station since you were asked: you were asked to post 1 invoice, "
                         "total $25.00, and batch 7 now holds 301 invoices, total $3,025.00. Nothing was posted.|Post "
                         "again");
      const bool posted = klvap::PostingGuard("posting A/P Invoices", 9, false);
      said += std::to_string(posted) + " " + rows();
      script.verify_done();
    }
    klv::ui::ScriptDriver script;
    script.answer("&Post", "Post 1 invoice batch (7)?|301 invoices, total $3,025.00|")
        .answer("&OK", "Posted invoice batch 7:|301 invoices, total $3,025.00|");
    const bool posted = klvap::PostingGuard("posting A/P Invoices", 9, false);
    said += ", " + std::to_string(posted) + " " + rows();
    script.verify_done();
    return said;
  };
  close_company();
  klv_test::AnsweringStation a = Start("STATION-A", InvoicePreview(), InvoiceWrite(7));
  klv_test::AnsweringStation b = Start("STATION-B", [] { return 0; }, post);
  a.WaitHeld();
  b.WaitHeld();
  b.Go();
  wait_for(at_question);
  EXPECT_TRUE(fs::exists(at_question)) << "the posting did not come to its question";
  a.Go();
  EXPECT_EQ(a.End(), std::to_string(kInvoices) + " 0 ");
  std::ofstream{imported};
  EXPECT_EQ(b.End(), "0 0 301, 1 301 0");
  open_company(root / "co");
  klv::rt::fix_clock(kToday, 1);
  USERID = "ADM";
  // Counted on file: every invoice posted once, into one journal of 301 invoices.
  EXPECT_EQ(InvoiceNumbers("Q-").size(), static_cast<std::size_t>(kInvoices + 1));
  EXPECT_EQ(APINV.records(), kInvoices + 1);
  EXPECT_EQ(APINVB.records(), 0);
}

// The delete of a batch with its invoices (the browse's "Batch" answer) and an import into
// that batch at another station: held at the delete's question while the import writes,
// the delete takes the imported invoices with the batch; brought to the write at once, the
// import's invoices go with the batch or the import finds the batch gone. Either way no
// invoice or line is left behind in a batch that is not on file.
TEST_F(ImportStationsTest, AnImportAndTheDeleteOfItsBatchLeaveNoInvoiceOutsideABatch) {
  constexpr int kInvoices = 300;
  const fs::path at_question = root / "at-question", imported = root / "imported";
  int round = 0;
  for (const Meeting meeting : {Meeting::FirstHeldAtItsPreview, Meeting::Together, Meeting::Together}) {
    const bool held = meeting == Meeting::FirstHeldAtItsPreview;
    const std::string prefix = "D" + std::to_string(++round) + "-";
    SCOPED_TRACE(prefix);
    BatchAndFile(prefix, round, kInvoices);
    // The clerk at the browse deletes the batch with its invoices; held, the question waits
    // until the other station's import is committed.
    const auto delete_batch = [&](int) {
      klv::ui::ScriptDriver script;
      script.press("?DELETE:3")
          .then([&](klv::ui::Window&) {
            if (!held) return;
            std::ofstream{at_question};
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!fs::exists(imported) && std::chrono::steady_clock::now() < until)
              std::this_thread::sleep_for(std::chrono::milliseconds(2));
          })
          .answer("Batch", "Do you wish to delete just the invoices, or |both the invoices and the batch?")
          .press("?CLOSE");
      klvap::BrowseAPBatch();
      return std::string(script.done() ? "done" : "not done");
    };
    close_company();
    klv_test::AnsweringStation a = Start("STATION-A", InvoicePreview(), InvoiceWrite(7));
    klv_test::AnsweringStation b = Start("STATION-B", [] { return 0; }, delete_batch);
    std::string a_said;
    if (held) {
      a.WaitHeld();
      b.WaitHeld();
      b.Go();
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!fs::exists(at_question) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      EXPECT_TRUE(fs::exists(at_question)) << "the delete did not come to its question";
      a.Go();
      a_said = a.End();
      std::ofstream{imported};
    } else {
      klv_test::GoTogether(a, b);
      a_said = a.End();
    }
    const std::string b_said = b.End();
    fs::remove(at_question);
    fs::remove(imported);
    open_company(root / "co");
    klv::rt::fix_clock(kToday, 1);
    USERID = "ADM";
    EXPECT_EQ(b_said, "done");
    if (held) {
      EXPECT_EQ(a_said, std::to_string(kInvoices) + " 0 ");  // the batch was there throughout
    } else if (a_said.rfind("0 0 Batch 7 is no longer on file", 0) != 0) {
      EXPECT_EQ(a_said, std::to_string(kInvoices) + " 0 ");  // written first, deleted with the batch
    }
    // Counted on file: the batch, every invoice of it and every line are gone.
    EXPECT_EQ(InvoiceNumbers(prefix).size(), 0u);
    APBATCH.clear();
    APB.BatchID = 7;
    EXPECT_NE(APBATCH.get(APBATCH.KeyBatchID), 0);
    EXPECT_EQ(APINVB.records(), 0);
    EXPECT_EQ(APDETB.records(), 0);
    ExpectNothingOutsideABatch();
  }
}

// One purchase order file imported at two stations: each order once.
TEST_F(ImportStationsTest, TwoStationsImportingOneOrderFileWriteEachOrderOnce) {
  constexpr int kOrders = 200;
  for (const Meeting meeting : {Meeting::Together, Meeting::FirstHeldAtItsPreview}) {
    const std::string prefix = meeting == Meeting::Together ? "T-" : "H-";
    SCOPED_TRACE(prefix);
    const auto [a, b] =
        Meet(meeting, OrderPreview(prefix, kOrders), OrderWrite(), OrderPreview(prefix, kOrders), OrderWrite());
    const std::map<std::string, int> numbers = OrderNumbers(prefix);
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kOrders));
    for (const auto& [number, times] : numbers) {
      EXPECT_EQ(times, 1) << number;
    }
    const std::set<std::string> said{a, b};
    EXPECT_EQ(said, (std::set<std::string>{std::to_string(kOrders) + " 0 ", "0 " + std::to_string(kOrders) + " "}));
    if (meeting == Meeting::FirstHeldAtItsPreview) {
      EXPECT_EQ(a, "0 " + std::to_string(kOrders) + " ");  // B came first
    }
  }
}

}  // namespace
}  // namespace interchange_import_stations_test
