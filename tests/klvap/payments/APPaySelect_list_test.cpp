// The rows of "Invoice Payment Selection": which invoices are listed and how (marks,
// icons, colours, totals, count), the header sorts, the searches and the activity lines.
#include <map>

#include "klvap/linked.hpp"
#include "klvap/payments/PaySelectLimits.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "paysel_fixture.hpp"

namespace {

using namespace paytest;
using klv::ui::Window;
using klvap::PayAmount;
namespace Key = klv::ui::Key;

class List : public PaySelectTest {
 protected:
  void SetUp() override {
    PaySelectTest::SetUp();
    vendor(7, "Acme Supply");
    vendor(8, "Beta Builders");
    job("J1", "First Job");
  }
  static std::vector<std::string> column(Window& w, int c) {
    std::vector<std::string> out;
    auto& l = w.control("?Browse:1");
    for (long r = 1; r <= l.row_count(); ++r) out.push_back(klv::rt::clip(klv::rt::left(l.cell(r, c))));
    return out;
  }
  static std::vector<std::string> headers(Window& w) {
    std::vector<std::string> out;
    for (int c : {3, 4, 5, 7, 8, 9, 10, 11}) out.push_back(w.control("?Browse:1").format.columns[c - 1].header.value_or(""));
    return out;
  }
};

TEST_F(List, RowsMarksIconsColoursTotalsAndCount) {
  GLO::ListBoxGreenBar = 0xE0FFE0;
  invoice({.id = 1, .vendor = 8, .type = "S", .job = "J1", .invoice_date = Today - 20, .due_date = Today - 1,
           .approved = "100.00"});
  invoice({.id = 2, .vendor = 7, .type = "S", .job = "J1", .invoice_date = Today - 10, .due_date = Today + 5,
           .approved = "200.00", .payments = "50.00"});
  payment({.invoice = 2, .posted = 1, .amount = "25.00"});
  payment({.invoice = 2, .posted = 1, .amount = "25.00"});
  // Selected in part by hand check: one pending row.
  APINV.clear();
  API.InvoiceID = 2;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  API.PendingPayments = 30;
  ASSERT_EQ(APINV.put(), 0);
  payment({.invoice = 2, .hand = 1, .amount = "30.00"});
  // Fully paid but still open: left out. Paid: left out.
  invoice({.id = 3, .vendor = 7, .type = "S", .approved = "100.00", .payments = "100.00"});
  invoice({.id = 4, .vendor = 7, .type = "S", .approved = "100.00", .status = "P"});
  // Held: red whatever its due date; bank data makes vendor 8 EFT-ready.
  invoice({.id = 5, .vendor = 8, .type = "S", .job = "J1", .invoice_date = Today - 5, .due_date = Today + 60,
           .approved = "10.00"});
  APINV.clear();
  API.InvoiceID = 5;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  API.HoldPayment = 1;
  ASSERT_EQ(APINV.put(), 0);
  PRDDEP.clear();
  PRDD.VendorID = 8;
  PRDD.Routing = "123456789";
  PRDD.Account = "555";
  ASSERT_EQ(PRDDEP.add(), 0);

  BoxDriver s;
  s.then([&](Window& w) {
     auto& l = w.control("?Browse:1");
     // Vendor name order: Acme first, then Beta's by invoice date.
     EXPECT_EQ(column(w, 3), (std::vector<std::string>{"2", "1", "5"}));
     EXPECT_EQ(column(w, 7), (std::vector<std::string>{"* INV-2", "INV-1", "INV-5"}));
     EXPECT_EQ(l.cell_icon(1, 1), "~check.ico");  // the pending hand check
     EXPECT_EQ(l.cell_icon(2, 1), "~Checkoff.ico");
     EXPECT_EQ(l.cell_icon(2, 6), "~eft.ico");
     EXPECT_EQ(l.cell_icon(1, 6), "~Checkoff.ico");
     EXPECT_EQ(column(w, 12), (std::vector<std::string>{"120.00", "100.00", "10.00"}));
     EXPECT_EQ(column(w, 15), (std::vector<std::string>{"30.00", "", ""}));
     EXPECT_EQ(w.control("?TotalOpenAmount").use->get().as_dec().to_string(), "230");
     EXPECT_EQ(w.control("?TotalSelected").use->get().as_dec().to_string(), "30");
     EXPECT_EQ(klv::rt::clip(w.control("?RecordCount").use->get().as_text()), "3 Records");
     EXPECT_FALSE(w.control("?PartialPrompt").hidden);
     EXPECT_FALSE(w.control("?AllPrompt").hidden);
     EXPECT_TRUE(w.control("?LimitedPrompt").hidden);
     EXPECT_EQ(w.control("?Browse:1").format.columns[4].header.value_or(""), "Name[+]");
   })
      .press("?Close")
      .answer("OK", "You have selected an invoice for payment by HandCheck or Credit Card.");
  open_window();
  s.verify_done();

  klvap::PaySelection sel;
  klvap::LoadPaySelectList(sel);
  klvap::SortPaySelectList(sel, 5, false, true, 0);
  ASSERT_EQ(sel.Rows.records(), 3);
  const auto& due_soon = sel.Rows.at(1);  // due in 5 days
  EXPECT_EQ(due_soon.TextColour, klvap::PayBlue);
  EXPECT_EQ(due_soon.SelectedTextColour, klvap::PayAqua);
  EXPECT_EQ(sel.Rows.at(2).TextColour, klvap::PayGreen);  // overdue
  EXPECT_EQ(sel.Rows.at(3).TextColour, klvap::PayRed);    // held
  EXPECT_EQ(sel.Rows.at(3).SelectedTextColour, klvap::PayLightRed);
  sel.ColorCoding = 0;
  klvap::ColorPaySelectRow(sel, sel.Rows.at(2));
  EXPECT_EQ(sel.Rows.at(2).TextColour, -1);
}

// The job column of a trade invoice comes from its lines on the invoice's job; invoices
// close together and far apart (the lines are read in ranges of invoice ids) alike.
TEST_F(List, TheJobColumnShowsTheCostCodeOfTheLinesOnTheInvoicesJob) {
  std::map<klv::rt::Long, std::string> expected;
  auto trade = [&](klv::rt::Long id, const char* job, std::vector<std::pair<const char*, const char*>> lines,
                   const char* shown) {
    invoice({.id = id, .vendor = 7, .job = job});
    for (const auto& [lineJob, code] : lines) line(id, "10.00", lineJob, "Job", "0", code);
    expected[id] = shown;
  };
  trade(1, "J1", {{"J1", "01-100M"}, {"J2", "02-200L"}}, "J1 - 01-100M");
  trade(2, "J1", {{"J1", "01-100M"}, {"J1", "02-200L"}}, "J1 - Multiple");
  trade(3, "J1", {{"J2", "02-200L"}}, "J1");
  trade(4, "J1", {{"J1", ""}}, "J1 -");
  trade(5, "", {{"J1", "01-100M"}}, "");
  trade(6, "J1", {}, "J1");
  invoice({.id = 8, .vendor = 7, .type = "S", .job = "J1"});
  expected[8] = "J1 -";
  // Paid: not listed, its lines read with its neighbours' and left out.
  invoice({.id = 9, .vendor = 7, .job = "J1", .status = "P"});
  line(9, "10.00", "J1", "Job", "0", "09-900");
  // A long run of neighbours, then invoices far apart.
  for (klv::rt::Long id = 200; id < 260; ++id) {
    const std::string code = "0" + std::to_string(id % 7) + "-100";
    if (id % 5 == 0) trade(id, "J2", {{"J2", code.c_str()}, {"J2", "01-100M"}}, "J2 - Multiple");
    else trade(id, "J2", {{"J1", "01-100M"}, {"J2", code.c_str()}}, ("J2 - " + code).c_str());
  }
  trade(5000, "J1", {{"J1", "03-300"}}, "J1 - 03-300");
  trade(900000, "J1", {{"J1", "04-400"}, {"J1", "04-400"}}, "J1 - Multiple");

  klvap::PaySelection sel;
  klvap::LoadPaySelectList(sel);
  std::map<klv::rt::Long, std::string> shown;
  for (const auto& r : std::as_const(sel.Rows)) shown[r.SQInvoiceID] = klv::rt::clip(r.SQJobDisplay);
  EXPECT_EQ(shown, expected);
}

TEST_F(List, AnEmptyListCountsNoRecords) {
  BoxDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(w.control("?Browse:1").row_count(), 0);
     EXPECT_EQ(klv::rt::clip(w.control("?RecordCount").use->get().as_text()), "0 Records");
     EXPECT_TRUE(w.control("?TotalOpenAmount").use->get().as_dec().is_zero());
   })
      .press("?Close");
  open_window();
  s.verify_done();
}

