// The standard aging printouts, by job and single-job, over a small company: the export
// rows of the invoice lines (long numbers, disputed reasons, "Multiple"), the vendor totals
// line or analysis block, the counts, the report totals and their label, the pending hand
// payment's text, the list rows in list mode, and page 1 as a picture.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "aging_printout_fixture.hpp"
#include "klvap/aging/printouts/PrintAPAgingStandard.hpp"
#include "klvap/linked.hpp"
#include "platform/db/database.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/render.hpp"
#include "platform/ui/script_driver.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_print_ap_aging_standard_test {

namespace {

using namespace klvdata;
using aging_test::T;
using klvap::aging::Aging;

class StandardAgingTest : public aging_test::AgingPrintoutTest {
 protected:
  StandardAgingTest() : AgingPrintoutTest("klvstaging", "St") {}
  void SetUp() override {
    AgingPrintoutTest::SetUp();
    // Able: an invoice on J1 whose lines reach J1 and J2, a long number on J1, a disputed
    // invoice without a job.
    invoice(1, 10, "100.00", T - 1, "J1");
    line(1, "J1", "60.00");
    line(1, "J2", "40.00");
    invoice(2, 10, "70.00", T, "J1", "ABCDEFGHIJKLMNOPQRS");
    invoice(3, 10, "50.00", T - 40);
    API.DisputedReason = "Short shipped";
    ASSERT_EQ(APINV.put(), 0);
    // Baker: a pending card payment by hand.
    invoice(11, 20, "500.00", T - 30);
    API.PendingPayments = std::string_view("200.00");
    ASSERT_EQ(APINV.put(), 0);
    payment(1, 11, "200.00", "CARD", 0, 1);
  }
  std::vector<std::string> run(void (*printout)()) {
    klv::ui::ScriptDriver s;
    printout();
    s.verify_done();
    return rows();
  }
};

const std::string kDue1 = "06/14/25 (-1 days)";

struct NoticeDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
};

// An aging printout that finds nothing: previewing, "Nothing to Print..." with the count of
// posted invoices; printing, the display strings' "NOTE..." / "Nothing to Print."; both
// with the information icon (printing once showed the counted notice, both with the
// exclamation icon).
TEST_F(StandardAgingTest, NothingToPrintNotices) {
  klv::db::connection().exec("DELETE FROM APINV");
  struct Case {
    int preview;
    const char *title, *text;
  } cases[] = {{0, "NOTE...", "Nothing to Print."}, {1, "Nothing to Print...", "The primary file has no records!"}};
  for (const Case& c : cases) {
    GLO::PrintPreview = static_cast<klv::rt::Byte>(c.preview);
    NoticeDriver s;
    s.answer("&Ok", c.text);
    klvap::PrintAPAgingStandardMultiJob();
    s.verify_done();
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_EQ(s.boxes[0].title, c.title);
    EXPECT_EQ(s.boxes[0].icon, klv::ui::MessageIcon::Information);
  }
  GLO::PrintPreview = 0;
}

