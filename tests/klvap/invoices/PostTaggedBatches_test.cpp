// Tagging and posting the tagged batches: the right to post, the claims, duplicate prepaid
// check numbers, a busy user, the hand-off to the posting controller and what follows a
// completed posting (the repeating batches move on, every batch is untagged and free).
// A claim of a posting killed on this station is told by the same test everywhere.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../posting/posting_fixture.hpp"
#include "batch_fixture.hpp"
#include "klvap/invoices/AdvanceRepeatingBatch.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "platform/db/database.hpp"
#include "platform/db/reservation.hpp"
#include "siblings/klvmisc/posting_claim.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_PostTaggedBatches_test {
using namespace ::batch_test;

namespace batch_test {
namespace {

class PostTaggedBatchesTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    add_batch(1, "Rent", "ADM");
    ASSERT_TRUE(read_batch(1));
    APB.REPEATING = 1;
    APB.FREQUENCYTYPE = 1;
    APB.FREQUENCY2 = 1;
    ASSERT_EQ(APBATCH.put(), 0);
    add_batch(2, "Supplies", "ADM");
    invoice(10, 1);
    APIB.InvoiceDate = klv::rt::date(1, 31, 2025);
    APIB.DueDate = klv::rt::date(2, 28, 2025);
    ASSERT_EQ(APINVB.add(), 0);
    add_invoice(20, 2);
    klvap::PostingControllerForBatches() = [this] {
      posting_type = POSTTYPE;
      posted.clear();
      for (const TagRow& r : TAGQUE) posted.push_back(r.TAGID);
      POSTTYPE = answer;
    };
  }
  // Whatever the browse and the other processes did, the ledger holds together.
  void TearDown() override {
    klvap::PostingControllerForBatches() = {};
    if (klvdata::company_is_open()) posting_test::ExpectBooksAgree();
    BatchTest::TearDown();
  }
  static klv::rt::Long invoice_date(klv::rt::ULong id) {
    EXPECT_TRUE(invoice_on_file(id));
    return APIB.InvoiceDate;
  }
  static std::string in_use(unsigned batch) {
    EXPECT_TRUE(read_batch(batch));
    return clip(APB.InUseBy);
  }
  int answer = 99;
  int posting_type = 0;
  std::vector<klv::rt::Long> posted;
};

TEST_F(PostTaggedBatchesTest, ACompletedPostingAdvancesTheRepeatingBatchAndUntagsEverything) {
  ScriptDriver script;
  script.press("?DASTAGALL")
      .then([](Window& w) {
        EXPECT_EQ(TAGQUE.records(), 2);
        EXPECT_EQ(w.control("?BROWSEAPBATCH").cell_icon(1, 1), "~checkon.ico");
        EXPECT_EQ(in_use(1), "ADM");  // tagging claims the batch
      })
      .press("?POST")
      .then([](Window& w) { EXPECT_EQ(w.control("?BROWSEAPBATCH").cell_icon(1, 1), "~checkoff.ico"); })
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_EQ(posting_type, 9);
  EXPECT_EQ(posted, (std::vector<klv::rt::Long>{1, 2}));
  EXPECT_EQ(POSTTYPE, 0);
  EXPECT_EQ(TAGQUE.records(), 0);
  EXPECT_EQ(in_use(1), "");
  EXPECT_EQ(in_use(2), "");
  EXPECT_EQ(invoice_date(10), klv::rt::date(3, 3, 2025));  // 31 January + 1 month
  EXPECT_EQ(APIB.DueDate, klv::rt::date(3, 28, 2025));
  EXPECT_EQ(APIB.PaidDate, 0);
  EXPECT_EQ(invoice_date(20), klv::rt::date(3, 10, 2025));
  // The own activity is cleared after the hand-off.
  NETUSER.clear();
  NET.UserID = "ADM";
  NET.CompanyID = COMPANYID;
  ASSERT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
  EXPECT_EQ(clip(NET.Activity), "");
}

TEST_F(PostTaggedBatchesTest, APostingThatDoesNotCompleteLeavesTagsClaimsAndDates) {
  answer = 9;
  ScriptDriver script;
  // Nothing tagged: the highlighted batch is tagged first.
  script.press("?POST")
      .then([](Window&) {
        EXPECT_EQ(TAGQUE.records(), 1);
        EXPECT_EQ(in_use(1), "ADM");
      })
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_EQ(posted, (std::vector<klv::rt::Long>{1}));
  EXPECT_EQ(invoice_date(10), klv::rt::date(1, 31, 2025));
  // Closing gave back the claim of the batch it had tagged.
  EXPECT_EQ(in_use(1), "");
}

