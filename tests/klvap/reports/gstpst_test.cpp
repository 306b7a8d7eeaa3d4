// The GST/PST liability report and its formats: provinces in the order met with both sides'
// totals, the net due, which invoices count, the limit lines, export rows, the left-out
// count; the form's enabling, copies and Load Defaults.
#include "klvap/reports/GSTPST.hpp"

#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/ARINV.hpp"
#include "klvdata/files/ARTCODE.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "proof_fixture.hpp"

namespace proof_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;

// Fixture for the GST/PST report tests. The helpers fill the global record buffers (ART, ARC, API,
// ARI, APL) and add the row at once. Each helper clears its file's buffer first, so no field is
// carried over from the row before.
class GSTPST : public ProofTest {
 protected:
  // A fatal failure in here keeps the test body from running. The base SetUp comes first; the
  // vendors 100 and 200 that the tests use are not added here.
  void SetUp() override {
    ProofTest::SetUp();
    // Three codes carry the GST/PST flag, but only ONT names a province the report knows. PLAIN
    // has Ontario's state without the flag, so the flag can be tested apart from the state.
    tax_code("ONT", "ON", 1);
    tax_code("NYS", "NY", 1);
    tax_code("XXC", "XX", 1);
    tax_code("PLAIN", "ON", 0);
    for (klv::rt::ULong c : {12u, 40u}) {
      ARCUST.clear();
      ARC.CustomerID = c;
      ARC.CustomerName = "Customer " + std::to_string(c);
      ASSERT_EQ(ARCUST.add(), 0);
    }
  }
  // ASSERT leaves only this helper, not the test that calls it; the same holds for payable and
  // receivable.
  static void tax_code(const char* code, const char* state, int gstpst) {
    ARTCODE.clear();
    ART.TaxCode = code;
    ART.State = state;
    ART.GSTPST = static_cast<klv::rt::Byte>(gstpst);
    ASSERT_EQ(ARTCODE.add(), 0);
  }
  // Each payable is dated 03/01/25 and each receivable 03/02/25. A date range that starts on 03/02
  // therefore drops the payables and keeps the receivables.
  static void payable(klv::rt::ULong id, klv::rt::ULong vendor, const char* amount, const char* gst, const char* pst,
                      const char* province) {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = static_cast<decltype(API.VendorID)>(vendor);
    API.InvoiceNo = "P-" + std::to_string(id);
    API.InvoiceDate = date(3, 1, 2025);
    API.ApprovedAmount = std::string_view(amount);
    API.VATaxAmount = std::string_view(gst);
    API.PSTAmount = std::string_view(pst);
    API.PSTProvince = province;
    ASSERT_EQ(APINV.add(), 0);
  }
  static void receivable(klv::rt::ULong id, klv::rt::ULong customer, const char* amount, const char* gst,
                         const char* pst, const char* code) {
    ARINV.clear();
    ARI.CustomerID = customer;
    ARI.InvoiceNo = "R-" + std::to_string(id);
    ARI.InvoiceDate = date(3, 2, 2025);
    ARI.InvoiceAmount = std::string_view(amount);
    ARI.GSTAmount = std::string_view(gst);
    ARI.PSTAmount = std::string_view(pst);
    ARI.TaxCode = code;
    ASSERT_EQ(ARINV.add(), 0);
  }
  // Clears the format and returns the global APL itself, so a test sets its selections after this
  // call and before print_gst. Selections left at zero mean all vendors, all customers and no date
  // limit.
  static APLIMITS_Record& gst_format() {
    APLIMITS.clear();
    APL.Report = "GSTPST";
    APL.ReportTitle = "Quarter";
    APL.UserID = "TST";
    APL.Orientation = "P";
    return APL;
  }
  Printed print_gst(bool nothing = false) {
    return print_format(
        [] {
          // Emptied before each run, so that limit() reads the lines of the latest printout even
          // when a test prints twice.
          RPTLIMITQ.free();
          klvap::PrintGSTPST();
        },
        nothing);
  }
  // Counts from 1, where the title line stands. A line that does not exist reads as an empty
  // string.
  static std::string limit(long n) {
    if (RPTLIMITQ.get(n) != 0) return "";
    return clip(RPTLIMITQ.buf.RPTLINE.str());
  }
};

