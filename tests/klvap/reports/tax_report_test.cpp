// The sales tax report and its formats: which paid invoices count, the tax from the lines
// when jobs are chosen, states in order with a blank state first, grand totals only after
// two states, line items, Canada; the form's defaults and enabling.
#include "klvap/reports/TaxReport.hpp"

#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "proof_fixture.hpp"

namespace proof_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;

TEST(LineItemText, QuantityUnitAndPriceAsPlainNumbers) {
  using klv::rt::Dec;
  EXPECT_EQ(klvap::reports::LineItemText("Pipe", *Dec::parse("2.50"), "EA", *Dec::parse("12.40")),
            "Detail: Pipe 2.5 EA @ 12.4");
  // With no quantity, unit or price the text ends after the description, with no "0 @ 0" behind
  // it.
  EXPECT_EQ(klvap::reports::LineItemText("Freight", Dec(), "", Dec()), "Detail: Freight");
  EXPECT_EQ(klvap::reports::StateName("TX"), "Texas");
  // A code without a known name comes back unchanged, so a vendor with a mistyped state still gets
  // a readable heading.
  EXPECT_EQ(klvap::reports::StateName("ZQ"), "ZQ");
}

// Three vendors carry the state cases: 100 in Texas, 200 with a blank state, 300 in Oklahoma. The
// helpers write invoices and lines straight to the files, tax_format fills the format's buffer and
// print_tax prints from it.
class TaxReport : public ProofTest {
 protected:
  void SetUp() override {
    ProofTest::SetUp();
    // Vendors 100 and 200 must already be on file after the base SetUp, because set_state changes
    // a record and never adds one. Vendor 300 is therefore added before its state is set.
    set_state(100, "TX");
    set_state(200, "");
    add_vendor(300, "Cole Pipe", "Tulsa");
    set_state(300, "OK");
  }
  // The whole record is read before State is changed, so put keeps the vendor's other fields. A
  // failed ASSERT leaves only this helper; the test that called it runs on.
  static void set_state(klv::rt::ULong vendor, const char* state) {
    APVENDOR.clear();
    APV.VendorID = vendor;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    APV.State = state;
    ASSERT_EQ(APVENDOR.put(), 0);
  }
  // Despite the name, the status is a parameter: "O" makes an invoice that is not paid. The
  // defaults give a paid trade invoice of March 15, 2025 without PST, so a test spells out only
  // what it varies.
  static void paid(klv::rt::ULong id, klv::rt::ULong vendor, const char* amount, const char* tax,
                   klv::rt::Date paidOn = date(3, 15, 2025), const char* status = "P", const char* type = "T",
                   const char* pst = "0") {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = static_cast<decltype(API.VendorID)>(vendor);
    API.InvoiceNo = "S-" + std::to_string(id);
    API.Type = type;
    API.PayStatusFlag = status;
    API.PaidDate = paidOn;
    API.Description = "Supplies";
    API.ApprovedAmount = std::string_view(amount);
    API.Tax = std::string_view(tax);
    API.PSTAmount = std::string_view(pst);
    ASSERT_EQ(APINV.add(), 0);
  }
  // One amount fills both Amount and TotalAmount, and no unit price is stored. A price expected in
  // the printed text has to come from the amount and the quantity.
  static void line(klv::rt::ULong detail, klv::rt::ULong invoice, const char* job, const char* amount, const char* tax,
                   const char* description = "Pipe", const char* quantity = "0", const char* unit = "") {
    APDETAIL.clear();
    APD.DetailID = detail;
    APD.InvoiceID = static_cast<decltype(APD.InvoiceID)>(invoice);
    APD.JobID = job;
    APD.Description = description;
    APD.Amount = std::string_view(amount);
    APD.TotalAmount = std::string_view(amount);
    APD.TaxAmount = std::string_view(tax);
    APD.Quantity = std::string_view(quantity);
    APD.UnitName = unit;
    ASSERT_EQ(APDETAIL.add(), 0);
  }
  // Fills the APL buffer without adding a record and returns it, so a test can set further fields
  // before print_tax. Each call clears the buffer, so settings made before it are lost.
  static APLIMITS_Record& tax_format() {
    APLIMITS.clear();
    APL.Report = "Tax Report";
    APL.ReportTitle = "Quarter";
    APL.UserID = "TST";
    APL.LabelFormat = "All States";
    APL.PrintOrder = "d";
    APL.ReportFormat = "S";
    APL.InvoiceType = "A";
    return APL;
  }
  Printed print_tax(bool nothing = false) { return print_format(klvap::PrintAPTaxReport, nothing); }
};

