// The "Posted Invoice Analysis" formats window and its format form through the script
// driver: a new format's defaults, the controls each choice enables, the pay-status dialog
// that OK opens without a pay status (each button), the payable accounts' copy and picker,
// Save and View (the list mode the dispatcher is handed, a co-payee format printed), and
// the window's View and Print with the format's user-defined test flags. The printouts are
// recording stand-ins in the link table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/linked.hpp"
#include "klvap/aging/AgingFormats.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::ui::ScriptDriver;
using klv::ui::Window;
using klvap::aging::Aging;

const char* const Printouts[] = {"PrintAPAgingStandardMultiJob", "PrintAPAgingDetail", "PrintAPAgingSummary",
                                 "PrintAPAgingTotals",           "PrintAPAged",        "PrintAPCoPay",
                                 "PrintCashReq"};

// The printouts replaced by stand-ins noting the list mode they were started with; the
// procedures linked before are put back at the end.
class StandIns {
 public:
  struct Call {
    std::string name;
    int listOnly;
    int vendorTests, jobTests;
  };
  std::vector<Call> calls;
  StandIns() {
    for (const char* name : Printouts) {
      kept_.push_back(klvap::Linked(name));
      klvap::Link(name, [this, name] {
        calls.push_back({name, Aging().ListOnly, Aging().AgingHasVendorTests, Aging().AgingHasJobTests});
      });
    }
  }
  ~StandIns() {
    for (std::size_t i = 0; i < kept_.size(); ++i) klvap::Link(Printouts[i], kept_[i]);
  }
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;

 private:
  std::vector<klvap::LinkedProcedure> kept_;
};

class AgingFormatsTest : public klv_test::CompanyTest {
 protected:
  AgingFormatsTest() : klv_test::CompanyTest("klvagfmt") {}
  const klv::rt::Date today = klv::rt::date(6, 15, 2026);

  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klv::rt::fix_clock(today, 0);
    USERID = "TST";
    GENERIC = 0;
    GLO::PrintPreview = 1;
    USERFILE.clear();
    USR.UserID = "TST";
    USR.AccessFlags = "11111111111111111111";
    ASSERT_EQ(USERFILE.add(), 0);
    for (int p = 1; p <= 3; ++p) {
      GLFISCAL.clear();
      GLF.FiscalPeriod = static_cast<klv::rt::Short>(p);
      GLF.Label = "P0" + std::to_string(p);
      ASSERT_EQ(GLFISCAL.add(), 0);
    }
    account("2000", "L");
    account("2100", "L");
    account("1000", "B");
    Aging().ListOnly = 0;
  }
  void TearDown() override {
    Aging().ListOnly = 0;
    klv::rt::release_clock();
    klv_test::CompanyTest::TearDown();
  }
  static void account(const char* number, const char* type) {
    GLMASTER.clear();
    GLM.Account = number;
    GLM.AccountType = type;
    GLM.Description = std::string("Account ") + number;
    ASSERT_EQ(GLMASTER.add(), 0);
  }
  // A stored format of `code` with the form's defaults, left in the buffer.
  static void format(const char* title, const char* code) {
    APLIMITS.clear();
    APL.Report = "Posted Invoice Analysis";
    APL.ReportTitle = title;
    APL.UserID = "TST";
    APL.ReportFormat = code;
    APL.PayStatusOpen = APL.PayStatusReady = 1;
    APL.InvoiceType = "B";
    APL.JobNonJob = "B";
    APL.CostCodeTo = "A";
    APL.PrintOrder = "B";
    APL.Orientation = "P";
    APL.LabelFormat = "User";
    ASSERT_EQ(APLIMITS.add(), 0);
  }
  static void read_format(const char* title) {
    APLIMITS.clear();
    APL.Report = "Posted Invoice Analysis";
    APL.ReportTitle = title;
    ASSERT_EQ(APLIMITS.get(APLIMITS.KeyReport), 0) << title;
  }
  static void change_form() {
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPAgingLimits();
  }
};

