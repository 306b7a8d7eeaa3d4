// The trade invoice form's invoice number beside another station (a process with a host name
// of its own) that writes an invoice of the same vendor and number after the number's entry
// found none: OK asks the "Duplicate Invoice Warning" naming that invoice; keeping the number
// saves, not keeping it saves nothing and leaves the invoice on the form. Counted against the
// rows a connection of its own reads, with the ledger's invariants after. "Print Check",
// which saves the invoice before its check, asks the same and, the number kept, prints. On the database
// server too (klvap_invoices_processes).
#include <gtest/gtest.h>

#include <string>

#include "../posting/posting_fixture.hpp"
#include "instant_check_fixture.hpp"
#include "invoice_form_fixture.hpp"
#include "platform/db/key_range.hpp"
#include "support/own_station.hpp"

namespace invoices_DuplicateNumberStations_test {
namespace {

using namespace invtest;
using klv::ui::Window;

class DuplicateNumberStationsTest : public InvoiceFormTest {
 protected:
  void TearDown() override {
    posting_test::ExpectBooksAgree();
    InvoiceFormTest::TearDown();
  }
};

TEST_F(DuplicateNumberStationsTest, ANumberWrittenAtAnotherStationAfterItsEntryIsAskedAboutAtTheSave) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  edit_systems([](SYSTEMS_Record& s) { s.CheckDuplicateInvoiceNo = 1; });
  struct Case {
    const char* number;
    klv::rt::Long posted_id;  // station B's invoice posted, or 0: in batch 3
    const char* answer;
    bool saved;
    const char* warning;
  };
  const Case cases[] = {
      {"DUP-1", 0, "&Yes", true,
       "Invoice Number DUP-1 from Vendor 7|has already been entered in an existing unposted batch.|The invoice was "
       "dated 01/15/25.|Would you like to keep this invoice number?"},
      {"DUP-2", 500, "&No", false,
       "Invoice Number DUP-2 from Vendor 7|has already been entered.  The invoice was dated 12/03/24.||Would you like "
       "to keep this invoice number?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const auto invoices_before = posting_test::RawRowCount("APINVB");
    klvdata::close_company();
    klv_test::HeldStation b = StartNumberWriter("station-b", root / "co", c.number, c.posted_id);
    klvdata::open_company(root / "co");
    Settings();
    ASSERT_EQ(b.Next(), 'r');
    batch_in_buffer();
    BoxDriver script;
    script.type("?ENTEREDVENDOR", "7")
        .type("?APIB:INVOICENO", c.number)  // none of vendor 7 has it yet: no warning
        .then([&](Window&) {
          add_line(APIB.InvoiceID, {"40.00"});
          klvap::invoices::MOD::RecalcPending = 1;  // as the line form leaves it
          b.Go();
          ASSERT_EQ(b.Next(), 'w') << "station B did not write its invoice";
          ASSERT_EQ(b.End(), 0);
        })
        .focus("?APIB:DESCRIPTION")
        .press("?OK")
        .answer(c.answer, c.warning);
    if (!c.saved) {
      script
          .then([&](Window& w) {
            EXPECT_EQ(w.focus()->equate(), "?APIB:INVOICENO");
            EXPECT_EQ(clip(APIB.InvoiceNo), c.number);  // still on the form
            EXPECT_EQ(posting_test::RawRowCount("APINVB"), invoices_before + (c.posted_id == 0 ? 1 : 0));
          })
          .press("?CANCEL");
    }
    EXPECT_EQ(run_form(InsertRecord), c.saved ? RequestCompleted : RequestCancelled);
    script.verify_done();
    ASSERT_FALSE(script.boxes.empty());
    EXPECT_EQ(script.boxes.back().title, "Duplicate Invoice Warning");
    EXPECT_EQ(unposted_numbered(c.number), (c.posted_id == 0 ? 1 : 0) + (c.saved ? 1 : 0));
    EXPECT_EQ(posting_test::RawRowCount("APINVB"),
              invoices_before + (c.posted_id == 0 ? 1 : 0) + (c.saved ? 1 : 0));
  }
}

// A hand-check invoice's "Print Check" after station B saved an invoice of the number in
// batch 3: the warning comes before any copy prints; kept, the check prints once and the
// invoice is saved with it.
TEST_F(DuplicateNumberStationsTest, PrintCheckAsksAboutANumberWrittenAtAnotherStationBeforeTheCheckPrints) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  edit_systems([](SYSTEMS_Record& s) {
    s.CheckDuplicateInvoiceNo = 1;
    s.CheckingAccount = "1000";
  });
  klvdata::close_company();
  klv_test::HeldStation b = StartNumberWriter("station-b", root / "co", "DUP-3", 0);
  klvdata::open_company(root / "co");
  Settings();
  ASSERT_EQ(b.Next(), 'r');
  instant_test::StandIns stand_ins;
  batch_in_buffer();
  BoxDriver script;
  script.type("?ENTEREDVENDOR", "7")
      .type("?APIB:INVOICENO", "DUP-3")
      .choose("?APIB:PREPAID", "Paid by Handcheck / Debit Card")
      .type("?APIB:CHECKNO", "1045")
      .then([&](Window&) {
        add_line(APIB.InvoiceID, {"40.00"});
        klvap::invoices::MOD::RecalcPending = 1;  // as the line form leaves it
        b.Go();
        ASSERT_EQ(b.Next(), 'w') << "station B did not write its invoice";
        ASSERT_EQ(b.End(), 0);
      })
      .focus("?APIB:DESCRIPTION")
      .press("?PRINTCHECK")
      .answer("&Yes", "print the check now?")
      .answer("&1 Copy")
      .answer("&Yes", "Invoice Number DUP-3 from Vendor 7|has already been entered in an existing unposted batch.")
      .then([&](Window&) {
        EXPECT_TRUE(stand_ins.prints.empty());
        EXPECT_EQ(unposted_numbered("DUP-3"), 1);
      })
      .answer("&Yes", "print the check now?")
      .answer("&1 Copy")
      .press("?Continue")
      .press("?Continue")
      .answer("&No", "1046")
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
  EXPECT_EQ(stand_ins.prints.size(), 1u);
  EXPECT_EQ(unposted_numbered("DUP-3"), 2);
}

}  // namespace
}  // namespace invoices_DuplicateNumberStations_test