// Each invoice that must stay out fails on one point only: S-2 on status, S-3 on tax, S-6 on date,
// S-9 on its vendor. A wrong result therefore points to the rule that broke.
TEST_F(TaxReport, WhichInvoicesCount) {
  paid(1, 100, "100.00", "8.25");
  paid(2, 100, "50.00", "4.00", date(3, 15, 2025), "O");                 // not paid
  paid(3, 100, "60.00", "0.00", date(3, 15, 2025), "P", "T", "5.00");    // PST only
  paid(4, 100, "70.00", "5.00", date(3, 1, 2025));                       // first day of the range
  paid(5, 100, "80.00", "6.00", date(3, 31, 2025));                      // last day
  paid(6, 100, "90.00", "7.00", date(4, 1, 2025));                       // after it
  paid(7, 200, "10.00", "1.00");                                         // a vendor without a state
  paid(8, 300, "20.00", "2.00");
  paid(9, 999, "30.00", "3.00");                                         // no such vendor
  // The range is tested against the paid date and includes both ends, which S-4 and S-5 pin down.
  tax_format().SelectedDates = 1;
  APL.DateFrom = date(3, 1, 2025);
  APL.DateTo = date(3, 31, 2025);
  auto p = print_tax();
  for (const char* s : {"S-1", "S-4", "S-5", "S-7", "S-8"}) EXPECT_TRUE(p.has(s)) << s << "\n" << p.text;
  for (const char* s : {"S-2", "S-3", "S-6", "S-9"}) EXPECT_FALSE(p.has(s)) << s;
  // The blank state first, then Oklahoma, then Texas; grand totals after three states.
  const auto none = p.text.find("Payments Made to Vendors with No State Specified");
  const auto ok = p.text.find("Payments Made to Vendors in Oklahoma");
  const auto tx = p.text.find("Payments Made to Vendors in Texas");
  EXPECT_TRUE(none < ok && ok < tx) << p.text;
  // The leading tabs are empty cells: the label stands in the description column and the sums fall
  // under the amount and tax columns.
  EXPECT_TRUE(p.row("\t\t\t\tTotals for No State\t10.00\t1.00"));
  // S-1, S-4 and S-5: 100 + 70 + 80 = 250.00, and 8.25 + 5 + 6 = 19.25. The grand totals add S-7
  // and S-8, giving 280.00 and 22.25; the 30.00 of S-9 is in neither.
  EXPECT_TRUE(p.row("\t\t\t\tTotals for Texas\t250.00\t19.25"));
  EXPECT_TRUE(p.row("\t\t\t\tGrand Totals\t280.00\t22.25"));
  EXPECT_TRUE(p.row("100\tAble Concrete\tS-1\t03/15/25\tSupplies\t100.00\t8.25"));
  // An invoice whose vendor is missing has no state to stand under, so it is counted in a closing
  // note instead of vanishing silently.
  EXPECT_TRUE(p.row("Left out: 1 invoice whose vendor is missing"));

  // One state: its totals and no grand totals.
  APL.LabelFormat = "TX";
  // Only the state differs from the first print; the date range is still set in the buffer.
  p = print_tax();
  EXPECT_FALSE(p.has("S-7"));
  EXPECT_FALSE(p.has("S-8"));
  EXPECT_TRUE(p.has("Totals for Texas"));
  EXPECT_FALSE(p.has("Grand Totals"));
}

// Choosing jobs narrows the tax but not the invoice amount. S-1 prints its full 300.00 with a tax
// of 10.00, from its line on job 000100; the 20.00 on job 000900 lies outside 000100 to 000200.
TEST_F(TaxReport, TaxFromTheLinesOfTheChosenJobs) {
  paid(1, 100, "300.00", "30.00");
  line(1, 1, "000100", "100.00", "10.00");
  line(2, 1, "000900", "200.00", "20.00");
  paid(2, 100, "200.00", "20.00");
  line(3, 2, "000900", "200.00", "20.00");
  tax_format().SelectedJobs = 1;
  APL.JobFrom = "000100";
  APL.JobTo = "000200";
  const auto p = print_tax();
  EXPECT_TRUE(p.row("100\tAble Concrete\tS-1\t03/15/25\tSupplies\t300.00\t10.00")) << p.text;
  EXPECT_FALSE(p.has("S-2"));  // its taxed lines are on other jobs
}

