// The 1099 printing options window: the year it opens on, the options row made once and
// kept, the list of the year's 1099 vendors (masked ids, NEC in box 1), tags that outlive a
// year change, the refusals before printing and exporting, what printing and the samples
// hand to the form reports, the right to add or change rows, and what Close keeps.
#include "klvap/tax1099/Print1099Setup.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "desk_fixture.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/PRSTATE.hpp"
#include "klvap/linked.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_Print1099Setup_test {

namespace {

using namespace desk_test;
using klv::ui::ScriptDriver;
using klv::ui::Window;
using klvap::tax1099::Module;

// Stand-ins for the windows the desk opens by name, noting what each saw.
class StandIns {
 public:
  explicit StandIns(std::vector<std::string> names) : names_(std::move(names)) {
    for (const auto& n : names_) {
      kept_.push_back(klvap::Linked(n));
      klvap::Link(n, [this, n] {
        calls.push_back(n + " filter=" + klv::rt::clip(REPORTFILTER.str()) + " dummy=" +
                        std::to_string(Module().DummyPrint) + " tags=" + std::to_string(TAGQUE.records()));
      });
    }
  }
  ~StandIns() {
    for (std::size_t i = 0; i < names_.size(); ++i) klvap::Link(names_[i], kept_[i]);
  }
  std::vector<std::string> calls;

 private:
  std::vector<std::string> names_;
  std::vector<klvap::LinkedProcedure> kept_;
};

int this_year() { return klvap::tax1099::DeskYear(klv::rt::today()); }

void open_desk() { klvap::tax1099::Print1099Setup(); }

int options_rows() {
  int n = 0;
  APLIMITS.set();
  while (APLIMITS.next() == 0)
    if (klv::rt::clip(APL.Report.str()) == "1099 Limits") ++n;
  return n;
}

TEST(DeskYear, LastYearInJanuaryAndFebruary) {
  struct Case {
    int month, day, year, expected;
  } cases[] = {{1, 1, 2026, 2025}, {2, 28, 2026, 2025}, {3, 1, 2026, 2026}, {12, 31, 2026, 2026}};
  for (const auto& c : cases)
    EXPECT_EQ(klvap::tax1099::DeskYear(klv::rt::date(c.month, c.day, c.year)), c.expected) << c.month;
}

class Print1099Setup : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    year = this_year();
    add_vendor(10, "Zenith Masonry", 3, 7, "123-45-6789");
    add_vendor(11, "Alder Rentals", 1, 1, "12-3456789");
    add_vendor(12, "Birch Interest", 2, 3, "98-7654321");
    add_vendor(13, "No Forms Supply", 0, 0, "11-1111111");
    add_history(10, year, "4200.00");
    add_history(11, year, "1800.00");
    add_history(12, year - 1, "950.00");
    add_history(13, year, "75.00");
    TAGQUE.free();
    ToggleTag(TAGQUE, 99);  // left from elsewhere: the desk starts untagged
  }
  int year = 0;
};

TEST_F(Print1099Setup, OpensOnTheYearsVendorsByNameWithMaskedIdsAndMakesTheOptionsRowOnce) {
  ScriptDriver s;
  s.expect_window("1099 Printing Options")
      .then([&](Window& w) {
        EXPECT_EQ(TAGQUE.records(), 0);
        EXPECT_EQ(Module().Year, year);
        const auto& list = w.control("?List");
        ASSERT_EQ(list.row_count(), 2);
        EXPECT_EQ(klv::rt::clip(list.cell(1, 3)), "Alder Rentals");
        EXPECT_EQ(klv::rt::clip(list.cell(1, 4)), "XX-XXX6789");
        EXPECT_EQ(klv::rt::clip(list.cell(1, 6)), "MISC");
        EXPECT_EQ(klv::rt::clip(list.cell(2, 3)), "Zenith Masonry");
        EXPECT_EQ(klv::rt::clip(list.cell(2, 4)), "XXX-XX-6789");
        EXPECT_EQ(klv::rt::clip(list.cell(2, 6)), "NEC");
        EXPECT_EQ(klv::rt::clip(klv::rt::left(list.cell(2, 7))), "1");  // NEC: box 1 whatever is stored
        EXPECT_TRUE(w.control("?APL:LabelFormat").disabled);
      })
      .close_window();
  open_desk();
  s.verify_done();
  EXPECT_EQ(s.transcript_text().find("3456789"), std::string::npos);
  ASSERT_EQ(options_rows(), 1);
  EXPECT_EQ(klv::rt::clip(APL.ReportTitle.str()), "Limit for Printing 1099s");
  EXPECT_EQ(klv::rt::clip(APL.JobTo.str()), "Normal");

  APL.InvoicePrintOrder = "N";
  APL.NameTo = "";
  ASSERT_EQ(APLIMITS.put(), 0);
  ScriptDriver again;
  again
      .then([](Window& w) {
        EXPECT_EQ(klv::rt::clip(APL.InvoicePrintOrder.str()), "A");
        EXPECT_EQ(klv::rt::clip(w.control("?APL:NameTo").shown()), "Normal");
      })
      .close_window();
  open_desk();
  again.verify_done();
  EXPECT_EQ(options_rows(), 1);
}

