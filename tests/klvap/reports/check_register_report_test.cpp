// The check register: which ledger rows a format selects, their order, the line values and
// export rows of a whole run (trade, subcontract with co-payee, payments of another
// journal, a vendor that is gone), the columns without job costing, the footer lines, the
// bars and landscape pages, the accuracy note and the notice of a format that is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "klvap/reports/CheckRegister.hpp"
#include "klvap/reports/PrintAPCkRegister.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/render.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"
#include "../printer_fixture.hpp"
#include "register_lines.hpp"
#include "whole_texts.hpp"

namespace {

namespace fs = std::filesystem;
namespace rpt = klv::report;
namespace peq = klv::report::preview_equates;
using namespace klvdata;
using register_test::amounts_of;
using register_test::printed_amounts;
using register_test::tab_cells;

// Shared ground of the tests: a company with three vendors, one stored format whose record also
// stays in the GLL buffer, and helpers that write ledger rows, invoices and payments. Tests change
// GLL directly and then either call the selection on the buffer or run the whole register.
class CheckRegister : public klv_test::CompanyTest {
 protected:
  CheckRegister() : klv_test::CompanyTest("klvckreg") {}
  // The date of the ledger rows that row() writes. Invoices are dated 20 days earlier, so the
  // expected texts read 03/02/26 and 02/10/26.
  klv::rt::Long day = klv::rt::date(3, 2, 2026);

  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klvap::InstallReportFrameServices();
    COMPANYNAME = "Test Builders";
    // The font tests add a USERFILE row under this same id; a different id there would leave the
    // report in its default font.
    USERID = "TST";
    GLO::PrintPreview = 1;
    GLO::PreviewZoom = 0;
    GENERIC = 0;
    REPORTSHADINGCOLOR = -1;
    fs::create_directories(root / "pdf");
    fs::create_directories(root / "tmp");
    PDFPATH = (root / "pdf").string();
    // Temporary files of a run land under this test's own root, in the same folder that run()
    // hands to run_register.
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    for (auto [id, name] : std::vector<std::pair<klv::rt::ULong, const char*>>{
             {12, "Acme Supply"}, {15, "Bayside Lumber"}, {20, "Coast Concrete"}}) {
      APVENDOR.clear();
      APV.VendorID = id;
      APV.VendorName = name;
      ASSERT_EQ(APVENDOR.add(), 0);
    }
    // The returned id is dropped because the format stays in the buffer, where tests read
    // GLL.LimitID and set further limits.
    format();
  }
  // These are globals that outlive the fixture: GENERIC is set to 1 by the test without job
  // costing, and the queues would carry export rows and limits into the next test.
  void TearDown() override {
    unsetenv("TMPDIR");
    GENERIC = 0;
    RXQUEUE.free();
    RPTLIMITQ.free();
    klv_test::CompanyTest::TearDown();
  }

  // The format in the buffer: all checks of account 1010.
  klv::rt::ULong format() {
    // LimitID is not set here but read after add(). The failure check is an EXPECT because ASSERT
    // macros cannot be used in a function that returns a value.
    GLLIMITS.clear();
    GLL.Report = "AP Check Register";
    GLL.ReportTitle = "Operating";
    GLL.AccountFrom = "1010";
    GLL.Orientation = "P";
    EXPECT_EQ(GLLIMITS.add(), 0);
    return GLL.LimitID;
  }
  // Writes the changed buffer back to the file. SelectRegisterChecks can be tested on the buffer
  // alone, but a run is given its format by id through REPORTFILTER, so limits meant for a run are
  // stored first.
  void save_format() { ASSERT_EQ(GLLIMITS.put(), 0); }