// By job: "Multiple" for an invoice whose lines reach two jobs, a 19-character number on a
// line with a job on a row of its own, the disputed reason's row, the vendor totals line
// under the name cut at its first blank from character 20, the counts, a pending card
// payment by hand, and the report totals counted by vendors; run twice, the counts start
// again.
TEST_F(StandardAgingTest, ByJobExportRowsAndCounts) {
  for (int pass = 0; pass < 2; ++pass) {
    const auto r = run(klvap::PrintAPAgingStandardMultiJob);
    ASSERT_GE(r.size(), 8u);
    EXPECT_EQ(r[1], "Payables Standard Aging Report");
    EXPECT_EQ(r[5], "Invoice Number\tJob ID\tDate\tPeriod\tAmount\tRetainage\tAmount\tExpires\tDue/Paid\tType\t"
                    "Payment Information\tRef");
    const std::vector<std::string> able = {
        "(10) Able Concrete Supply\t\t303-555-0100  Pat",
        "N-1\tMultiple\t03/07/25\t3\t100.00\t0.00\t0.00\t\t" + kDue1 + "\tTrade\tOpen (Pay:_________)\t1",
        "ABCDEFGHIJKLMNOPQRS",
        "\tJ1\t03/07/25\t3\t70.00\t0.00\t0.00\t\t06/15/25 (0 days)\tTrade\tOpen (Pay:_________)\t2",
        "N-3\t\t03/07/25\t3\t50.00\t0.00\t0.00\t\t05/06/25 (-40 days)\tTrade\tOpen (Pay:_________)\t3",
        "\t\t\t\t\tShort shipped",
        "Totals for Able Concrete Supply:\t\t\t\t220.00\t0.00\t0.00\t\tTotal Gross:\t220.00",
        "\t\t\t\t\t\t\t\tNumber of Invoices:\t3",
        "\t\t\t\t\t\t\t\tNumber of Jobs:\t1",
        ""};
    EXPECT_EQ(std::vector<std::string>(r.begin() + 6, r.begin() + 6 + able.size()), able);
    EXPECT_TRUE(has(r, "N-11\t\t03/07/25\t3\t500.00\t0.00\t0.00\t\t05/16/25 (-30 days)\tTrade\t"
                       "Selected (DCard: 200.00)\t11"));
    EXPECT_TRUE(has(r, "\t\t\t\t\t\t\t\tSelected:\t200.00"));
    EXPECT_TRUE(has(r, "\tGrand Totals this Report:\t\tCurrent\t1 to 30 days\tto 60 days\tto 90 days\tover 90\t"
                       "Discount:\t0.00"));
    EXPECT_TRUE(has(r, "\tOpen Invoices:\t\t70.00\t600.00\t50.00\t0.00\t0.00\tRetainage:\t0.00"));
    EXPECT_TRUE(has(r, "\t\t\t\t\t\t\t\tNumber of Invoices:\t4")) << "pass " << pass;
    const std::string text = printed_text();
    EXPECT_NE(text.find("Totals for All Vendors (2):"), std::string::npos) << text;
    EXPECT_NE(text.find("ABCDEFGHIJKLMNOPQRS\n J1 03/07/25"), std::string::npos) << text;
  }
}

// Single-job: the totals text with the vendor's id, no counts, a pending hand payment reads
// "HCheck" whatever its number, and the report totals labelled "Grand Totals this Report:".
TEST_F(StandardAgingTest, SingleJobDifferences) {
  const auto r = run(klvap::PrintAPAgingStandard);
  EXPECT_TRUE(has(r, "(10) Able Concrete Supply Totals:\t\t\t\t220.00\t0.00\t0.00\t\tTotal Gross:\t220.00"));
  EXPECT_TRUE(has(r, "N-11\t\t03/07/25\t3\t500.00\t0.00\t0.00\t\t05/16/25 (-30 days)\tTrade\t"
                     "Selected (HCheck: 200.00)\t11"));
  EXPECT_TRUE(std::none_of(r.begin(), r.end(), [](const std::string& x) { return x.find("Number of") != std::string::npos; }));
  const std::string text = printed_text();
  EXPECT_NE(text.find("Grand Totals this Report:"), std::string::npos) << text;
  EXPECT_EQ(text.find("Totals for All Vendors"), std::string::npos);
}

// A format limited to job J1: the single-job printout selects by the invoice's own job and
// still shows "Multiple" for an invoice whose lines reach two jobs; the by-job printout
// reports only the J1 share of that trade invoice, under J1.
TEST_F(StandardAgingTest, JobLimitsAndMultiple) {
  APL.SelectedJobs = 1;
  APL.JobFrom = "J1";
  APL.JobTo = "J1";
  store_format();
  auto r = run(klvap::PrintAPAgingStandard);
  EXPECT_TRUE(has(r, "N-1\tMultiple\t03/07/25\t3\t100.00\t0.00\t0.00\t\t" + kDue1 + "\tTrade\tOpen (Pay:_________)\t1"));
  EXPECT_FALSE(has(r, "(20) Baker Steel\t\t303-555-0100  Pat"));
  r = run(klvap::PrintAPAgingStandardMultiJob);
  EXPECT_TRUE(has(r, "N-1\tJ1\t03/07/25\t3\t60.00\t0.00\t0.00\t\t" + kDue1 + "\tTrade\tOpen (Pay:_________)\t1"));
}