// A new options row takes the company's tax state (not its address state) as the payer's
// state, with the state's id from the payroll state table when it has a row; a row made
// earlier is never changed by it.
TEST_F(Print1099Setup, ANewOptionsRowTakesTheCompanysTaxStateAndItsStateId) {
  struct Case {
    const char* taxState;
    bool stateRow;
    const char* payerState;
    const char* stateId;
  } cases[] = {{"OR", true, "OR", "0123456-7"}, {"WA", false, "WA", ""}, {"", true, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taxState);
    APLIMITS.set();
    while (APLIMITS.next() == 0) ASSERT_EQ(APLIMITS.remove(), 0);
    PRSTATE.set();
    while (PRSTATE.next() == 0) ASSERT_EQ(PRSTATE.remove(), 0);
    if (c.stateRow) {
      PRSTATE.clear();
      PRS.StateID = c.taxState;
      PRS.CompanyStateID = "0123456-7";
      ASSERT_EQ(PRSTATE.add(), 0);
    }
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.State = "ID";
    SYS.TaxState = c.taxState;
    ASSERT_EQ(SYSTEMS.put(), 0);
    SYSTEMS.clear();

    ASSERT_TRUE(klvap::tax1099::Fetch1099Options().empty());
    EXPECT_EQ(klv::rt::clip(APL.ReportFormat.str()), c.payerState);
    EXPECT_EQ(klv::rt::clip(APL.NameFrom.str()), c.stateId);
    ASSERT_EQ(options_rows(), 1);

    APL.ReportFormat = "NV";
    APL.NameFrom = "typed";
    ASSERT_EQ(APLIMITS.put(), 0);
    ASSERT_TRUE(klvap::tax1099::Fetch1099Options().empty());
    EXPECT_EQ(klv::rt::clip(APL.ReportFormat.str()), "NV");
    EXPECT_EQ(klv::rt::clip(APL.NameFrom.str()), "typed");
  }
}

TEST_F(Print1099Setup, TagsOutliveAYearChangeAndTheRefusalsComeBeforeAnyPrint) {
  StandIns forms({"Print1099NEC", "Print1099Misc", "Print1099IntLaser", "Print1096"});
  ScriptDriver s;
  s.press("?PrintForms")
      .answer("&OK", "Please tag one or more vendors for 1099 printing.")
      .press("?TagAll")
      .then([](Window&) { EXPECT_EQ(TAGQUE.records(), 2); })
      .type("?MOD:Year", std::to_string(year - 1))
      .then([](Window& w) {
        ASSERT_EQ(w.control("?List").row_count(), 1);
        EXPECT_EQ(klv::rt::clip(w.control("?List").cell(1, 3)), "Birch Interest");
        EXPECT_EQ(TAGQUE.records(), 2);
      })
      .select_row("?List", 1)  // a click in the tag column tags
      .then([](Window&) { EXPECT_EQ(TAGQUE.records(), 3); })
      .tick("?APL:PayStatusPaid")
      .press("?PrintForms")
      .answer("&OK", "Please select to print either at least one |form type to print.")
      .close_window();
  open_desk();
  s.verify_done();
  EXPECT_TRUE(forms.calls.empty());
}