TEST_F(List, HeadersSortUpThenDownAndShiftClickPutsTheVendorOrderBack) {
  invoice({.id = 1, .vendor = 8, .type = "S", .invoice_date = Today - 30, .due_date = Today + 9, .approved = "1"});
  invoice({.id = 2, .vendor = 7, .type = "S", .invoice_date = Today - 20, .due_date = Today + 3, .approved = "2"});
  invoice({.id = 3, .vendor = 7, .type = "S", .invoice_date = Today - 40, .due_date = Today + 6, .approved = "3"});
  using V = std::vector<std::string>;
  BoxDriver s;
  s.select_row("?Browse:1", 2)  // invoice 2 stays highlighted through the sorts
      .click("?Browse:1", Key::MouseLeft, 0, 9)
      .then([&](Window& w) {
        EXPECT_EQ(column(w, 3), (V{"2", "3", "1"}));
        EXPECT_EQ(headers(w), (V{"Rec", "ID", "Name", "Invoice #", "Invoice", "Due[+]", "Discount", "Job"}));
        EXPECT_EQ(w.control("?Browse:1").selected, 1);
      })
      .click("?Browse:1", Key::MouseLeft, 0, 9)
      .then([&](Window& w) {
        EXPECT_EQ(column(w, 3), (V{"1", "3", "2"}));
        EXPECT_EQ(headers(w)[5], "Due[-]");
      })
      .click("?Browse:1", Key::ShiftMouseLeft, 0, 4)
      .then([&](Window& w) {
        EXPECT_EQ(column(w, 3), (V{"3", "2", "1"}));
        EXPECT_EQ(headers(w), (V{"Rec", "ID", "Name", "Invoice #", "Invoice", "Due", "Discount", "Job"}));
      })
      .press("?Close");
  open_window();
  s.verify_done();
}