// An invoice with only its retention left: "Retainage only" by job, "Only retainage
// remaining" in the single-job layout.
TEST_F(StandardAgingTest, OnlyRetentionLeft) {
  invoice(5, 10, "100.00", T - 5);
  API.Retention = std::string_view("10.00");
  API.Payments = std::string_view("90.00");
  API.PaidDate = T - 2;
  API.CheckNo = "1003";
  ASSERT_EQ(APINV.put(), 0);
  payment(4, 5, "90.00", "1003", 3);
  const struct {
    void (*printout)();
    const char* text;
  } cases[] = {{klvap::PrintAPAgingStandardMultiJob, "Retainage only"},
               {klvap::PrintAPAgingStandard, "Only retainage remaining"}};
  for (const auto& c : cases) {
    const auto r = run(c.printout);
    EXPECT_TRUE(has(r, std::string("N-5\t\t03/07/25\t3\t0.00\t10.00\t0.00\t\t") + c.text + "\tTrade\t06/13/25 Ck#1003\t5"))
        << c.text;
  }
}

// The vendor's insurance lines follow its heading when the format asks for them; in
// generic mode the "Job" and "Retainage" headings are hidden.
TEST_F(StandardAgingTest, InsuranceLinesAndGenericHeadings) {
  APVENDOR.clear();
  APV.VendorID = 10;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.WCompFile = 1;
  APV.WCompCarrier = "State Fund";
  ASSERT_EQ(APVENDOR.put(), 0);
  APL.SelectedInvoices = 1;
  store_format();
  for (bool generic : {false, true}) {
    GENERIC = generic;
    const auto r = run(klvap::PrintAPAgingStandard);
    const auto at = std::find(r.begin(), r.end(), "(10) Able Concrete Supply\t\t303-555-0100  Pat");
    ASSERT_NE(at, r.end());
    ASSERT_GE(r.end() - at, 3);
    EXPECT_EQ(at[1], "\tInsurance Type\t\tCarrier\t\tPolicy Number\t\tExpires\tCoverage Amt\tSurcharge\tCompliance Status");
    EXPECT_EQ(at[2].rfind("\tWorkers Compensation\t\tState Fund\t", 0), 0u);
    const std::string text = printed_text();
    EXPECT_EQ(text.find("Retainage Amount") == std::string::npos, generic) << text;
    EXPECT_EQ(text.find("Invoice Number Job Date") == std::string::npos, generic);
  }
  GENERIC = 0;
}

// Long invoice numbers: which printout, the number's length and whether the line has a job
// decide between one line and the number on a line of its own.
TEST_F(StandardAgingTest, LongInvoiceNumbers) {
  const struct {
    void (*printout)();
    std::size_t length;
    bool job, ownLine;
  } cases[] = {
      {klvap::PrintAPAgingStandardMultiJob, 18, true, false}, {klvap::PrintAPAgingStandardMultiJob, 19, true, true},
      {klvap::PrintAPAgingStandardMultiJob, 30, false, false}, {klvap::PrintAPAgingStandard, 15, true, false},
      {klvap::PrintAPAgingStandard, 16, true, true},          {klvap::PrintAPAgingStandard, 16, false, false},
      {klvap::PrintAPAgingStandard, 26, false, false},        {klvap::PrintAPAgingStandard, 27, false, true},
  };
  for (const auto& c : cases) {
    APINV.clear();
    API.InvoiceID = 2;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    const std::string number(c.length, 'X');
    API.InvoiceNo = number;
    API.JobID = c.job ? "J1" : "";
    ASSERT_EQ(APINV.put(), 0);
    const auto r = run(c.printout);
    const std::string job = c.job ? "J1" : "";
    EXPECT_EQ(has(r, number), c.ownLine) << c.length << " " << c.job;
    EXPECT_EQ(has(r, "\t" + job + "\t03/07/25\t3\t70.00\t0.00\t0.00\t\t06/15/25 (0 days)\tTrade\tOpen (Pay:_________)\t2"),
              c.ownLine);
    EXPECT_EQ(has(r, number + "\t" + job + "\t03/07/25\t3\t70.00\t0.00\t0.00\t\t06/15/25 (0 days)\tTrade\t"
                                           "Open (Pay:_________)\t2"),
              !c.ownLine);
  }
}

