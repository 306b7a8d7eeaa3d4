// The dialogs of payment selection: the co-payee (its question, its picker, the vendor
// buffer left alone), the hold reason, the pre-notification answer and the icon legend.
#include "klvap/payments/PaymentDialogs.hpp"

#include "klvap/shared/PaySelectModule.hpp"
#include "payments_fixture.hpp"

namespace {

using namespace paytest;
using klv::ui::Window;

class Dialogs : public PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    klvap::ClearPaySelectModule();
    vendor(7, "Acme Supply");
    vendor(8, "Second Bank");
    vendor(9, "Third Party Lender");
    // The paying vendor in the buffer, as the selection leaves it.
    APVENDOR.clear();
    APV.VendorID = 7;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  }
  static klvap::PaySelectModuleValues& m() { return klvap::PaySelectModule(); }
};

TEST_F(Dialogs, CoPayeeLeftAtZeroClosesWithoutAQuestion) {
  BoxDriver s;
  s.then([](Window& w) { EXPECT_EQ(w.title, "Assign Co-Payee"); }).press("?OK");
  klvap::GetCoPayee();
  s.verify_done();
  EXPECT_TRUE(s.boxes.empty());
  EXPECT_EQ(m().CoPayee, 0);
  EXPECT_EQ(APV.VendorID, 7u);
}

TEST_F(Dialogs, CoPayeeTypedIsNamedAndTheVendorBufferStays) {
  m().CoPayee = 8;
  m().SelectedVendorName = "Second Bank";
  BoxDriver s;
  s.then([](Window& w) { EXPECT_EQ(w.control("?CoPayee").use->get().as_int(), 8); })
      .type("?CoPayee", "9")
      .then([](Window&) { EXPECT_EQ(m().SelectedVendorName, "Third Party Lender"); })
      .press("?OK");
  klvap::GetCoPayee();
  s.verify_done();
  EXPECT_EQ(m().CoPayee, 9);
  EXPECT_EQ(APV.VendorID, 7u);
  EXPECT_EQ(APV.VendorName, "Acme Supply");
}

TEST_F(Dialogs, ThePrimaryVendorAsCoPayeeIsQuestioned) {
  BoxDriver s;
  s.type("?CoPayee", "7")
      .press("?OK")
      .answer("&Yes", "You have selected the primary vendor as the co-payee.  Do you wish to assign a co-payee for this invoice?")
      .then([](Window& w) {  // still open, on the entry
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?CoPayee");
      })
      .press("?OK")
      .answer("&No");
  klvap::GetCoPayee();
  s.verify_done();
  ASSERT_EQ(s.boxes.size(), 2u);
  EXPECT_EQ(s.boxes[0].title, "Invalid Co-Payee");
  EXPECT_EQ(m().CoPayee, 0);
}

TEST_F(Dialogs, AnUnknownCoPayeeOpensThePicker) {
  BoxDriver s;
  s.type("?CoPayee", "55")
      .expect_window("Select a Vendor")
      .press("?CLOSE")
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Assign Co-Payee");
        EXPECT_EQ(m().CoPayee, 55);  // the typed id stays
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?CoPayee");
      })
      .press("?LookupCoPayee")
      .expect_window("Select a Vendor")
      .select_row("?BROWSE:1", "Second Bank")
      .press("?SELECT:2")
      .then([](Window&) { EXPECT_EQ(m().SelectedVendorName, "Second Bank"); })
      .press("?OK");
  klvap::GetCoPayee();
  s.verify_done();
  EXPECT_EQ(m().CoPayee, 8);
  EXPECT_EQ(APV.VendorID, 7u);
}

TEST_F(Dialogs, HoldPlacedOnlyByPlaceHold) {
  m().HoldPlaced = 1;
  {
    BoxDriver s;
    s.type("?HoldReason", "Disputed freight").press("?Cancel");
    klvap::PlacePaymentHold();
    s.verify_done();
    EXPECT_EQ(m().HoldPlaced, 0);
  }
  m().HoldReason = "Awaiting lien release";
  BoxDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(w.title, "Placing a Payment Hold");
     EXPECT_EQ(klv::rt::clip(w.control("?HoldReason").use->get().as_text()), "Awaiting lien release");
   })
      .type("?HoldReason", "Short shipment")
      .press("?PlaceHold");
  klvap::PlacePaymentHold();
  s.verify_done();
  EXPECT_EQ(m().HoldPlaced, 1);
  EXPECT_EQ(m().HoldReason, "Short shipment");
}

TEST_F(Dialogs, PreNotificationAnswers) {
  const struct {
    const char* button;
    int choice;
  } cases[] = {{"?PrintCheck", 1}, {"?GoLive", 2}, {"?Cancel", 0}};
  for (const auto& c : cases) {
    m().PreNoteChoice = 9;
    BoxDriver s;
    s.then([](Window& w) { EXPECT_EQ(w.title, "Pre Notification Message"); }).press(c.button);
    klvap::VendorPreNotification();
    s.verify_done();
    EXPECT_EQ(m().PreNoteChoice, c.choice) << c.button;
  }
}

TEST_F(Dialogs, LegendAtTheCallersLowerLeftCorner) {
  BoxDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(w.title, "Legend of Payment Type Icons");
     EXPECT_EQ(w.place.x, 12);
     EXPECT_EQ(w.place.y, 150);
     auto& list = w.control("?List");
     EXPECT_EQ(list.selected, 1);
     ASSERT_EQ(list.row_count(), 6);
     EXPECT_EQ(klv::rt::clip(list.cell(4, 2)), "Multiple partial payments will be made");
     EXPECT_EQ(list.cell_icon(4, 1), "~multiple.ico");
     EXPECT_EQ(list.cell_icon(2, 1), "~fulleft.ico");
   })
      .key(klv::ui::Key::F10);
  klvap::ViewPaymentIconLegend(10, 20, 300);
  s.verify_done();
}

}  // namespace