TEST_F(PostTaggedBatchesTest, SpaceAndAClickInTheTagColumnToggleTheHighlightedBatch) {
  namespace Key = klv::ui::Key;
  ScriptDriver script;
  script.key("?BROWSEAPBATCH", Key::Space)
      .then([](Window& w) {
        EXPECT_EQ(TAGQUE.records(), 1);
        EXPECT_EQ(w.control("?BROWSEAPBATCH").cell_icon(1, 1), "~checkon.ico");
      })
      .click("?BROWSEAPBATCH", Key::MouseLeft, 2, 1)
      .then([](Window& w) {
        EXPECT_EQ(TAGQUE.records(), 2);
        EXPECT_EQ(w.control("?BROWSEAPBATCH").selected, 2);
      })
      .key("?BROWSEAPINVB", Key::Space)  // the invoice list's Space tags the batch too
      .then([](Window&) {
        EXPECT_EQ(TAGQUE.records(), 1);
        EXPECT_EQ(in_use(2), "");
        EXPECT_EQ(in_use(1), "ADM");
      })
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_EQ(in_use(1), "");
}

// Another station writes the batch while this one decides to tag it (here while the
// in-use question waits): the tag reads it again and claims it, without "Record Changed
// By Another Station (89) Saving APBatch", and writes nothing but the claim.
TEST_F(PostTaggedBatchesTest, ABatchWrittenElsewhereWhileTaggingIsClaimedAfterOneMoreRead) {
  struct Case {
    const char* what;
    const char* holder_after;  // the other station's claim as it writes the batch
  };
  for (const Case& c : {Case{"the holder lets the batch go", ""}, Case{"the holder edits the batch", "CLK"}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(read_batch(1));
    APB.InUseBy = "CLK";
    APB.Description = "Rent";
    ASSERT_EQ(APBATCH.put(), 0);
    sign_in_row("CLK");
    auto other_station = [&c] {
      std::thread([&c] {
        APBATCH.clear();
        APB.BatchID = 1;
        ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
        APB.InUseBy = c.holder_after;
        APB.Description = "Rent, edited";
        EXPECT_EQ(APBATCH.put(), 0);
        klv::db::release_thread();
      }).join();
    };
    ScriptDriver script;
    script.press("?DASTAG")
        .then([&](Window&) { other_station(); })
        .answer("&Proceed", "CLK")
        .then([](Window&) {
          EXPECT_EQ(TAGQUE.records(), 1);
          std::thread([] {
            APBATCH.clear();
            APB.BatchID = 1;
            ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
            EXPECT_EQ(clip(APB.InUseBy), "ADM");
            klv::db::release_thread();
          }).join();
        })
        .press("?CLOSE");
    klvap::BrowseAPBatch();
    script.verify_done();
    ASSERT_TRUE(read_batch(1));
    EXPECT_EQ(clip(APB.Description), "Rent, edited");
    EXPECT_EQ(clip(APB.InUseBy), "");  // claimed by the tag, given back at closing
    NETUSER.clear();
    NET.UserID = "CLK";
    NET.CompanyID = COMPANYID;
    ASSERT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
    ASSERT_EQ(NETUSER.remove(), 0);
  }
}

TEST_F(PostTaggedBatchesTest, APostingCompletedElsewhereUntagsWhenTheWindowGainsTheFocus) {
  ScriptDriver script;
  script.press("?DASTAG")
      .then([](Window&) {
        EXPECT_EQ(TAGQUE.records(), 1);
        POSTTYPE = 99;  // another window of the process posted
      })
      .window_focus(true)
      .then([](Window&) {
        EXPECT_EQ(TAGQUE.records(), 0);
        EXPECT_EQ(POSTTYPE, 0);
        EXPECT_EQ(in_use(1), "");
      })
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  // No repeating batch moves on for a posting of another window.
  EXPECT_EQ(invoice_date(10), klv::rt::date(1, 31, 2025));
}

TEST_F(PostTaggedBatchesTest, NoRightNoPostingAndACancelledInUseQuestionPostsNothing) {
  ScriptDriver denied;
  USERID = "CLK";
  GLO::AudibleBeeps = 1;
  denied.press("?POST")
      .answer("OK", "This user is not allowed to post Accounts Payable invoices.")
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  denied.verify_done();
  EXPECT_EQ(denied.sounds(), 1);
  EXPECT_EQ(posting_type, 0);

  USERID = "ADM";
  ASSERT_TRUE(read_batch(1));
  APB.InUseBy = "CLK";
  ASSERT_EQ(APBATCH.put(), 0);
  sign_in_row("CLK");
  ScriptDriver cancelled;
  cancelled.press("?POST").answer("Cancel").press("?CLOSE");
  klvap::BrowseAPBatch();
  cancelled.verify_done();
  EXPECT_EQ(posting_type, 0);
  EXPECT_EQ(in_use(1), "CLK");  // not this user's claim: closing leaves it
}

TEST_F(PostTaggedBatchesTest, ADuplicatePrepaidCheckNumberIsAskedAboutAndNoStopsThePosting) {
  for (auto [id, check] : {std::pair{30ul, "1001"}, {31ul, "A-7"}}) {
    invoice(id, 1);
    APIB.Prepaid = 1;
    APIB.CheckNo = check;
    APIB.CheckingAccount = "1010";
    ASSERT_EQ(APINVB.add(), 0);
    APINVPMT.clear();
    APIP.CheckNo = check;
    APIP.CheckingAccount = "1010";
    ASSERT_EQ(APINVPMT.add(), 0);
  }
  const std::string question =
      "Invoice number INV-30 from Vendor 1 in batch 1         |has been flagged as having been prepaid using check "
      "|number 1001. This is a duplicate check number (a posted payment).  |Do you wish to proceed with the posting "
      "anyway?";
  ScriptDriver script;
  script.press("?POST").answer("No", question).press("?POST").answer("Yes", question).press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_EQ(posted, (std::vector<klv::rt::Long>{1}));  // the second time only
}

// A hand check of batch 1 carries the number of an instant check that printed and waits
// unposted in batch 2: the question names that check, and No posts nothing.
TEST_F(PostTaggedBatchesTest, AHandCheckWithTheNumberOfAnUnpostedInstantCheckIsAskedAbout) {
  for (auto [id, batch, printed] : {std::tuple{30ul, 1u, 0}, {31ul, 2u, 1}}) {
    invoice(id, batch);
    APIB.Prepaid = 1;
    APIB.CheckNo = "88001";
    APIB.CheckingAccount = "1010";
    APIB.ChecksPrinted = static_cast<klv::rt::Byte>(printed);
    ASSERT_EQ(APINVB.add(), 0);
    APINVPMB.clear();
    APIPB.InvoiceID = id;
    APIPB.CheckNo = "88001";
    APIPB.CheckingAccount = "1010";
    ASSERT_EQ(APINVPMB.add(), 0);
  }
  ScriptDriver script;
  script.press("?POST")
      .answer("No",
              "Invoice number INV-30 from Vendor 1 in batch 1         |has been flagged as having been prepaid using "
              "check |number 88001. This is a duplicate check number (the instant check of invoice INV-31 of vendor 1")
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_EQ(posting_type, 0);
}

TEST_F(PostTaggedBatchesTest, ABusyUserMakesThePostingWaitAndAnAdministratorMayClearAStaleActivity) {
  sign_in_row("CLK", "posting A/P Checks");
  const std::string busy = "Right now Casey L. is posting A/P Checks.|You may post when they are finished.";
  ScriptDriver script;
  script.press("?POST")
      .answer("OK", busy)
      .then([this](Window&) { EXPECT_EQ(posting_type, 0); })
      .press("?POST")
      .answer("Clear Activity", busy)
      .answer("Yes", "Clear the activity of user CLK?|Do this only when you are certain that the user is not posting.")
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_EQ(posting_type, 9);
  EXPECT_EQ(userlog(), (std::vector<std::string>{"Cleared the activity \"posting A/P Checks\" of user CLK"}));
}

// Another process of this station claims the posting and is killed. While it runs, the
// administrator is shown its claim; once it is gone, its claim neither stops the posting
// nor is offered for clearing.
TEST_F(PostTaggedBatchesTest, AClaimOfAPostingKilledOnThisStationNoLongerStopsAnAdministrator) {
  sign_in_row("CLK");
  const std::filesystem::path folder = root / "co";
  klvdata::close_company();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    char granted = 'n';
    try {
      klvdata::open_company(folder);
      USERID = "CLK";
      if (klvmisc::ClaimPosting("posting A/P Invoices").granted) granted = 'y';
    } catch (...) {
    }
    if (::write(ready[1], &granted, 1) != 1) ::_exit(1);
    for (;;) ::pause();  // posting, until killed
  }
  ASSERT_GT(pid, 0);
  char granted = 0;
  ASSERT_EQ(::read(ready[0], &granted, 1), 1);
  EXPECT_EQ(granted, 'y');
  klvdata::open_company(folder);
  USERID = "ADM";
  const std::string busy = "Right now Casey L. is posting A/P Invoices.|You may post when they are finished.";
  ScriptDriver script;
  script.press("?POST")
      .answer("OK", busy)
      .then([&](Window&) {
        EXPECT_EQ(posting_type, 0);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
      })
      .press("?POST")
      .answer("&OK", "Casey L. was posting A/P Invoices at station " + klv::db::station_name() +
                         ", but the program there has ended.|That claim was cleared and this work goes on.")
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_EQ(posting_type, 9);
  EXPECT_TRUE(userlog().empty()) << "nothing was cleared by hand";
  for (int fd : ready) ::close(fd);
}