TEST_F(TaxReport, DetailLinesUnderTradeInvoices) {
  paid(1, 100, "31.00", "2.00");
  line(1, 1, "", "31.00", "2.00", "Pipe", "2.5", "EA");
  line(2, 1, "", "0.00", "0.00", "Freight");
  paid(2, 100, "500.00", "10.00", date(3, 16, 2025), "P", "S");
  line(3, 2, "", "500.00", "10.00", "Framing");
  tax_format().ReportFormat = "D";
  const auto p = print_tax();
  // The price is worked out from the line: 31.00 / 2.5 = 12.4.
  EXPECT_TRUE(p.has("Detail: Pipe 2.5 EA @ 12.4")) << p.text;
  // A line with zero amounts is still printed, with its zeros.
  EXPECT_TRUE(p.row("\t\tDetail: Freight\t\t\t0.00\t0.00"));
  EXPECT_FALSE(p.has("Detail: Framing"));  // a subcontract invoice prints no line items
}

TEST_F(TaxReport, DetailFormatsInvoiceAmountsBoldInTheUsersOwnFontAndSize) {
  // The demo's users print in Liberation Sans 9 (the layout's font is Arial Narrow 8).
  USERFILE.clear();
  USR.UserID = "TST";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.ReportFontName = "Liberation Sans";
  USR.ReportFontSize = 9;
  ASSERT_EQ(USERFILE.put(), 0);
  paid(1, 100, "12345.67", "1018.52");
  line(1, 1, "", "12345.67", "1018.52", "Pipe");
  tax_format().ReportFormat = "D";
  const auto p = print_tax();
  ASSERT_FALSE(p.text.empty());
  // The invoice's amounts (bold), its line's and the state's totals, all of one size.
  std::vector<double> heights;
  for (const auto& [word, height] : klv_test::pdf_word_heights(printer->jobs().back().path))
    if (word == "12,345.67" || word == "1,018.52") heights.push_back(height);
  // Three rows of two amounts make six words; one state prints no grand totals, which would add
  // two more. The count must be asserted first, since heights[2] is read below.
  ASSERT_EQ(heights.size(), 6u) << p.text;
  for (double h : heights) EXPECT_NEAR(h, heights[2], 0.05) << ::testing::PrintToString(heights);
}

// In Canada the Tax field prints as GST and PSTAmount gets a column of its own, so Ontario totals
// 100.00, 5.00 and 8.00. Vendor 200, still without a state, brings out the "No Province" heading.
TEST_F(TaxReport, CanadaByProvinceWithGstAndPst) {
  COUNTRY = "Canada";
  set_state(100, "ON");
  paid(1, 100, "100.00", "5.00", date(3, 15, 2025), "P", "T", "8.00");
  paid(2, 200, "100.00", "5.00", date(3, 15, 2025), "P", "T", "0.00");
  tax_format();
  const auto p = print_tax();
  // COUNTRY is global and is put back as soon as printing is done; the checks below need only the
  // printed text.
  COUNTRY = "USA";
  EXPECT_TRUE(p.has("GST Amount"));
  EXPECT_TRUE(p.has("PST Amount"));
  EXPECT_TRUE(p.row("\t\t\t\tTotals for Ontario\t100.00\t5.00\t8.00"));
  EXPECT_TRUE(p.has("Payments Made to Vendors with No Province Specified"));
  EXPECT_TRUE(p.row("Vendor ID\tVendor Name\tInvoice Number\tPaid Date\tDescription\tInvoice Amount\tGST Amount\tPST Amount"));
}

// The one invoice is unpaid, so the result must be no text at all, not a page of headings and zero
// totals.
TEST_F(TaxReport, NothingPaidPrintsNothing) {
  paid(1, 100, "100.00", "8.25", date(3, 15, 2025), "O");
  tax_format();
  EXPECT_TRUE(print_tax(true).text.empty());
}