TEST_F(List, SearchesWrapAndSkipTheHighlightedRow) {
  invoice({.id = 1, .vendor = 7, .type = "S", .invoice_date = Today - 3, .approved = "10.00"});
  invoice({.id = 2, .vendor = 7, .type = "S", .invoice_date = Today - 2, .approved = "20.00"});
  invoice({.id = 3, .vendor = 8, .type = "S", .invoice_date = Today - 1, .approved = "10.00"});
  BoxDriver s;
  s.select_row("?Browse:1", 3)
      .choose("?SearchType", "Vendor Name")
      .type("?StringSearchField", "acme")
      .then([](Window& w) { EXPECT_EQ(w.control("?Browse:1").selected, 1); })  // wrapped to the first row
      .choose("?SearchType", "Invoice Number")
      .type("?StringSearchField", "INV-9")
      .answer("OK", "Invoice not found")
      .choose("?SearchType", "Open Amount")
      .type("?AmountSearchField", "10")
      .answer("&Next", "Original Amount: $10|          Open Amount: $10|")  // row 3; row 1 is highlighted
      // No other match: the highlighted row 1 is the invoice of that amount, nothing is said.
      .then([](Window& w) { EXPECT_EQ(w.control("?Browse:1").selected, 1); })
      .type("?AmountSearchField", "20")
      .answer("&Jump")
      .then([](Window& w) { EXPECT_EQ(w.control("?Browse:1").selected, 2); })
      .choose("?SearchType", "Record Number")
      .type("?NumericSearchField", "3")
      .then([](Window& w) { EXPECT_EQ(w.control("?Browse:1").selected, 3); })
      .press("?Close");
  open_window();
  s.verify_done();
}