TEST(AdvanceBatchDate, DaysAndMonthsWithTheCalendarsCarrying) {
  using klv::rt::date;
  struct Case {
    klv::rt::Long from;
    int type;
    int frequency;
    klv::rt::Long to;
  };
  for (const Case& c : {
           Case{date(3, 10, 2025), 0, 30, date(4, 9, 2025)},
           Case{date(1, 15, 2025), 1, 1, date(2, 15, 2025)},
           Case{date(1, 31, 2025), 1, 1, date(3, 3, 2025)},
           Case{date(1, 31, 2024), 1, 1, date(3, 2, 2024)},
           Case{date(11, 30, 2025), 1, 3, date(3, 2, 2026)},
           Case{date(11, 30, 2027), 1, 3, date(3, 1, 2028)},
           Case{date(12, 15, 2025), 1, 1, date(1, 15, 2026)},
           Case{date(3, 31, 2025), 1, 1, date(5, 1, 2025)},
           Case{date(6, 30, 2025), 1, 14, date(8, 30, 2026)},
       })
    EXPECT_EQ(klvap::AdvanceBatchDate(c.from, c.type, c.frequency), c.to)
        << klv::rt::month(c.from) << "/" << klv::rt::day(c.from) << " type " << c.type << " by " << c.frequency;
}

