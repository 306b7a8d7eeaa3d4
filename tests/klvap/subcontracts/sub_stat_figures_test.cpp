// The subcontract status figures: which cost lines a format admits (each of the fourteen
// tests, the range bounds), the rows an invoice gives a cost line (the paid cases, back
// charges, several payments, a trade invoice's lines) and the completed-job tolerance.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "klvap/subcontracts/SubStatFigures.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/USERDEF.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "support/company_fixture.hpp"

namespace sub_stat_figures_test {
namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Dec;
using klvap::subcontracts::CostLineSelection;
using klvap::subcontracts::InvoiceRow;
using klvap::subcontracts::InvoiceRows;

Dec D(const char* text) { return *Dec::parse(text); }

class SubStatFiguresTest : public klv_test::CompanyTest {
 protected:
  SubStatFiguresTest() : klv_test::CompanyTest("klvsubfig") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    USERID = "TST";
    job("100000", true);
    job("200000", false);
    vendor(5, true);
    vendor(6, false);
    manager("100000", 7, "Project Manager");
    manager("100000", 8, "Superintendent");
    manager("200000", 7, "Project Manager");
    APLIMITS.clear();
    APL.Report = "Subcontract Report";
    APL.SelectedRef = 1;
    APL.PayStatusUnposted = 1;
    ASSERT_EQ(APLIMITS.add(), 0);
  }
  static void job(const char* id, bool active) {
    JCHEADER.clear();
    JCH.JobID = id;
    JCH.JobName = std::string("Job ") + id;
    JCH.Active = active ? 1 : 0;
    ASSERT_EQ(JCHEADER.add(), 0);
  }
  static void vendor(klv::rt::ULong id, bool active) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = "Vendor " + std::to_string(id);
    APV.Active = active ? 1 : 0;
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  static void manager(const char* jobId, klv::rt::Long employee, const char* position) {
    JCMANAGER.clear();
    JCM.JobID = jobId;
    JCM.EmployeeID = employee;
    JCM.Position = position;
    ASSERT_EQ(JCMANAGER.add(), 0);
  }
  // A cost line in the JCCOST buffer: an admitted subcontract unless the case changes it.
  static void line() {
    JCCOST.clear();
    JCC.JobID = "100000";
    JCC.CostCode = "01-100";
    JCC.EntryMask = "01-100";
    JCC.CostType = "S";
    JCC.GroupCode = "ELE";
    JCC.VendorNo = 5;
    JCC.CurrentBudget = 10000;
  }
  static void list_row(const char* type, klv::rt::Long number, const char* text = "") {
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = static_cast<klv::rt::Long>(APL.LimitID);
    LL.LimitType = type;
    LL.NumericValue = number;
    LL.StringValue = text;
    ASSERT_EQ(LIMLIST.add(), 0);
  }
};

