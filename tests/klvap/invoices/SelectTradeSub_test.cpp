// The "Invoice Type" window: its first focus follows the batch's default type, the arrow
// keys move between the types that can be entered, and Esc chooses none.
#include "klvap/invoices/SelectTradeSub.hpp"

#include "batch_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_SelectTradeSub_test {
using namespace ::batch_test;

namespace batch_test {
namespace {

namespace MOD = klvap::invoices::MOD;
namespace Key = klv::ui::Key;

class SelectTradeSubTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    for (const char* n : {"UpdateAPSubInvoice", "UpdateAPRetInvoice"}) klvap::Link(n, [] {});
  }
};

TEST_F(SelectTradeSubTest, TheBatchsTypeHasTheFocusAndTheArrowsMoveRound) {
  struct Case {
    const char* batch_type;
    const char* focused;
    int key;
    const char* chosen;
  };
  for (const Case& c : {Case{"S", "?SUBCONTRACT", Key::Down, "R"}, Case{"R", "?RETENTION", Key::Down, "T"},
                        Case{"T", "?TRADE", Key::Up, "R"}, Case{"", "?TRADE", Key::Down, "S"}}) {
    MOD::BatchInvoiceType = c.batch_type;
    ScriptDriver script;
    std::string pressed;
    script.then([&](Window& w) { EXPECT_EQ(w.focus()->equate(), c.focused) << c.batch_type; })
        .key(c.key)
        .then([&](Window& w) { pressed = w.focus()->equate(); })
        .key(Key::Enter);
    klvap::SelectTradeSub();
    script.verify_done();
    EXPECT_EQ(clip(MOD::InvoiceType), c.chosen) << c.batch_type << " " << pressed;
  }
  ScriptDriver esc;
  esc.key(Key::Esc);
  klvap::SelectTradeSub();
  esc.verify_done();
  EXPECT_EQ(clip(MOD::InvoiceType), "");
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
}

}  // namespace
}  // namespace batch_test

}  // namespace invoices_SelectTradeSub_test
