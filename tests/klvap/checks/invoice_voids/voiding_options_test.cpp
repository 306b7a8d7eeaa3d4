// "Voiding Options": the batch number starts at the first batch on each opening, the
// batch group follows the check box, a number not on file opens the batch picker, and the
// reason and the check box are kept between openings.
#include <string>

#include "invoice_void_fixture.hpp"
#include "klvap/checks/voids/GetBatchNumber2.hpp"
#include "klvap/checks/voids/InvoiceVoidModule.hpp"

namespace invoice_void_test {
namespace {

namespace mod = klvap::checks::invoice_voids;

class VoidingOptionsTest : public InvoiceVoidTest {
 protected:
  void SetUp() override {
    InvoiceVoidTest::SetUp();
    AddBatch(7);
    for (auto [id, text] : {std::pair{5, "Void copies"}, {7, "Rent"}}) {
      APBATCH.clear();
      APB.BatchID = static_cast<klv::rt::UShort>(id);
      ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
      APB.Description = text;
      ASSERT_EQ(APBATCH.put(), 0);
    }
    mod::PlaceCopyInBatch = 0;
    GLTRANSDESC = "";
  }
  static std::string Shown(Window& w, const char* equate) { return clip(w.control(equate).shown()); }
};

TEST_F(VoidingOptionsTest, TheBatchIsLookedUpAndTheChoicesAreKept) {
  ScriptDriver first;
  first
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Voiding Options");
        EXPECT_EQ(Shown(w, "?APBatchID"), "5");
        EXPECT_FALSE(w.control("?APBatchID").enabled());
        EXPECT_FALSE(w.control("?LOOKUPBATCH").enabled());
      })
      .type("?GLTRANSDESC", "Vendor sent it twice")
      .tick("?PlaceCopyInBatch")
      .type("?APBatchID", "7")
      .then([](Window& w) { EXPECT_EQ(Shown(w, "?APB:Description"), "Rent"); })
      // Not on file: the picker; a chosen batch replaces the number.
      .type("?APBatchID", "9")
      .expect_window("Select an Invoice Batch")
      .select_row("?BROWSE:1", 1)
      .press("?SELECT:2")
      .then([](Window& w) {
        EXPECT_EQ(Shown(w, "?APBatchID"), "5");
        EXPECT_EQ(Shown(w, "?APB:Description"), "Void copies");
      })
      // Cancelled, the cursor goes back to the number.
      .type("?APBatchID", "12")
      .expect_window("Select an Invoice Batch")
      .press("?CLOSE")
      .then([](Window& w) {
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?APBatchID");
      })
      .press("?CANCEL");
  mod::ProceedFlag = 0;
  klvap::checks::GetBatchNumber2();
  first.verify_done();
  EXPECT_EQ(mod::ProceedFlag, 0);

  // Opened again: the reason and the check box as left, the batch back at the first one.
  ScriptDriver second;
  second
      .then([](Window& w) {
        EXPECT_EQ(Shown(w, "?GLTRANSDESC"), "Vendor sent it twice");
        EXPECT_EQ(Shown(w, "?APBatchID"), "5");
        EXPECT_TRUE(w.control("?APBatchID").enabled());
      })
      .press("?LOOKUPBATCH")
      .expect_window("Select an Invoice Batch")
      .select_row("?BROWSE:1", 2)
      .press("?SELECT:2")
      .press("?PROCEED");
  klvap::checks::GetBatchNumber2();
  second.verify_done();
  EXPECT_EQ(mod::ProceedFlag, 1);
  EXPECT_EQ(mod::APBatchID, 7);
  EXPECT_EQ(mod::PlaceCopyInBatch, 1);
  EXPECT_EQ(clip(GLTRANSDESC), "Vendor sent it twice");
}

}  // namespace
}  // namespace invoice_void_test
