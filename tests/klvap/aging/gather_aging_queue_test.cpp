// The aging print queue's gathering over a small company: posted payments summed per
// invoice and per check, the pending payment's kind, the discount taken corrected from the
// full sum of the posted payments, trade invoices split by job with their shares adding up
// to the invoice, the job headings, the managed jobs, the paid-date row test and the order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/aging/selection/AgingFilter.hpp"
#include "klvap/aging/selection/GatherAgingQueue.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/PREMP.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_gather_aging_queue_test {

namespace {

using namespace klvdata;
using namespace klvap::aging;
using klv::rt::Dec;

const klv::rt::Long T = klv::rt::date(6, 15, 2025);
Dec D(const char* s) { return *Dec::parse(s); }

class GatherTest : public klv_test::CompanyTest {
 protected:
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    USERID = "TST";
    vendor(10, "Zephyr Lumber");
    vendor(20, "Able Concrete");
    job("A100", "Main Street Office");
    job("B200", "Harbor Bridge");
    APLIMITS.clear();
    APL.Report = "Posted Invoice Analysis";
    APL.ReportFormat = "St";
    APL.PayStatusOpen = APL.PayStatusReady = APL.PayStatusPaid = 1;
    APL.InvoicePrintOrder = "P";
    ASSERT_EQ(APLIMITS.add(), 0);
  }
  static void vendor(klv::rt::ULong id, const char* name) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    APV.Phone = "303-555-0100";
    APV.Contact = "Lee";
    APV.Active = 1;
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  static void job(const char* id, const char* name) {
    JCHEADER.clear();
    JCH.JobID = id;
    JCH.JobName = name;
    ASSERT_EQ(JCHEADER.add(), 0);
  }
  static void invoice(klv::rt::Long id, klv::rt::Long vendorId, const char* amount, const char* job = "",
                      const char* type = "S") {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = vendorId;
    API.InvoiceNo = "N-" + std::to_string(id);
    API.Type = type;
    API.JobID = job;
    API.PayStatusFlag = "O";
    API.ApprovedAmount = std::string_view(amount);
    API.DueDate = T - 10;
    ASSERT_EQ(APINV.add(), 0);
  }
  static klv::rt::Long payment(klv::rt::Long invoice, const char* amount, const char* discount, const char* check,
                               klv::rt::Long paid, int fp = 3, int kind = 0) {
    static klv::rt::Long record = 0;
    APINVPMT.clear();
    APIP.RecordID = ++record;
    APIP.InvoiceID = invoice;
    APIP.AmountPaid = std::string_view(amount);
    APIP.DiscountTaken = std::string_view(discount);
    APIP.CheckNo = check;
    APIP.CheckingAccount = "1010";
    APIP.PaidDate = paid;
    APIP.FPPosted = static_cast<klv::rt::UShort>(fp);
    APIP.Posted = fp != 0 ? 1 : 0;
    APIP.HandCheck = static_cast<klv::rt::Byte>(kind);
    EXPECT_EQ(APINVPMT.add(), 0);
    return record;
  }
  static void line(klv::rt::Long detail, klv::rt::Long invoice, const char* type, const char* job, const char* amount,
                   const char* paid = "0") {
    APDETAIL.clear();
    APD.DetailID = detail;
    APD.InvoiceID = invoice;
    APD.DetailType = type;
    APD.JobID = job;
    APD.TotalAmount = std::string_view(amount);
    APD.Payments = std::string_view(paid);
    ASSERT_EQ(APDETAIL.add(), 0);
  }
  Gathered gather(bool standard = true) {
    const AgingFilter f = BuildAgingFilter({standard, !standard}, T);
    klv::rt::Bindings::Scope scope;
    BindAgingFilter(f);
    auto managed = klvap::reports::ManagedJobsEmployee();
    GatherOptions o;
    o.jobsPerRow = standard;
    o.correctDiscount = standard;
    return GatherAgingQueue(f, o, managed);
  }
  static const PQRecord* find(const Gathered& g, klv::rt::ULong id, const std::string& job = "*") {
    for (const auto& q : g.PQ)
      if (q.PQINVOICEID == id && (job == "*" || q.PQJOBID == job)) return &q;
    return nullptr;
  }
};