TEST_F(SubStatFiguresTest, EachTestDropsItsLinesInOrder) {
  struct Case {
    const char* what;
    std::function<void()> change;  // on APL and the JCC buffer
    int failed;
  };
  const APLIMITS_Record base = APL;
  const Case cases[] = {
      {"admitted", [] {}, 0},
      {"materials line in a subcontract report", [] { JCC.CostType = "M"; }, 1},
      {"subcontract line in a materials report", [] { APL.DuplicateAmount = 1; }, 1},
      {"materials report keeps a line without vendor", [] { APL.DuplicateAmount = 1; JCC.CostType = "M"; JCC.VendorNo = 0; }, 0},
      {"group code", [] { APL.LabelFormat = "PLB"; }, 2},
      {"inactive job", [] { APL.PayStatusUnposted = 0; JCC.JobID = "200000"; }, 6},
      {"missing job counts as inactive", [] { APL.PayStatusUnposted = 0; JCC.JobID = "999999"; }, 6},
      {"project manager and superintendent both", [] { APL.RefFrom = 7; APL.RefTo = 8; }, 0},
      {"superintendent missing", [] { APL.RefFrom = 7; APL.RefTo = 8; JCC.JobID = "200000"; }, 7},
      {"job range inclusive", [] { APL.SelectedJobs = 1; APL.JobFrom = "100000"; APL.JobTo = "100000"; }, 0},
      {"job range", [] { APL.SelectedJobs = 1; APL.JobFrom = "100001"; APL.JobTo = "199999"; }, 8},
      {"job list", [] { APL.SelectedJobs = 2; }, 8},
      {"cost code range", [] { APL.SelectedCostCodes = 1; APL.CostCodeFrom = "01-200"; APL.CostCodeTo = "09"; }, 9},
      {"cost code range inclusive", [] { APL.SelectedCostCodes = 1; APL.CostCodeFrom = "01-100"; APL.CostCodeTo = "01-100"; }, 0},
      {"no subcontractor", [] { JCC.VendorNo = 0; }, 10},
      {"vendor range 5 to 5", [] { APL.SelectedVendors = 1; APL.VendorFrom = 5; APL.VendorTo = 5; }, 0},
      {"vendor range", [] { APL.SelectedVendors = 1; APL.VendorFrom = 6; APL.VendorTo = 9; }, 11},
      {"vendor list", [] { APL.SelectedVendors = 2; }, 11},
      {"inactive vendor", [] { APL.SelectedRef = 0; JCC.VendorNo = 6; }, 12},
      {"missing vendor counts as inactive", [] { APL.SelectedRef = 0; JCC.VendorNo = 77; }, 12},
      {"no budget and no cost", [] { APL.NonJob = 1; JCC.CurrentBudget = 0; }, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    APL = base;
    line();
    c.change();
    CostLineSelection selection(0);
    EXPECT_EQ(selection.FirstFailed(), c.failed);
  }
  // The lists, the user-defined tests and the manager restriction.
  APL = base;
  APL.SelectedJobs = 2;
  APL.SelectedVendors = 2;
  list_row("JobID", 0, "100000");
  list_row("VendorID", 5);
  line();
  EXPECT_EQ(CostLineSelection(0).FirstFailed(), 0);
  EXPECT_EQ(CostLineSelection(7).FirstFailed(), 0);
  EXPECT_EQ(CostLineSelection(9).FirstFailed(), 14);
  USERDEF.clear();
  USD.File = "APVendor";
  USD.U1 = "Union";
  ASSERT_EQ(USERDEF.add(), 0);
  list_row("APVendorUD", 1, "Yes");
  EXPECT_EQ(CostLineSelection(0).FirstFailed(), 4);
  line();
  JCC.VendorNo = 77;  // not on file: fails the vendor tests
  EXPECT_EQ(CostLineSelection(0).FirstFailed(), 4);
}

class InvoiceRowsTest : public SubStatFiguresTest {
 protected:
  static void invoice(klv::rt::Long id, const char* type, const std::function<void()>& change) {
    APINV.clear();
    API.InvoiceID = id;
    API.Type = type;
    API.InvoiceNo = "INV-" + std::to_string(id) + "-LONGNUMBER";
    API.JobID = "100000";
    API.CostCode = "01-100";
    API.Posted = 1;
    API.PayStatusFlag = "O";
    change();
    ASSERT_EQ(APINV.add(), 0) << APINV.error();
  }
  static void payment(klv::rt::Long invoice, const char* amount, const char* retention, const char* check) {
    APINVPMT.clear();
    APIP.InvoiceID = invoice;
    APIP.AmountPaid = amount;
    APIP.RetentionPaid = retention;
    APIP.CheckNo = check;
    APIP.PaidDate = klv::rt::date(6, 15, 2026);
    APIP.Posted = 1;
    ASSERT_EQ(APINVPMT.add(), 0) << APINVPMT.error();
  }
  static std::vector<InvoiceRow> rows_of(klv::rt::Long id) {
    APINV.clear();
    API.InvoiceID = id;
    EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    return InvoiceRows("100000", "01-100");
  }
};

TEST_F(InvoiceRowsTest, SubcontractInvoicesByTheirPaidCase) {
  // Paid less the retention (case 2): counted as paid.
  invoice(1, "S", [] {
    API.ApprovedAmount = 4000;
    API.Retention = 400;
    API.Payments = 3600;
    API.CheckNo = "1001";
    API.PaidDate = klv::rt::date(6, 15, 2026);
  });
  payment(1, "3600", "0", "1001");
  auto r = rows_of(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].GROSS, D("4000"));
  EXPECT_EQ(r[0].RETENTIONWITHHELD, D("400"));
  EXPECT_EQ(r[0].RETENTIONREMAINING, D("400"));
  EXPECT_EQ(r[0].BACKCHARGED, D("0"));
  EXPECT_EQ(r[0].NETAMOUNT, D("3600"));
  EXPECT_EQ(r[0].PAYSTATUSFLAG, "P");
  EXPECT_EQ(r[0].REPORTPAYMENTAMOUNT, D("3600"));
  EXPECT_EQ(r[0].CHECKNO, "1001 06/15/26");  // the whole day it was paid
  EXPECT_EQ(r[0].INVOICENO, "INV-1-LONG");
  // The same with a back charge of 100: still case 2.
  invoice(2, "S", [] {
    API.ApprovedAmount = 4000;
    API.Retention = 400;
    API.BackCharged = 100;
    API.Payments = 3600;
  });
  r = rows_of(2);
  EXPECT_EQ(r[0].GROSS, D("4100"));
  EXPECT_EQ(r[0].BACKCHARGED, D("100"));
  EXPECT_EQ(r[0].NETAMOUNT, D("3600"));
  EXPECT_EQ(r[0].PAYSTATUSFLAG, "P");
  // Unpaid retention invoice (case 1): "RETN-" and no check.
  invoice(3, "R", [] { API.ApprovedAmount = 500; });
  r = rows_of(3);
  EXPECT_EQ(r[0].INVOICENO, "RETN-INV-3");
  EXPECT_EQ(r[0].CHECKNO, "(________)");
  EXPECT_EQ(r[0].PAYSTATUSFLAG, "O");
  // Case 3: approved less retention paid, with a retention billing applied.
  invoice(4, "R", [] {
    API.ApprovedAmount = 1000;
    API.Retention = 100;
    API.RetentionBillingsApplied = 50;
    API.Payments = 900;
    API.DiscountTaken = 10;
  });
  r = rows_of(4);
  EXPECT_EQ(r[0].GROSS, D("950"));
  EXPECT_EQ(r[0].PAYSTATUSFLAG, "P");
  EXPECT_EQ(r[0].PAYMENTAMOUNT, D("900"));
  EXPECT_EQ(r[0].INVOICENO, "RETN-INV-4");
  // Case 4: partly paid: the status stays, the payment counts the discount.
  invoice(5, "S", [] {
    API.ApprovedAmount = 1000;
    API.Payments = 300;
    API.DiscountTaken = 10;
  });
  r = rows_of(5);
  EXPECT_EQ(r[0].PAYSTATUSFLAG, "O");
  EXPECT_EQ(r[0].REPORTPAYMENTAMOUNT, D("310"));
}