TEST_F(Print1099Setup, PrintingSavesTheOptionsAndMinimumAndHandsTheRowToTheForms) {
  StandIns forms({"Print1099NEC", "Print1099Misc", "Print1099IntLaser", "Print1096"});
  ScriptDriver s;
  s.type("?Minimum", "600")
      .click("?List", klv::ui::Key::MouseLeft, 2, 3)
      .press("?Tag")
      .tick("?APL:PayStatusOpen")
      .then([](Window& w) { EXPECT_FALSE(w.control("?APL:LabelFormat").disabled); })
      .choose("?APL:LabelFormat", "Lower")
      .press("?PrintForms")
      .close_window();
  open_desk();
  s.verify_done();
  ASSERT_EQ(forms.calls.size(), 1u);
  EXPECT_EQ(forms.calls[0], "Print1099NEC filter=" + std::to_string(APL.LimitID) + " dummy=0 tags=1");
  SYSTEMS.set();
  ASSERT_EQ(SYSTEMS.next(), 0);
  EXPECT_EQ(SYS.MinimumAmount1099, (klv::rt::Decimal<15, 2>(600)));
  ASSERT_TRUE(klvap::tax1099::Fetch1099Options().empty());
  EXPECT_EQ(APL.PayStatusOpen, 1);
  EXPECT_EQ(klv::rt::clip(APL.LabelFormat.str()), "Lower");
}

TEST_F(Print1099Setup, AnAlignmentSampleNeedsNoTagAndLeavesTheTags) {
  StandIns forms({"Print1099NEC", "Print1099Misc", "Print1099IntLaser"});
  Module().Total1099 = 5;
  ScriptDriver s;
  s.press("?AlignMisc").press("?AlignInt").close_window();
  open_desk();
  s.verify_done();
  ASSERT_TRUE(klvap::tax1099::Fetch1099Options().empty());
  const std::string filter = std::to_string(APL.LimitID);
  EXPECT_EQ(forms.calls, (std::vector<std::string>{"Print1099Misc filter=" + filter + " dummy=1 tags=0",
                                                   "Print1099IntLaser filter=" + filter + " dummy=1 tags=0"}));
  EXPECT_EQ(Module().Total1099, (klv::rt::Decimal<15, 2>(0)));
}

TEST_F(Print1099Setup, AddAndChangeNeedTheRightToChangeVendors) {
  USERID = "CLK";
  ScriptDriver s;
  s.press("?Insert")
      .answer("&OK", "This user is not allowed to make changes|to Vendor records.")
      .press("?Change")
      .answer("&OK", "This user is not allowed to make changes|to Vendor records.")
      .close_window();
  open_desk();
  s.verify_done();

  USERID = "ADM";
  ScriptDriver change;
  change.double_click("?List", 1)
      .expect_window("Changing a Vendor Record")
      .type("?APH:Amount", "1900")
      .press("?OK")
      .then([](Window& w) { EXPECT_NE(w.control("?List").cell(1, 5).find("1,900.00"), std::string::npos); })
      .close_window();
  open_desk();
  change.verify_done();
}

TEST_F(Print1099Setup, CloseKeepsTheOptionsAndMinimumAndTheCloseBoxDoesNot) {
  ScriptDriver s;
  s.type("?Minimum", "10").tick("?APL:PayStatusReady").close_window();
  open_desk();
  s.verify_done();
  SYSTEMS.set();
  ASSERT_EQ(SYSTEMS.next(), 0);
  EXPECT_TRUE(SYS.MinimumAmount1099.is_zero());
  ASSERT_TRUE(klvap::tax1099::Fetch1099Options().empty());
  EXPECT_EQ(APL.PayStatusReady, 0);

  ScriptDriver close;
  close.type("?Minimum", "10").tick("?APL:PayStatusReady").press("?Close");
  open_desk();
  close.verify_done();
  SYSTEMS.set();
  ASSERT_EQ(SYSTEMS.next(), 0);
  EXPECT_EQ(SYS.MinimumAmount1099, (klv::rt::Decimal<15, 2>(10)));
  ASSERT_TRUE(klvap::tax1099::Fetch1099Options().empty());
  EXPECT_EQ(APL.PayStatusReady, 1);
}

TEST_F(Print1099Setup, TheExportNeedsATagAndSavesTheMinimum) {
  ScriptDriver s;
  s.press("?Export")
      .answer("&OK", "Please tag at least one vendor for exporting.")
      .type("?Minimum", "600")
      .press("?TagAll")
      .press("?Export")
      .expect_window("1099 File Export")
      .then([&](Window&) {
        EXPECT_EQ(TAGQUE.records(), 2);
        SYSTEMS.set();
        ASSERT_EQ(SYSTEMS.next(), 0);
        EXPECT_EQ(SYS.MinimumAmount1099, (klv::rt::Decimal<15, 2>(600)));
      })
      .close_window()
      .close_window();
  open_desk();
  s.verify_done();
}

}  // namespace

}  // namespace tax1099_Print1099Setup_test
