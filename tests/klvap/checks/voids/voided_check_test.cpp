// A check whose ledger row was voided already is refused by the void form itself: when it
// is chosen, and on OK when its row was voided after the void was recorded. The posting
// controller would refuse it too, but only by stopping the posting of every void.
#include <gtest/gtest.h>

#include "checkvoid_fixture.hpp"
#include "klvap/checks/voids/BrowseAPVoid.hpp"
#include "klvap/checks/voids/UpdateAPVoid.hpp"

namespace checkvoid_test {
namespace {

constexpr const char* kVoided = "Check number 1001 has already been voided.|Please enter another check number.";

TEST_F(CheckVoidTest, ACheckAlreadyVoidedIsRefusedByTheForm) {
  // Check 1001 voided through the browse and the real posting controller.
  {
    BoxDriver s;
    s.expect_window("Automatic Check Voiding").press("?INSERT").expect_window("Adding a Voided Check");
    s.type("?APVD:VendorID", "100").choose("?CheckList", "1001").press("?OK");
    s.expect_window("Automatic Check Voiding").press("?PostVoids");
    s.answer("&Post", "Void 1 check (1001)").answer("&OK", "Voided 1 check (1001)");
    s.expect_window("Automatic Check Voiding").then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:1").row_count(), 0); });
    s.press("?Close");
    GLOBALREQUEST = 0;
    klvap::BrowseAPVoid();
    s.verify_done();
    ASSERT_EQ(s.boxes.size(), 2u) << s.transcript_text();
  }
  klvap::checkvoids::BuildVoidingQueue();  // as the browse leaves it: nothing unposted

  // Chosen again: its payments still agree with its ledger row, yet it is refused and
  // nothing of it stays chosen.
  {
    BoxDriver s;
    s.expect_window("Adding a Voided Check").type("?APVD:VendorID", "100").choose("?CheckList", "1001");
    s.answer("&OK", kVoided).then([](Window& w) {
      EXPECT_TRUE(APVD.CheckNumber.blank());
      EXPECT_EQ(w.control("?InvoiceList").row_count(), 0);
      EXPECT_EQ(w.control("?CheckList").selected, 0);
      EXPECT_EQ(w.focus()->equate(), "?CheckList");
    });
    // Another check of the vendor is still taken.
    s.choose("?CheckList", "1002").press("?OK");
    GLOBALREQUEST = InsertRecord;
    klvap::UpdateAPVoid();
    s.verify_done();
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_EQ(s.boxes[0].title, "Check Already Voided");
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(APVD.CheckNumber.clipped(), "1002");
  }

  // A void recorded before its check's row was voided (by another station's posting)
  // cannot be saved again.
  const klv::rt::ULong recorded = APVD.RecordID;
  GLTRANS.clear();
  GLT.RecordID = CheckRow("1002");
  ASSERT_EQ(GLTRANS.get(GLTRANS.KeyRecordID), 0);
  GLT.VoidReference = 1;
  ASSERT_EQ(GLTRANS.put(), 0);
  {
    BoxDriver s;
    s.expect_window("Changing a Voided Check").type("?APVD:VoidReason", "Stale").press("?OK");
    s.answer("&OK", "Check number 1002 has already been voided.").press("?Cancel");
    APVOID.clear();
    APVD.RecordID = recorded;
    ASSERT_EQ(APVOID.get(APVOID.KeyRecordID), 0);
    klvap::checkvoids::BuildVoidingQueue();
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPVoid();
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  }
  APVOID.clear();
  APVD.RecordID = recorded;
  ASSERT_EQ(APVOID.get(APVOID.KeyRecordID), 0);
  EXPECT_TRUE(APVD.VoidReason.blank());
}

}  // namespace
}  // namespace checkvoid_test