// Posted payments of 10.00, 5.00 and 0.00 discount over a stored 12.00: the invoice and the
// row hold 15.00. Under a paid-date limit the row counts only the payments of the dates,
// yet the stored figure is still the full sum.
TEST_F(GatherTest, DiscountTakenIsCorrectedToTheFullSumOfThePostedPayments) {
  struct Case {
    bool paidDates;
    const char* rowDiscount;
  } cases[] = {{false, "15.00"}, {true, "5.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paidDates);
    invoice(1, 10, "1000.00");
    API.DiscountTaken = std::string_view("12.00");
    ASSERT_EQ(APINV.put(), 0);
    payment(1, "300.00", "10.00", "1001", T - 40);
    payment(1, "200.00", "5.00", "1002", T - 20);
    payment(1, "100.00", "0.00", "1003", T - 5);
    payment(1, "50.00", "7.00", "", 0, 0);  // pending: never counted
    APL.SelectedDates = c.paidDates ? 1 : 0;
    APL.DateLimitType = "P";
    APL.DateFrom = T - 25;
    APL.DateTo = T - 10;
    const auto g = gather();
    const PQRecord* q = find(g, 1);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->PQAPIPDISCOUNT, D(c.rowDiscount));
    EXPECT_EQ(q->PQDISCOUNTTAKEN, D("15.00"));
    APINV.clear();
    API.InvoiceID = 1;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    EXPECT_EQ(API.DiscountTaken, D("15.00"));
    ASSERT_EQ(APINV.remove(), 0);
    for (const auto& p : klv::db::rows(APINVPMT, APINVPMT.KeyInvoiceID, klv::rt::Long(1))) {
      APINVPMT.clear();
      APIP.RecordID = p.RecordID;
      ASSERT_EQ(APINVPMT.get(APINVPMT.KeyRecordID), 0);
      ASSERT_EQ(APINVPMT.remove(), 0);
    }
  }
}

TEST_F(GatherTest, PaymentsByCheckAndThePendingPaymentsKind) {
  invoice(1, 10, "900.00");
  payment(1, "100.00", "1.00", "2001", T - 30);
  payment(1, "50.00", "0.50", "2001", T - 20);  // the same check: one entry, the first date
  payment(1, "25.00", "0.00", "2002", T - 25);
  invoice(2, 20, "400.00");
  payment(2, "250.00", "0.00", "Card", 0, 0, 1);
  const auto g = gather();
  ASSERT_EQ(g.CQ.size(), 2u);
  EXPECT_EQ(g.CQ[0].CHECKNO, "2001");  // by date within the invoice
  EXPECT_EQ(g.CQ[1].CHECKNO, "2002");
  EXPECT_EQ(g.CQ[0].CHECKAMOUNT, D("151.50"));
  EXPECT_EQ(g.CQ[0].DISCOUNT, D("1.50"));
  EXPECT_EQ(g.CQ[0].CHECKDATE, T - 30);
  const PQRecord* pending = find(g, 2);
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(pending->PQHANDCHECK, 1);
  EXPECT_EQ(pending->PQHANDCHECKNO, "Card");
  EXPECT_EQ(pending->PQHANDCHECKACCT, "1010");
  EXPECT_EQ(pending->PQAPIPAMOUNT, Dec(0));
  // Alphabetic vendor order: Able before Zephyr; "(id) name".
  ASSERT_EQ(g.PQ.size(), 2u);
  EXPECT_EQ(g.PQ[0].PQVENDORNAME, "(20) Able Concrete");
  EXPECT_EQ(g.PQ[0].PQPHONECONTACT, "303-555-0100  Lee");
}

