// The row a posted void writes (the same check number, dated the day of the void, with
// negative amounts matching its reversing debit) is not a check: chosen in the void form
// it is refused like the check it reversed, so a void can never be voided.
#include <gtest/gtest.h>

#include "checkvoid_fixture.hpp"
#include "klvap/checks/voids/BrowseAPVoid.hpp"
#include "klvap/checks/voids/UpdateAPVoid.hpp"
#include "platform/rt/picture.hpp"

namespace checkvoid_test {
namespace {

TEST_F(CheckVoidTest, TheReversalRowOfAVoidedCheckIsRefused) {
  // Invoice 4 is paid by a second check too, so it keeps payments after 1002 is voided and
  // the void form still lists it.
  ASSERT_EQ(klv::db::logout_all(5), 0);
  PrintedPayment(4, "1004", 10000);
  {
    klv::ui::ScriptDriver s;
    ASSERT_EQ(PostChecks(), 99);
    s.verify_done();
  }
  const klv::rt::ULong check_row = CheckRow("1002");
  // 1002 voided through the browse and the real posting controller.
  {
    BoxDriver s;
    s.expect_window("Automatic Check Voiding").press("?INSERT").expect_window("Adding a Voided Check");
    s.type("?APVD:VendorID", "100").choose("?CheckList", "1002").press("?OK");
    s.expect_window("Automatic Check Voiding").press("?PostVoids");
    s.answer("&Post", "Void 1 check (1002)").answer("&OK", "Voided 1 check (1002)");
    s.expect_window("Automatic Check Voiding").then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:1").row_count(), 0); });
    s.press("?Close");
    GLOBALREQUEST = 0;
    klvap::BrowseAPVoid();
    s.verify_done();
    ASSERT_EQ(s.boxes.size(), 2u) << s.transcript_text();
  }
  GLTRANS.clear();
  GLT.RecordID = check_row;
  ASSERT_EQ(GLTRANS.get(GLTRANS.KeyRecordID), 0);
  const klv::rt::ULong reversal_row = static_cast<klv::rt::ULong>(GLT.VoidReference);
  ASSERT_NE(reversal_row, 0u);
  klvap::checkvoids::BuildVoidingQueue();
  const klv::rt::Long voids_before = APVOID.records();

  // The reversal row is offered under the check's number, dated today, so it is the first
  // "1002" of the list (newest first). Chosen by its number, or preset by the vendor form's
  // "Void Check" for that number, it is refused and nothing of it stays chosen.
  for (const bool preset : {false, true}) {
    SCOPED_TRACE(preset ? "preset" : "chosen");
    BoxDriver s;
    s.expect_window("Adding a Voided Check");
    if (!preset) {
      s.type("?APVD:VendorID", "100").then([&](Window& w) {
        auto& list = w.control("?CheckList");
        long first = 0;
        for (long r = 1; r <= list.choice_count() && first == 0; ++r)
          if (klv::rt::clip(list.choice_text(r)) == "1002") first = r;
        ASSERT_NE(first, 0);
        EXPECT_EQ(klv::rt::clip(klv::rt::left(list.cell(first, 4))), std::to_string(reversal_row));
        EXPECT_EQ(klv::rt::clip(klv::rt::left(list.cell(first, 2))), klv::rt::format(klv::rt::Value(kToday), "@d1"));
      });
      s.choose("?CheckList", "1002");
    }
    s.answer("&OK", "Check number 1002 has already been voided.|Please enter another check number.").then([](Window& w) {
      EXPECT_TRUE(APVD.CheckNumber.blank());
      EXPECT_EQ(w.control("?InvoiceList").row_count(), 0);
      EXPECT_EQ(w.control("?CheckList").selected, 0);
    });
    // OK with nothing chosen keeps the form open; Cancel leaves without a void.
    s.press("?OK").press("?Cancel");
    JOBFIELD = preset ? "100" : "";
    GLOBALREPORTLIMIT = preset ? 1002 : 0;
    GLOBALREQUEST = InsertRecord;
    klvap::UpdateAPVoid();
    GLOBALREPORTLIMIT = 0;
    s.verify_done();
    ASSERT_EQ(s.boxes.size(), 1u) << s.transcript_text();
    EXPECT_EQ(s.boxes[0].title, "Check Already Voided");
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  }
  EXPECT_EQ(APVOID.records(), voids_before);
}

}  // namespace
}  // namespace checkvoid_test