// Typing a search and pressing F3 searches twice (the entry's completion, then the button):
// the invoice found the first time is not said to be missing the second time, by any of the
// three searches; Select and Deselect then leave the focus in the list for the arrows.
TEST_F(List, AFoundInvoiceIsNotSaidMissingAndSelectKeepsTheListFocused) {
  invoice({.id = 1, .vendor = 7, .type = "S", .invoice_date = Today - 3, .approved = "10.00"});
  invoice({.id = 2, .vendor = 7, .type = "S", .invoice_date = Today - 2, .approved = "20.00"});
  invoice({.id = 3, .vendor = 8, .type = "S", .invoice_date = Today - 1, .approved = "30.00"});
  BoxDriver s;
  const auto selected = [](long row) {
    return [row](Window& w) { EXPECT_EQ(w.control("?Browse:1").selected, row); };
  };
  const auto focused = [](const char* equate) {
    return [equate](Window& w) {
      ASSERT_NE(w.focus(), nullptr);
      EXPECT_EQ(w.focus()->equate(), equate);
    };
  };
  s.select_row("?Browse:1", 1)
      .choose("?SearchType", "Invoice Number")
      .type("?StringSearchField", "INV-2")
      .then(selected(2))
      .key(Key::F3)
      .then(selected(2))
      .key(Key::F3)  // again: still the one match, still nothing said
      .then(selected(2))
      .press("?PayInFullButton")
      .then(focused("?Browse:1"))
      .choose("?SearchType", "Record Number")
      .type("?NumericSearchField", "3")
      .press("?Search")
      .then(selected(3))
      .press("?DeselectButton")
      .then(focused("?Browse:1"))
      .choose("?SearchType", "Open Amount")
      .type("?AmountSearchField", "30")
      .press("?Search")
      .then(selected(3))
      // With another match, the walk still goes on to it; a Cancel still says nothing was found.
      .select_row("?Browse:1", 1)
      .choose("?SearchType", "Vendor Name")
      .type("?StringSearchField", "acme")
      .then(selected(2))
      .press("?Search")
      .then(selected(1))
      .choose("?SearchType", "Open Amount")
      .type("?AmountSearchField", "30")
      .answer("&Cancel")
      .answer("OK", "Invoice not found")
      .then(selected(1))
      .press("?Close");
  open_window();
  s.verify_done();
  // The boxes: the amount question of invoice 3 and the one "Invoice not found" after its Cancel.
  ASSERT_EQ(s.boxes.size(), 2u);
  EXPECT_EQ(s.boxes[0].title, "Invoice Found");
}

TEST_F(List, SendListContentsSendsTheListedRowsUnderTheWindowCaption) {
  invoice({.id = 1, .vendor = 7, .type = "S", .invoice_date = Today - 3, .approved = "10.00"});
  invoice({.id = 2, .vendor = 8, .type = "S", .invoice_date = Today - 2, .approved = "20.00"});
  BoxDriver s;
  s.press("?SendTo")
      .expect_window("Send List Contents To...")
      .then([](Window& w) { EXPECT_EQ(w.control("?SendTo:Header").shown(), "Invoice Payment Selection"); })
      .choose("?SendTo:Target", 3)
      .press("?SendTo:Send")
      .then([&](Window&) {
        EXPECT_NE(s.clipboard.find("Acme Supply"), std::string::npos) << s.clipboard;
        EXPECT_NE(s.clipboard.find("Beta Builders"), std::string::npos) << s.clipboard;
      })
      .press("?Close");
  open_window();
  s.verify_done();
}