class AdvanceRepeatingBatchTest : public BatchTest {};

TEST_F(AdvanceRepeatingBatchTest, OnlyRepeatingBatchesWithAFrequencyMoveOnEachByItsOwn) {
  struct B {
    unsigned id;
    int repeating, type, days, months;
  };
  for (const B& b : {B{1, 1, 0, 30, 0}, B{2, 1, 1, 0, 2}, B{3, 1, 0, 0, 5}, B{4, 1, 1, 5, 0}, B{5, 0, 0, 30, 0},
                     B{6, 1, 2, 30, 2}}) {
    add_batch(b.id, "Batch");
    ASSERT_TRUE(read_batch(b.id));
    APB.REPEATING = static_cast<klv::rt::Byte>(b.repeating);
    APB.FREQUENCYTYPE = static_cast<klv::rt::Byte>(b.type);
    APB.FREQUENCY = b.days;
    APB.FREQUENCY2 = static_cast<klv::rt::UShort>(b.months);
    ASSERT_EQ(APBATCH.put(), 0);
    invoice(b.id * 10, b.id);
    APIB.DueDate = klv::rt::date(4, 10, 2025);
    APIB.DiscountExpires = klv::rt::date(3, 20, 2025);
    ASSERT_EQ(APINVB.add(), 0);
    TagBatchIdForTest(b.id);
  }
  klvap::AdvanceRepeatingBatch();
  const klv::rt::Long march10 = klv::rt::date(3, 10, 2025);
  ASSERT_TRUE(invoice_on_file(10));
  EXPECT_EQ(APIB.InvoiceDate, klv::rt::date(4, 9, 2025));
  EXPECT_EQ(APIB.DueDate, klv::rt::date(5, 10, 2025));
  EXPECT_EQ(APIB.DiscountExpires, klv::rt::date(4, 19, 2025));
  EXPECT_EQ(APIB.PaidDate, 0);
  ASSERT_TRUE(invoice_on_file(20));
  EXPECT_EQ(APIB.InvoiceDate, klv::rt::date(5, 10, 2025));
  EXPECT_EQ(APIB.DueDate, klv::rt::date(6, 10, 2025));
  for (klv::rt::ULong id : {30ul, 40ul, 50ul, 60ul}) {
    ASSERT_TRUE(invoice_on_file(id));
    EXPECT_EQ(APIB.InvoiceDate, march10) << id;
  }
}

}  // namespace
}  // namespace batch_test

}  // namespace invoices_PostTaggedBatches_test
