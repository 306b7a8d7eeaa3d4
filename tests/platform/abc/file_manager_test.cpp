// File managers: fetch, insert, update, delete and priming, with errors reported through
// the error manager.
#include <atomic>
#include <chrono>
#include <thread>

#include "abc_schema.hpp"

namespace abctest {
namespace {

using klv::abc::Level;
namespace Msg = klv::abc::Msg;

// Fetch and TryFetch return the same level for a missing row and differ only in reporting.
// TryFetch runs first, so the log that is still empty after it proves it silent, and the single
// entry after Fetch can only come from Fetch.
TEST_F(AbcTest, FetchReportsNotFoundAndKeepsTheBuffer) {
  vendor("Acme", "ACME");
  FVENDOR.clear();
  FV.VendorID = 1;
  EXPECT_EQ(Access::FVENDOR.Fetch(FVENDOR.KeyVendorID), Level::Benign);
  EXPECT_EQ(FV.VendorName, "Acme");
  EXPECT_TRUE(errors.log().empty());

  // The typed name goes in beside the missing key 99, so the last two checks can tell that a
  // failed read neither clears the buffer nor puts back the row read before.
  FV.VendorID = 99;
  FV.VendorName = "typed";
  EXPECT_EQ(Access::FVENDOR.TryFetch(FVENDOR.KeyVendorID), Level::Notify);
  EXPECT_EQ(Access::FVENDOR.errorcode(), 35);
  EXPECT_TRUE(errors.log().empty()) << "TryFetch shows nothing";
  EXPECT_EQ(Access::FVENDOR.Fetch(FVENDOR.KeyVendorID), Level::Notify);
  ASSERT_EQ(errors.log().size(), 1u);
  EXPECT_EQ(errors.log()[0].id, Msg::FetchFailed);
  EXPECT_EQ(errors.log()[0].text,
            "Error: (" + klv::db::error_text(35) + ") attempting to access a record from the FVENDOR file.");
  EXPECT_EQ(FV.VendorID, 99u);
  EXPECT_EQ(FV.VendorName, "typed");
}

TEST_F(AbcTest, DuplicateKeyNamesTheKey) {
  vendor("Acme", "ACME");
  FVENDOR.clear();
  // The number field is left cleared; only the code repeats the first vendor's, so the refusal
  // must name KeyCode.
  FV.VendorName = "Other";
  FV.Code = "ACME";
  EXPECT_EQ(Access::FVENDOR.TryInsert(), Level::Notify);
  EXPECT_EQ(Access::FVENDOR.errorcode(), 40);
  EXPECT_TRUE(errors.log().empty());
  EXPECT_EQ(Access::FVENDOR.Insert(), Level::Notify);
  ASSERT_EQ(errors.log().size(), 1u);
  EXPECT_EQ(errors.log()[0].title, "Duplicate Key Error");
  EXPECT_EQ(errors.log()[0].text, "Adding this record creates a duplicate entry for the key:FV:KeyCode");
  EXPECT_EQ(rows(FVENDOR), 1);
  // No clear comes before this: the same buffer is tried again with only the code changed, so a
  // refused insert must leave the record fit for another try.
  FV.Code = "OTHER";
  EXPECT_EQ(Access::FVENDOR.Insert(), Level::Benign);
  EXPECT_EQ(rows(FVENDOR), 2);
}

TEST_F(AbcTest, UpdateReportsARecordChangedByAnotherStation) {
  const auto id = vendor("Acme", "ACME");
  FVENDOR.clear();
  FV.VendorID = id;
  // This fetch gives the update its point of comparison. The write through the alias buffer comes
  // after it, so the row on file no longer matches what was read and Update must refuse with 89
  // instead of overwriting it.
  ASSERT_EQ(Access::FVENDOR.Fetch(FVENDOR.KeyVendorID), Level::Benign);
  // Another station (here: the alias buffer) changes the row meanwhile.
  FVA.VendorID = id;
  ASSERT_EQ(FVENDORALIAS.get(FVENDORALIAS.KeyVendorID), 0);
  FVA.VendorName = "Acme Supply";
  ASSERT_EQ(FVENDORALIAS.put(), 0);

  FV.VendorName = "Acme Tools";
  EXPECT_EQ(Access::FVENDOR.Update(), Level::Notify);
  EXPECT_EQ(Access::FVENDOR.errorcode(), 89);
  ASSERT_EQ(errors.log().size(), 1u);
  EXPECT_EQ(errors.log()[0].text, "This record was changed by another station.");
  // Read again, the change goes through.
  ASSERT_EQ(Access::FVENDOR.Fetch(FVENDOR.KeyVendorID), Level::Benign);
  // The second fetch has replaced the refused "Acme Tools" with the name on file, which is why the
  // name is assigned again before the next update.
  EXPECT_EQ(FV.VendorName, "Acme Supply");
  FV.VendorName = "Acme Tools";
  EXPECT_EQ(Access::FVENDOR.Update(), Level::Benign);
}

TEST_F(AbcTest, DeleteAndReadingOnInKeyOrder) {
  vendor("A", "A");
  vendor("B", "B");
  vendor("C", "C");
  FVENDOR.clear();
  ASSERT_EQ(FVENDOR.set(FVENDOR.KeyVendorID), 0);
  std::string seen;
  // The loop ends on the first level other than Benign. Next must keep its place when the row just
  // read is deleted inside the loop: B goes while it is current, and C still has to follow, giving
  // "ABC" with two rows left.
  while (Access::FVENDOR.Next() == Level::Benign) {
    seen += clip(FV.VendorName);
    if (FV.Code == "B") {
      EXPECT_EQ(Access::FVENDOR.Delete(), Level::Benign);
    }
  }
  EXPECT_EQ(seen, "ABC");
  EXPECT_EQ(Access::FVENDOR.errorcode(), 33);
  EXPECT_TRUE(errors.log().empty()) << "the end of the file is not an error";
  EXPECT_EQ(rows(FVENDOR), 2);
}

TEST_F(AbcTest, PrimingClearsSetsDefaultsAndNumbers) {
  vendor("A", "A");
  vendor("B", "B");
  auto& m = Access::FVENDOR;
  m.AddDefault("Active", 1);
  m.AddDefault("CreditLimit", "500.00");
  // This value sits in the buffer only to show that PrimeRecord clears fields that have no
  // default.
  FV.VendorName = "left over";
  EXPECT_EQ(m.PrimeRecord(), Level::Benign);
  // The two vendors hold numbers 1 and 2, so priming takes 3.
  EXPECT_EQ(FV.VendorID, 3u);
  EXPECT_EQ(FV.VendorName, "");
  EXPECT_EQ(FV.Active, 1);
  // The default was given as the text "500.00" and has to arrive as a decimal equal to 500.
  EXPECT_EQ(FV.CreditLimit.dec(), *klv::rt::Dec::parse("500"));
  EXPECT_FALSE(m.HasPrimedRow());
  EXPECT_EQ(rows(FVENDOR), 2) << "taking a number leaves no row behind";
  FV.Code = "C";
  EXPECT_EQ(m.Insert(), Level::Benign);
  EXPECT_EQ(rows(FVENDOR), 3);
}

TEST_F(AbcTest, APrimedRowIsOnFileUntilSavedOrWithdrawn) {
  auto& m = Access::FINV;
  // With this on, PrimeRecord writes a row as it takes the number, and that row must then be
  // either saved by Insert or removed by CancelAutoInc. The setting stays on the manager, so the
  // test turns it off at its end.
  m.SetPrimedRow(true);
  // Withdrawn: a cancelled insert leaves no record.
  ASSERT_EQ(m.PrimeRecord(), Level::Benign);
  const Long first = FI.InvoiceID;
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(m.HasPrimedRow());
  EXPECT_EQ(rows(FINV), 1) << "the row is there from the time its number is taken";
  EXPECT_EQ(m.CancelAutoInc(), Level::Benign);
  EXPECT_EQ(rows(FINV), 0);

  // Saved: lines can hang under the new invoice before it is saved; the save rewrites
  // the primed row.
  ASSERT_EQ(m.PrimeRecord(), Level::Benign);
  const Long id = FI.InvoiceID;
  // The line is added while its invoice is still unsaved, which works because the primed row
  // already holds the number.
  FLINE.clear();
  FL.InvoiceID = id;
  ASSERT_EQ(FLINE.add(), 0);
  FI.VendorCode = "ACME";
  FI.InvoiceNo = "INV-1";
  // Reading the file elsewhere meanwhile does not disturb the save.
  FINV.clear();
  FI.InvoiceID = id;
  ASSERT_EQ(FINV.get(FINV.KeyInvoiceID), 0);
  // The read above has replaced the buffer with the bare primed row, so the invoice number is
  // entered again. Insert must still rewrite that row and not add a second one with the same
  // number.
  FI.InvoiceNo = "INV-1";
  EXPECT_EQ(m.Insert(), Level::Benign);
  EXPECT_FALSE(m.HasPrimedRow());
  // Once saved, the row no longer counts as primed: a cancel at this point succeeds but must
  // remove nothing.
  EXPECT_EQ(m.CancelAutoInc(), Level::Benign);
  EXPECT_EQ(rows(FINV), 1);
  FINV.clear();
  FI.InvoiceID = id;
  ASSERT_EQ(FINV.get(FINV.KeyInvoiceID), 0);
  EXPECT_EQ(FI.InvoiceNo, "INV-1");
  m.SetPrimedRow(false);
}

// A number that cannot be taken names why: here another station's write lock held past
// the wait. It named the file's last read instead ("Record Not Found (35)" of a lookup).
TEST_F(AbcTest, ANumberNotTakenNamesItsOwnError) {
  klv::db::Database::close();
  klv::db::OpenOptions quick;
  // The short wait makes the lock failure arrive after about a tenth of a second.
  quick.busy_timeout_ms = 100;
  ASSERT_EQ(klv::db::Database::open((dir / "company.db").string(), quick), 0) << klv::db::error();
  // The failed lookup leaves a "not found" error on the manager first, so the later check proves
  // that the failed numbering puts its own error in its place.
  FVENDOR.clear();
  FV.VendorID = 99;
  ASSERT_EQ(Access::FVENDOR.TryFetch(FVENDOR.KeyVendorID), Level::Notify);
  // The two threads take turns through this value: 0 means the lock is still being sought, 1 that
  // it is held, 2 that the test wants it released, 3 that it was not obtained.
  std::atomic<int> stage{0};
  std::thread other([&] {
    if (klv::db::logout(5, FVENDOR) == 0) {
      stage = 1;
      while (stage != 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      klv::db::rollback();
    } else {
      stage = 3;
    }
    klv::db::release_thread();
  });
  while (stage == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(stage, 1);
  EXPECT_EQ(Access::FVENDOR.TryPrimeAutoInc(), Level::Notify);
  EXPECT_EQ(Access::FVENDOR.errorcode(), klv::db::FileLocked);
  EXPECT_NE(Access::FVENDOR.error().find("(32)"), std::string::npos) << Access::FVENDOR.error();
  // The join after this makes sure the rollback is done before the number is asked for again;
  // otherwise the second try could meet the same lock.
  stage = 2;
  other.join();
  EXPECT_EQ(Access::FVENDOR.TryPrimeAutoInc(), Level::Benign);
}

// A change kept out by another station's write lock held past the wait is told for what
// happened and for the record as a clerk knows it (the namer the data library installs),
// never by the file's name, its code or the title of the operation.
TEST_F(AbcTest, AChangeKeptOutByAnotherStationsLockIsToldForItsRecord) {
  klv::abc::SetRecordNamer([](const klv::db::File& f) {
    // The number is read from the buffer when the namer is called, so the message names the record
    // being saved. Other files get empty words.
    return &f == &FVENDOR ? klv::abc::RecordWords{"vendor " + std::to_string(FV.VendorID), "the vendors"}
                          : klv::abc::RecordWords{};
  });
  klv::db::Database::close();
  klv::db::OpenOptions quick;
  quick.busy_timeout_ms = 100;
  ASSERT_EQ(klv::db::Database::open((dir / "company.db").string(), quick), 0) << klv::db::error();
  const auto id = vendor("Acme", "ACME");
  FVENDOR.clear();
  FV.VendorID = id;
  // The record is read before the other thread takes its lock, so Update is the step that meets
  // it.
  ASSERT_EQ(Access::FVENDOR.Fetch(FVENDOR.KeyVendorID), Level::Benign);
  std::atomic<int> stage{0};
  std::thread other([&] {
    stage = klv::db::logout(5, FVENDOR) == 0 ? 1 : 3;
    while (stage == 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    klv::db::rollback();
    klv::db::release_thread();
  });
  while (stage == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(stage, 1);
  FV.VendorName = "Acme Steel";
  EXPECT_EQ(Access::FVENDOR.Update(), Level::Notify);
  stage = 2;
  other.join();
  // The namer is removed before the log is checked, so a failing ASSERT below cannot leave it
  // installed for later tests.
  klv::abc::SetRecordNamer({});
  ASSERT_EQ(errors.log().size(), 1u);
  EXPECT_EQ(errors.log()[0].title, "Records in Use at Another Station");
  EXPECT_NE(errors.log()[0].text.find("|The changes to vendor " + std::to_string(id) + " were not saved."),
            std::string::npos)
      << errors.log()[0].text;
  EXPECT_EQ(errors.log()[0].text.find("FVENDOR"), std::string::npos) << errors.log()[0].text;
  EXPECT_EQ(errors.log()[0].text.find("(32)"), std::string::npos) << errors.log()[0].text;
}

TEST_F(AbcTest, OpensAreCountedPerThread) {
  auto& m = Access::FNOTE;
  EXPECT_EQ(m.Open(), Level::Benign);
  EXPECT_EQ(m.Open(), Level::Benign);
  EXPECT_EQ(m.opens(), 2);
  EXPECT_TRUE(FNOTE.is_open());
  m.Close();
  EXPECT_TRUE(FNOTE.is_open()) << "only the last close closes the file";
  m.Close();
  EXPECT_FALSE(FNOTE.is_open());
  m.Close();
  // The third Close had nothing to close, and the count must stay at 0 and not fall to -1, or the
  // next open would be miscounted.
  EXPECT_EQ(m.opens(), 0);
  EXPECT_EQ(m.UseFile(), Level::Benign);
  EXPECT_TRUE(FNOTE.is_open());
  FNOTE.close();
}

}  // namespace
}  // namespace abctest