TEST_F(List, ActivityLinesTellSelectedChangedAndDeselected) {
  klvap::PaySelectRow r;
  r.SQInvoiceNo = "A-1001";
  r.SQVendorID = 42;
  r.SQVendorName = "Acme Supply";
  const struct {
    const char* before;
    const char* after;
    const char* text;
  } cases[] = {
      {"0", "1250", "Selected invoice #A-1001 from vendor (42) Acme Supply for payment of $1,250.00"},
      {"125.50", "100", "Changed pay amount for invoice #A-1001 from vendor (42) Acme Supply from $125.50 to $100.00"},
      {"100", "0", "Deselected invoice #A-1001 from vendor (42) Acme Supply for payment of $100.00"},
      {"-5", "10", ""},
      {"10", "-5", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(klvap::PaySelectLogText(r, PayAmount(std::string_view(c.before)), PayAmount(std::string_view(c.after))),
              c.text);
  r.SQInvoiceNo = "";
  EXPECT_EQ(klvap::PaySelectLogText(r, PayAmount(0), PayAmount(1)),
            "Selected invoice from vendor (42) Acme Supply for payment of $1.00");

  // Through the window: a selection and a deselection each write their line.
  GLO::LogUserActivity = 2;
  invoice({.id = 9, .vendor = 7, .type = "S", .approved = "125.50"});
  BoxDriver s;
  s.select_row("?Browse:1", "INV-9").press("?PayInFullButton").press("?DeselectButton").press("?Close");
  open_window();
  s.verify_done();
  std::vector<std::string> lines;
  USERLOG.clear();
  USERLOG.set(USERLOG.KeyRecordID);
  while (USERLOG.next() == 0) lines.push_back(klv::rt::clip(USL.Area) + ": " + klv::rt::clip(USL.Text));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "AP Select Invoices for Payment: Selected invoice #INV-9 from vendor (7) Acme Supply for payment of $125.50",
                       "AP Select Invoices for Payment: Deselected invoice #INV-9 from vendor (7) Acme Supply for payment of $125.50"}));
}

}  // namespace

namespace {

using namespace paytest;
using klv::ui::Window;

class Limits : public PaySelectTest {
 protected:
  void SetUp() override {
    PaySelectTest::SetUp();
    vendor(7, "Acme Supply");
    vendor(8, "Beta Builders");
    invoice({.id = 1, .vendor = 7, .type = "S", .approved = "10.00"});
    invoice({.id = 2, .vendor = 8, .type = "S", .approved = "20.00"});
  }
  void TearDown() override {
    // The aging dispatcher linked in the library, put back for the tests that follow.
    klvap::Link("PrintAPAgingServer", listing_);
    PaySelectTest::TearDown();
  }
  klvap::LinkedProcedure listing_ = klvap::Linked("PrintAPAgingServer");
};

TEST_F(Limits, ClearLimitsListsEveryOpenInvoiceAgainAndTheListingRecordIsMadeOnce) {
  APLIMITS.clear();
  APL.Report = klvap::PaySelectLimitsReport;
  APL.SelectedVendors = 1;
  APL.VendorFrom = 8;
  APL.VendorTo = 8;
  APL.JobNonJob = "B";
  APL.InvoiceType = "B";
  ASSERT_EQ(APLIMITS.add(), 0);
  std::vector<std::string> filters;
  klvap::Link("PrintAPAgingServer", [&] { filters.push_back(klv::rt::clip(REPORTFILTER)); });
  REPORTFILTER = "caller";
  BoxDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(w.control("?Browse:1").row_count(), 1);
     EXPECT_FALSE(w.control("?LimitedPrompt").hidden);
   })
      .press("?PrintListing")
      .press("?PrintListing")
      .press("?ClearLimitsButton")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?Browse:1").row_count(), 2);
        EXPECT_TRUE(w.control("?LimitedPrompt").hidden);
        EXPECT_FALSE(w.control("?AllPrompt").hidden);
      })
      .press("?Close");
  open_window();
  s.verify_done();
  EXPECT_EQ(klv::rt::clip(REPORTFILTER), "caller");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0], filters[1]);
  int listings = 0;
  APLIMITS.clear();
  APLIMITS.set(APLIMITS.KeyReport);
  while (APLIMITS.next() == 0)
    if (klv::rt::clip(APL.Report) == klvap::PaySelectListingReport) {
      ++listings;
      EXPECT_EQ(std::to_string(APL.LimitID), filters[0]);
      EXPECT_EQ(klv::rt::clip(APL.UserID), "ADM");
      EXPECT_EQ(klv::rt::clip(APL.ReportTitle), "Temporary Ready To Pay Listing");
    }
  EXPECT_EQ(listings, 1);
}

}  // namespace