// Names of 45 to 50 characters with their id before them print whole, a little smaller or
// cut on a word in every user font, in the vendor's heading, its totals line and its
// analysis block: "(10) Harbor Roofing FoxtrotAlpha Mechanical Enginee" was cut at 50
// characters.
TEST_F(StandardAgingTest, LongNamesPrintWholeOrCutOnAWordInEveryFont) {
  for (void (*printout)() : {klvap::PrintAPAgingStandard, klvap::PrintAPAgingStandardMultiJob})
    EXPECT_EQ(long_names_cut({"Harbor Roofing FoxtrotAlpha Mechanical Engineering",
                              "Okafor Drywall Interiors Acoustical Ceilings Inc"},
                             [&] { run(printout); }),
              std::vector<std::string>{});
}

// "Include Aging by Vendor" with "Fully Paid": a line per check of a paid invoice, the
// vendor's analysis block with its paid row (the paid amount under "Current" only); with
// one vendor the by-job printout prints no report totals, the single-job one does.
TEST_F(StandardAgingTest, AgingByVendorWithPaidRow) {
  APINV.clear();
  API.InvoiceID = 11;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  ASSERT_EQ(APINV.remove(), 0);
  invoice(4, 10, "80.00", T - 70);
  API.PayStatusFlag = "P";
  API.Payments = std::string_view("80.00");
  ASSERT_EQ(APINV.put(), 0);
  payment(2, 4, "50.00", "1001", 3);
  payment(3, 4, "30.00", "1002", 3);
  APL.RetentionInApprovedAmount = 1;
  APL.PayStatusPaid = 1;
  store_format();
  const std::string dashes(45, '-');
  for (bool single : {false, true}) {
    const auto r = run(single ? klvap::PrintAPAgingStandard : klvap::PrintAPAgingStandardMultiJob);
    EXPECT_TRUE(has(r, "N-4\t\t03/07/25\t3\t50.00\t0.00\t0.00\t\tPaid\tTrade\t06/13/25 Ck#1001\t4"));
    EXPECT_TRUE(has(r, "N-4\t\t03/07/25\t3\t30.00\t0.00\t0.00\t\tPaid\tTrade\t06/13/25 Ck#1002\t4"));
    const std::string label = single ? "Vendor Totals:" : "Totals for Able Concrete:";
    const auto block = std::find(r.begin(), r.end(),
                                 "\t\t" + dashes + " AGING ANALYSIS " + dashes + "\t\t\t\t\t\tGross Due:\t300.00");
    ASSERT_NE(block, r.end()) << single;
    ASSERT_GE(r.end() - block, 5);
    EXPECT_EQ(block[1], "\t" + label + "\t\tCurrent\t1 to 30 days\tto 60 days\tto 90 days\tover 90\tDiscount:\t0.00");
    EXPECT_EQ(block[2], "\tOpen Invoices:\t\t70.00\t100.00\t50.00\t0.00\t0.00\tRetainage:\t0.00");
    EXPECT_EQ(block[3], "\tPaid Invoices:\t\t80.00\t0.00\t0.00\t0.00\t0.00\tTotal Paid:\t80.00");
    EXPECT_EQ(block[4], "\t\t" + std::string(120, '-') + "\t\t\t\t\t\tNet Due:\t220.00");
    EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const std::string& x) { return x.find("AGING ANALYSIS") != std::string::npos; }),
              single ? 2 : 1);
  }
}

