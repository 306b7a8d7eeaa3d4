// The recalculation's year dialog: last year proposed in any month, the year and the
// choice left for the caller, no file changed.
#include "klvap/tax1099/RecalcYTD.hpp"

#include <gtest/gtest.h>

#include "klvap/tax1099/Module1099.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_RecalcYTD_test {

namespace {

using klvap::tax1099::Module;

TEST(RecalcYTD, ProposesLastYearAndKeepsTheChoice) {
  for (int month : {1, 12}) {
    klv::rt::fix_clock(klv::rt::date(month, 15, 2026), 1);
    klv::ui::ScriptDriver s;
    s.expect_window("Recalculate Balances")
        .then([](klv::ui::Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?RecalcYear").shown()), "2025"); })
        .type("?RecalcYear", "2023")
        .press("?Proceed");
    klvap::tax1099::RecalcYTD();
    s.verify_done();
    EXPECT_EQ(Module().RecalcYear, 2023);
    EXPECT_EQ(Module().RecalcChoice, 1);
  }
  klv::ui::ScriptDriver s;
  s.press("?Cancel");
  klvap::tax1099::RecalcYTD();
  s.verify_done();
  EXPECT_EQ(Module().RecalcChoice, 0);
  klv::rt::release_clock();
}

}  // namespace

}  // namespace tax1099_RecalcYTD_test
