// The aging filter: its text and bound values for the format's limits (lists of 22, 23, 99
// and 100 vendors, pay statuses, due-date buckets on a fixed day, the two last clauses, the
// order by the view's key), quotes in list values selecting what they name through a view,
// the per-row job limit and the footer lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/aging/selection/AgingFilter.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/date.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_aging_filter_test {

namespace {

using namespace klvdata;
using klvap::aging::AgingFilter;
using klvap::aging::AgingFilterPolicy;
using klvap::aging::BuildAgingFilter;

const klv::rt::Long T = klv::rt::date(6, 15, 2025);
const AgingFilterPolicy standard{true, false};   // the multi-job standard printout
const AgingFilterPolicy detailed{false, true};   // detailed, aged, summary, totals

class AgingFilterTest : public klv_test::CompanyTest {
 protected:
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    format();
  }
  // An open-only format of all vendors and jobs, saved; the buffer holds it.
  static void format() {
    APLIMITS.clear();
    APL.Report = "Posted Invoice Analysis";
    APL.ReportFormat = "De";
    APL.PayStatusOpen = 1;
    ASSERT_EQ(APLIMITS.add(), 0) << APLIMITS.error();
  }
  static void list(const char* type, klv::rt::Long number, const std::string& text = "") {
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = static_cast<klv::rt::Long>(APL.LimitID);
    LL.LimitType = type;
    LL.NumericValue = number;
    LL.StringValue = text;
    ASSERT_EQ(LIMLIST.add(), 0) << LIMLIST.error();
  }
  static std::vector<std::string> values(const AgingFilter& f) {
    std::vector<std::string> out;
    for (const auto& v : f.values) out.push_back(v.as_text());
    return out;
  }
};

const char* const OPEN = "( ((UPPER(API:PayStatusFlag)='O' or UPPER(API:PayStatusFlag)='U' ) and "
                         "(API:PendingPayments=0 and API:RetentionToBePosted=0)))";

TEST_F(AgingFilterTest, VendorListsAreChunksOfTwentyTwoBelowAHundredAndPerRowFromThere) {
  APL.SelectedVendors = 2;
  struct Case {
    int vendors;
    int chunks;
  } cases[] = {{0, 1}, {22, 1}, {23, 2}, {99, 5}, {100, 0}};
  int added = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vendors);
    for (; added < c.vendors; ++added) list("VendorID", 1000 + added);
    const AgingFilter f = BuildAgingFilter(detailed, T);
    std::size_t chunks = 0;
    for (auto p = f.text.find("INLIST(API:VendorID"); p != std::string::npos; p = f.text.find("INLIST(API:VendorID", p + 1))
      ++chunks;
    EXPECT_EQ(chunks, static_cast<std::size_t>(c.chunks)) << f.text;
    if (c.vendors < 100) {
      ASSERT_EQ(f.values.size(), static_cast<std::size_t>(c.vendors));
      EXPECT_TRUE(f.vendors.empty());
      for (int i = 0; i < c.vendors; ++i) EXPECT_EQ(f.values[i].as_int(), 1000 + i);
      EXPECT_EQ(f.text.rfind("(INLIST(API:VendorID", 0), 0u) << "the vendor clause leads: " << f.text;
    } else {
      EXPECT_TRUE(f.values.empty());
      EXPECT_EQ(f.vendors.size(), 100u);
      EXPECT_EQ(f.text, OPEN);
    }
  }
  // The chunks' shape: 22 values and the filler, then the rest.
  AgingFilter f;
  LIMLIST.clear();
  for (const auto& l : klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", static_cast<klv::rt::Long>(APL.LimitID)))
    if (l.NumericValue >= 1023) {
      LIMLIST.clear();
      LL.RecordID = l.RecordID;
      ASSERT_EQ(LIMLIST.get(LIMLIST.KeyRecordID), 0);
      ASSERT_EQ(LIMLIST.remove(), 0);
    }
  f = BuildAgingFilter(detailed, T);
  std::string expected = "(INLIST(API:VendorID";
  for (int i = 1; i <= 22; ++i) expected += ", AgingP" + std::to_string(i);
  expected += ", 0) or INLIST(API:VendorID, AgingP23, 0)) and " + std::string(OPEN);
  EXPECT_EQ(f.text, expected);
}

