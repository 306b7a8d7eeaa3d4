// The aging dispatcher with recording stand-ins in the link table: which printout each
// list mode and format code reaches, the format read again after it, the cash projection
// after printed runs only, ListOnly back to 0, and the managed-jobs limit with its notice
// as the user's access flags ask.
#include <string>
#include <vector>

#include "aging_printout_fixture.hpp"
#include "klvap/aging/PrintAPAgingServer.hpp"
#include "klvap/linked.hpp"
#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/PREMP.hpp"
#include "platform/ui/script_driver.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_print_ap_aging_server_test {

namespace {

using namespace aging_test;
using klvap::aging::Aging;
using klv::rt::clip;

const char* const Printouts[] = {"PrintAPAgingStandardMultiJob", "PrintAPAgingDetail", "PrintAPAgingSummary",
                                 "PrintAPAgingTotals",           "PrintAPAged",        "PrintAPCoPay",
                                 "PrintCashReq"};

// Stand-ins for the printouts and the projection that note what they were handed; the
// procedures linked before are put back when the test ends (the whole program runs in one
// process, in any order).
class StandIns {
 public:
  struct Call {
    std::string name;
    int listOnly;
    std::string filter;
    klv::rt::Long manager;
  };
  std::vector<Call> calls;

  StandIns() {
    for (const char* name : Printouts) {
      kept_.push_back(klvap::Linked(name));
      klvap::Link(name, [this, name] {
        calls.push_back({name, Aging().ListOnly, klv::rt::clip(REPORTFILTER.str()), Aging().AgingManagerID});
        APL.ReportTitle = "changed by the printout";
      });
    }
  }
  ~StandIns() {
    for (std::size_t i = 0; i < kept_.size(); ++i) klvap::Link(Printouts[i], kept_[i]);
  }
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& c : calls) n.push_back(c.name);
    return n;
  }

 private:
  std::vector<klvap::LinkedProcedure> kept_;
};

class AgingServerTest : public AgingPrintoutTest {
 protected:
  AgingServerTest() : AgingPrintoutTest("klvagsrv", "St") {}
  void SetUp() override {
    AgingPrintoutTest::SetUp();
    APL.ReportTitle = "Open payables";
    store_format();
  }
  // Runs the dispatcher on the stored format with `code` and the projection switch.
  static void run(int listOnly, const char* code, bool projection = false) {
    APL.ReportFormat = code;
    APL.VendorsWithNoInvoices = projection ? 1 : 0;
    APL.ReportTitle = "Open payables";
    ASSERT_EQ(APLIMITS.put(), 0);
    REPORTFILTER = "";
    Aging().ListOnly = static_cast<klv::rt::Byte>(listOnly);
    klvap::PrintAPAgingServer();
  }
};