// Separated by job: the invoices without a job first, a job not on file "Not Found", each
// job's analysis block labelled by its job and followed by three empty rows; a vendor block
// under a job counts that job's invoices.
TEST_F(StandardAgingTest, SeparatedByJob) {
  APL.SeparateByJob = 1;
  store_format();
  for (bool single : {false, true}) {
    const auto r = run(single ? klvap::PrintAPAgingStandard : klvap::PrintAPAgingStandardMultiJob);
    const auto nonJob = std::find(r.begin(), r.end(), "Non-Job Entries");
    const auto j1 = std::find(r.begin(), r.end(), "Job: J1   Not Found");
    ASSERT_NE(nonJob, r.end());
    ASSERT_NE(j1, r.end());
    EXPECT_LT(nonJob, j1);
    const auto totals = std::find(nonJob, j1, "\tNon-Job Totals:\t\tCurrent\t1 to 30 days\tto 60 days\tto 90 days\tover 90\t"
                                              "Discount:\t0.00");
    ASSERT_NE(totals, j1) << single;
    ASSERT_GE(j1 - totals, 6);
    EXPECT_EQ(totals[3], "");
    EXPECT_EQ(totals[4], "");
    EXPECT_EQ(totals[5], "");
    const auto j1Totals = std::find(j1, r.end(), "\tJob: J1 Totals:\t\tCurrent\t1 to 30 days\tto 60 days\tto 90 days\t"
                                                 "over 90\tDiscount:\t0.00");
    EXPECT_NE(j1Totals, r.end());
    if (!single) {
      EXPECT_NE(std::find(j1, j1Totals, "\t\t\t\t\t\t\t\tNumber of Invoices:\t2"), j1Totals);
    }
  }
}

// In list mode with preview wanted: no page is shown or printed, every printed line is a
// list row numbered from 1; the list view opens once.
TEST_F(StandardAgingTest, ListModeRows) {
  GLO::PrintPreview = 1;
  Aging().ListOnly = 1;
  int opened = 0;
  const auto view = klvap::Linked("ListAPAgingHistory");
  klvap::Link("ListAPAgingHistory", [&] { ++opened; });
  const auto jobs = printed.printer->jobs().size();
  for (bool single : {false, true}) {
    run(single ? klvap::PrintAPAgingStandard : klvap::PrintAPAgingStandardMultiJob);
    const auto& hdq = Aging().HDQ;
    ASSERT_EQ(hdq.size(), 4u);
    for (std::size_t i = 0; i < hdq.size(); ++i) EXPECT_EQ(hdq[i].RECORDID, i + 1);
    EXPECT_EQ(hdq[0].VENDORNAME, single ? "(10) Able Concrete Supply" : "Able Concrete Supply");
    EXPECT_EQ(hdq[0].JOB, single ? "Multiple" : "J1");
    EXPECT_EQ(hdq[0].AMOUNT.dec(), klv::rt::Dec(100));
    EXPECT_EQ(hdq[0].DUEDISPLAY, kDue1);
    EXPECT_EQ(hdq[3].PAYMENTINFO, single ? "Selected (HCheck: 200.00)" : "Selected (DCard: 200.00)");
    EXPECT_EQ(hdq[3].TYPE, "Trade");
  }
  klvap::Link("ListAPAgingHistory", view);  // the real view back for the tests that follow
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(printed.printer->jobs().size(), jobs);
}