TEST_F(TaxReport, FormDefaultsEnablingAndDuplicate) {
  ScriptDriver s;
  // These steps are only queued here. They play while BrowseAPTaxReportLimits runs its windows,
  // and verify_done then checks that the script was played to its end.
  s.expect_window("Sales Tax Report by State")
      .press("?Insert")
      .expect_window("Adding a Tax Report   (New)")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?APL:LabelFormat").shown(), "All");
        EXPECT_EQ(w.control("?APL:PrintOrder").shown(), "Invoice Date");
        EXPECT_EQ(w.control("?APL:ReportFormat").shown(), "Summary");
        EXPECT_EQ(w.control("?APL:InvoiceType").shown(), "All Invoice Types");
        EXPECT_EQ(w.control("?APL:NonJob").shown(), "All Invoices");
        // The From entries and the list button stay disabled until a range or a list is chosen for
        // them.
        EXPECT_FALSE(w.control("?APL:DateFrom").enabled());
        EXPECT_FALSE(w.control("?APL:VendorFrom").enabled());
        EXPECT_FALSE(w.control("?EditVendorList").enabled());
      })
      .type("?APL:ReportTitle", "Texas")
      .choose("?APL:SelectedVendors", "List")
      .then([](Window& w) {
        // "List" enables the button that edits the list but leaves the range entries disabled;
        // "Range", chosen next, opens them for typing.
        EXPECT_FALSE(w.control("?APL:VendorFrom").enabled());
        EXPECT_TRUE(w.control("?EditVendorList").enabled());
      })
      .choose("?APL:SelectedVendors", "Range")
      .type("?APL:VendorFrom", "100")
      .focus("?APL:VendorTo")
      .type("?APL:VendorTo", "300")
      .choose("?APL:LabelFormat", "TX")
      .press("?OK")
      .expect_window("Sales Tax Report by State")
      .press("?Duplicate")
      .press("?AddFavorite")
      .answer("OK", "This report has now been added to your Favorite Report list")
      .press("?AddFavorite")
      .answer("OK", "This report has already been added to your Favorite Report list.")
      .press("?Close");
  klvap::BrowseAPTaxReportLimits();
  s.verify_done();
  APLIMITS.clear();
  APL.Report = "Tax Report";
  // With only Report filled in, reading starts at this report's first title. Titles come in order,
  // so "Copy of Texas" is read before "Texas".
  ASSERT_EQ(APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport), 0);
  ASSERT_EQ(APLIMITS.next(), 0);
  EXPECT_EQ(clip(APL.ReportTitle.str()), "Copy of Texas");
  // The duplicate carries the vendor range along, not just the title.
  EXPECT_EQ(APL.VendorTo, 300);
  ASSERT_EQ(APLIMITS.next(), 0);
  EXPECT_EQ(clip(APL.ReportTitle.str()), "Texas");
  // The state is stored as its code.
  EXPECT_EQ(clip(APL.LabelFormat.str()), "TX");
  EXPECT_EQ(APL.VendorFrom, 100);
  EXPECT_EQ(APL.VendorTo, 300);
}

TEST_F(TaxReport, CanadianFormsOfferTheProvinces) {
  COUNTRY = "Canada";
  ScriptDriver s;
  s.expect_window("Tax Report by Province")
      .press("?Insert")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?StatesGroup").text, "Provinces");
        EXPECT_EQ(w.control("?LabelFormat:Prompt").text, "Provinces to include");
        const auto& list = w.control("?APL:LabelFormat");
        std::string all;
        // Choices are numbered from 1. Joining them into one string checks the provinces, their
        // order and the leading "All" in a single comparison.
        for (long i = 1; i <= list.choice_count(); ++i) all += (i > 1 ? "|" : "") + list.choice_text(i);
        EXPECT_EQ(all, "All|AB|BC|MB|NB|NL|NS|NT|NU|ON|PE|QC|SK|YT");
      })
      .press("?Cancel")
      .press("?Close");
  klvap::BrowseAPTaxReportLimits();
  // The country may change back only after the browse returns, because the scripted form is opened
  // inside that call.
  COUNTRY = "USA";
  s.verify_done();
}

}  // namespace
}  // namespace proof_test
