// Invoice postings beyond the plain lines: the back charge and insurance surcharge
// withheld from a subcontractor (and their reversal by a void), the attachments and notes of a repeating batch's posted
// copies, and a check run's posting inside a transaction its caller opened over some
// files only.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "posting_fixture.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"

namespace {

using namespace posting_test;

class PostWithheldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvpostwXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    MakeCompany(root);
  }
  void TearDown() override {
    if (klv::db::in_transaction()) klv::db::rollback();
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The net ledger amount of an account (debits less credits) over every posting.
  static Cents Net(const std::string& account) {
    Cents net = 0;
    GLTRANS.clear();
    GLTRANS.set();
    while (GLTRANS.next() == 0)
      if (GLT.AccountNumber.clipped() == account) net += (GLT.DebitCredit == "D" ? 1 : -1) * GLT.Amount.units();
    return net;
  }
  static Cents CostToDate(const char* code) {
    JCCOST.clear();
    JCC.JobID = "J1";
    JCC.EntryMask = code;
    EXPECT_EQ(JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType), 0);
    EXPECT_EQ(JCCOST.next(), 0);
    return JCC.CostToDate.units();
  }
  fs::path root;
};

// A subcontract invoice of gross 1,000.00 on J1 01-100M: approved 930.00 after a back
// charge of 50.00 and a surcharge of 20.00, retention 93.00.
TEST_F(PostWithheldTest, BackChargesAndTheInsuranceSurchargeReachTheLedgerAndJobCost) {
  struct Case {
    const char* name;
    const char* type;
    const char* target;
    Cents back, surcharge;
    const char* surcharge_account;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"back charged to a G/L account, with a surcharge", "G/L Account", "2100", 5000, 2000, "1000",
       [] {
         EXPECT_EQ(Net("5200"), 100000);  // the gross is the cost of the work
         EXPECT_EQ(Net("2100"), -5000);
         EXPECT_EQ(Net("1000"), -2000);
         EXPECT_EQ(Net("2000"), -83700);  // owed: approved less retention
         EXPECT_EQ(Net("2010"), -9300);
         EXPECT_EQ(CostToDate("01-100M"), 100000);
       }},
      {"back charged to another cost code of the job", "Job", "02-200S", 5000, 0, "",
       [] {
         EXPECT_EQ(Net("5200"), 100000 - 5000);  // debited and credited on the job cost account
         EXPECT_EQ(CostToDate("01-100M"), 100000);
         EXPECT_EQ(CostToDate("02-200S"), -5000);
       }},
      {"a back charge without a target posts nothing for it", "None", "", 5000, 0, "",
       [] {
         EXPECT_EQ(Net("5200"), 95000);
         EXPECT_EQ(CostToDate("01-100M"), 95000);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    AddBatch(1);
    const Cents approved = 100000 - c.back - c.surcharge;
    AddInvoice(1, {.id = 5, .vendor = 200, .type = 'S',
                   .lines = {{.account = "5200", .amount = approved, .job = "J1", .cost_code = "01-100M"}},
                   .retention = 9300});
    APINVB.clear();
    APIB.InvoiceID = 5;
    ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
    APIB.BackChargeAccountType = c.type;
    // A job target is the job (JOBIDLEN characters) followed by the cost code.
    APIB.BackChargeAccount = std::string(c.type) == "Job" ? (std::string("J1") + std::string(JOBIDLEN - 2, ' ') + c.target)
                                                          : std::string(c.target);
    APIB.BackCharged.set_units(c.back);
    APIB.WCSurchargeAmount.set_units(c.surcharge);
    APIB.WCSurchargeAccount = c.surcharge_account;
    ASSERT_EQ(APINVB.put(), 0);
    klv::ui::ScriptDriver s;
    ASSERT_EQ(Post({1}), 99);
    s.verify_done();
    c.check();
    APINV.clear();
    API.InvoiceID = 5;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    EXPECT_EQ(API.BackCharged.units(), c.back);
    EXPECT_EQ(API.WCSurchargeAmount.units(), c.surcharge);
    ExpectBooksAgree();

    // Voiding the invoice takes all of it back.
    TAGQUE.free();
    ToggleTag(TAGQUE, 5);
    GLTRANSDESC = "Billed twice";
    DECIMALVARIABLE = 0;
    POSTTYPE = 14;
    klvmisc::PostUnasked();
    s.verify_done();
    ASSERT_EQ(POSTTYPE, 99);
    for (const char* account : {"5200", "2100", "1000", "2000", "2010"}) EXPECT_EQ(Net(account), 0) << account;
    EXPECT_EQ(CostToDate("01-100M"), 0);
    EXPECT_EQ(CostToDate("02-200S"), 0);
    ExpectBooksAgree();
  }
}

TEST_F(PostWithheldTest, ASurchargeWithoutItsAccountIsRefused) {
  AddBatch(1);
  AddInvoice(1, {.id = 5, .vendor = 200, .type = 'S', .lines = {{.account = "5200", .amount = 98000}}});
  APINVB.clear();
  APIB.InvoiceID = 5;
  ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
  APIB.WCSurchargeAmount.set_units(2000);
  ASSERT_EQ(APINVB.put(), 0);
  const std::string before = Snapshot();
  klv::ui::ScriptDriver s;
  s.answer("&OK", "no surcharge account");
  EXPECT_EQ(Post({1}), 0);
  s.verify_done();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(PostWithheldTest, ARepeatingBatchsPostedCopiesTakeCopiesOfItsAttachmentsAndNotes) {
  AddBatch(1, true);
  AddInvoice(1, {.id = 40, .vendor = 100, .lines = {{.amount = 1500}}});
  const fs::path scan = root / "scan.pdf";
  std::ofstream(scan) << "the scanned invoice";
  IMAGES.clear();
  IMG.Type = "APInvB";
  IMG.NumericID = 40;
  IMG.Caption = "Scan";
  IMG.FileName = scan.string();
  ASSERT_EQ(IMAGES.add(), 0);
  ASSERT_TRUE(klvmisc::STOREIMAGEFILE());
  NOTES.clear();
  NOTE.FileName = "APInvB";
  NOTE.EntityID = "40";
  NOTE.Note = "Monthly rent";
  ASSERT_EQ(NOTES.add(), 0);

  klv::ui::ScriptDriver s;
  ASSERT_EQ(Post({1}), 99);
  ASSERT_EQ(Post({1}), 99);
  s.verify_done();

  std::vector<klv::rt::Long> posted;
  APINV.clear();
  APINV.set();
  while (APINV.next() == 0) posted.push_back(API.InvoiceID);
  ASSERT_EQ(posted.size(), 2u);
  std::multiset<std::string> images, notes;
  IMAGES.clear();
  IMAGES.set();
  while (IMAGES.next() == 0) {
    images.insert(IMG.Type.clipped() + ":" + std::to_string(IMG.NumericID) + ":" + IMG.Caption.clipped());
    std::ifstream in(klvmisc::StoredImageFile());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "the scanned invoice") << "attachment " << IMG.RecordID;
  }
  NOTES.clear();
  NOTES.set();
  while (NOTES.next() == 0) notes.insert(NOTE.FileName.clipped() + ":" + NOTE.EntityID.clipped() + ":" + NOTE.Note.clipped());
  const std::string a = std::to_string(posted[0]), b = std::to_string(posted[1]);
  EXPECT_EQ(images, (std::multiset<std::string>{"APInvB:40:Scan", "APInv:" + a + ":Scan", "APInv:" + b + ":Scan"}));
  EXPECT_EQ(notes, (std::multiset<std::string>{"APInvB:40:Monthly rent", "APInv:" + a + ":Monthly rent",
                                                "APInv:" + b + ":Monthly rent"}));
}

// The check run's transaction lists the files it writes itself; the posting's own writes
// (ledger, vendor, history, journal counter, log) are undone with it all the same.
TEST_F(PostWithheldTest, ACheckRunOverSomeFilesIsRolledBackWhole) {
  AddBatch(1);
  AddInvoice(1, {.id = 1, .vendor = 100, .lines = {{.amount = 100000}}});
  {
    klv::ui::ScriptDriver s;
    ASSERT_EQ(Post({1}), 99);
    s.verify_done();
  }
  for (const bool preview : {true, false}) {
    SCOPED_TRACE(preview ? "preview" : "closed period");
    const std::string before = Snapshot();
    ASSERT_EQ(klv::db::logout(5, APINV, APINVPMT, APDETAIL, APDETPMT), 0);
    PrintedPayment(1, "3001", 100000);
    klv::ui::ScriptDriver s;
    if (!preview) s.answer("&OK", "is not open");
    EXPECT_EQ(PostChecks(preview ? 1 : 0, preview ? 12 : 1), 0);
    s.verify_done();
    EXPECT_FALSE(klv::db::in_transaction());
    EXPECT_EQ(Snapshot(), before);
  }
  ASSERT_EQ(klv::db::logout(5, APINV, APINVPMT, APDETAIL, APDETPMT), 0);
  PrintedPayment(1, "3002", 100000);
  klv::ui::ScriptDriver s;
  EXPECT_EQ(PostChecks(), 99);
  s.verify_done();
  ExpectBooksAgree();
}

}  // namespace