// With "Include Aging by Vendor" the bars begin again at each vendor heading: every
// vendor's first invoice line lies on a bar, the fourth barred band after it does not, and
// the counter ends at the last vendor's barred lines.
TEST_F(StandardAgingTest, BarsBeginAgainAtEachVendorWithAgingByVendor) {
  namespace fs = std::filesystem;
  namespace rpt = klv::report;
  constexpr rpt::Long kBar = 0xD7FFD7;
  APL.ColorBars = 1;
  APL.BarColor = kBar;
  APL.RetentionInApprovedAmount = 1;
  APL.SelectedInvoices = 0;
  store_format();
  GLO::PrintPreview = 1;
  // The page's bars (top and bottom) and the tops of its texts.
  std::vector<std::pair<rpt::Long, rpt::Long>> bars;
  std::map<std::string, rpt::Long> tops;
  klv::ui::ScriptDriver s;
  s.expect_window("Payables Standard Aging Report").then([&](klv::ui::Window&) {
     for (const auto& run : fs::directory_iterator(rpt::temp_folder()))
       if (run.path().filename().string().rfind("klvrun-", 0) == 0)
         for (const auto& f : fs::directory_iterator(run.path())) {
           const rpt::Page page = rpt::read_page_file(f.path().string());
           if (page.number != 1) continue;
           for (const auto& item : page.items) {
             if (const auto* t = std::get_if<rpt::TextRun>(&item)) tops.emplace(t->text, t->y);
             if (const auto* r = std::get_if<rpt::RectItem>(&item); r && r->fill == kBar)
               bars.emplace_back(r->y, r->y + r->height);
           }
         }
   }).press(klv::report::preview_equates::EXIT);
  klvap::PrintAPAgingStandard();
  s.verify_done();
  const auto barred = [&](const std::string& text) {
    const auto t = tops.find(text);
    EXPECT_NE(t, tops.end()) << text;
    if (t == tops.end()) return false;
    return std::any_of(bars.begin(), bars.end(), [&](const auto& b) { return b.first <= t->second && t->second < b.second; });
  };
  // Able: N-1 (bar 1), the long number's two lines (2, 3), N-3 (4) and its reason (5).
  EXPECT_TRUE(barred("N-1"));
  EXPECT_FALSE(barred("N-3"));
  // Baker's first line begins the bars again.
  EXPECT_TRUE(barred("N-11"));
  EXPECT_EQ(Aging().AgingBarCounter, 1);
}

// Page 1 of the by-job printout, with readability bars and the header's shading, as a
// picture beside the test binary (KLV_SCREENSHOTS, kept by CI): its headings and lines.
TEST_F(StandardAgingTest, PageOneAsPicture) {
  namespace fs = std::filesystem;
  namespace rpt = klv::report;
  for (int i = 0; i < 6; ++i) invoice(30 + i, 20, "1250.00", T - 20 * i, i % 2 ? "J2" : "");
  APL.ColorBars = 1;
  APL.BarColor = 0xD7FFD7;
  APL.SelectedInvoices = 0;
  store_format();
  REPORTSHADINGCOLOR = 0xE8E8E8;
  GLO::PrintPreview = 1;
  const char* dir = std::getenv("KLV_SCREENSHOTS");
  const fs::path png = (dir ? fs::path(dir) : root) / "aging_standard_page1.png";
  fs::remove(png);
  std::string text;
  klv::ui::ScriptDriver s;
  s.expect_window("Payables Standard Aging Report").then([&](klv::ui::Window&) {
     std::vector<rpt::Page> pages;
     for (const auto& run : fs::directory_iterator(rpt::temp_folder()))
       if (run.path().filename().string().rfind("klvrun-", 0) == 0)
         for (const auto& f : fs::directory_iterator(run.path())) pages.push_back(rpt::read_page_file(f.path().string()));
     std::sort(pages.begin(), pages.end(), [](const rpt::Page& a, const rpt::Page& b) { return a.number < b.number; });
     ASSERT_FALSE(pages.empty());
     rpt::write_png(pages[0], static_cast<rpt::Long>(pages.size()), png.string(), 60);
     for (const auto& item : pages[0].items)
       if (const auto* t = std::get_if<rpt::TextRun>(&item)) text += t->text + "\n";
   }).press(klv::report::preview_equates::EXIT);
  klvap::PrintAPAgingStandardMultiJob();
  s.verify_done();
  EXPECT_TRUE(fs::exists(png));
  for (const char* t : {"Payables Standard Aging Report", "Due Date / Paid", "Payment Information", "Multiple",
                        "Totals for Able Concrete Supply:", "Totals for All Vendors (2):", "A G I N G    A N A L Y S I S"})
    EXPECT_NE(text.find(t), std::string::npos) << t;
}

}  // namespace

}  // namespace aging_print_ap_aging_standard_test