TEST_F(AgingFilterTest, PayStatusClauses) {
  struct Case {
    int open, ready, paid;
    const char* text;
  } cases[] = {
      {1, 1, 0, "( UPPER(API:PayStatusFlag)='O' or UPPER(API:PayStatusFlag)='U' or UPPER(API:PayStatusFlag)='R')"},
      {1, 0, 0, "( ((UPPER(API:PayStatusFlag)='O' or UPPER(API:PayStatusFlag)='U' ) and (API:PendingPayments=0 and "
                "API:RetentionToBePosted=0)))"},
      {0, 1, 0, "( ((UPPER(API:PayStatusFlag)='O' or UPPER(API:PayStatusFlag)='U' ) and (API:PendingPayments <> 0 or "
                "API:RetentionToBePosted <> 0)) or UPPER(API:PayStatusFlag)='R')"},
      {1, 0, 1, "( ((UPPER(API:PayStatusFlag)='O' or UPPER(API:PayStatusFlag)='U' ) and (API:PendingPayments=0 and "
                "API:RetentionToBePosted=0)) or UPPER(API:PayStatusFlag)='P')"},
      {0, 0, 1, "( UPPER(API:PayStatusFlag)='P')"},
      {0, 0, 0, "0=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    APL.PayStatusOpen = static_cast<klv::rt::Byte>(c.open);
    APL.PayStatusReady = static_cast<klv::rt::Byte>(c.ready);
    APL.PayStatusPaid = static_cast<klv::rt::Byte>(c.paid);
    EXPECT_EQ(BuildAgingFilter(standard, T).text, c.text);
  }
}

TEST_F(AgingFilterTest, DueDateBucketsOnAFixedDayAndTheDatesStored) {
  APL.SelectedDates = 1;
  APL.DateLimitType = "D";
  const std::string t = std::to_string(T);
  struct Case {
    const char* label;
    std::string clause;
    klv::rt::Long from, to;
  } cases[] = {
      {"1-30", " and API:DueDate>=" + std::to_string(T - 30) + " and API:DueDate<" + t, T - 30, T - 1},
      {"31-60", " and API:DueDate>=" + std::to_string(T - 60) + " and API:DueDate<" + std::to_string(T - 30), T - 60, T - 31},
      {"61-90", " and API:DueDate>=" + std::to_string(T - 90) + " and API:DueDate<" + std::to_string(T - 60), T - 90, T - 61},
      {"91-120", " and API:DueDate>=" + std::to_string(T - 120) + " and API:DueDate<" + std::to_string(T - 90), T - 120,
       T - 91},
      {"121+", " and API:DueDate<" + std::to_string(T - 120), 0, T - 121},
      {"User", " and API:DueDate>=AgingP1 and API:DueDate<=AgingP2", 11, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    APL.LabelFormat = c.label;
    APL.DateFrom = 11;
    APL.DateTo = 22;
    EXPECT_EQ(BuildAgingFilter(standard, T).text, std::string(OPEN) + c.clause);
    klv::rt::Long from = 11, to = 22;
    EXPECT_EQ(klvap::aging::AgingBucketDates(c.label, T, from, to), std::string(c.label) != "User");
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
  }
  APL.DateLimitType = "I";
  const auto f = BuildAgingFilter(standard, T);
  EXPECT_EQ(f.text, std::string(OPEN) + " and API:InvoiceDate>=AgingP1 and API:InvoiceDate<=AgingP2");
  EXPECT_EQ(f.values[0].as_int(), 11);
  EXPECT_EQ(f.values[1].as_int(), 22);
  APL.DateLimitType = "P";  // tested per row
  EXPECT_EQ(BuildAgingFilter(standard, T).text, OPEN);
}

TEST_F(AgingFilterTest, ClauseOrderLastClausesAndBoundValues) {
  APL.SelectedJobs = 1;
  APL.JobFrom = "A100";
  APL.JobTo = "B200";
  APL.SelectedFP = 1;
  APL.FPFrom = 3;
  APL.FPTo = 7;
  APL.InvoiceType = "T";
  APL.PayStatusUnposted = 1;
  APL.SelectedRef = 1;
  APL.NameFrom = "1000";
  APL.NameTo = "1999";
  APL.DuplicateNumber = 1;
  APL.LienCPFilename = "2000";
  APL.LienUPFilename = "2000";
  APL.PrintOrder = "S";
  APL.PayStatusAsOf = 1;
  APL.DuplicateAmount = 1;
  const std::string tail =
      " and API:Type =AgingP5 and API:HoldPayment <> 0 and API:CheckNo>=AgingP6 and API:CheckNo<=AgingP7"
      " and API:APAccount>=AgingP8 and API:APAccount<=AgingP9 and APV:Type =AgingP10";
  // Jobs lead (the view's key); the detailed printouts skip inactive vendors, never voided.
  auto f = BuildAgingFilter(detailed, T);
  EXPECT_EQ(f.text, "UPPER(API:JobID)>=AgingP1 and UPPER(API:JobID)<=AgingP2 and API:FPPosted>=AgingP3 and "
                    "API:FPPosted<=AgingP4 and " + std::string(OPEN) + tail + " and APV:Active=1");
  std::vector<std::string> expected = {"A100", "B200", "3", "7", "T", "1000", "1999", "2000", "2000", "S"};
  ASSERT_EQ(f.values.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(f.values[i].as_text(), expected[i]) << i;
  // The standard printouts: jobs tested per row, voided invoices omitted.
  f = BuildAgingFilter(standard, T);
  EXPECT_EQ(f.text.rfind("API:FPPosted>=AgingP1", 0), 0u) << f.text;
  EXPECT_NE(f.text.find(" and API:Voided = 0"), std::string::npos);
  EXPECT_EQ(f.text.find("APV:Active"), std::string::npos);
  // The vendor range leads when vendors are limited.
  APL.SelectedVendors = 1;
  APL.VendorFrom = 10;
  APL.VendorTo = 20;
  f = BuildAgingFilter(detailed, T);
  EXPECT_EQ(f.text.rfind("API:VendorID>=AgingP1 and API:VendorID<=AgingP2 and UPPER(API:JobID)>=AgingP3", 0), 0u) << f.text;
  // Job invoices only, non-job only.
  APL.SelectedVendors = 0;
  APL.SelectedJobs = 0;
  APL.SelectedFP = 0;
  APL.JobNonJob = "J";
  EXPECT_NE(BuildAgingFilter(detailed, T).text.find(" and UPPER(API:JobID) NOT= ''"), std::string::npos);
  APL.JobNonJob = "N";
  EXPECT_NE(BuildAgingFilter(detailed, T).text.find(" and CLIP(API:JobID) = ''"), std::string::npos);
}

// A quote in a listed job or account is a value like any other: it selects that job.
TEST_F(AgingFilterTest, ListValuesWithQuotesSelectWhatTheyName) {
  APL.SelectedJobs = 2;
  list("JobID", 0, "O'NEIL");
  list("JobID", 0, "X') OR ('1'='1");
  APL.DuplicateNumber = 2;
  list("APAccounts", 0, "20'00");
  ASSERT_EQ(APLIMITS.put(), 0);
  APVENDOR.clear();
  APV.VendorID = 1;
  APV.VendorName = "Able";
  ASSERT_EQ(APVENDOR.add(), 0);
  const struct {
    klv::rt::ULong id;
    const char* job;
    const char* account;
  } invoices[] = {{1, "O'NEIL", "20'00"}, {2, "OTHER", "20'00"}, {3, "O'NEIL", "2000"}, {4, "1", "20'00"}};
  for (const auto& i : invoices) {
    APINV.clear();
    API.InvoiceID = i.id;
    API.VendorID = 1;
    API.JobID = i.job;
    API.APAccount = i.account;
    API.PayStatusFlag = "O";
    ASSERT_EQ(APINV.add(), 0);
  }
  const AgingFilter f = BuildAgingFilter(detailed, T);
  EXPECT_EQ(f.text.find("NEIL"), std::string::npos) << "values are never written into the text: " << f.text;
  EXPECT_EQ(f.text.rfind("(INLIST(UPPER(API:JobID), AgingP1, AgingP2, '0'))", 0), 0u) << f.text;
  klv::rt::Bindings::Scope scope;
  klvap::aging::BindAgingFilter(f);
  klv::db::View v(APINV);
  v.join(APVENDOR, APVENDOR.KeyVendorID, {"API:VendorID"});
  v.filter(f.text);
  ASSERT_EQ(v.open(), 0) << v.filter_error();
  std::vector<klv::rt::ULong> got;
  while (v.next() == 0) got.push_back(API.InvoiceID);
  EXPECT_EQ(got, std::vector<klv::rt::ULong>{1});
  EXPECT_TRUE(v.filter_in_sql());
}

TEST_F(AgingFilterTest, JobLimitPerRow) {
  list("JobID", 0, "A100");
  struct Case {
    const char* nonJob;
    int selected;
    const char* job;
    bool keep;
  } cases[] = {
      {"N", 0, "", true},     {"N", 1, "A100", false}, {"J", 0, "", false},   {"J", 0, "A100", true},
      {"B", 0, "", true},     {"B", 1, "A100", true},  {"B", 1, "", false},   {"B", 1, "C300", false},
      {"B", 2, "A100", true}, {"B", 2, "B200", false}, {"B", 2, "", false},
  };
  APL.JobFrom = "A000";
  APL.JobTo = "B999";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.nonJob) + " " + std::to_string(c.selected) + " '" + c.job + "'");
    APL.JobNonJob = c.nonJob;
    APL.SelectedJobs = static_cast<klv::rt::Byte>(c.selected);
    EXPECT_EQ(klvap::aging::TestAgingJobLimit(c.job), c.keep);
  }
  // A blank From keeps the rows without a job in a range.
  APL.SelectedJobs = 1;
  APL.JobFrom = "";
  EXPECT_TRUE(klvap::aging::TestAgingJobLimit(""));
}

TEST_F(AgingFilterTest, FooterLinesOfTheActiveVendorsAndTheManager) {
  APL.DuplicateAmount = 1;
  auto lines = klvap::aging::LoadAgingLimitFooter(detailed, "Pat Manager");
  ASSERT_EQ(lines.size(), 14u);
  std::vector<std::string> filled;
  for (const auto& l : lines)
    if (!l.empty()) filled.push_back(l);
  ASSERT_GE(filled.size(), 2u);
  EXPECT_EQ(filled[filled.size() - 2], "Active Vendors Only");
  EXPECT_EQ(filled.back(), "Jobs managed by Pat Manager only");
  lines = klvap::aging::LoadAgingLimitFooter(standard, "");
  for (const auto& l : lines) {
    EXPECT_NE(l, "Active Vendors Only");
    EXPECT_EQ(l.find("Jobs managed by"), std::string::npos);
  }
}

}  // namespace

}  // namespace aging_aging_filter_test