TEST_F(GSTPST, OntarioNetsCollectedAgainstPaid) {
  payable(1, 100, "100.00", "13.00", "0.00", "ON");
  payable(2, 200, "50.00", "6.50", "0.00", "ON");
  payable(3, 100, "75.00", "0.00", "0.00", "ON");     // neither tax: not listed
  payable(4, 100, "20.00", "1.00", "0.00", "XX");     // an unknown code prints as it is
  payable(5, 999, "20.00", "1.00", "0.00", "ON");     // no such vendor: left out and counted
  receivable(1, 12, "200.00", "26.00", "0.00", "ONT");
  receivable(2, 12, "10.00", "0.00", "0.00", "ONT");  // a GST/PST code: listed at 0
  receivable(3, 40, "30.00", "3.00", "0.00", "NYS");  // not a province: the blank province
  receivable(4, 40, "30.00", "3.00", "0.00", "PLAIN");
  receivable(5, 40, "30.00", "3.00", "0.00", "");
  gst_format();
  const auto p = print_gst();
  // The payables counted are P-1 and P-2: 100.00 + 50.00 = 150.00, with GST of 13.00 + 6.50 =
  // 19.50.
  EXPECT_TRUE(p.row("\tTotal AP for Ontario\t\t150.00\t19.50\t0.00")) << p.text;
  EXPECT_TRUE(p.row("\tTotal AR for Ontario\t\t210.00\t26.00\t0.00"));
  // Net due is collected less paid: 26.00 - 19.50 = 6.50. A province with payables alone goes
  // negative, as XX does below.
  EXPECT_TRUE(p.row("\t\tNet Due for Ontario\t\t6.50\t0.00"));
  EXPECT_TRUE(p.row("Able Concrete (100)\tP-1\t03/01/25\t100.00\t13.00\t0.00\tOntario"));
  EXPECT_TRUE(p.row("Customer 12 (12)\tR-2\t03/02/25\t10.00\t0.00\t0.00\tOntario"));
  // XX met on the payable side only (a payable's unknown code keeps its own group), the
  // blank province on the receivable side only: both totals each.
  EXPECT_TRUE(p.row("\tTotal AR for XX\t\t0.00\t0.00\t0.00"));
  EXPECT_TRUE(p.row("\t\tNet Due for XX\t\t-1.00\t0.00"));
  EXPECT_TRUE(p.row("Customer 40 (40)\tR-3\t03/02/25\t30.00\t3.00\t0.00\t"));
  EXPECT_TRUE(p.row("\tTotal AR for \t\t30.00\t3.00\t0.00"));
  EXPECT_TRUE(p.row("\tTotal AP for \t\t0.00\t0.00\t0.00"));
  EXPECT_FALSE(p.has("for NY"));
  // The sum of the three groups: 6.50 for Ontario, -1.00 for XX and 3.00 for the blank province.
  EXPECT_TRUE(p.row("\t\tTotal Net Due:\t\t8.50\t0.00"));
  // Only P-5 is counted. P-3 with no tax, R-4 with an unflagged code and R-5 with no code are
  // passed over without being reported as left out.
  EXPECT_TRUE(p.row("Left out: 1 invoice whose vendor, customer or tax code is missing"));
  EXPECT_FALSE(p.has("P-3"));
  EXPECT_FALSE(p.has("R-4"));
  EXPECT_FALSE(p.has("R-5"));
  // Provinces in the order met: Ontario, XX, then the blank one of the receivables.
  EXPECT_LT(p.text.find("Total AP for Ontario"), p.text.find("Total AP for XX"));
  // The tab straight after "for " picks out the blank province, whose name prints as nothing.
  EXPECT_LT(p.text.find("Total AP for XX"), p.text.find("Total AR for \t"));
  EXPECT_TRUE(p.has("GST / PST Liability Report"));
  EXPECT_EQ(limit(1), "Report Title: Quarter");
  EXPECT_EQ(limit(2), "All Customers");
  EXPECT_EQ(limit(3), "All Vendors");
}