  // Adds one ledger row; the defaults make a standing check that the format selects. A reversal is
  // written with "D", journal 2 and voidRef naming the check's row. The returned RecordID is what
  // payment() and the void links refer to.
  klv::rt::ULong row(const std::string& check, std::int64_t cents, klv::rt::ULong vendor, const char* dc = "C",
                     long journal = 1, klv::rt::Long voidRef = 0, const char* code = "A/P",
                     const char* account = "1010", klv::rt::Short period = 3) {
    GLTRANS.clear();
    GLT.AccountNumber = account;
    GLT.JournalCode = code;
    GLT.CheckNo = check;
    GLT.TransDate = day;
    GLT.VendorID = vendor;
    GLT.DebitCredit = dc;
    // Amounts go in as cents: 98000 is printed as 980.00.
    GLT.Amount.set_units(cents);
    GLT.JournalNo.set_units(journal);
    GLT.FiscalPeriod = period;
    GLT.VoidReference = voidRef;
    GLT.Description = "Check " + check;
    EXPECT_EQ(GLTRANS.add(), 0);
    return GLT.RecordID;
  }
  // Adds an invoice with amounts in cents. What counts as retention on the register is retention
  // less billed: 100000 and 40000 give 600.00.
  void invoice(klv::rt::Long id, klv::rt::Long vendor, const char* type, const char* number,
               std::int64_t retention = 0, std::int64_t billed = 0) {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = vendor;
    API.Type = type;
    API.InvoiceNo = number;
    API.InvoiceDate = day - 20;
    API.Retention.set_units(retention);
    API.RetentionBillingsApplied.set_units(billed);
    ASSERT_EQ(APINV.add(), 0);
  }
  // Adds a posted payment of an invoice, tied to its ledger row by glt. The journal should equal
  // that row's journal, as both defaults do; the check 1003 below breaks this on purpose and gets
  // no detail line. The payment of a void carries negative amounts.
  void payment(const std::string& check, klv::rt::ULong glt, klv::rt::Long inv, std::int64_t paid,
               std::int64_t discount = 0, klv::rt::Long copayee = 0, long journal = 1) {
    APINVPMT.clear();
    APIP.CheckNo = check;
    APIP.CheckingAccount = "1010";
    APIP.GLTID = glt;
    APIP.InvoiceID = inv;
    APIP.Posted = 1;
    APIP.AmountPaid.set_units(paid);
    APIP.DiscountTaken.set_units(discount);
    APIP.CoPayee = copayee;
    APIP.PostedJournalNo = journal;
    ASSERT_EQ(APINVPMT.add(), 0);
  }
  // Keeps the order of the entries, so a comparison also tests the sorting unless the test sorts
  // both sides first.
  static std::vector<std::string> checks(const std::vector<klvap::CheckRegisterEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.CheckNo);
    return out;
  }
  // The export lines the last run left in RXQUEUE, whose records count from 1. The blanks that pad
  // the field are clipped, while empty cells at the end survive as tabs.
  static std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (long i = 1; i <= RXQUEUE.records(); ++i) out.push_back(RXQUEUE.at(i).RXLINE.clipped());
    return out;
  }
  // Runs the register of the format in the buffer, previewed; `look` sees the run's pages.
  void run(const std::function<void(const std::vector<rpt::Page>&)>& look = {}) {
    // Tests copy what they need out of `look` into their own variables. An ASSERT that fails
    // inside `look` leaves just that function, not the test.
    register_test::run_register(root / "tmp", look);
  }
};

// Keeps the message boxes shown.
struct NoticeDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  // Records the box first and then lets the script answer it as usual. answer() is given a button
  // and a text, so the title can be checked only from the recorded box.
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
};