// A trade invoice on jobs A100 and B200 and a G/L line: in a format of job A100 only the
// A100 share is kept; with all shares kept their parts add up to the invoice.
TEST_F(GatherTest, TradeInvoicesSplitByJobAndTheSharesAddUp) {
  invoice(5, 10, "1000.00", "", "T");
  API.Retention = std::string_view("100.00");
  API.Discount = std::string_view("10.00");
  ASSERT_EQ(APINV.put(), 0);
  line(51, 5, "Job", "A100", "500.00", "150.00");
  line(52, 5, "Job", "B200", "300.00");
  line(53, 5, "G/L Account", "", "200.00");
  const auto paid = payment(5, "150.00", "1.50", "3001", T - 3);
  APDETPMT.clear();
  APDP.DetailID = 51;
  APDP.APIPID = paid;
  APDP.AmountPaid = std::string_view("150.00");
  ASSERT_EQ(APDETPMT.add(), 0);
  APL.SelectedJobs = 1;
  APL.JobFrom = "A100";
  APL.JobTo = "A100";
  auto g = gather();
  ASSERT_EQ(g.PQ.size(), 1u);
  EXPECT_EQ(g.PQ[0].PQJOBID, "A100");
  EXPECT_EQ(g.PQ[0].PQAPPROVEDAMOUNT, D("500.00"));
  EXPECT_EQ(g.PQ[0].PQPAYMENTS, D("150.00"));
  EXPECT_EQ(g.PQ[0].PQRETENTION, D("50.00"));
  EXPECT_EQ(g.PQ[0].PQDISCOUNT, D("5.00"));
  EXPECT_EQ(g.PQ[0].PQAPIPAMOUNT, D("150.00"));  // its line's payment
  EXPECT_EQ(g.PQ[0].PQAPIPDISCOUNT, D("0.75"));   // its part of the discount taken
  EXPECT_EQ(g.PQ[0].PQCHECKNO, "3001");
  EXPECT_EQ(g.PQ[0].PQPAIDDATE, T - 3);

  APL.JobFrom = "";
  APL.JobTo = "ZZZZ";
  APL.SeparateByJob = 1;
  g = gather();
  ASSERT_EQ(g.PQ.size(), 3u);
  Dec amount, retention, discount, posted, taken;
  for (const auto& q : g.PQ) {
    amount += q.PQAPPROVEDAMOUNT.dec();
    retention += q.PQRETENTION.dec();
    discount += q.PQDISCOUNT.dec();
    posted += q.PQAPIPAMOUNT.dec();
    taken += q.PQAPIPDISCOUNT.dec();
  }
  EXPECT_EQ(amount, D("1000.00"));
  EXPECT_EQ(retention, D("100.00"));
  EXPECT_EQ(discount, D("10.00"));
  EXPECT_EQ(posted, D("150.00"));
  EXPECT_EQ(taken, D("1.50"));
  // Separated by job: the blank job first, then by job; their headings.
  EXPECT_EQ(g.PQ[0].PQJOBID, "");
  EXPECT_EQ(g.PQ[1].PQJOBID, "A100");
  ASSERT_EQ(g.JBQ.size(), 3u);
  EXPECT_EQ(AgingJobHeading("", g.JBQ.at("")), "Non-Job Entries");
  EXPECT_EQ(AgingJobHeading("A100", g.JBQ.at("A100")), "Job: A100  Main Street Office");
  EXPECT_EQ(AgingJobHeading("C300", AgingJob{}), "Job: C300   Not Found");
  EXPECT_EQ(AgingJobTotalsLabel(""), "Non-Job Totals:");
  EXPECT_EQ(AgingJobTotalsLabel("A100"), "Job: A100 Totals:");
  EXPECT_TRUE(g.DJQ.count({"A100", 5}));
  EXPECT_TRUE(g.DJQ.count({"B200", 5}));
}

// A manager sees his jobs and the invoices without a job; a failed read of the job
// managers gathers nothing and says why.
TEST_F(GatherTest, TheSignedInUsersManagedJobs) {
  invoice(1, 10, "10.00", "A100");
  invoice(2, 10, "20.00", "B200");
  invoice(3, 10, "30.00", "");
  PREMP.clear();
  PRE.EmployeeID = 5;
  PRE.ManagerFlag1 = 1;
  ASSERT_EQ(PREMP.add(), 0);
  JCMANAGER.clear();
  JCM.JobID = "A100";
  JCM.EmployeeID = 5;
  ASSERT_EQ(JCMANAGER.add(), 0);
  USERFILE.clear();
  USR.UserID = "TST";
  USR.EmployeeID = 5;
  USR.AccessFlags = "11111111111011111111";
  ASSERT_EQ(USERFILE.add(), 0);
  for (bool standard : {true, false}) {
    const auto g = gather(standard);
    EXPECT_TRUE(g.error.empty());
    EXPECT_NE(find(g, 1), nullptr);
    EXPECT_EQ(find(g, 2), nullptr);
    EXPECT_NE(find(g, 3), nullptr);
  }
  klv::db::connection().exec("ALTER TABLE JCMANAGER RENAME COLUMN JobID TO Lost");
  const auto g = gather();
  EXPECT_TRUE(g.PQ.empty());
  EXPECT_NE(g.error.find(" Reading JCManager"), std::string::npos) << g.error;
  klv::db::connection().exec("ALTER TABLE JCMANAGER RENAME COLUMN Lost TO JobID");
}