TEST_F(AgingFormatsTest, ANewFormatSavedAtOnceHasTheFamilysDefaults) {
  ScriptDriver s;
  s.expect_window("Posted Invoice Analysis")
      .press("?Insert")
      .expect_window("Inserting a Posted Invoice Analysis  (New)")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?APL:ReportFormat").shown(), "Standard");
        EXPECT_FALSE(w.control("?APL:RetentionInApprovedAmount").hidden);
        EXPECT_FALSE(w.control("?APL:PayStatusAsOf").enabled());
        EXPECT_FALSE(w.control("?APL:DateLimitType:Radio1").enabled());
        EXPECT_FALSE(w.control("?APL:DateFrom").enabled());
        EXPECT_FALSE(w.control("?APL:FPFrom").enabled());
        EXPECT_FALSE(w.control("?APL:NameFrom").enabled());
        EXPECT_TRUE(w.control("?APL:VendorFrom").hidden);
        EXPECT_TRUE(w.control("?APL:AccountFrom").hidden);
        EXPECT_TRUE(w.control("?EditAccountList").hidden);
        EXPECT_FALSE(w.control("?JobGroup").hidden);
      })
      .type("?APL:ReportTitle", "Everything open")
      .press("?OK")
      .expect_window("Posted Invoice Analysis")
      .press("?Close");
  klvap::BrowseAPAgingLimits();
  s.verify_done();
  read_format("Everything open");
  EXPECT_EQ(APL.ReportFormat.str(), "St");
  EXPECT_EQ(APL.PayStatusOpen, 1);
  EXPECT_EQ(APL.PayStatusReady, 1);
  EXPECT_EQ(APL.PayStatusPaid, 0);
  EXPECT_EQ(APL.DateLimitType.str(), "I");
  EXPECT_EQ(APL.SelectedDates, 0);
  EXPECT_EQ(APL.InvoicePrintOrder.str(), "P");
  EXPECT_EQ(clip(APL.CostCodeTo.str()), "A");
  EXPECT_EQ(APL.SelectedVendors, 0);
  EXPECT_EQ(APL.SelectedJobs, 0);
  EXPECT_EQ(APL.DuplicateNumber, 0);
  EXPECT_EQ(APL.InvoiceType.str(), "B");
  EXPECT_EQ(APL.PrintOrder.str(), "B");
  EXPECT_EQ(APL.JobNonJob.str(), "B");
  EXPECT_EQ(clip(APL.LabelFormat.str()), "User");
  EXPECT_EQ(APL.Orientation.str(), "P");
  EXPECT_EQ(APL.BarColor, 14155735);
  EXPECT_EQ(clip(APL.UserID.str()), "TST");
  EXPECT_EQ(APL.ModifyDate, today);
}

TEST_F(AgingFormatsTest, TheChoicesEnableWhatTheyGovern) {
  format("Rules", "St");
  ScriptDriver s;
  s.expect_window("Changing a Posted Invoice Analysis  (Rules)")
      .tick("?APL:PayStatusPaid")
      .then([](Window& w) { EXPECT_TRUE(w.control("?APL:PayStatusAsOf").enabled()); })
      .tick("?APL:SelectedDates")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?APL:DateLimitType:Radio2").enabled());
        EXPECT_FALSE(w.control("?APL:LabelFormat").enabled());
        EXPECT_TRUE(w.control("?APL:DateFrom").enabled());
      })
      .choose("?APL:DateLimitType", "Limit by Due Date:")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?APL:LabelFormat").enabled());
        EXPECT_TRUE(w.control("?APL:DateTo").enabled());
      })
      .choose("?APL:LabelFormat", "31-60")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?APL:DateFrom").enabled());
        EXPECT_FALSE(w.control("?CalendarTo").enabled());
      })
      .choose("?APL:LabelFormat", "User")
      .then([](Window& w) { EXPECT_TRUE(w.control("?APL:DateFrom").enabled()); })
      .tick("?APL:SelectedFP")
      .then([](Window& w) { EXPECT_TRUE(w.control("?APL:FPTo").enabled()); })
      .tick("?APL:SelectedRef")
      .then([](Window& w) { EXPECT_TRUE(w.control("?APL:NameTo").enabled()); })
      .choose("?APL:ReportFormat", "Aged Open")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?APL:PayStatusPaid").enabled());
        EXPECT_TRUE(w.control("?APL:PayStatusPaid").checked);  // keeps its tick
        EXPECT_TRUE(w.control("?APL:PayStatusAsOf").enabled());
        EXPECT_TRUE(w.control("?APL:RetentionInApprovedAmount").hidden);
      })
      .choose("?APL:ReportFormat", "Totals Only")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?APL:SeparateByJob").text, "Total For Each New Job");
        EXPECT_TRUE(w.control("?APL:PayStatusPaid").enabled());
      })
      .choose("?APL:ReportFormat", "Co-Payee")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?APL:SeparateByJob").text, "Separate Reports By Job");
        for (const char* c : {"?APL:PayStatusOpen", "?APL:InvoicePrintOrder:Radio1", "?APL:DateLimitType:Radio2",
                              "?APL:SeparateByJob", "?APL:VendorsWithNoInvoices", "?APL:RetentionInAging",
                              "?APL:SelectedCostCodes", "?APL:PrintOrder:Radio1"})
          EXPECT_FALSE(w.control(c).enabled()) << c;
        EXPECT_TRUE(w.control("?APL:DateLimitType:Radio1").enabled());
        EXPECT_TRUE(w.control("?APL:PayStatusOpen").checked);
      })
      .choose("?APL:ReportFormat", "Detail")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?APL:PayStatusOpen").enabled());
        EXPECT_TRUE(w.control("?APL:VendorsWithNoInvoices").enabled());
      })
      .choose("?APL:JobNonJob", "Non Job Invoices Only")
      .then([](Window& w) { EXPECT_FALSE(w.control("?APL:SelectedJobs:Radio2").enabled()); })
      .choose("?APL:JobNonJob", "Both")
      .then([](Window& w) { EXPECT_TRUE(w.control("?APL:SelectedJobs:Radio2").enabled()); })
      .press("?Cancel");
  change_form();
  s.verify_done();
}