TEST_F(CheckRegister, CheckNumberBoundsCompareAsNumbersOrAsTexts) {
  // 1500 tells the two comparisons apart: as a text it lies between "100" and "200", as a number
  // it does not.
  for (const char* c : {"99", "150", "1500", "EFT3"}) row(c, 1000, 12);
  struct Case {
    const char *from, *to;
    std::vector<std::string> taken;
  } cases[] = {
      {"100", "200", {"150"}},                         // numbers: 99 and 1500 outside, EFT3 counts as 0
      {"A", "Z", {"EFT3"}},                            // texts: digits sort before letters
      {"0", "9999", {"99", "150", "1500", "EFT3"}},  // a text check number counts by the number it starts with
      {"A100", "A200", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    // The limits are set in the buffer alone and each case overwrites all three, so nothing
    // carries over from the case before.
    GLL.SelectedChecks = 1;
    GLL.CheckFrom = c.from;
    GLL.CheckTo = c.to;
    auto taken = checks(klvap::SelectRegisterChecks());
    // Both lists are sorted because this test is about which checks are taken; their order has a
    // test of its own.
    std::sort(taken.begin(), taken.end());
    auto expected = c.taken;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(taken, expected);
  }
  EXPECT_TRUE(klvap::CheckNumberInRange("150", "100", "200"));
  EXPECT_FALSE(klvap::CheckNumberInRange("1500", "100", "200"));
  // With letters in front the bounds compare as texts, and "A150" falls between "A100" and "A200"
  // character by character.
  EXPECT_TRUE(klvap::CheckNumberInRange("A150", "A100", "A200"));
}

TEST_F(CheckRegister, FormatLimitsSelectRows) {
  // A voided check and its reversal name each other in VoidReference. The reversal's id exists
  // only once it is added, so the check is written first without a link and completed afterwards.
  const auto voided = row("300", 5000, 12, "C", 1, 0);
  const auto reversal = row("300", 5000, 12, "D", 2, static_cast<klv::rt::Long>(voided));
  // row() left the reversal in the buffer, so the check has to be read again before put(), or the
  // link would be written to the wrong record.
  GLTRANS.clear();
  GLT.RecordID = voided;
  ASSERT_EQ(GLTRANS.get(GLTRANS.KeyRecordID), 0);
  GLT.VoidReference = static_cast<klv::rt::Long>(reversal);
  ASSERT_EQ(GLTRANS.put(), 0);
  row("301", 100, 15);
  // Check 302 stands alone in two ways, by vendor 20 and by period 5, which the list and period
  // cases below rely on.
  row("302", 100, 20, "C", 1, 0, "A/P", "1010", 5);
  row("303", 100, 12, "C", 1, 0, "G/J");   // another journal's row
  row("304", 100, 12, "C", 1, 0, "A/P", "1020");  // another account
  row("", 100, 12);                         // no check number
  // Written by hand because row() dates everything on `day`. Forty days later it is the one row
  // inside the date case, which runs from day + 1 to day + 60.
  GLTRANS.clear();
  GLT.AccountNumber = "1010";
  GLT.JournalCode = "A/P";
  GLT.CheckNo = "305";
  GLT.TransDate = day + 40;
  GLT.VendorID = 15;
  GLT.FiscalPeriod = 3;
  ASSERT_EQ(GLTRANS.add(), 0);
  const klv::rt::ULong id = GLL.LimitID;
  // The list entry belongs to the format through LimitFile and LimitID. It is there in every case
  // but counts only where SelectedRef is 2: "all" and "vendor range" still take rows of other
  // vendors.
  LIMLIST.clear();
  LL.LimitFile = "GLLimits";
  LL.LimitID = static_cast<klv::rt::Long>(id);
  LL.LimitType = "VendorID";
  LL.NumericValue = 20;
  ASSERT_EQ(LIMLIST.add(), 0);

  struct Case {
    const char* name;
    std::function<void()> set;
    std::vector<std::string> taken;
  } cases[] = {
      {"all", [] {}, {"300", "300", "301", "302", "305"}},
      {"omit voided", [] { GLL.SkipInactive = 1; }, {"301", "302", "305"}},
      {"vendor range", [] { GLL.SelectedRef = 1, GLL.RefFrom = 13, GLL.RefTo = 15; }, {"301", "305"}},
      {"vendor list", [] { GLL.SelectedRef = 2; }, {"302"}},
      {"list ignores the range", [] { GLL.SelectedRef = 2, GLL.RefFrom = 12, GLL.RefTo = 12; }, {"302"}},
      {"dates", [this] { GLL.SelectedDates = 1, GLL.DateFrom = day + 1, GLL.DateTo = day + 60; }, {"305"}},
      {"periods", [] { GLL.SelectedFP = 1, GLL.FPFrom = 4, GLL.FPTo = 300; }, {"302"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the stored format, since set() changes only the buffer. Without this
    // read the limits of one case would narrow the next.
    GLLIMITS.clear();
    GLL.LimitID = id;
    ASSERT_EQ(GLLIMITS.get(GLLIMITS.KeyLimitID), 0);
    c.set();
    // Compared in order, so the rows must also come sorted by check number. Omitting voided checks
    // drops both rows of 300, as the check and its reversal each carry a VoidReference.
    EXPECT_EQ(checks(klvap::SelectRegisterChecks()), c.taken);
  }
}

// As plain texts these would sort 10, 100, 9. The key fills with zeros to the three characters of
// "100", which makes text order equal number order.
TEST_F(CheckRegister, ChecksSortByNumberWithZerosInFront) {
  for (const char* c : {"100", "9", "10"}) row(c, 1000, 12);
  const auto entries = klvap::SelectRegisterChecks();
  EXPECT_EQ(checks(entries), (std::vector<std::string>{"9", "10", "100"}));
  EXPECT_EQ(entries[0].SortKey, "009");
  EXPECT_EQ(entries[1].SortKey, "010");
}

TEST_F(CheckRegister, LineValuesExportRowsAndTotals) {
  // A trade check with its discount, a subcontract check with a co-payee, a check whose
  // payments came from another journal for other amounts, and a vendor that is gone.
  const auto trade = row("1001", 98000, 12);
  invoice(1, 12, "T", "A-100");
  payment("1001", trade, 1, 98000, 2000);
  // Paid 5,000.00 with 1,000.00 - 400.00 = 600.00 of retention still outstanding, so the gross is
  // 5,600.00. Co-payee 15 adds "AND Bayside Lumber" to the vendor's name.
  const auto sub = row("1002", 500000, 20);
  invoice(2, 20, "S", "PAY-7", 100000, 40000);
  payment("1002", sub, 2, 500000, 0, 15);
  invoice(3, 12, "T", "A-101");
  // Its line leaves the check number, date, vendor and check amount blank, so the 5,000.00 of the
  // check is shown and counted once.
  payment("1002", sub, 3, 0, 0, 0);  // a further invoice on the same check
  // The ledger row is of journal 5 for 300.00, the payment of journal 4 for 250.00. The register
  // then shows the ledger amount and the no-detail text instead of invoice A-102.
  const auto other = row("1003", 30000, 12, "C", 5);
  invoice(4, 12, "T", "A-102");
  payment("1003", other, 4, 25000, 0, 0, 4);
  row("1004", 7000, 99);
  run([](const std::vector<rpt::Page>& pages) {
    // The page as a picture beside the test (CI keeps it) for a person to look at.
    ASSERT_EQ(pages.size(), 1u);
    if (const char* dir = std::getenv("KLV_SCREENSHOTS"))
      rpt::write_png(pages[0], 1, (fs::path(dir) / "check_register_page.png").string(), 100);
  });
  const std::string d = "03/02/26", inv = "02/10/26";
  // Five heading rows come before the first check. The totals leave Net blank; the check amounts
  // add up to 980 + 5,000 + 300 + 70 = 6,350.00, while the two checks without detail add nothing
  // to the invoice amount total.
  const std::vector<std::string> expected = {
      "Test Builders",
      "Accounts Payable Check Register",
      "",
      "\t\t\t\tChecks to Vendors\t\tChecks to Subcontractors",
      "Check #\tDate\tVendor\tInv Date\tInv No\tInvoice Amount\tDisc. Taken\tGross\tRetention\tNet\tCheck Amount",
      "1001\t" + d + "\t(12) Acme Supply\t" + inv + "\tA-100\t1,000.00\t20.00\t0.00\t0.00\t980.00\t980.00",
      "1002\t" + d + "\t(20) Coast Concrete AND Bayside Lumber\t" + inv + "\tPAY-7\t0.00\t0.00\t5,600.00\t600.00\t5,000.00\t5,000.00",
      "\t\t\t" + inv + "\tA-101\t0.00\t0.00\t0.00\t0.00\t0.00",
      "1003\t" + d + "\t(12) Acme Supply\t\t\t300.00\t\t\tNo transaction detail available\t\t300.00",
      "1004\t" + d + "\t(99) Invalid Vendor ID in GLTrans.\t\t\t70.00\t\t\tNo transaction detail available\t\t70.00",
      "\t\t\t\t\t1,000.00\t20.00\t5,600.00\t600.00\t\t6,350.00",
  };
  EXPECT_EQ(rows(), expected);
}

// Formats expected totals with the export's own function, so they can be compared with the cells
// as texts.
std::string money(std::int64_t cents) { return klvap::RegisterExportAmount(cents); }

TEST_F(CheckRegister, RetentionCountsOncePerInvoiceOverPartPaymentsAndVoids) {
  // A subcontract invoice of 8,599.41 with 928.69 retained: paid in full by 2001, which is
  // voided (its invoice open again), then paid in part by 2002 and 2003. A trade check
  // 2004 and its void beside it. The rows are those the posting and the void write.
  invoice(2, 20, "S", "PAY-9", 92869, 0);
  // Voids a check: adds the reversal with the same number and amount as a debit of journal 2, then
  // reads the check back and links it to the reversal. The returned id is what the negative
  // payment is tied to.
  const auto void_of = [&](klv::rt::ULong check, const std::string& number, std::int64_t cents,
                           klv::rt::ULong vendor) {
    const auto v = row(number, cents, vendor, "D", 2, static_cast<klv::rt::Long>(check));
    GLTRANS.clear();
    GLT.RecordID = check;
    EXPECT_EQ(GLTRANS.get(GLTRANS.KeyRecordID), 0);
    GLT.VoidReference = static_cast<klv::rt::Long>(v);
    EXPECT_EQ(GLTRANS.put(), 0);
    return v;
  };
  const auto c1 = row("2001", 767072, 20);
  // 8,599.41 less the 928.69 retained is the 7,670.72 paid here, so the gross column shows the
  // full invoice again.
  payment("2001", c1, 2, 767072);
  const auto v1 = void_of(c1, "2001", 767072, 20);
  // The journal given is 2, that of the reversal row, so this payment is found as the void's
  // detail.
  payment("2001", v1, 2, -767072, 0, 0, 2);
  // The first standing check carries the retention: 3,000.00 + 928.69 = 3,928.69 gross. Check 2003
  // shows none, or the 928.69 would be counted twice.
  payment("2002", row("2002", 300000, 20), 2, 300000);
  payment("2003", row("2003", 200000, 20), 2, 200000);
  invoice(1, 12, "T", "A-200");
  const auto c4 = row("2004", 204233, 12);
  payment("2004", c4, 1, 204233, 4168);
  payment("2004", void_of(c4, "2004", 204233, 12), 1, -204233, -4168, 0, 2);

  std::vector<std::vector<std::string>> printed;  // the amounts of each printed line, top down
  run([&](const std::vector<rpt::Page>& pages) {
    ASSERT_EQ(pages.size(), 1u);
    printed = printed_amounts(pages);
  });
  const auto r = rows();
  const std::string d = "03/02/26", inv = "02/10/26";
  // Skips the five heading rows; what is left is one line for each check or void and the totals.
  const std::vector<std::string> lines(r.begin() + 5, r.end());
  const std::vector<std::string> expected = {
      "2001\t" + d + "\t(20) Coast Concrete\t" + inv + "\tPAY-9\t0.00\t0.00\t8,599.41\t928.69\t7,670.72\t7,670.72",
      "2001\t" + d + "\t(20) Coast Concrete\t" + inv + "\tPAY-9\t0.00\t0.00\t-8,599.41\t-928.69\t-7,670.72\t-7,670.72",
      "2002\t" + d + "\t(20) Coast Concrete\t" + inv + "\tPAY-9\t0.00\t0.00\t3,928.69\t928.69\t3,000.00\t3,000.00",
      "2003\t" + d + "\t(20) Coast Concrete\t" + inv + "\tPAY-9\t0.00\t0.00\t2,000.00\t0.00\t2,000.00\t2,000.00",
      "2004\t" + d + "\t(12) Acme Supply\t" + inv + "\tA-200\t2,084.01\t41.68\t0.00\t0.00\t2,042.33\t2,042.33",
      "2004\t" + d + "\t(12) Acme Supply\t" + inv + "\tA-200\t-2,084.01\t-41.68\t0.00\t0.00\t-2,042.33\t-2,042.33",
      "\t\t\t\t\t0.00\t0.00\t5,928.69\t928.69\t\t5,000.00",
  };
  EXPECT_EQ(lines, expected);

  // Each void line is its check's line turned round, on paper as in the export.
  for (std::size_t i : {0u, 4u}) {
    // The cells before column 5 name the check, its date, vendor and invoice and are the same on
    // both lines. From there on amounts change sign, except that zero is printed without a minus.
    auto check = tab_cells(lines[i]), reversal = tab_cells(lines[i + 1]);
    for (std::size_t c = 5; c < check.size(); ++c)
      EXPECT_EQ(reversal[c], check[c] == "0.00" ? check[c] : "-" + check[c]) << lines[i] << " column " << c;
  }

  // The totals against a count of the raw rows: every posted payment's amounts, and each
  // subcontract invoice's outstanding retention once when any of its payments stands.
  std::int64_t trade = 0, discount = 0, net = 0, retention = 0;
  // Whether a subcontract invoice has at least one payment whose ledger row is not part of a void.
  // Invoice 2 does through 2002 and 2003, although 2001 and its void do not count.
  std::map<klv::rt::Long, bool> stands;
  APINVPMT.clear();
  // Reads all payments in record order until next() reports the end. The ledger row and the
  // invoice of each are fetched by key, because the sums depend on fields of all three.
  for (APINVPMT.set(APINVPMT.KeyRecordID); APINVPMT.next() == 0;) {
    GLTRANS.clear();
    GLT.RecordID = APIP.GLTID;
    ASSERT_EQ(GLTRANS.get(GLTRANS.KeyRecordID), 0);
    APINV.clear();
    API.InvoiceID = APIP.InvoiceID;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    const bool sub = API.Type.clipped() == "S";
    // Every payment counts here, trade and subcontract alike. payment() sets no RetentionPaid, so
    // in this test net is the sum of the amounts paid.
    net += APIP.AmountPaid.units() + APIP.RetentionPaid.units();
    if (!sub) trade += APIP.AmountPaid.units() + APIP.DiscountTaken.units(), discount += APIP.DiscountTaken.units();
    if (sub) stands[API.InvoiceID] = stands[API.InvoiceID] || GLT.VoidReference == 0;
  }
  for (const auto& [id, standing] : stands) {
    // The walk above left the invoice of its last payment in the buffer, so each one is read again
    // by its id.
    APINV.clear();
    API.InvoiceID = id;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    if (standing) retention += API.Retention.units() - API.RetentionBillingsApplied.units();
  }
  std::int64_t written = 0;
  GLTRANS.clear();
  // Checks are credits and add, reversals are debits and subtract: 2001 and 2004 cancel out and
  // 3,000.00 + 2,000.00 remain.
  for (GLTRANS.set(GLTRANS.KeyRecordID); GLTRANS.next() == 0;)
    written += GLT.DebitCredit.clipped() == "C" ? GLT.Amount.units() : -GLT.Amount.units();
  const auto totals = tab_cells(lines.back());
  EXPECT_EQ(totals[5], money(trade));
  EXPECT_EQ(totals[6], money(discount));
  // Gross belongs to subcontracts alone, while net also holds the trade payments. The sum fits
  // because check 2004 and its void cancel out; a standing trade check added to this test would
  // need net split by type.
  EXPECT_EQ(totals[7], money(net + retention));
  EXPECT_EQ(totals[8], money(retention));
  EXPECT_EQ(totals[10], money(written));
  EXPECT_EQ(written, net);

  // The page prints the amounts of every line and of the totals as the rows carry them.
  ASSERT_EQ(printed.size(), lines.size());
  // The printed lines were collected during the run, while the pages were at hand, and stand in
  // the same order as the export rows, totals last.
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(printed[i], amounts_of(tab_cells(lines[i]))) << lines[i];
}

TEST_F(CheckRegister, InTheUsersWiderFontNoDateAmountOrHeadingIsCut) {
  // The demo's users print in Liberation Sans 9, wider than the layout's Arial Narrow 8.
  USERFILE.clear();
  // Has to be the USERID set in SetUp for the font to apply.
  USR.UserID = "TST";
  USR.ReportFontName = "Liberation Sans";
  USR.ReportFontSize = 9;
  ASSERT_EQ(USERFILE.add(), 0);
  const auto trade = row("10601", 130869, 12);
  invoice(1, 12, "T", "240003-17");
  payment("10601", trade, 1, 130869, 16846);
  // Wide amounts on purpose: 123,456.78 paid and 12,345.00 - 400.00 = 11,945.00 retained give a
  // gross of 135,401.78.
  const auto sub = row("10602", 12345678, 20);
  invoice(2, 20, "S", "PAY-7", 1234500, 40000);
  payment("10602", sub, 2, 12345678, 0, 15);
  row("10603", 7000, 99);
  std::vector<std::string> cut;
  std::size_t texts = 0;
  run([&](const std::vector<rpt::Page>& pages) {
    ASSERT_FALSE(pages.empty());
    for (const auto& item : pages[0].items) texts += std::holds_alternative<rpt::TextRun>(item);
    cut = report_test::cut_texts(pages, {"Check#", "Date", "Vendor", "Inv Date", "Inv No", "Invoice Amount",
                                         "Disc. Taken", "Gross", "Retention", "Net", "Check Amount",
                                         "Checks to Vendors", "Checks to Subcontractors"});
  });
  // Guards the next check, which would also pass on a page without texts because nothing could be
  // cut there.
  EXPECT_GT(texts, 20u);
  EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
}

// A payee's "(id) name" too long for its column prints whole a little smaller or cut on a
// word, in every user font: "(12) Okafor D" was cut at its column ("(id) name" at 50
// characters before that).
TEST_F(CheckRegister, PayeesPrintWholeOrCutOnAWordInEveryFont) {
  const std::map<klv::rt::ULong, std::string> names = {{12, "Okafor Drywall Interiors Acoustical Ceilings Inc"},
                                                       {15, "Harbor Roofing FoxtrotAlpha Mechanical Engineering"}};
  // Vendors 12 and 15 exist from SetUp, so they are read and rewritten with the long names rather
  // than added.
  for (const auto& [id, name] : names) {
    APVENDOR.clear();
    APV.VendorID = id;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    APV.VendorName = name;
    ASSERT_EQ(APVENDOR.put(), 0);
  }
  const auto trade = row("10601", 130869, 12);
  invoice(1, 12, "T", "240003-17");
  payment("10601", trade, 1, 130869);
  // This check has no payment, so payee names are tested on a no-detail line as well as on a line
  // with an invoice.
  row("10602", 7000, 15);
  USERFILE.clear();
  USR.UserID = "TST";
  ASSERT_EQ(USERFILE.add(), 0);
  // One run for each font. An empty face stands for the font of the layout, and the trace names
  // the font and size that fail.
  for (const auto& font : klv_test::user_report_fonts()) {
    SCOPED_TRACE(std::string(*font.face ? font.face : "the layout's font") + " " + std::to_string(font.size));
    klv_test::use_report_font("TST", font);
    std::map<klv::rt::ULong, int> shown;
    run([&](const std::vector<rpt::Page>& pages) {
      for (const auto& page : pages)
        for (const auto& item : page.items)
          if (const auto* t = std::get_if<rpt::TextRun>(&item))
            for (const auto& [id, name] : names) {
              const std::string whole = "(" + std::to_string(id) + ") " + name;
              // Texts that do not begin with the payee's id in brackets are something else on the
              // page and are passed over.
              if (t->text.rfind("(" + std::to_string(id) + ") ", 0) != 0) continue;
              ++shown[id];
              // The text must be the start of the full name and stop at its end or before a blank.
              // "(12) Okafor" passes; "(12) Okafor D" fails, since the next character is "r".
              EXPECT_TRUE(whole.compare(0, t->text.size(), t->text) == 0 &&
                          (t->text.size() == whole.size() || whole[t->text.size()] == ' '))
                  << "\"" << t->text << "\" for \"" << whole << "\"";
            }
    });
    // Without these counts the test would pass if a payee were missing from the page altogether.
    EXPECT_GE(shown[12], 1);
    EXPECT_GE(shown[15], 1);
  }
}

TEST_F(CheckRegister, WithoutJobCostingTheSubcontractColumnsGo) {
  const auto trade = row("1001", 98000, 12);
  invoice(1, 12, "T", "A-100");
  payment("1001", trade, 1, 98000, 2000);
  row("1002", 5000, 15);
  // The columns Gross and Retention disappear, which moves Check Amount from cell 10 to cell 8 and
  // the no-detail text from cell 8 to cell 6. The fixture sets GENERIC back to 0.
  GENERIC = 1;
  std::vector<std::string> text;
  run([&](const std::vector<rpt::Page>& pages) {
    ASSERT_EQ(pages.size(), 1u);
    for (const auto& item : pages[0].items)
      if (const auto* t = std::get_if<rpt::TextRun>(&item)) text.push_back(t->text);
  });
  const auto r = rows();
  // Five heading rows, two checks and the totals.
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[3], "\t\t\t\tChecks to Vendors\t");
  EXPECT_EQ(r[4], "Check #\tDate\tVendor\tInv Date\tInv No\tInvoice Amount\tDisc. Taken\tNet\tCheck Amount");
  EXPECT_EQ(r[5], "1001\t03/02/26\t(12) Acme Supply\t02/10/26\tA-100\t1,000.00\t20.00\t980.00\t980.00");
  EXPECT_EQ(r[6], "1002\t03/02/26\t(15) Bayside Lumber\t\t\t50.00\tNo transaction detail available\t\t50.00");
  // The invoice amount covers just the check with detail; the check total takes both, 980.00 +
  // 50.00 = 1,030.00.
  EXPECT_EQ(r[7], "\t\t\t\t\t1,000.00\t20.00\t\t1,030.00");
  for (const char* gone : {"Checks to Subcontractors", "Gross", "Retention"})
    EXPECT_EQ(std::count(text.begin(), text.end(), std::string(gone)), 0) << gone;
  // Shows that the texts of the page were really collected, so the zero counts above mean
  // something.
  EXPECT_EQ(std::count(text.begin(), text.end(), std::string("Check Amount")), 1);
}

TEST_F(CheckRegister, FooterLinesOfVendorsAndVoidedChecks) {
  // The footer lines are built from the buffer, so the format need not be stored for this test.
  GLL.SelectedRef = 1;
  GLL.RefFrom = 100;
  GLL.RefTo = 250;
  GLL.SkipInactive = 1;
  EXPECT_EQ(klvap::RegisterVendorFooterLines(),
            (std::vector<std::string>{"Vendors from 100 to 250", "Excludes Voided Transactions"}));
  // A vendor list reaching 100 characters is cut before the first blank from position 90.
  GLL.SelectedRef = 2;
  GLL.SkipInactive = 0;
  // Fourteen ids of seven digits, each with a blank in front, and the 8 characters of "Vendors:"
  // make 120, well past the limit of 100.
  for (int i = 0; i < 14; ++i) {
    LIMLIST.clear();
    LL.LimitFile = "GLLimits";
    LL.LimitID = static_cast<klv::rt::Long>(GLL.LimitID);
    LL.LimitType = "VendorID";
    LL.NumericValue = 1000001 + i;
    ASSERT_EQ(LIMLIST.add(), 0);
  }
  const auto lines = klvap::RegisterVendorFooterLines();
  ASSERT_EQ(lines.size(), 1u);
  // "Vendors:" and eleven ids of 7 digits make 96 characters; the blank at 97 is the cut.
  EXPECT_EQ(lines[0].size(), 96u + 3);
  EXPECT_EQ(lines[0].substr(0, 17), "Vendors: 1000001 ");
  // Position 89 is where the eleventh id starts, after 8 characters and ten ids of 8 with their
  // blanks. The dots follow it directly.
  EXPECT_EQ(lines[0].substr(89), "1000011...");
}

TEST_F(CheckRegister, BarsShadeThreeLinesInSixAndLandscapeTurnsThePage) {
  // None of these checks has a payment, so each takes exactly one line and the bars can be counted
  // by line.
  for (int i = 0; i < 8; ++i) row(std::to_string(2000 + i), 1000, 12);
  GLL.ColorBars = 1;
  GLL.BarColor = 0xC0FFC0;
  GLL.Orientation = "L";
  // The run takes its format by id, so the bars and the orientation have to be in the file.
  save_format();
  std::vector<rpt::Long> shaded;
  rpt::Long width = 0;
  std::vector<std::string> limits;
  run([&](const std::vector<rpt::Page>& pages) {
    ASSERT_EQ(pages.size(), 1u);
    width = pages[0].width;
    for (const auto& item : pages[0].items) {
      // Bars are told from other rectangles by their fill, the colour chosen above. Their tops are
      // kept in page order, which the distance check below needs.
      if (const auto* r = std::get_if<rpt::RectItem>(&item); r && r->fill == 0xC0FFC0) shaded.push_back(r->y);
      if (const auto* t = std::get_if<rpt::TextRun>(&item); t && t->text.rfind("Checking Account", 0) == 0)
        limits.push_back(t->text);
    }
  });
  EXPECT_EQ(width, 11000);
  // Eight no-detail lines and the totals: lines 1-3 and 7-9 are shaded.
  ASSERT_EQ(shaded.size(), 6u);
  EXPECT_EQ(shaded[3] - shaded[2], 4 * 167);
  // The account comes from the format's AccountFrom and is stated once on the page.
  EXPECT_EQ(limits, (std::vector<std::string>{"Checking Account: 1010"}));
}

TEST_F(CheckRegister, OneCheckNumberTwiceRaisesTheAccuracyNote) {
  // A check and its void share a number: no note.
  const auto check = row("500", 1000, 12);
  // The reversal names the check in VoidReference, which marks the shared number as a void rather
  // than a number used twice.
  row("500", 1000, 12, "D", 2, static_cast<klv::rt::Long>(check));
  run();
  // A second check of that number: the note after the preview.
  row("500", 2500, 15);
  // PrintAPCkRegister is called directly here because the script must answer a message box after
  // closing the preview; the format's id is passed in REPORTFILTER.
  REPORTFILTER = std::to_string(GLL.LimitID);
  klv::ui::ScriptDriver s;
  // The order matters: the preview is left first, then the note appears and is answered.
  s.press(peq::EXIT).answer("&OK", "This Check Register may be inaccurate.  Please review the report for accuracy");
  klvap::PrintAPCkRegister();
  s.verify_done();
}

TEST_F(CheckRegister, AFormatThatIsGoneCountsTheInvoicesOnlyWhenPreviewing) {
  // No ledger rows are written, so the 3 in the first message can come only from the invoices.
  for (int i = 1; i <= 3; ++i) invoice(i, 12, "T", ("N" + std::to_string(i)).c_str());
  // The fixture stores a single format, and it does not have this id.
  REPORTFILTER = "999";
  struct Case {
    int preview;
    const char* title;
    const char* text;
  } cases[] = {{1, "Nothing to Print...", "Your Limits have excluded all 3 records!"},
               {0, "NOTE...", "Nothing to Print."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preview);
    // SetUp turns the preview on, so the second case has to turn it off to get the short notice
    // without a count.
    GLO::PrintPreview = c.preview;
    NoticeDriver s;
    s.answer("&Ok", c.text);
    klvap::PrintAPCkRegister();
    s.verify_done();
    // Exactly one box may appear, so neither notice comes along with the other; the index below
    // also needs it.
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_EQ(s.boxes[0].title, c.title);
  }
}

}  // namespace