TEST_F(GatherTest, VendorListsOfAHundredAreTestedPerRow) {
  APL.SelectedVendors = 2;
  for (int i = 0; i < 100; ++i) {
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = static_cast<klv::rt::Long>(APL.LimitID);
    LL.LimitType = "VendorID";
    LL.NumericValue = i == 0 ? 20 : 1000 + i;
    ASSERT_EQ(LIMLIST.add(), 0);
  }
  invoice(1, 10, "10.00");
  invoice(2, 20, "20.00");
  const auto g = gather(false);
  ASSERT_EQ(g.PQ.size(), 1u);
  EXPECT_EQ(g.PQ[0].PQINVOICEID, 2u);
}

// The queue read a vendor block at a time, in print order: each block one vendor's (under
// one job when separated by job), the vendors by name or by number, the jobs in order with
// their first block marked; the whole queue is the blocks one after the other.
TEST_F(GatherTest, TheQueueIsReadAVendorBlockAtATimeInPrintOrder) {
  vendor(30, "able concrete again");  // by name: case does not count
  invoice(1, 10, "10.00", "B200");
  invoice(2, 20, "20.00", "A100");
  invoice(3, 10, "30.00", "A100");
  invoice(4, 30, "40.00", "");
  invoice(5, 20, "50.00", "B200");
  invoice(6, 40, "60.00", "");  // a vendor not on file: a blank name sorts first
  const auto blocks = [&] {
    const AgingFilter f = BuildAgingFilter({false, false}, T);
    klv::rt::Bindings::Scope scope;
    BindAgingFilter(f);
    auto managed = klvap::reports::ManagedJobsEmployee();
    AgingQueueReader reader(f, GatherOptions{}, managed);
    std::vector<std::string> out;
    AgingBlock b;
    while (reader.Next(b)) {
      std::string text = (b.newJob ? "*" : "") + (b.separated ? b.job + ":" : "") + std::to_string(b.PQ.front().PQVENDORID);
      for (const auto& q : b.PQ) {
        EXPECT_EQ(q.PQVENDORID, b.PQ.front().PQVENDORID);
        text += " " + std::to_string(q.PQINVOICEID);
      }
      out.push_back(text);
    }
    EXPECT_TRUE(reader.error().empty()) << reader.error();
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(blocks(), (V{"40 6", "20 2 5", "30 4", "10 1 3"}));
  APL.CostCodeTo = "N";
  EXPECT_EQ(blocks(), (V{"10 1 3", "20 2 5", "30 4", "40 6"}));
  APL.SeparateByJob = 1;
  EXPECT_EQ(blocks(), (V{"*:30 4", ":40 6", "*A100:10 3", "A100:20 2", "*B200:10 1", "B200:20 5"}));
  APL.CostCodeTo = "";
  APL.InvoicePrintOrder = "N";
  EXPECT_EQ(blocks(), (V{"*:40 6", ":30 4", "*A100:20 2", "A100:10 3", "*B200:20 5", "B200:10 1"}));
  const auto g = gather(false);
  std::vector<klv::rt::ULong> ids;
  for (const auto& q : g.PQ) ids.push_back(q.PQINVOICEID);
  EXPECT_EQ(ids, (std::vector<klv::rt::ULong>{6, 4, 2, 3, 5, 1}));
  EXPECT_EQ(g.JBQ.size(), 3u);
}

// Names with letters beyond plain ASCII sort as the program upper-cases and compares them
// (the code page's order: E acute before N tilde), not as the engine would.
TEST_F(GatherTest, VendorNamesBeyondAsciiKeepTheProgramsOrder) {
  vendor(50, "\xD1" "andu Supply");
  vendor(60, "\xE9" "clair Tile");
  vendor(70, "zeta Drywall");
  for (klv::rt::Long v : {10, 20, 50, 60, 70}) invoice(v, v, "10.00");
  std::vector<klv::rt::ULong> vendors;
  for (const auto& q : gather(false).PQ) vendors.push_back(q.PQVENDORID);
  EXPECT_EQ(vendors, (std::vector<klv::rt::ULong>{20, 10, 70, 60, 50}));
}

// A split trade invoice paid by two checks, each on the line of one job: its first view
// row's own payment is counted, not the last line payment the split fetched.
TEST_F(GatherTest, ASplitInvoiceCountsEachOfItsPaymentsOnce) {
  invoice(7, 10, "800.00", "", "T");
  line(71, 7, "Job", "A100", "500.00", "100.00");
  line(72, 7, "Job", "B200", "300.00", "50.00");
  const auto share = [](klv::rt::Long detail, klv::rt::Long paid, const char* amount) {
    APDETPMT.clear();
    APDP.DetailID = detail;
    APDP.APIPID = paid;
    APDP.AmountPaid = std::string_view(amount);
    ASSERT_EQ(APDETPMT.add(), 0);
  };
  share(71, payment(7, "100.00", "0.00", "4001", T - 9), "100.00");
  share(72, payment(7, "50.00", "0.00", "4002", T - 8), "50.00");
  APL.SelectedJobs = 1;
  APL.JobFrom = "";
  APL.JobTo = "ZZZZ";
  const auto g = gather();
  ASSERT_EQ(g.PQ.size(), 2u);
  EXPECT_EQ(g.PQ[0].PQAPIPAMOUNT + g.PQ[1].PQAPIPAMOUNT, D("150.00"));
  ASSERT_EQ(g.CQ.size(), 2u);
  EXPECT_EQ(g.CQ[0].CHECKNO, "4001");
  EXPECT_EQ(g.CQ[0].CHECKAMOUNT, D("100.00"));
  EXPECT_EQ(g.CQ[1].CHECKNO, "4002");
}

}  // namespace

