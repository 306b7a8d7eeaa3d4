// The demo company's aging format variants, each printed from the demo: what the variant
// limits or adds shows in its export rows or its PDF (the invoices due 31 to 60 days ago only,
// paid invoices with a payment in the range only, the listed vendors, jobs and accounts only,
// the user-defined test's vendors only, the subcontractors' insurance lines, landscape pages,
// a heading for each job) in its printed PDF, the expected invoices read by SQL over the demo.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/printouts/PrintAPAged.hpp"
#include "klvap/aging/printouts/PrintAPAgingDetail.hpp"
#include "klvap/aging/printouts/PrintAPAgingStandard.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/demo/demo_aging_formats.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/demo_fixture.hpp"
#include "../printer_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_aging_format_variants_test {

namespace aging_variants_test {
namespace {

using namespace klvdata;
using klv::rt::clip;
namespace fs = std::filesystem;
using Set = std::set<std::string>;

// The first column of a query over the demo's database, `today` bound as ?1.
Set sql(const std::string& query, klv::rt::Long today) {
  Set out;
  sqlite3* d = nullptr;
  if (sqlite3_open_v2(klv::db::Database::path().c_str(), &d, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open the database";
    sqlite3_close(d);
    return out;
  }
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(d, query.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(d) << ": " << query;
  } else {
    sqlite3_bind_int64(s, 1, today);
    while (sqlite3_step(s) == SQLITE_ROW) {
      const auto* t = sqlite3_column_text(s, 0);
      out.insert(clip(t ? reinterpret_cast<const char*>(t) : ""));
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(d);
  return out;
}

std::string joined(const Set& s) {
  std::string out;
  for (const auto& x : s) out += x + " ";
  return out;
}

struct Printed {
  std::vector<std::string> rows;  // the PDF's lines, leading blanks dropped and runs of blanks made one
  Set invoices;  // the company's invoice numbers that lead a line
  fs::path pdf;
};

// The invoice numbers printed that a query's set leaves out.
Set outside(const Set& printed, const Set& allowed) {
  Set out;
  for (const auto& n : printed)
    if (!allowed.count(n)) out.insert(n);
  return out;
}

bool any_row(const std::vector<std::string>& rows, const std::function<bool(const std::string&)>& test) {
  for (const auto& r : rows)
    if (test(r)) return true;
  return false;
}

// The page size pdfinfo gives ("" when it cannot be read).
std::string page_size(const fs::path& pdf) {
  std::string out;
  const std::string cmd = "pdfinfo '" + pdf.string() + "' 2>/dev/null";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, f))
    if (std::string(buf).rfind("Page size:", 0) == 0) out = buf;
  pclose(f);
  return out;
}

// An open or ready invoice, as the analysis formats select them by default.
const std::string kOpen = "UPPER(i.PayStatusFlag) IN ('O','U','R')";
const std::string kInvoices = "SELECT i.InvoiceNo FROM APINV i ";

class AgingFormatVariants : public ::testing::Test {
 protected:
  fs::path root;
  klv_test::PrintedToFiles printed;
  klv::rt::Long today = 0;

  virtual klvdata::demo::DemoOptions options() const { return klv_test::demo_options(); }

  void SetUp() override {
    root = klv_test::make_temp_folder("klvagingvariants");
    klv_test::copy_demo_company(root / "demo", options());
    klvdata::open_company(root / "demo");
    klvap::InstallReportFrameServices();
    printed.install(root);
    today = options().as_of;
    klv::rt::fix_clock(today, 0);
    USERID = "ADM";
    GLO::PrintPreview = 0;
    EXPORTME = 0;
    UNIVERSALREPORT = 0;
  }
  void TearDown() override {
    klvap::aging::Aging().AgingHasVendorTests = 0;
    klvap::aging::Aging().AgingHasJobTests = 0;
    printed.restore();
    klv::rt::release_clock();
    klvdata::close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The saved variant of `title`, printed by `print`.
  Printed print(const char* title, void (*print)()) {
    Printed p;
    std::uint32_t id = 0;
    for (APLIMITS.set(); APLIMITS.next() == 0;)
      if (APL.Report.clipped() == "Posted Invoice Analysis" && APL.ReportTitle.clipped() == title) id = APL.LimitID;
    EXPECT_NE(id, 0u) << title;
    REPORTFILTER = std::to_string(id);
    // The user-defined test flags, as the formats window sets them before it prints.
    const std::string tests = "SELECT LimitType FROM LIMLIST WHERE LimitFile = 'APLimits' AND LimitID = " +
                              std::to_string(id);
    const Set kinds = sql(tests, today);
    klvap::aging::Aging().AgingHasVendorTests = kinds.count("APVendorUD") ? 1 : 0;
    klvap::aging::Aging().AgingHasJobTests = kinds.count("JCHeaderUD") ? 1 : 0;
    const std::size_t before = printed.printer->jobs().size();
    {
      klv::ui::ScriptDriver s;
      print();
      s.verify_done();
    }
    if (printed.printer->jobs().size() > before) p.pdf = printed.printer->jobs().back().path;
    EXPECT_FALSE(p.pdf.empty()) << "nothing printed";
    if (p.pdf.empty()) return p;
    // Each printed line, and the invoice numbers that lead one.
    const Set numbers = sql("SELECT InvoiceNo FROM APINV", today);
    std::stringstream text(klv_test::pdf_layout_text(p.pdf));
    for (std::string line; std::getline(text, line);) {
      const auto from = line.find_first_not_of(' ');
      if (from == std::string::npos) continue;
      p.rows.push_back(klv_test::squeeze_blanks(line.substr(from)));
      // The longest invoice number the line starts with: long numbers run into the next
      // column (the job, or the detailed layout's invoice type).
      std::string first;
      for (const auto& n : numbers)
        if (n.size() > first.size() && p.rows.back().rfind(n, 0) == 0) first = n;
      if (!first.empty()) p.invoices.insert(first);
    }
    return p;
  }
};

TEST_F(AgingFormatVariants, EachVariantShowsWhatItSelectsOrAdds) {
  using klvap::PrintAPAged;
  const struct Case {
    const char* title;
    void (*print)();
    std::function<void(const Printed&)> check;
  } cases[] = {
      {demo::AgedFrom3160Title, PrintAPAged,
       [&](const Printed& p) {
         const Set due = sql(kInvoices + "WHERE " + kOpen + " AND i.DueDate BETWEEN ?1 - 60 AND ?1 - 31", today);
         EXPECT_EQ(outside(p.invoices, due), Set{});
         for (const char* edge : {"AG-DUE-31", "AG-DUE-60"}) EXPECT_TRUE(p.invoices.count(edge)) << edge;
         for (const char* edge : {"AG-DUE-30", "AG-DUE-61"}) EXPECT_FALSE(p.invoices.count(edge)) << edge;
       }},
      {demo::PaidByDateTitle, klvap::PrintAPAgingDetail,
       [&](const Printed& p) {
         const Set paid = sql(kInvoices + "WHERE UPPER(i.PayStatusFlag) = 'P' AND EXISTS (SELECT 1 FROM APINVPMT p "
                                          "WHERE p.InvoiceID = i.InvoiceID AND p.FPPosted <> 0 AND p.PaidDate "
                                          "BETWEEN ?1 - " + std::to_string(demo::PaidDaysBack) + " AND ?1)",
                              today);
         EXPECT_FALSE(paid.empty());
         EXPECT_EQ(outside(p.invoices, paid), Set{});
         EXPECT_EQ(outside(paid, p.invoices), Set{}) << "every paid invoice of the range is printed";
       }},
      {demo::HundredTwentyVendorsTitle, PrintAPAged,
       [&](const Printed& p) {
         const Set listed = sql("SELECT NumericValue FROM LIMLIST l JOIN APLIMITS a ON a.LimitID = l.LimitID "
                                "WHERE l.LimitFile = 'APLimits' AND l.LimitType = 'VendorID' AND a.ReportTitle = '" +
                                    std::string(demo::HundredTwentyVendorsTitle) + "'",
                                today);
         const Set first = sql("SELECT VendorID FROM APVENDOR ORDER BY VendorID LIMIT " +
                                   std::to_string(demo::ListedVendors),
                               today);
         EXPECT_EQ(listed, first);
         const Set of_listed = sql(kInvoices + "WHERE " + kOpen + " AND i.VendorID IN (SELECT VendorID FROM APVENDOR "
                                   "ORDER BY VendorID LIMIT " + std::to_string(demo::ListedVendors) + ")",
                                   today);
         EXPECT_FALSE(p.invoices.empty());
         EXPECT_EQ(outside(p.invoices, of_listed), Set{});
       }},
      {demo::TwoJobsTitle, PrintAPAged,
       [&](const Printed& p) {
         const std::string list = "SELECT l.StringValue FROM LIMLIST l JOIN APLIMITS a ON a.LimitID = l.LimitID "
                                  "WHERE l.LimitFile = 'APLimits' AND a.ReportTitle = '" +
                                  std::string(demo::TwoJobsTitle) + "' AND l.LimitType = ";
         EXPECT_EQ(sql(list + "'JobID'", today).size(), 2u);
         EXPECT_EQ(sql(list + "'APAccounts'", today).size(), 1u);
         const Set allowed = sql(kInvoices + "WHERE " + kOpen + " AND UPPER(i.JobID) IN (" + list +
                                     "'JobID') AND UPPER(i.APAccount) IN (" + list + "'APAccounts')",
                                 today);
         EXPECT_FALSE(p.invoices.empty());
         EXPECT_EQ(outside(p.invoices, allowed), Set{});
         const Set others = sql(kInvoices + "WHERE " + kOpen + " AND i.JobID <> ''", today);
         EXPECT_NE(outside(others, p.invoices), Set{}) << "other jobs' invoices are left out";
       }},
      {demo::UnionSubsAgedTitle, PrintAPAged,
       [&](const Printed& p) {
         const Set union_shops =
             sql(kInvoices + "JOIN APVENDOR v ON v.VendorID = i.VendorID WHERE " + kOpen + " AND UPPER(v.UD2) = 'YES'",
                 today);
         EXPECT_FALSE(p.invoices.empty());
         EXPECT_EQ(outside(p.invoices, union_shops), Set{});
         EXPECT_EQ(outside(union_shops, p.invoices).size() < union_shops.size(), true);
       }},
      {demo::InsuranceTitle, PrintAPAged,
       [&](const Printed& p) {
         const Set subs = sql(kInvoices + "JOIN APVENDOR v ON v.VendorID = i.VendorID WHERE " + kOpen +
                                  " AND v.Type = 'S'",
                              today);
         EXPECT_FALSE(p.invoices.empty());
         EXPECT_EQ(outside(p.invoices, subs), Set{});
         EXPECT_TRUE(any_row(p.rows, [](const std::string& r) { return r.rfind("Insurance Type Carrier Policy Number", 0) == 0; }));
         // The liability policy of each printed subcontractor that has one on file.
         const Set policies = sql("SELECT DISTINCT v.LiabPolicy FROM APVENDOR v JOIN APINV i ON i.VendorID = v.VendorID "
                                  "WHERE v.Type = 'S' AND v.LiabFile <> 0 AND TRIM(v.LiabPolicy) <> '' AND " + kOpen,
                                  today);
         EXPECT_FALSE(policies.empty());
         for (const auto& policy : policies)
           EXPECT_TRUE(any_row(p.rows, [&](const std::string& r) { return r.find(" " + policy + " ") != std::string::npos; }))
               << policy;
       }},
      {demo::LandscapeBarsTitle, klvap::PrintAPAgingDetail,
       [&](const Printed& p) {
         ASSERT_FALSE(p.pdf.empty());
         EXPECT_NE(page_size(p.pdf).find("792 x 612"), std::string::npos) << page_size(p.pdf);
       }},
      {demo::StandardByJobTitle, klvap::PrintAPAgingStandard,
       [&](const Printed& p) {
         const Set jobs = sql("SELECT DISTINCT i.JobID FROM APINV i WHERE " + kOpen + " AND i.JobID <> ''", today);
         EXPECT_FALSE(jobs.empty());
         for (const auto& job : jobs)
           EXPECT_TRUE(any_row(p.rows, [&](const std::string& r) { return r.rfind("Job: " + job, 0) == 0; })) << job;
         EXPECT_TRUE(any_row(p.rows, [](const std::string& r) { return r.find("Non-Job Entries") != std::string::npos; }));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const Printed p = print(c.title, c.print);
    c.check(p);
    if (::testing::Test::HasFailure()) {
      std::string all;
      for (const auto& r : p.rows) all += r + "\n";
      ADD_FAILURE() << "printed: " << joined(p.invoices) << "\nlines:\n" << all.substr(0, 6000);
      return;
    }
  }
}

// A demo of more vendors than the list holds: from 100 vendors on each row is tested against
// the list, and the vendors numbered after the first 120 (the aging cases' own among them)
// are left out.
class AgingFormatVariantsManyVendors : public AgingFormatVariants {
 protected:
  klvdata::demo::DemoOptions options() const override {
    auto o = klv_test::demo_options();
    o.vendors = 130;
    o.invoices = 260;
    return o;
  }
};

TEST_F(AgingFormatVariantsManyVendors, TheLongVendorListIsTestedRowByRow) {
  const Set listed = sql("SELECT l.NumericValue FROM LIMLIST l JOIN APLIMITS a ON a.LimitID = l.LimitID "
                         "WHERE l.LimitFile = 'APLimits' AND l.LimitType = 'VendorID' AND a.ReportTitle = '" +
                             std::string(demo::HundredTwentyVendorsTitle) + "'",
                         today);
  ASSERT_EQ(listed.size(), static_cast<std::size_t>(demo::ListedVendors));
  const Printed p = print(demo::HundredTwentyVendorsTitle, klvap::PrintAPAged);
  const std::string first = "SELECT VendorID FROM APVENDOR ORDER BY VendorID LIMIT " + std::to_string(demo::ListedVendors);
  const Set of_listed = sql(kInvoices + "WHERE " + kOpen + " AND i.VendorID IN (" + first + ")", today);
  const Set of_others = sql(kInvoices + "WHERE " + kOpen + " AND i.VendorID NOT IN (" + first + ")", today);
  EXPECT_FALSE(p.invoices.empty());
  EXPECT_FALSE(of_others.empty());
  EXPECT_EQ(outside(p.invoices, of_listed), Set{});
  for (const char* n : {"AG-DUE-00", "AG-DUE-31"}) EXPECT_FALSE(p.invoices.count(n)) << n;
}

}  // namespace
}  // namespace aging_variants_test

}  // namespace aging_aging_format_variants_test