TEST_F(InvoiceRowsTest, TwoPaymentsGiveAPaymentRowEachAndATradeInvoiceItsLines) {
  invoice(6, "S", [] {
    API.InvoiceNo = "INV-6";
    API.ApprovedAmount = 2000;
    API.Payments = 1500;
  });
  payment(6, "1000", "0", "2001");
  payment(6, "450", "50", "2002");
  auto r = rows_of(6);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].CHECKNO, "Multiple...");
  EXPECT_EQ(r[0].REPORTPAYMENTAMOUNT, D("0"));
  EXPECT_EQ(r[0].GROSS, D("2050"));  // the retention paid counts back into gross
  EXPECT_EQ(r[1].RECORDTYPE, "Payment");
  EXPECT_EQ(r[1].REPORTPAYMENTAMOUNT, D("1000"));
  EXPECT_EQ(r[2].REPORTPAYMENTAMOUNT, D("500"));
  EXPECT_EQ(r[2].CHECKNO, "2002 06/15/26");
  EXPECT_EQ(r[0].INVOICENO, "INV-6");  // a short number without blanks after it
  // As one with fewer than two payments (the completed-job test): one row.
  EXPECT_EQ(InvoiceRows("100000", "01-100", true).size(), 1u);

  invoice(7, "V", [] { API.CostCode = ""; });
  for (const auto& [code, amount, paid] : {std::tuple{"01-100", "500", "200"}, std::tuple{"02-200", "300", "300"}}) {
    APDETAIL.clear();
    APD.InvoiceID = 7;
    APD.JobID = "100000";
    APD.CostCode = code;
    APD.TotalAmount = amount;
    ASSERT_EQ(APDETAIL.add(), 0);
    APDETPMT.clear();
    APDP.DetailID = APD.DetailID;
    APDP.AmountPaid = paid;
    ASSERT_EQ(APDETPMT.add(), 0);
  }
  r = rows_of(7);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].GROSS, D("500"));
  EXPECT_EQ(r[0].NETAMOUNT, D("200"));
  EXPECT_EQ(r[0].REPORTPAYMENTAMOUNT, D("200"));
  EXPECT_TRUE(InvoiceRows("100000", "03-300").empty());
}

TEST(SubStatTolerance, LimitsAreInclusive) {
  struct Case {
    const char *tolerance, *billed, *paid;
    bool completed;
  };
  for (const Case& c : {Case{"5", "3", "-2", true}, Case{"5", "5", "5", true}, Case{"5", "5.01", "0", false},
                        Case{"0", "0", "0", true}, Case{"0", "0.01", "0", false}, Case{"10", "5", "-8", true},
                        Case{"10", "5", "-10.01", false}}) {
    SCOPED_TRACE(std::string(c.tolerance) + " " + c.billed + " " + c.paid);
    EXPECT_EQ(klvap::subcontracts::WithinTolerance(D(c.billed), D(c.paid), D(c.tolerance)), c.completed);
  }
}

}  // namespace
}  // namespace sub_stat_figures_test