TEST_F(GSTPST, SelectionsAndTheirLimitLines) {
  payable(1, 100, "100.00", "13.00", "0.00", "ON");
  receivable(1, 12, "200.00", "26.00", "0.00", "ONT");
  receivable(2, 40, "100.00", "13.00", "0.00", "ONT");
  // Selection 1 is a range and 2 a list. gst_format() has to run first, because it clears the
  // whole record.
  gst_format().SelectedVendors = 1;
  APL.VendorFrom = 12;
  APL.VendorTo = 12;
  APL.SelectedRef = 1;
  APL.RefFrom = 12;
  APL.RefTo = 40;
  APL.SelectedDates = 1;
  APL.DateFrom = date(3, 2, 2025);
  APL.DateTo = date(3, 31, 2025);
  auto p = print_gst();
  EXPECT_EQ(limit(2), "Invoice Dates: 03/02/25 to 03/31/25");
  EXPECT_EQ(limit(3), "Customers from 12 to 40");
  // A range whose ends are equal prints as a single vendor with a colon, while a list of one
  // prints "Vendor 100" without it.
  EXPECT_EQ(limit(4), "Vendor: 12");
  EXPECT_FALSE(p.has("P-1"));  // dated before the range, and vendor 100 is outside it
  // Both ends of a range count: R-1 and R-2 belong to customers 12 and 40 and are dated on the
  // first day.
  EXPECT_TRUE(p.has("R-1"));
  EXPECT_TRUE(p.has("R-2"));

  // Lists: one vendor, forty customers cut at a blank near the hundredth character.
  APL.SelectedDates = 0;
  APL.SelectedVendors = 2;
  APL.SelectedRef = 2;
  // The format is saved before its LimitID is read, since the list rows are tied to the format by
  // that number.
  save_format();
  const auto id = static_cast<klv::rt::Long>(APL.LimitID);
  auto row = [&](const char* kind, klv::rt::Long n) {
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = id;
    LL.LimitType = kind;
    LL.NumericValue = n;
    ASSERT_EQ(LIMLIST.add(), 0);
  };
  row("VendorID", 100);
  for (klv::rt::Long c = 1001; c <= 1040; ++c) row("CustomerID", c);
  row("CustomerID", 12);
  p = print_gst();
  EXPECT_EQ(limit(3), "Vendor 100");
  const std::string customers = limit(2);
  // The line opens with 1001, although 12 is the smaller number; its row was added last.
  EXPECT_EQ(customers.substr(0, 16), "Customers: 1001 ");
  EXPECT_EQ(customers.substr(customers.size() - 3), "...");
  // At most 100 characters of text and the three dots.
  EXPECT_LE(customers.size(), 103u);
  EXPECT_TRUE(p.has("P-1"));
  // Shortening the line does not shorten the selection: customer 12 is picked by its own row,
  // behind forty others.
  EXPECT_TRUE(p.has("R-1"));
  EXPECT_FALSE(p.has("R-2"));
}

TEST_F(GSTPST, NothingCountedPrintsNothing) {
  payable(1, 100, "100.00", "0.00", "0.00", "ON");
  gst_format();
  const auto p = print_gst(true);
  EXPECT_TRUE(p.text.empty());
}

TEST_F(GSTPST, FormEnablesByChoiceAndCopiesFrom) {
  ScriptDriver s;
  s.expect_window("GST / PST Reporting")
      .press("?Insert")
      .expect_window("Adding a GST / PST Report  (New)")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?APL:DateFrom").enabled());
        EXPECT_FALSE(w.control("?CalendarTo").enabled());
        EXPECT_FALSE(w.control("?APL:VendorFrom").enabled());
        // This form greys out what the choice does not use and keeps it in view.
        EXPECT_FALSE(w.control("?APL:VendorFrom").hidden);
        EXPECT_FALSE(w.control("?EditCustomerList").enabled());
        EXPECT_EQ(w.control("?APL:Orientation").shown(), "Portrait");
      })
      .type("?APL:ReportTitle", "Quarter")
      .tick("?APL:SelectedDates")
      .then([](Window& w) { EXPECT_TRUE(w.control("?APL:DateFrom").enabled()); })
      .type("?APL:DateFrom", "01/01/25")
      .focus("?APL:DateTo")
      .then([](Window& w) { EXPECT_EQ(w.control("?APL:DateTo").shown(), "01/01/25"); })
      .choose("?APL:SelectedVendors", "Range")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?APL:VendorFrom").enabled());
        EXPECT_FALSE(w.control("?EditVendorList").enabled());
      })
      .type("?APL:VendorFrom", "100")
      .type("?APL:VendorTo", "200")
      .choose("?APL:SelectedRef", "List")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?EditCustomerList").enabled());
        EXPECT_FALSE(w.control("?LOC:CustomerFrom").enabled());
      })
      .choose("?APL:SelectedRef", "Range")
      .type("?LOC:CustomerFrom", "12")
      .focus("?LOC:CustomerTo")
      .then([](Window& w) { EXPECT_EQ(trim_copy(w.control("?LOC:CustomerTo").shown()), "12"); })
      .press("?OK")
      .expect_window("GST / PST Reporting")
      .press("?Close");
  // The steps above are only queued until this call opens the windows; verify_done then checks
  // that they were all used.
  klvap::BrowseGSTPSTLimits();
  s.verify_done();
  // Clearing the buffer and reading the row back by its report key makes the checks below test
  // what was stored, not what the form left in memory.
  APLIMITS.clear();
  APL.Report = "GSTPST";
  ASSERT_EQ(APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport), 0);
  ASSERT_EQ(APLIMITS.next(), 0);
  EXPECT_EQ(APL.VendorFrom, 100);
  EXPECT_EQ(APL.VendorTo, 200);
  EXPECT_EQ(APL.RefFrom.dec().to_int64(), 12);
  // The script never types a customer To. Entering the empty field copied 12 from From, and DateTo
  // got 01/01/25 the same way.
  EXPECT_EQ(APL.RefTo.dec().to_int64(), 12);
  // The script does not touch the colour, so this is the value a new format starts with.
  EXPECT_EQ(APL.BarColor, 14155735);
  EXPECT_EQ(APL.DateTo, date(1, 1, 2025));
}

}  // namespace
}  // namespace proof_test
