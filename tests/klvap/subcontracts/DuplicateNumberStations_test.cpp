// The subcontract and retention invoice forms' invoice number beside another station (a
// process with a host name of its own) that writes an invoice of the same subcontractor and
// number after the number's entry found none: OK asks the "Duplicate Invoice Warning" naming
// that invoice in the form's own words; keeping the number (No) saves, changing it (Yes)
// clears it and saves nothing (on the retention form, no release booked either). Counted
// against the rows a connection of its own reads, with the ledger's invariants after. On
// the database server too (klvap_subcontract_writes).
#include <gtest/gtest.h>

#include <string>

#include "../posting/posting_fixture.hpp"
#include "klvap/subcontracts/UpdateAPRetInvoice.hpp"
#include "platform/db/key_range.hpp"
#include "sub_invoice_fixture.hpp"
#include "support/own_station.hpp"

namespace subcontracts_DuplicateNumberStations_test {
namespace {

using namespace subtest;
using klv::ui::Window;

class SubDuplicateNumberStationsTest : public SubInvoiceTest {
 protected:
  void TearDown() override {
    posting_test::ExpectBooksAgree();
    SubInvoiceTest::TearDown();
  }
};

TEST_F(SubDuplicateNumberStationsTest, ANumberWrittenAtAnotherStationAfterItsEntryIsAskedAboutAtTheSave) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  struct Case {
    const char* number;
    klv::rt::Long posted_id;  // station B's invoice posted, or 0: in batch 3
    const char* billed_to_date;  // above what the saves before billed
    const char* answer;
    bool saved;
    const char* warning;
  };
  const Case cases[] = {
      {"DUP-1", 0, "6500", "&No", true,
       "Invoice Number DUP-1 from Vendor 7 has already been entered in an existing unposted batch.||Re-enter the "
       "invoice number?"},
      {"DUP-2", 500, "8000", "&Yes", false,
       "Invoice Number DUP-2 from Vendor 7|has already been entered.  The invoice was dated 12/03/24.||Would you like "
       "to change the invoice number?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const auto invoices_before = posting_test::RawRowCount("APINVB");
    klvdata::close_company();
    klv_test::HeldStation b = StartNumberWriter("station-b", root / "co", c.number, c.posted_id);
    klvdata::open_company(root / "co");
    Settings();
    COSTCODELEN = 6;
    ASSERT_EQ(b.Next(), 'r');
    batch_in_buffer();
    BoxDriver script;
    script.type("?APIB:JOBID", "120000")
        .type("?APIB:COSTCODE", "100100S")
        .type("?APIB:INVOICENO", c.number)  // none of vendor 7 has it yet: no warning
        .type("?BILLEDTODATE", c.billed_to_date)
        .then([&](Window&) {
          b.Go();
          ASSERT_EQ(b.Next(), 'w') << "station B did not write its invoice";
          ASSERT_EQ(b.End(), 0);
        })
        .press("?OK")
        .answer(c.answer, c.warning);
    if (!c.saved) {
      script
          .then([&](Window& w) {
            EXPECT_EQ(w.focus()->equate(), "?APIB:INVOICENO");
            EXPECT_EQ(clip(APIB.InvoiceNo), "");  // to be typed again
            EXPECT_EQ(posting_test::RawRowCount("APINVB"), invoices_before);
          })
          .press("?CANCEL");
    }
    EXPECT_EQ(run_sub_form(InsertRecord), c.saved ? RequestCompleted : RequestCancelled);
    script.verify_done();
    ASSERT_FALSE(script.boxes.empty());
    EXPECT_EQ(script.boxes.back().title, "Duplicate Invoice Warning");
    EXPECT_EQ(unposted_numbered(c.number), (c.posted_id == 0 ? 1 : 0) + (c.saved ? 1 : 0));
    EXPECT_EQ(posting_test::RawRowCount("APINVB"),
              invoices_before + (c.posted_id == 0 ? 1 : 0) + (c.saved ? 1 : 0));
  }
}

// The retention form: a posted progress billing of the cost line holds 400.00 of retention,
// of which the payment releases 300.00.
class RetDuplicateNumberStationsTest : public SubDuplicateNumberStationsTest {
 protected:
  void SetUp() override {
    SubDuplicateNumberStationsTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(add_posted_billing_with_retention());
  }
  static std::string pending_release() {
    APINV.clear();
    API.InvoiceID = 501;
    EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    return money(klv::rt::Decimal<15, 2>(API.RetentionToBePosted));
  }
};

TEST_F(RetDuplicateNumberStationsTest, ANumberWrittenAtAnotherStationAfterItsEntryIsAskedAboutAtTheSave) {
  if (!klv_test::StationsOfTheirOwn()) GTEST_SKIP() << "no host name of a process's own here";
  struct Case {
    const char* number;
    klv::rt::Long posted_id;  // station B's invoice posted, or 0: in batch 3
    const char* answer;
    bool saved;
    const char* warning;
  };
  // Not saved first: a subcontract takes one unposted retention payment.
  const Case cases[] = {
      {"RDUP-2", 500, "&Yes", false,
       "Invoice Number RDUP-2 from Vendor 7|has already been entered.  The invoice was dated 12/03/24.||Would you "
       "like to change the invoice number?"},
      {"RDUP-1", 0, "&No", true,
       "Invoice Number RDUP-1 from Vendor 7 has already been entered in an existing unposted batch.||Re-enter the "
       "invoice number?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const auto invoices_before = posting_test::RawRowCount("APINVB");
    const auto lines_before = posting_test::RawRowCount("APDETB");
    const std::string release_before = pending_release();
    klvdata::close_company();
    klv_test::HeldStation b = StartNumberWriter("station-b", root / "co", c.number, c.posted_id);
    klvdata::open_company(root / "co");
    Settings();
    COSTCODELEN = 6;
    ASSERT_EQ(b.Next(), 'r');
    batch_in_buffer();
    BoxDriver script;
    script.type("?APIB:JOBID", "120000")
        .type("?APIB:COSTCODE", "100100S")
        .type("?APIB:INVOICENO", c.number)  // none of vendor 7 has it yet: no warning
        .type("?THISINVOICEAMOUNT", "300.00")
        .then([&](Window&) {
          b.Go();
          ASSERT_EQ(b.Next(), 'w') << "station B did not write its invoice";
          ASSERT_EQ(b.End(), 0);
        })
        .press("?OK")
        .answer(c.answer, c.warning);
    if (!c.saved) {
      script
          .then([&](Window& w) {
            EXPECT_EQ(w.focus()->equate(), "?APIB:INVOICENO");
            EXPECT_EQ(clip(APIB.InvoiceNo), "");  // to be typed again
            EXPECT_EQ(posting_test::RawRowCount("APINVB"), invoices_before + (c.posted_id == 0 ? 1 : 0));
            EXPECT_EQ(pending_release(), release_before);  // no release booked
          })
          .press("?CANCEL");
    }
    GLOBALREQUEST = InsertRecord;
    klvap::UpdateAPRetInvoice();
    EXPECT_EQ(GLOBALRESPONSE, c.saved ? RequestCompleted : RequestCancelled);
    script.verify_done();
    ASSERT_FALSE(script.boxes.empty());
    EXPECT_EQ(script.boxes.back().title, "Duplicate Invoice Warning");
    EXPECT_EQ(unposted_numbered(c.number), (c.posted_id == 0 ? 1 : 0) + (c.saved ? 1 : 0));
    EXPECT_EQ(posting_test::RawRowCount("APINVB"),
              invoices_before + (c.posted_id == 0 ? 1 : 0) + (c.saved ? 1 : 0));
    // The saved payment's line and its release; the unsaved one leaves neither.
    EXPECT_EQ(posting_test::RawRowCount("APDETB"), lines_before + (c.saved ? 1 : 0));
    EXPECT_EQ(pending_release(), c.saved ? "300.00" : release_before);
  }
}

}  // namespace
}  // namespace subcontracts_DuplicateNumberStations_test
