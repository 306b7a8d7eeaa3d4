// The invoice void pick list: which invoices it lists in each mode, the tag refusals with
// their reasons, Untag all, and the searches.
#include <string>
#include <vector>

#include "invoice_void_fixture.hpp"
#include "klvap/checks/voids/BrowseAPInvoiceVoid.hpp"
#include "platform/ui/event.hpp"

namespace invoice_void_test {
namespace {

using Names = std::vector<std::string>;

TEST_F(InvoiceVoidTest, TheListHoldsOnlyUntouchedOpenInvoicesUnlessAllAreAsked) {
  Change(2, [](APINV_Record& a) { a.PendingPayments = std::string_view("50.00"); });          // partly selected
  Change(4, [](APINV_Record& a) { a.PayStatusFlag = "U"; });                                    // not open
  ScriptDriver script;
  script.then([](Window& w) { EXPECT_EQ(Listed(w), (Names{"INV-3", "INV-1"})); })  // by vendor name
      .tick("?LOC:ShowAll")
      .then([](Window& w) {
        EXPECT_EQ(Listed(w), (Names{"INV-3", "INV-1", "INV-2"}));
        auto& list = w.control("?BROWSE:1");
        EXPECT_EQ(list.row_text(2), " | 100 | Harbor Steel | INV-1 | 1 | 11/20/2026 | 1 | 1,000.00");
      })
      .press("?CLOSE");
  klvap::BrowseAPInvoiceVoid();
  script.verify_done();

  // Opened for one invoice: that row alone, whatever the check box says.
  GLOBALREPORTLIMIT = 2;
  ScriptDriver one;
  one.then([](Window& w) { EXPECT_EQ(Listed(w), (Names{"INV-2"})); })
      .tick("?LOC:ShowAll")
      .then([](Window& w) { EXPECT_EQ(Listed(w), (Names{"INV-2"})); })
      .press("?CLOSE");
  klvap::BrowseAPInvoiceVoid();
  one.verify_done();
}

// The list's send choice is kept once under the user's application-data folder (the
// window's own folder text was put under it a second time).
TEST_F(InvoiceVoidTest, TheListKeepsItsSendChoiceOnceUnderTheUsersFolder) {
  const fs::path appdata = root / "appdata";
  APPDATAFOLDER = appdata.string();
  ScriptDriver script;
  script.press("?SENDTO")
      .expect_window("Send List Contents To...")
      .choose("?SendTo:Target", 3)
      .press("?SendTo:Send")
      .then([&](Window&) { EXPECT_FALSE(script.clipboard.empty()); })
      .press("?CLOSE");
  klvap::BrowseAPInvoiceVoid();
  script.verify_done();
  APPDATAFOLDER = "";
  EXPECT_TRUE(fs::exists(appdata / "Brintacor" / "AP Invoice Void Pick List" / "SendTo.ini"));
  std::vector<std::string> top;
  for (const auto& e : fs::directory_iterator(appdata)) top.push_back(e.path().filename().string());
  EXPECT_EQ(top, std::vector<std::string>{"Brintacor"});
}

TEST_F(InvoiceVoidTest, WithAllInvoicesListedATagIsRefusedWithEveryReason) {
  const std::string bullet = "\r\n\x95  ";
  const std::string one = "The selected invoice cannot be auto-voided for the following reason:\r\n";
  const std::string more = "The selected invoice cannot be auto-voided for the following reasons:\r\n";
  struct Case {
    const char* payments;
    const char* pending;
    const char* billed;
    const char* to_post;
    std::string text;
  };
  const Case cases[] = {
      {"1250.00", "300.00", "0", "0",
       more + bullet + "Invoices with payments applied cannot be auto-voided. This invoice has $1,250.00 of payments applied." +
           bullet + "Invoices with pending payments cannot be auto-voided. This invoice has $300.00 of pending payments."},
      {"0", "0", "0", "45.10",
       one + bullet +
           "Invoices with retention payments to be posted cannot be auto-voided. This invoice has $45.10 of retention "
           "payments to be posted."},
      {"1234567890123.45", "0", "0", "0",  // thirteen digits: written in full, never as "#"
       one + bullet +
           "Invoices with payments applied cannot be auto-voided. This invoice has $1,234,567,890,123.45 of payments "
           "applied."},
      {"0", "0", "100.00", "0",
       one + bullet +
           "Invoices with retention billings applied cannot be auto-voided. This invoice has $100.00 of retention "
           "billings applied."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Change(3, [&](APINV_Record& a) {
      a.Payments = std::string_view(c.payments);
      a.PendingPayments = std::string_view(c.pending);
      a.RetentionBillingsApplied = std::string_view(c.billed);
      a.RetentionToBePosted = std::string_view(c.to_post);
    });
    ScriptDriver script;
    script.tick("?LOC:ShowAll")
        .click("?BROWSE:1", klv::ui::Key::MouseLeft, 1, 2)  // INV-3, outside the tag column
        .press("?TAG")
        .answer("&OK", c.text)
        .then([](Window& w) {
          EXPECT_EQ(TAGQUE.records(), 0);
          EXPECT_EQ(w.control("?BROWSE:1").cell_icon(1, 1), "~checkoff.ico");
        })
        .press("?CLOSE");
    klvap::BrowseAPInvoiceVoid();
    script.verify_done();
  }
}

TEST_F(InvoiceVoidTest, TheRefusalReadsTheInvoiceAgainAndAppliesToUntaggingToo) {
  ScriptDriver script;
  script.tick("?LOC:ShowAll")
      .click("?BROWSE:1", klv::ui::Key::MouseLeft, 2, 3)  // INV-1
      .key("?BROWSE:1", klv::ui::Key::Space)
      .then([](Window& w) {
        EXPECT_EQ(TAGQUE.records(), 1);
        EXPECT_EQ(w.control("?BROWSE:1").cell_icon(2, 1), "~checkon.ico");
        // Another user's payment selection reaches the invoice after the list was read.
        Change(1, [](APINV_Record& a) { a.PendingPayments = std::string_view("10.00"); });
      })
      .press("?TAG")
      .answer("&OK", "This invoice has $10.00 of pending payments.")
      .then([](Window&) { EXPECT_EQ(TAGQUE.records(), 1); })
      .press("?UNTAGALL")
      .then([](Window& w) {
        EXPECT_EQ(TAGQUE.records(), 0);
        EXPECT_EQ(w.control("?BROWSE:1").selected, 2);
      })
      // A click in the tag column tags without a test when only untouched invoices show.
      .tick("?LOC:ShowAll", false)
      .click("?BROWSE:1", klv::ui::Key::MouseLeft, 1, 1)
      .then([](Window&) {
        ASSERT_EQ(TAGQUE.records(), 1);
        EXPECT_EQ(TAGQUE.rows().front()->TAGID, 3);
      })
      .press("?CLOSE");
  klvap::BrowseAPInvoiceVoid();
  script.verify_done();
  EXPECT_EQ(TAGQUE.records(), 0);  // closing empties the tags
}

TEST_F(InvoiceVoidTest, SearchesMoveDownTheListAndOfferToStartAgain) {
  const std::string again = "No invoice matching the search criteria |was found. Do you want to search again |from the "
                            "beginning of the list?";
  ScriptDriver script;
  // Rows: INV-3 Acme, INV-1 Harbor, INV-4 Harbor, INV-2 HARTWELL.
  script.choose("?SearchType", "Vendor Name")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?SearchString").hidden);
        EXPECT_TRUE(w.control("?SearchDate").hidden);
      })
      .type("?SearchString", "har")
      .then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:1").selected, 2); })
      .press("?FINDNEXT")
      .press("?FINDNEXT")
      .then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:1").selected, 4); })
      .press("?FINDNEXT")
      .answer("&Yes", again)
      .then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:1").selected, 2); })
      // The invoice number must be whole; a part of it finds nothing.
      .choose("?SearchType", "Invoice #")
      .press("?FINDNEXT")
      .answer("OK", "Please enter search critera first.")
      .type("?SearchString", "inv")
      .answer("&Yes", again)
      .answer("OK", "No invoice matching the search criteria |was found.")
      .type("?SearchString", "inv-4")
      .then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:1").selected, 3); })
      .choose("?SearchType", "Invoice Amount")
      .then([](Window& w) { EXPECT_FALSE(w.control("?SearchAmount").hidden); })
      .type("?SearchAmount", "200.00")
      .then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:1").selected, 4); })
      .choose("?SearchType", "Record #")
      .type("?SearchString", "3")
      .answer("&No", again)
      .then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:1").selected, 4); })
      .choose("?SearchType", "Invoice Date")
      .type("?SearchDate", "11/20/2026")
      .answer("&Yes", again)  // on the last row
      .then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:1").selected, 1); })
      // Letters typed on the list locate a vendor by name.
      .keys("?BROWSE:1", "harT")
      .then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:1").selected, 4); })
      .press("?CLOSE");
  klvap::BrowseAPInvoiceVoid();
  script.verify_done();
}

}  // namespace
}  // namespace invoice_void_test
