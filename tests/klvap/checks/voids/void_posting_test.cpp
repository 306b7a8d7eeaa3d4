// "Automatic Check Voiding": voids recorded through the browse and posted by the real
// posting controller (the books agree afterwards, every check still passes or fails the
// void form's amount test as before), the posting's refusals, and the open-period flag
// handed to the controller.
#include <gtest/gtest.h>

#include <fstream>

#include "checkvoid_fixture.hpp"
#include "klvap/checks/voids/BrowseAPVoid.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/database.hpp"
#include "support/company_fixture.hpp"

namespace checkvoid_test {
namespace {

// GLOBALREQUEST is cleared so that no request left by an earlier form reaches the browse. The call
// runs until the browse is closed, so a test queues its whole script, down to the closing press,
// before calling this and calls verify_done afterwards.
void OpenBrowse() {
  GLOBALREQUEST = 0;
  klvap::BrowseAPVoid();
}

// A void recorded through the browse's Add.
void AddVoid(BoxDriver& s, klv::rt::ULong vendor, const std::string& check, const std::string& method_text = {}) {
  // These steps are only queued here and play once the browse is open. The browse has to be the
  // front window when they start, and it is expected back at the end, so calls can be chained. An
  // empty method_text leaves the form's own void method in place.
  s.press("?INSERT").expect_window("Adding a Voided Check").type("?APVD:VendorID", std::to_string(vendor));
  s.choose("?CheckList", check).type("?APVD:VoidReason", "Lost in the mail");
  if (!method_text.empty()) s.choose("?APVD:VoidMethod", method_text);
  s.press("?OK").expect_window("Automatic Check Voiding");
}

// Gives the highest journal number in the ledger, not a count: journals 3, 7 and 5 give 7, and an
// empty ledger gives 0. Equal values before and after a run show that no higher journal was
// written. The walk moves GLTRANS and overwrites the GLT buffer.
long Journals() {
  long n = 0;
  GLTRANS.clear();
  if (GLTRANS.set() == 0)
    while (GLTRANS.next() == 0) n = std::max<long>(n, static_cast<long>(GLT.JournalNo.units()));
  return n;
}

TEST_F(CheckVoidTest, VoidsPostedFromTheBrowseReverseTheirChecks) {
  // Taken before anything is posted, because the comparison at the end needs the results as they
  // were for the untouched checks.
  const auto before = AmountTests();
  BoxDriver s;
  s.expect_window("Automatic Check Voiding");
  AddVoid(s, 100, "1001");
  AddVoid(s, 200, "2001", "Void Check and Invoice and Place Unposted Invoice in Batch");
  // A check recorded already is no longer offered.
  s.press("?INSERT").type("?APVD:VendorID", "100").then([](Window& w) {
    // The lambda runs when the script reaches this step, with the form open and the list filled
    // for the typed vendor. List rows and columns count from 1.
    auto& list = w.control("?CheckList");
    for (long r = 1; r <= list.row_count(); ++r) EXPECT_NE(klv::rt::clip(list.cell(r, 1)), "1001");
    EXPECT_EQ(list.row_count(), 2);  // 1002 and 1003
  });
  // Cancel drops this third void, so the browse still shows the two recorded before it.
  s.press("?Cancel").expect_window("Automatic Check Voiding").then([](Window& w) {
    EXPECT_EQ(w.control("?BROWSE:1").row_count(), 2);
    EXPECT_EQ(klv::rt::clip(w.control("?RecordCount").text), "2 Records");
    EXPECT_EQ(klv::rt::clip(w.control("?BROWSE:1").cell(1, 3)), "Vendor 100");
  });
  // One void places its invoice in a batch: the batch is asked for first.
  s.press("?PostVoids").expect_window("Supply Batch Number").then([](Window& w) {
    EXPECT_EQ(klv::rt::clip(klv::rt::left(w.control("?APBatchID").screen)), "5");
  });
  // The posting asks first (the two checks, their total, the period) and says afterwards
  // what it voided.
  s.press("?OK")
      .then([](Window&) {
        // While the posting asks, the user's activity tells the other stations that checks,
        // not invoices, are being voided.
        const klv::abc::BufferGuard keep(NET);
        // This lambda runs in the middle of the posting and the lookup overwrites the NET buffer,
        // which is why the guard on NET is taken first.
        NETUSER.clear();
        NET.UserID = "ADM";
        NET.CompanyID = COMPANYID;
        ASSERT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
        EXPECT_EQ(NET.Activity.clipped(), "voiding A/P Checks");
      })
      .answer("&Post", "Void 2 checks (1001, 2001), total $2,180.00?|Reversals into fiscal period 12/26, dated today.")
      .answer("&OK", "Voided 2 checks (1001, 2001), total $2,180.00.|Reversals in fiscal period 12/26.|Journal ");
  // Because one void places its invoice in a batch, the posting goes on to the invoice window.
  // That window has to be closed before the browse returns, now without the posted voids.
  s.expect_window("Accounts Payable Invoices").close_window();
  s.expect_window("Automatic Check Voiding").then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:1").row_count(), 0); });
  s.press("?Close");
  OpenBrowse();
  s.verify_done();
  // The two boxes are the question and the result; a third would mean that an unexpected message
  // came up.
  EXPECT_EQ(s.boxes.size(), 2u) << s.transcript_text();

  ExpectBooksAgree();
  // Posting keeps the voids in the file and marks them as posted. The browse above therefore shows
  // no rows while two records are still found here.
  APVOID.clear();
  ASSERT_EQ(APVOID.set(), 0);
  int voids = 0;
  while (APVOID.next() == 0) {
    ++voids;
    EXPECT_NE(APVD.Posted, 0);
  }
  EXPECT_EQ(voids, 2);
  // Both checks' rows are voided; invoice 3 waits again in batch 5, its copy unposted.
  for (const char* check : {"1001", "2001"}) {
    GLTRANS.clear();
    GLT.RecordID = CheckRow(check);
    ASSERT_EQ(GLTRANS.get(GLTRANS.KeyRecordID), 0);
    EXPECT_NE(GLT.VoidReference, 0) << check;
  }
  // The whole && expression is added as 0 or 1, so n matching rows give n. Exactly one is
  // expected, since a second copy would mean the invoice was placed in the batch twice.
  int copies = 0;
  APINVB.clear();
  ASSERT_EQ(APINVB.set(), 0);
  while (APINVB.next() == 0) copies += APIB.BatchNo.clipped() == "5" && APIB.VendorID == 200u;
  EXPECT_EQ(copies, 1);
  // The void form's amount test gives every check what it gave before, and the reversals
  // pass it too.
  const auto after = AmountTests();
  for (const auto& [check, passed] : before) {
    // The presence of the key is asserted first, because at() throws on a missing key and would
    // hide which check was lost.
    ASSERT_TRUE(after.count(check));
    EXPECT_EQ(after.at(check), passed) << check.first << " " << check.second;
  }
  // Each of the two voids adds one reversal row with a key of its own, so five results before
  // would be seven after.
  EXPECT_EQ(after.size(), before.size() + 2);
  for (const auto& [check, passed] : after)
    if (!before.count(check)) {
      EXPECT_TRUE(passed) << check.first << " " << check.second;
    }
  // The posting user's activity is cleared.
  NETUSER.clear();
  // An activity left behind would make this user look busy to other stations, which are then
  // refused as in the "another user is posting" case below.
  NET.UserID = "ADM";
  NET.CompanyID = COMPANYID;
  ASSERT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
  EXPECT_TRUE(NET.Activity.blank());
}

// Each case arranges one obstacle, records the same void and tries to post it. The shared ending
// then expects the void still listed and unposted and the highest journal number unchanged.
TEST_F(CheckVoidTest, APostingThatCannotRunPostsNothing) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<void(BoxDriver&)> script;  // after "Post Voided Checks"
    bool file_only = false;                     // the backup folder and a damaged page are the file's
  };
  const Case cases[] = {
      {"the user may not void checks",
       [] {
         // The record is read by its key before one field is changed, so that put writes the other
         // fields back as they were. The NETUSER change below works the same way.
         USERFILE.clear();
         USR.UserID = "ADM";
         ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
         // The right is looked at before the batch is asked for, so this case's script has no
         // "Supply Batch Number" step, unlike the others.
         USR.MayVoidChecks = 0;
         ASSERT_EQ(USERFILE.put(), 0);
       },
       [](BoxDriver& s) { s.answer("&OK", "This user is not allowed to void checks."); }},
      {"another user is posting",
       [] {
         NETUSER.clear();
         NET.UserID = "BOB";
         NET.CompanyID = COMPANYID;
         ASSERT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
         NET.Activity = "posting A/P Checks";
         ASSERT_EQ(NETUSER.put(), 0);
       },
       [](BoxDriver& s) {
         // The batch is asked for before the busy user is found.
         s.expect_window("Supply Batch Number").press("?OK");
         s.answer("&OK", "Right now Robert S. is posting A/P Checks.|You may post when they are finished.");
       }},
      // The backup the user wants, and without it the check of the company, come first.
      {"the wanted backup fails",
       [] {
         USERFILE.clear();
         USR.UserID = "ADM";
         ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
         USR.BackupBeforePosting = 1;
         ASSERT_EQ(USERFILE.put(), 0);
         // A plain file now has the name of the backup folder, so the folder cannot be made. The
         // temporary stream is closed at the end of the statement.
         std::ofstream(company_folder() / "backups") << "in the way";
       },
       [](BoxDriver& s) {
         s.expect_window("Supply Batch Number").press("?OK");
         s.answer("&OK", "The data files could not be backed up.");
       },
       true},
      {"the company is damaged",
       [] {
         // The database is closed before its file is changed on disk and opened again afterwards,
         // so that the posting meets the damaged page. USERID is then set again for the reopened
         // company.
         const fs::path folder = company_folder();
         close_company();
         klv_test::damage_root_page(folder / CompanyDatabaseName, "INSERIAL");
         open_company(folder);
         USERID = "ADM";
       },
       [](BoxDriver& s) {
         s.expect_window("Supply Batch Number").press("?OK");
         s.answer("&OK", "The company's data is damaged");
       },
       true},
      {"Cancel at the posting's question", [] {},
       [](BoxDriver& s) {
         s.expect_window("Supply Batch Number").press("?OK");
         // Check 2001 alone comes to 1,000.00; the 2,180.00 of both checks in the first test
         // leaves 1,180.00 for 1001.
         s.answer("Cancel", "Void 1 check (2001), total $1,000.00?");
       }},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Skipping comes before the fixture is renewed and before first is cleared, so a skipped case
    // changes neither.
    if (c.file_only && klv::db::is_server_path(klv::db::Database::path())) continue;
    if (!first) {
      // Later cases need a fresh company, while the first uses the one the framework has set up. A
      // fatal failure inside SetUp returns only from SetUp, so it has to be passed on here.
      TearDown();
      ASSERT_NO_FATAL_FAILURE(SetUp());
    }
    first = false;
    c.arrange();
    BoxDriver s;
    AddVoid(s, 200, "2001", "Void Check and Invoice and Place Unposted Invoice in Batch");
    s.press("?PostVoids");
    c.script(s);
    s.expect_window("Automatic Check Voiding").then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:1").row_count(), 1); });
    s.press("?Close");
    // Read after the case is arranged, since that may reopen the company, and before OpenBrowse
    // plays the script.
    const long journals = Journals();
    OpenBrowse();
    s.verify_done();
    EXPECT_EQ(Journals(), journals);
    APVOID.clear();
    ASSERT_EQ(APVOID.set(), 0);
    ASSERT_EQ(APVOID.next(), 0);
    EXPECT_EQ(APVD.Posted, 0);
  }
}