TEST_F(AgingServerTest, ListModeAndFormatCodeChooseThePrintout) {
  struct Case {
    int listOnly;
    const char* code;
    const char* printout;  // "" none
  };
  const Case cases[] = {
      {0, "De", "PrintAPAgingDetail"},
      {0, "Su", "PrintAPAgingSummary"},
      {0, "To", "PrintAPAgingTotals"},
      {0, "Ag", "PrintAPAged"},
      {0, "St", "PrintAPAgingStandardMultiJob"},
      {0, "Co", "PrintAPCoPay"},
      {0, "su", ""},  // the letters as stored: case counts
      {0, "XX", ""},
      {1, "Su", "PrintAPAgingStandardMultiJob"},  // a summary viewed on screen
      {2, "Su", "PrintAPAgingStandardMultiJob"},
      {3, "Co", "PrintAPAgingStandardMultiJob"},
      {5, "To", "PrintAPAgingStandardMultiJob"},
      {4, "St", "PrintAPAged"},
      {4, "xx", "PrintAPAged"},
      {6, "De", "PrintAPAgingDetail"},  // the open-as-of values print as any other
      {7, "Co", "PrintAPCoPay"},
      {9, "Ag", "PrintAPAged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.listOnly) + " " + c.code);
    StandIns stand;
    run(c.listOnly, c.code);
    const std::vector<std::string> expected =
        *c.printout ? std::vector<std::string>{c.printout} : std::vector<std::string>{};
    EXPECT_EQ(stand.names(), expected);
    for (const auto& call : stand.calls) {
      EXPECT_EQ(call.listOnly, c.listOnly);  // the printout reads the list mode
      EXPECT_EQ(call.filter, std::to_string(APL.LimitID));
    }
    EXPECT_EQ(Aging().ListOnly, 0);
    EXPECT_EQ(clip(REPORTFILTER.str()), std::to_string(APL.LimitID));
    // The format as stored, whatever the printout left in the buffer.
    EXPECT_EQ(clip(APL.ReportTitle.str()), "Open payables");
    EXPECT_EQ(APL.ReportFormat.str(), c.code);
  }
}

TEST_F(AgingServerTest, CashProjectionFollowsPrintedRunsThatAskForIt) {
  struct Case {
    int listOnly;
    const char* code;
    bool projection;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {0, "St", true, {"PrintAPAgingStandardMultiJob", "PrintCashReq"}},
      {0, "Ag", false, {"PrintAPAged"}},
      {2, "Su", true, {"PrintAPAgingStandardMultiJob"}},  // a list view only
      {4, "Ag", true, {"PrintAPAged"}},
      {0, "Zz", true, {"PrintCashReq"}},  // nothing printed, the projection still follows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.listOnly) + " " + c.code);
    StandIns stand;
    run(c.listOnly, c.code, c.projection);
    EXPECT_EQ(stand.names(), c.calls);
    EXPECT_EQ(Aging().ListOnly, 0);
  }
}

TEST_F(AgingServerTest, WithoutAProjectionLinkedAPrintedRunEndsQuietly) {
  StandIns stand;
  const auto projection = klvap::Linked("PrintCashReq");
  klvap::Link("PrintCashReq", {});
  klv::ui::ScriptDriver s;  // no message may be shown
  run(0, "To", true);
  klvap::Link("PrintCashReq", projection);
  EXPECT_TRUE(s.transcript().empty()) << s.transcript_text();
  EXPECT_EQ(stand.names(), std::vector<std::string>{"PrintAPAgingTotals"});
  EXPECT_EQ(PDFFILENAME.str().find("Aging Report.pdf") != std::string::npos, true);
}

TEST_F(AgingServerTest, PaymentSelectionReachesTheDispatcherByName) {
  // The ready-to-pay listing opens "PrintAPAgingServer" from the link table.
  StandIns stand;
  APL.ReportFormat = "St";
  ASSERT_EQ(APLIMITS.put(), 0);
  Aging().ListOnly = 0;
  ASSERT_TRUE(klvap::OpenLinked("PrintAPAgingServer", "The ready to pay listing"));
  EXPECT_EQ(stand.names(), std::vector<std::string>{"PrintAPAgingStandardMultiJob"});
}

class AgingServerManagerTest : public AgingServerTest {
 protected:
  void SetUp() override {
    AgingServerTest::SetUp();
    PREMP.clear();
    PRE.EmployeeID = 5;
    PRE.EmployeeName = "Pat Manager";
    PRE.ManagerFlag2 = 1;
    ASSERT_EQ(PREMP.add(), 0);
    JCMANAGER.clear();
    JCM.JobID = "000150";
    JCM.EmployeeID = 5;
    ASSERT_EQ(JCMANAGER.add(), 0);
    APLIMITS.clear();
    APL.LimitID = static_cast<klv::rt::ULong>(std::stoul(REPORTFILTER.str()));
    ASSERT_EQ(APLIMITS.get(APLIMITS.KeyLimitID), 0);
  }
  static void user(klv::rt::Long employee, const char* flags) {
    USERFILE.clear();
    USR.UserID = "TST";
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.EmployeeID = employee;
    USR.AccessFlags = flags;
    ASSERT_EQ(USERFILE.put(), 0);
  }
};

TEST_F(AgingServerManagerTest, AccessFlagsTwelveAndThirteenSetTheLimitAndTheNotice) {
  struct Case {
    klv::rt::Long employee;
    const char* flags;
    klv::rt::Long limit;
    bool notice;
  };
  const Case cases[] = {
      {5, "11111111111011111111", 5, true},    // limited and told so
      {5, "11111111111001111111", 5, false},   // limited without the notice
      {5, "11111111111021111111", 5, false},
      {5, "11111111111111111111", 0, false},   // not limited: no notice either
      {0, "11111111111011111111", 0, false},   // no employee link
      {7, "11111111111011111111", 0, false},   // the employee is not on file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.flags) + " employee " + std::to_string(c.employee));
    user(c.employee, c.flags);
    StandIns stand;
    klv::ui::ScriptDriver s;
    if (c.notice) s.answer("&Ok", "000150");
    run(0, "Ag");
    s.verify_done();
    EXPECT_EQ(s.messages().size(), c.notice ? 1u : 0u);
    ASSERT_EQ(stand.calls.size(), 1u);
    EXPECT_EQ(stand.calls[0].manager, c.limit);  // decided before the printout runs
    EXPECT_EQ(Aging().AgingManagerID, c.limit);
  }
}

TEST_F(AgingServerManagerTest, AnEmployeeWhoManagesNoJobsIsNoLimit) {
  PRE.ManagerFlag2 = 0;
  ASSERT_EQ(PREMP.put(), 0);
  user(5, "11111111111011111111");
  StandIns stand;
  klv::ui::ScriptDriver s;
  run(0, "De");
  EXPECT_TRUE(s.messages().empty());
  ASSERT_EQ(stand.calls.size(), 1u);
  EXPECT_EQ(stand.calls[0].manager, 0);
}

}  // namespace

}  // namespace aging_print_ap_aging_server_test
