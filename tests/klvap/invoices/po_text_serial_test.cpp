// The text line form of a purchase order (changed, cancelled with its question, viewed,
// refused requests; opened from the invoice's order list) and the serial number dialog.
#include <gtest/gtest.h>

#include "klvap/invoices/EditSerialNo.hpp"
#include "klvap/invoices/UpdatePODetailText.hpp"
#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_po_text_serial_test {

namespace {

using namespace invtest;
using klv::ui::Window;
namespace Key = klv::ui::Key;

class POTextTest : public POTest {
 protected:
  void SetUp() override {
    POTest::SetUp();
    PODETAIL.clear();
    POD.POID = 50;
    POD.DetailID = 509;
    POD.SequenceNo = 900;
    POD.TextFlag = 1;
    POD.Text = "Deliver to the back gate";
    ASSERT_EQ(PODETAIL.add(), 0);
    GLO::ConfirmCancel = 1;
  }
  static int run_text(int request) {
    order_line(509);
    GLOBALREQUEST = request;
    klvap::UpdatePODetailText();
    return GLOBALRESPONSE;
  }
};

TEST_F(POTextTest, TheTextIsChangedAndACancelledChangeIsAskedForAndDropped) {
  {
    BoxDriver script;
    script.expect_window("Changing a Puchase Order Text Detail")
        .type("?POD:TEXT", "Call before delivery")
        .press("?OK");
    EXPECT_EQ(run_text(ChangeRecord), RequestCompleted);
    script.verify_done();
  }
  EXPECT_EQ(clip(order_line(509).Text), "Call before delivery");
  {
    BoxDriver script;
    script.type("?POD:TEXT", "Something else").press("?CANCEL").answer("&Yes");
    EXPECT_EQ(run_text(ChangeRecord), RequestCancelled);
    script.verify_done();
    ASSERT_EQ(script.boxes.size(), 1u);
  }
  EXPECT_EQ(clip(order_line(509).Text), "Call before delivery");
  {
    BoxDriver script;
    script.expect_window("View").press("?OK");
    EXPECT_EQ(run_text(ViewRecord), RequestCancelled);
    script.verify_done();
  }
  for (int request : {InsertRecord, DeleteRecord}) {
    BoxDriver script;
    script.close_message();
    EXPECT_EQ(run_text(request), RequestCancelled);
    script.verify_done();
  }
  EXPECT_EQ(clip(order_line(509).Text), "Call before delivery");
}

// F10 presses OK: the change is saved, a view closes; the serial number dialog takes F10
// as its OK too.
TEST_F(POTextTest, F10PressesOKInTheTextFormAndTheSerialNumberDialog) {
  {
    BoxDriver script;
    script.type("?POD:TEXT", "Leave at the site office").key(Key::F10);
    EXPECT_EQ(run_text(ChangeRecord), RequestCompleted);
    script.verify_done();
  }
  EXPECT_EQ(clip(order_line(509).Text), "Leave at the site office");
  {
    BoxDriver script;
    script.expect_window("View").key(Key::F10);
    EXPECT_EQ(run_text(ViewRecord), RequestCancelled);
    script.verify_done();
    EXPECT_TRUE(script.boxes.empty());
  }
  klvap::invoices::ModSerialNo = "";
  BoxDriver script;
  script.type("?MODSERIALNO", "SN-10").key(Key::F10);
  klvap::EditSerialNo();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(clip(klvap::invoices::ModSerialNo), "SN-10");
}

TEST_F(POTextTest, AtextLineOfTheOrderListOpensTheTextForm) {
  BoxDriver script;
  klvap::invoices::ReconcilePO = 1;
  script.type("?APIB:PURCHASEORDERID:2", "PO-50")
      .select_row("?LIST", 3)
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?LIST").cell(3, 1)), "Deliver to the back gate"); })
      .press("?CHANGE")
      .expect_window("Changing a Puchase Order Text Detail")
      .type("?POD:TEXT", "Gate code 1234")
      .press("?OK")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?LIST").cell(3, 1)), "Gate code 1234"); })
      .press("?CANCEL")
      .answer("&Yes");
  batch_in_buffer();
  run_form(InsertRecord);
  script.verify_done();
}

TEST(EditSerialNoTest, OKKeepsTheNumberForTheNextOpeningAndCancelClearsIt) {
  klvap::invoices::ModSerialNo = "";
  {
    BoxDriver script;
    script.expect_window("Inserting a Serial Number")
        .type("?MODSERIALNO", std::string(45, 'X'))
        .press("?OK");
    klvap::EditSerialNo();
    script.verify_done();
  }
  EXPECT_EQ(clip(klvap::invoices::ModSerialNo), std::string(40, 'X'));
  {
    BoxDriver script;
    script.then([](Window& w) { EXPECT_EQ(clip(w.control("?MODSERIALNO").shown()), std::string(40, 'X')); })
        .type("?MODSERIALNO", "SN-2")
        .press("?OK");
    klvap::EditSerialNo();
    script.verify_done();
  }
  EXPECT_EQ(clip(klvap::invoices::ModSerialNo), "SN-2");
  {
    BoxDriver script;
    script.press("?CANCEL");
    klvap::EditSerialNo();
    script.verify_done();
  }
  EXPECT_EQ(clip(klvap::invoices::ModSerialNo), "");
  {
    BoxDriver script;
    script.then([](Window& w) { EXPECT_EQ(clip(w.control("?MODSERIALNO").shown()), ""); }).press("?OK");
    klvap::EditSerialNo();
    script.verify_done();
  }
}

}  // namespace

}  // namespace invoices_po_text_serial_test