TEST_F(CheckVoidTest, OpenedFromTheVendorFormTheBrowseAddsAVoidOfItsCheckAtOnce) {
  // The check number travels in GLOBALREPORTLIMIT and the vendor in JOBFIELD. With both set the
  // browse opens the add form by itself, so the script has no ?INSERT step.
  GLOBALREPORTLIMIT = 2001;
  JOBFIELD = "200";
  BoxDriver s;
  s.expect_window("Adding a Voided Check").then([](Window&) {
    EXPECT_EQ(APVD.VendorID, 200u);
    EXPECT_EQ(APVD.CheckNumber.clipped(), "2001");
  });
  s.press("?OK").expect_window("Automatic Check Voiding").then([](Window& w) {
    EXPECT_EQ(klv::rt::clip(w.control("?BROWSE:1").cell(1, 1)), "2001");
  });
  s.press("?Close");
  OpenBrowse();
  s.verify_done();
  EXPECT_EQ(APVOID.records(), 1);
}

TEST_F(CheckVoidTest, DeleteRemovesTheHighlightedVoidAfterTheConfirmation) {
  for (const char* check : {"1001", "1002"}) {
    // The voids are written straight to the file, without the form, so the link to the check's
    // ledger row has to be filled in here.
    APVOID.clear();
    APVD.VendorID = 100;
    APVD.CheckNumber = check;
    APVD.GLTID = CheckRow(check);
    APVD.VoidMethod = "R";
    ASSERT_EQ(APVOID.add(), 0);
  }
  BoxDriver s;
  // Row 2 is 1002, so 1001 has to be the one left.
  s.expect_window("Automatic Check Voiding").select_row("?BROWSE:1", 2).press("?DELETE").answer("&OK", "Confirm Delete");
  s.expect_window("Automatic Check Voiding").then([](Window& w) {
    ASSERT_EQ(w.control("?BROWSE:1").row_count(), 1);
    EXPECT_EQ(klv::rt::clip(w.control("?BROWSE:1").cell(1, 1)), "1001");
  });
  s.press("?Close");
  OpenBrowse();
  s.verify_done();
  EXPECT_EQ(APVOID.records(), 1);
}

