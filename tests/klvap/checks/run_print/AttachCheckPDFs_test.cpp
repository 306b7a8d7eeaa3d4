// Check PDF attachments after a posting: one "GLTrans" row per ledger entry of the
// journal whose check number names a file of this run, the range row, the stored copies,
// and the files deleted once stored; another run's file and a journal without checks
// are left alone.
#include "klvap/checks/run/AttachCheckPDFs.hpp"

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "klvap/checks/check_fixture.hpp"
#include "klvap/checks/run/CheckRun.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "platform/db/reservation.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"

namespace {

using namespace checks_test;
namespace ck = klvap::checks;
using klv::rt::clip;

class Attach : public CheckTest {
 protected:
  fs::path folder;
  void SetUp() override {
    CheckTest::SetUp();
    using namespace klvdata;
    folder = fs::path(ck::RunPdfFolder());
    ck::CheckPdfQueue.free();
    APVENDOR.clear();
    APV.VendorID = 315;
    APV.VendorName = "Ridge Electric Contractors of the Front Range";
    ASSERT_EQ(APVENDOR.add(), 0);
    update_system([] { klvdata::SYS.LastJournalNo = 880; });
  }
  void TearDown() override {
    ck::CheckPdfQueue.free();
    CheckTest::TearDown();
  }
  void entry(klv::rt::Long journal, const std::string& check_no) {
    using namespace klvdata;
    GLTRANS.clear();
    GLT.JournalNo = journal;
    GLT.CheckNo = check_no;
    GLT.VendorID = 315;
    GLT.JournalCode = "A/P";
    ASSERT_EQ(GLTRANS.add(), 0) << GLTRANS.error();
  }
  // A file of the run's folder; listed as this run's when `ours`.
  fs::path file(const std::string& name, const std::string& number = "", bool ours = true) {
    const fs::path p = folder / name;
    std::ofstream(p) << "%PDF-1.4 " << name;
    if (ours && !number.empty()) {
      ck::CheckPdfQueue.buf.CMQFileName = p.string();
      ck::CheckPdfQueue.buf.CMQCheckNo = number;
      ck::CheckPdfQueue.add();
    }
    return p;
  }
  static std::vector<klvdata::IMAGES_Record> images() {
    using namespace klvdata;
    std::vector<IMAGES_Record> out;
    IMAGES.clear();
    if (IMAGES.set(IMAGES.KeyRecordID) == 0)
      while (IMAGES.next() == 0) out.push_back(IMG);
    return out;
  }
};

TEST_F(Attach, EachEntryOfTheRunsChecksGetsItsFileStoredAndTheFilesGo) {
  for (const char* n : {"1041", "1042", "1043", "EFT5001"}) entry(880, n);
  entry(880, "");       // no check number
  entry(880, "2000");   // a hand check: no file
  entry(880, "1099");   // another run's file lies in the folder
  entry(879, "1041");   // an earlier journal
  entry(880, "1042");   // a second entry of one check
  const auto c1041 = file("Check #1041.pdf", "1041"), c1042 = file("Check #1042.pdf", "1042"),
             c1043 = file("Check #1043.pdf", "1043"), v5001 = file("Voucher #EFT5001.pdf", "EFT5001");
  const auto other = file("Check #1099.pdf", "1099", false);
  const auto checks = file("Checks.pdf"), vouchers = file("Vouchers.pdf");

  ck::AttachCheckPDFs();

  const auto rows = images();
  ASSERT_EQ(rows.size(), 6u);
  const std::vector<std::string> names = {"Check #1041.pdf", "Check #1042.pdf", "Check #1043.pdf",
                                          "Voucher #EFT5001.pdf", "Check #1042.pdf"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(clip(rows[i].Type.str()), "GLTrans");
    EXPECT_EQ(clip(rows[i].ImageType.str()), "PDF");
    EXPECT_EQ(clip(rows[i].FileName.str()), (folder / names[i]).string());
    // The stored copy is the file's content.
    std::ifstream in(fs::path(klvmisc::AttachmentFolder(rows[i].RecordID)) / names[i]);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "%PDF-1.4 " + names[i]);
  }
  EXPECT_EQ(clip(rows[0].Caption.str()), "Check #1041, Vendor (315) Ridge Electric Contracto");  // 50 characters
  EXPECT_EQ(clip(rows[3].Caption.str()).substr(0, 27), "Voucher #EFT5001, Vendor (3");
  EXPECT_EQ(clip(rows[5].IDRange.str()),
            std::to_string(rows[0].RecordID) + ":" + std::to_string(rows[4].RecordID));
  EXPECT_EQ(rows[5].NumericID, 0u);
  for (const auto& gone : {c1041, c1042, c1043, v5001, checks, vouchers}) EXPECT_FALSE(fs::exists(gone)) << gone;
  EXPECT_TRUE(fs::exists(other));
}

TEST_F(Attach, AJournalWithoutTheRunsChecksAttachesNothingAndKeepsTheFiles) {
  entry(880, "");
  entry(880, "2000");
  entry(879, "1041");
  const auto c1041 = file("Check #1041.pdf", "1041");
  const auto checks = file("Checks.pdf");
  ck::AttachCheckPDFs();
  EXPECT_TRUE(images().empty());
  EXPECT_TRUE(fs::exists(c1041));
  EXPECT_TRUE(fs::exists(checks));
}

// What a run that ended part-way left in the run folder, as the next check window finds it:
// a posted run's files are attached to its journal, an unposted run's files go, and a
// note of another program still running is left alone.
TEST_F(Attach, TheNextWindowFinishesOrCleansWhatARunLeft) {
  using namespace klvdata;
  struct Case {
    const char* what;
    int posted;     // APIP:Posted of the note's payment
    bool other;     // the note is a running program's (this test's parent)
    size_t images;  // rows after
    bool files_left;
  };
  const Case cases[] = {
      {"posted, not attached", 1, false, 4, false},
      {"never posted", 11, false, 0, false},
      {"another program still posting", 1, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (const char* n : {"1041", "1042", "1043"}) entry(880, n);
    APINVPMT.clear();
    APIP.InvoiceID = 7;
    APIP.CheckNo = "1041";
    APIP.Posted = c.posted;
    APIP.PostedJournalNo = c.posted == 1 ? 880 : 0;
    ASSERT_EQ(APINVPMT.add(), 0);
    const klv::rt::Long payment = APIP.RecordID;
    update_system([] { klvdata::SYS.LastJournalNo = 990; });  // later postings came since
    const auto c1041 = file("Check #1041.pdf", "1041"), c1042 = file("Check #1042.pdf", "1042"),
               c1043 = file("Check #1043.pdf", "1043");
    const auto checks = file("Checks.pdf"), sheets = file("Cont 01 Check 1041.pdf");
    ck::NoteUnattachedRun(payment);
    ck::CheckPdfQueue.free();
    if (c.other) {
      // The note as the parent program would have written it.
      std::ofstream(ck::UnattachedRunNotePath())
          << "pid " << ::getppid() << "\nstation " << klv::db::station_name() << "\npayment " << payment
          << "\nfile " << c1041.string() << "\n";
    }
    ck::FinishLeftRun();
    EXPECT_EQ(images().size(), c.images);
    for (const auto& f : {c1041, c1042, c1043, checks, sheets}) EXPECT_EQ(fs::exists(f), c.files_left) << f;
    EXPECT_EQ(fs::exists(ck::UnattachedRunNotePath()), c.other);
  }
}

}  // namespace