TEST_F(AgingFormatsTest, OkWithoutAPayStatusAsksForOne) {
  struct Case {
    const char* button;
    int open, ready, paid, held;
  };
  const Case cases[] = {
      {"?OpenReady", 1, 1, 0, 0},
      {"?Paid", 0, 0, 1, 0},
      {"?Unposted", 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    const std::string title = std::string("No status ") + c.button;
    format(title.c_str(), "Su");
    APL.PayStatusOpen = APL.PayStatusReady = 0;
    ASSERT_EQ(APLIMITS.put(), 0);
    ScriptDriver s;
    s.press("?OK")
        .expect_window("Posted Invoice Analysis")
        .then([](Window& w) {
          EXPECT_EQ(w.control("?Text1").text, "Please select a default pay status.");
          EXPECT_EQ(w.control("?Text2").text, "No listing is possible without selecting a pay status.");
        })
        .press(c.button);
    change_form();
    s.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    read_format(title.c_str());
    EXPECT_EQ(APL.PayStatusOpen, c.open);
    EXPECT_EQ(APL.PayStatusReady, c.ready);
    EXPECT_EQ(APL.PayStatusPaid, c.paid);
    EXPECT_EQ(APL.PayStatusUnposted, c.held);
  }
}

TEST_F(AgingFormatsTest, OtherOrClosingTheDialogKeepsTheFormOpenAndOffersHelp) {
  format("Undecided", "St");
  APL.PayStatusOpen = APL.PayStatusReady = 0;
  ASSERT_EQ(APLIMITS.put(), 0);
  ScriptDriver s;
  s.press("?OK")
      .expect_window("Posted Invoice Analysis")
      .press("?Other")
      .answer("&No", "Would you like to view the help file?")
      .expect_window("Changing a Posted Invoice Analysis  (Undecided)")
      .press("?OK")
      .expect_window("Posted Invoice Analysis")
      .close_window()
      .answer("&Yes", "Would you like to view the help file?")
      .expect_window("Changing a Posted Invoice Analysis  (Undecided)")
      .press("?Cancel");
  change_form();
  s.verify_done();
  EXPECT_EQ(s.help_shown(), std::vector<std::string>{"UpdateAPAgingLimits"});
  read_format("Undecided");
  EXPECT_EQ(APL.PayStatusOpen + APL.PayStatusReady + APL.PayStatusPaid + APL.PayStatusUnposted, 0);
}

TEST_F(AgingFormatsTest, ThePayStatusDialogKeepsAFiscalPeriod) {
  format("Period", "St");
  APL.PayStatusOpen = APL.PayStatusReady = 0;
  APL.RefFrom = 2;
  ASSERT_EQ(APLIMITS.put(), 0);
  ScriptDriver s;
  s.press("?OK")
      .expect_window("Posted Invoice Analysis")
      .then([](Window& w) {
        EXPECT_EQ(clip(w.control("?Period").shown()), "2");
        EXPECT_EQ(clip(w.control("?Label").shown()), "P02");
      })
      .type("?Period", "9")  // no such period: the last one is taken on Refresh
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?Label").shown()), ""); })
      .press("?Refresh")
      .then([](Window& w) {
        EXPECT_EQ(clip(w.control("?Period").shown()), "3");
        EXPECT_EQ(clip(w.control("?Label").shown()), "P03");
      })
      .press("?Paid");
  change_form();
  s.verify_done();
  read_format("Period");
  EXPECT_EQ(APL.RefFrom.dec().to_string(), "3");
  EXPECT_EQ(APL.PayStatusPaid, 1);
}

TEST_F(AgingFormatsTest, PayableAccountsCopyFromToAndAnUnknownOneOpensThePayablePicker) {
  format("Accounts", "St");
  APL.DuplicateNumber = 1;
  ASSERT_EQ(APLIMITS.put(), 0);
  ScriptDriver s;
  s.type("?APL:AccountFrom", "2000")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?APL:AccountTo").shown()), "2000"); })
      .type("?APL:AccountTo", "2999")
      .expect_window("Select an Account")
      .then([](Window& w) { EXPECT_EQ(w.control("?List").row_count(), 2); })  // liabilities only
      .close_window()
      .expect_window("Changing a Posted Invoice Analysis  (Accounts)")
      .then([](Window& w) { ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?APL:AccountTo"); })
      .type("?APL:AccountTo", "2100")
      .press("?OK");
  change_form();
  s.verify_done();
  read_format("Accounts");
  EXPECT_EQ(clip(APL.LienCPFilename.str()), "2000");
  EXPECT_EQ(clip(APL.LienUPFilename.str()), "2100");
}

TEST_F(AgingFormatsTest, SaveAndViewStoresTheFormatAndListsOrPrintsIt) {
  struct Case {
    const char* code;
    const char* printout;
    int listOnly;
  };
  const Case cases[] = {
      {"Su", "PrintAPAgingStandardMultiJob", 2},
      {"Ag", "PrintAPAged", 4},
      {"Co", "PrintAPCoPay", 0},  // saved and printed: a co-payee format has no list
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string title = std::string("View ") + c.code;
    format(title.c_str(), c.code);
    StandIns stand;
    ScriptDriver s;
    s.tick("?APL:SelectedInvoices")
        .press("?SaveAndView")
        .then([&](Window& w) {
          EXPECT_EQ(w.title, "Changing a Posted Invoice Analysis  (" + title + ")");  // still open
          ASSERT_EQ(stand.calls.size(), 1u);
          EXPECT_EQ(stand.calls[0].name, c.printout);
          EXPECT_EQ(stand.calls[0].listOnly, c.listOnly);
          EXPECT_EQ(Aging().ListOnly, 0);
        })
        .press("?Cancel");
    change_form();
    s.verify_done();
    read_format(title.c_str());
    EXPECT_EQ(APL.SelectedInvoices, 1);  // stored before the run
  }
}

TEST_F(AgingFormatsTest, TheWindowsViewListsByFormatAndPrintPrints) {
  format("A totals", "To");
  format("B co-payees", "Co");
  LIMLIST.clear();
  LL.LimitFile = "APLimits";
  LL.LimitID = static_cast<klv::rt::Long>(APL.LimitID);
  LL.LimitType = "JCHeaderUD";
  ASSERT_EQ(LIMLIST.add(), 0);
  StandIns stand;
  ScriptDriver s;
  s.expect_window("Posted Invoice Analysis")
      .select_row("?List", "A totals")
      .press("?View")
      .press("?Print")
      .select_row("?List", "B co-payees")
      .press("?View")
      .press("?Close");
  klvap::BrowseAPAgingLimits();
  s.verify_done();
  ASSERT_EQ(stand.calls.size(), 3u);
  EXPECT_EQ(stand.calls[0].name, "PrintAPAgingStandardMultiJob");
  EXPECT_EQ(stand.calls[0].listOnly, 5);
  EXPECT_EQ(stand.calls[0].jobTests, 0);
  EXPECT_EQ(stand.calls[1].name, "PrintAPAgingTotals");  // Print after a View prints
  EXPECT_EQ(stand.calls[1].listOnly, 0);
  EXPECT_EQ(stand.calls[2].name, "PrintAPCoPay");  // a co-payee format viewed is printed
  EXPECT_EQ(stand.calls[2].listOnly, 0);
  EXPECT_EQ(stand.calls[2].jobTests, 1);
  EXPECT_EQ(stand.calls[2].vendorTests, 0);
}

TEST_F(AgingFormatsTest, ViewOnAnEmptyListLeavesNoListModeBehind) {
  StandIns stand;
  ScriptDriver s;
  s.expect_window("Posted Invoice Analysis")
      .press("?View")
      .answer("&OK", "without first creating")
      .press("?Close");
  klvap::BrowseAPAgingLimits();
  s.verify_done();
  EXPECT_TRUE(stand.calls.empty());
  EXPECT_EQ(Aging().ListOnly, 0);
}

TEST_F(AgingFormatsTest, WithoutJobCostTheJobAndVendorTypeChoicesAreHiddenAndKept) {
  GENERIC = 1;
  format("Generic", "St");
  APL.JobNonJob = "J";
  APL.PrintOrder = "S";
  ASSERT_EQ(APLIMITS.put(), 0);
  ScriptDriver s;
  s.then([](Window& w) {
     for (const char* c : {"?APL:JobNonJob", "?JobGroup", "?InvoiceTypeGroup", "?APL:PrintOrder"})
       EXPECT_TRUE(w.control(c).hidden) << c;
   })
      .press("?OK");
  change_form();
  s.verify_done();
  read_format("Generic");
  EXPECT_EQ(APL.JobNonJob.str(), "J");
  EXPECT_EQ(APL.PrintOrder.str(), "S");
}

}  // namespace