TEST_F(CheckVoidTest, TheBackupButtonBacksTheCompanyUp) {
  BoxDriver s;
  s.expect_window("Automatic Check Voiding").press("?Backup").press("?Close");
  OpenBrowse();
  s.verify_done();
  EXPECT_TRUE(s.boxes.empty());
  int copies = 0;
  // The comparison adds 1 for a .db file and 0 for others. The iterator throws if the backup
  // folder was never made, which also fails the test.
  for (const auto& e : fs::directory_iterator(company_folder() / "backups")) copies += e.path().extension() == ".db";
  EXPECT_EQ(copies, 1);
}

TEST_F(CheckVoidTest, WithNoVoidsPostingDoesNothing) {
  BoxDriver s;
  s.expect_window("Automatic Check Voiding").then([](Window& w) {
    EXPECT_FALSE(w.control("?SendTo").enabled());
  });
  s.press("?PostVoids").press("?Close");
  const long journals = Journals();
  OpenBrowse();
  s.verify_done();
  EXPECT_TRUE(s.boxes.empty());
  EXPECT_EQ(Journals(), journals);
}

TEST_F(CheckVoidTest, TheOpenPeriodFlagLooksAtThePaymentAndForVAndBAtTheInvoice) {
  // The checks are paid in period 12; their invoices were posted in period 11.
  auto close = [](int period) {
    GLFISCAL.clear();
    GLF.FiscalPeriod = static_cast<klv::rt::Short>(period);
    ASSERT_EQ(GLFISCAL.get(GLFISCAL.KeyFiscalPeriodDown), 0);
    GLF.Status = "C";
    ASSERT_EQ(GLFISCAL.put(), 0);
  };
  struct Case {
    const char* method;
    int closed;  // 0: none
    const char* flag;
  };
  bool first = true;
  // With period 11 closed, R passes because it looks only at the payment in period 12, while V and
  // B are flagged for the invoice. With period 12 closed, R is flagged as well.
  const Case cases[] = {{"R", 11, ""}, {"V", 11, "!"}, {"B", 11, "!"}, {"R", 12, "!"}, {"V", 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " closed " + std::to_string(c.closed));
    if (!first) {
      TearDown();
      ASSERT_NO_FATAL_FAILURE(SetUp());
    }
    first = false;
    if (c.closed) close(c.closed);
    APVOID.clear();
    APVD.VendorID = 100;
    APVD.CheckNumber = "1002";
    APVD.GLTID = CheckRow("1002");
    APVD.VoidMethod = c.method;
    ASSERT_EQ(APVOID.add(), 0);
    // The starting value is neither of the expected answers, so even an empty flag proves that the
    // call below wrote it.
    BADTYPE = "x";
    klvap::checkvoids::CheckVoidPeriodsOpen();
    EXPECT_EQ(BADTYPE.clipped(), c.flag);
  }
}

}  // namespace
}  // namespace checkvoid_test