namespace {

// A vendor's invoices of several pay statuses (lower case too) with a blank print order:
// every status the format chooses is read, each block in invoice order whatever the
// statuses; a paid invoice stays out when Paid is not chosen.
TEST_F(GatherTest, AVendorsStatusesAreReadInInvoiceOrder) {
  const char* statuses[] = {"R", "o", "P", "U", "O", "r"};
  for (int k = 0; k < 6; ++k) {
    invoice(k + 1, 10, "10.00");
    API.PayStatusFlag = statuses[k];
    ASSERT_EQ(APINV.put(), 0);
  }
  APL.InvoicePrintOrder = "";
  const auto ids = [&] {
    std::vector<klv::rt::ULong> out;
    for (const auto& q : gather(false).PQ) out.push_back(q.PQINVOICEID);
    return out;
  };
  using V = std::vector<klv::rt::ULong>;
  EXPECT_EQ(ids(), (V{1, 2, 3, 4, 5, 6}));
  APL.PayStatusPaid = 0;
  EXPECT_EQ(ids(), (V{1, 2, 4, 5, 6}));
  APL.PayStatusOpen = APL.PayStatusReady = 0;
  APL.PayStatusPaid = 1;
  EXPECT_EQ(ids(), (V{3}));
}

}  // namespace

namespace {

// A filter whose account list is tested on each row (a listed account with letters beyond
// ASCII) still sees each row's account, a field the gathering itself does not take; so
// does one the engine runs whole.
TEST_F(GatherTest, ARowTestedFilterSeesFieldsTheGatheringDoesNotTake) {
  for (const char* listed : {"2000", "20Ø0"}) {
    SCOPED_TRACE(listed);
    APINV.clear();
    for (const auto& id : {1, 2}) {
      API.InvoiceID = id;
      if (APINV.get(APINV.KeyInvoiceID) == 0) {
        ASSERT_EQ(APINV.remove(), 0);
      }
    }
    ASSERT_EQ(klv::db::remove_rows(LIMLIST, LIMLIST.KeyString, std::string("APLimits")), 0);
    invoice(1, 10, "10.00");
    API.APAccount = listed;
    ASSERT_EQ(APINV.put(), 0);
    invoice(2, 10, "20.00");
    API.APAccount = "2100";
    ASSERT_EQ(APINV.put(), 0);
    APL.DuplicateNumber = 2;
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = static_cast<klv::rt::Long>(APL.LimitID);
    LL.LimitType = "APAccounts";
    LL.StringValue = listed;
    ASSERT_EQ(LIMLIST.add(), 0);
    const auto g = gather(false);
    ASSERT_EQ(g.PQ.size(), 1u);
    EXPECT_EQ(g.PQ[0].PQINVOICEID, 1u);
  }
}

}  // namespace

}  // namespace aging_gather_aging_queue_test
