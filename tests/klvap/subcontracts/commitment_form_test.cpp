// The subcontract commitment invoice form through the script driver: a new invoice billing a
// commitment line by line, its link rows and distribution lines; a changed invoice showing
// its own amounts whatever the shared lines hold; the commitments it refuses; a closed job
// refused on OK; the delete.
#include <gtest/gtest.h>

#include <vector>

#include "klvap/subcontracts/UpdateAPSubInvoiceCommitment.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "sub_invoice_fixture.hpp"

namespace {

using namespace subtest;
using klv::ui::Window;

struct Link {
  long detail;
  std::string total;
};

std::vector<Link> links_of(klv::rt::ULong invoice) {
  std::vector<Link> out;
  POREC.clear();
  POR.InvoiceID = invoice;
  if (POREC.set(POREC.KeyInvoiceID, POREC.KeyInvoiceID) == 0)
    while (POREC.next() == 0 && POR.InvoiceID == invoice) {
      EXPECT_EQ(clip(POR.LinkType), "I");
      out.push_back({static_cast<long>(POR.DetailID), money(POR.TotalThisInvoice)});
    }
  return out;
}

Money working_amount(long detail) {
  PODETAIL.clear();
  POD.DetailID = static_cast<klv::rt::Long>(detail);
  EXPECT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
  return POD.TotalThisInvoice;
}

int run_commitment_form(int request) {
  GLOBALREQUEST = request;
  klvap::UpdateAPSubInvoiceCommitment();
  return GLOBALRESPONSE;
}

std::string cell(const klv::ui::ListSource& rows, long row, int field) {
  return money(Money(std::string_view(rows.field(row, field).as_text())));
}

class CommitmentFormTest : public SubInvoiceTest {
 protected:
  long po = 0;
  std::vector<long> details;

  // A commitment of vendor 7 on job 120000, cost code 100100S, with lines of these amounts.
  long add_commitment(const std::string& number, std::vector<const char*> amounts, int subCommitment = 1,
                      int reconciled = 0) {
    POMASTER.clear();
    POM.PONumber = number;
    POM.VendorID = 7;
    POM.DefaultJob = "120000";
    POM.InvoiceNumber = "100100S";
    POM.SubCommitment = static_cast<klv::rt::Byte>(subCommitment);
    POM.Reconciled = static_cast<klv::rt::Byte>(reconciled);
    EXPECT_EQ(POMASTER.add(), 0) << POMASTER.error();
    const long id = POM.POID;
    details.clear();
    int seq = 0;
    for (const char* a : amounts) {
      PODETAIL.clear();
      POD.POID = static_cast<klv::rt::Long>(id);
      POD.SequenceNo = ++seq;
      POD.Description = "Phase " + std::to_string(seq);
      POD.PreTaxAmount = Money(a);
      POD.TotalAmount = Money(a);
      EXPECT_EQ(PODETAIL.add(), 0) << PODETAIL.error();
      details.push_back(POD.DetailID);
    }
    return id;
  }

  void SetUp() override {
    SubInvoiceTest::SetUp();
    po = add_commitment("SC-1", {"1000", "2500", "600"});
  }
};

TEST_F(CommitmentFormTest, NewInvoiceBillsTheCommitmentAndSavesOneLinkAndLinePerBilledLine) {
  batch_in_buffer();
  BoxDriver script;
  klv::rt::ULong id = 0;
  script
      .then([&](Window&) { id = APIB.InvoiceID; })
      .type("?APIB:PURCHASEORDERID", "SC-1")
      .then([](Window& w) {
        EXPECT_EQ(clip(APIB.JobID), "120000");
        EXPECT_EQ(clip(APIB.CostCode), "100100S");
        EXPECT_EQ(APIB.VendorID, 7u);
        // A new invoice starts by billing the whole commitment.
        EXPECT_EQ(clip(klv::rt::left(w.control("?THISINVOICEAMOUNT").shown())), "4,100.00");
        EXPECT_EQ(clip(klv::rt::left(w.control("?TOTALCOMMITMENT").shown())), "4,100.00");
        EXPECT_EQ(clip(klv::rt::left(w.control("?APIB:RETENTION").shown())), "410.00");
        EXPECT_EQ(w.control("?PODLIST").source->records(), 3);
      })
      .select_row("?PODLIST", 2)
      .press("?CHANGELINE")
      .then([](Window& w) { EXPECT_EQ(w.title, "Changing a Commitment Detail"); })
      .type("?POD:TOTALTHISINVOICE", "1900")
      .press("?OK")
      .select_row("?PODLIST", 3)
      .press("?CHANGELINE")
      .type("?POD:TOTALTHISINVOICE", "0")
      .press("?OK")
      .then([](Window& w) {
        EXPECT_EQ(clip(klv::rt::left(w.control("?THISINVOICEAMOUNT").shown())), "2,900.00");
        // Prior billings are the cost line's 4,000.00: 6,900.00 of a 10,000.00 contract.
        EXPECT_EQ(clip(klv::rt::left(w.control("?BILLEDTODATEPERCENT").shown())), "69.00%");
        EXPECT_EQ(clip(klv::rt::left(w.control("?APIB:RETENTION").shown())), "290.00");
        EXPECT_EQ(clip(klv::rt::left(w.control("?NETAMOUNT").shown())), "2,610.00");
      })
      .type("?APIB:INVOICENO", "C-100")
      .press("?OK");
  EXPECT_EQ(run_commitment_form(InsertRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(APIB.POID, static_cast<klv::rt::ULong>(po));
  EXPECT_EQ(clip(APIB.PurchaseOrderID), "SC-1");
  EXPECT_EQ(money(APIB.ApprovedAmount), "2900.00");
  EXPECT_EQ(money(APIB.Retention), "290.00");
  // The invoice's distribution lines, its link rows and its amount agree.
  const auto lines = lines_of(id);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(money(lines[0].Amount), "1000.00");
  EXPECT_EQ(money(lines[1].Amount), "1900.00");
  EXPECT_EQ(money(lines[1].TotalAmount), "1900.00");
  EXPECT_EQ(clip(lines[1].DetailType), "Job");
  EXPECT_EQ(clip(lines[1].AccountDisplay), "Job: 120000 100100S");
  EXPECT_EQ(clip(lines[1].Description), "Phase 2");
  const auto links = links_of(id);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].detail, details[0]);
  EXPECT_EQ(links[0].total, "1000.00");
  EXPECT_EQ(links[1].detail, details[1]);
  EXPECT_EQ(links[1].total, "1900.00");
  // The shared commitment lines are not written.
  for (long d : details) EXPECT_EQ(working_amount(d), Money("0"));
}

// An invoice saved with 1,000.00 on line 1 and 300.00 on line 2.
klv::rt::ULong saved_invoice(long po, const std::vector<long>& details) {
  const auto id = add_sub_invoice("C-7", "1300");
  APIB.POID = static_cast<klv::rt::ULong>(po);
  APIB.PurchaseOrderID = "SC-1";
  EXPECT_EQ(APINVB.put(), 0);
  const char* amounts[] = {"1000", "300"};
  for (int i = 0; i < 2; ++i) {
    POREC.clear();
    POR.DetailID = static_cast<klv::rt::ULong>(details[static_cast<std::size_t>(i)]);
    POR.InvoiceID = id;
    POR.LinkType = "I";
    POR.TotalThisInvoice = Money(amounts[i]);
    EXPECT_EQ(POREC.add(), 0);
    APDETB.clear();
    APDB.InvoiceID = id;
    APDB.Amount = Money(amounts[i]);
    APDB.TotalAmount = Money(amounts[i]);
    EXPECT_EQ(APDETB.add(), 0);
  }
  return id;
}

// The line form's amount typed and F10 pressed at once, as a clerk does: the line bills what
// was typed (F10 once closed the form with the amount unread, and the invoice billed the whole).
TEST_F(CommitmentFormTest, TheLineFormTakesTheAmountTypedBeforeF10) {
  batch_in_buffer();
  BoxDriver script;
  klv::rt::ULong id = 0;
  script.then([&](Window&) { id = APIB.InvoiceID; })
      .type("?APIB:PURCHASEORDERID", "SC-1")
      .select_row("?PODLIST", 2)
      .press("?CHANGELINE")
      .then([](Window& w) { ASSERT_EQ(w.focus(), &w.control("?POD:TOTALTHISINVOICE")); })
      .keys("?POD:TOTALTHISINVOICE", "250")
      .key(klv::ui::Key::F10)
      .then([](Window& w) { EXPECT_EQ(clip(klv::rt::left(w.control("?THISINVOICEAMOUNT").shown())), "1,850.00"); })
      .type("?APIB:INVOICENO", "C-F10")
      .key(klv::ui::Key::F10);
  EXPECT_EQ(run_commitment_form(InsertRecord), RequestCompleted);
  script.verify_done();
  const auto links = links_of(id);
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[1].total, "250.00");
}

// The line form asks before Esc or Cancel throws away an amount typed for this invoice
// (closed without a word before), also one not yet left; No keeps the form and the typing;
// an unchanged amount closes without a question.
TEST_F(CommitmentFormTest, TheLineFormAsksBeforeEscOrCancelThrowsAwayTheAmountTyped) {
  const auto leave = [](klv::ui::ScriptDriver& s, bool esc) -> klv::ui::ScriptDriver& {
    return esc ? s.key(klv::ui::Key::Esc) : s.press("?CANCEL");
  };
  for (const bool esc : {true, false}) {
    SCOPED_TRACE(esc ? "Esc" : "Cancel");
    batch_in_buffer();
    BoxDriver script;
    script.type("?APIB:PURCHASEORDERID", "SC-1").select_row("?PODLIST", 2).press("?CHANGELINE");
    leave(script, esc)  // nothing typed: no question
        .then([](Window& w) { EXPECT_NE(w.title, "Changing a Commitment Detail"); })
        .press("?CHANGELINE")
        .keys("?POD:TOTALTHISINVOICE", "250");
    leave(script, esc)
        .answer("&No", "Are you sure you want to cancel?")
        .then([](Window& w) {
          EXPECT_EQ(w.title, "Changing a Commitment Detail");
          EXPECT_EQ(clip(w.control("?POD:TOTALTHISINVOICE").screen), "250");
        });
    leave(script, esc)
        .answer("&Yes", "Are you sure you want to cancel?")
        .then([](Window& w) { EXPECT_EQ(clip(klv::rt::left(w.control("?THISINVOICEAMOUNT").shown())), "4,100.00"); })
        .press("?CANCEL");
    EXPECT_EQ(run_commitment_form(InsertRecord), RequestCancelled);
    script.verify_done();
    ASSERT_EQ(script.boxes.size(), 2u);
    EXPECT_EQ(script.boxes.front().title, "Update Cancelled");
  }
}

// A second invoice on a commitment starts, as every new one does, by billing the whole of
// it; when that bills past the contract the over-billing question comes before anything is
// written, and No leaves the invoice open and unsaved.
TEST_F(CommitmentFormTest, ASecondInvoiceIsAskedAboutOverBillingBeforeItIsSaved) {
  const auto first = saved_invoice(po, details);
  ASSERT_TRUE(read_invoice(first));
  APIB.ApprovedAmount = Money("2000");  // with the cost line's 4,000.00: 6,000.00 billed before
  ASSERT_EQ(APINVB.put(), 0);
  batch_in_buffer();
  BoxDriver script;
  klv::rt::ULong id = 0;
  script.then([&](Window&) { id = APIB.InvoiceID; })
      .type("?APIB:PURCHASEORDERID", "SC-1")
      .answer("&Yes", "currently being reconciled")
      .then([](Window& w) {
        EXPECT_EQ(clip(klv::rt::left(w.control("?THISINVOICEAMOUNT").shown())), "4,100.00");
        EXPECT_EQ(clip(klv::rt::left(w.control("?BILLEDTODATEPERCENT").shown())), "101.00%");
      })
      .type("?APIB:INVOICENO", "C-200")
      .key(klv::ui::Key::F10)
      .answer("&No", "The Billed to Date amount of $10,100.00 on this invoice|exceeds the Current Contract amount "
                     "of $10,000.00.")
      .then([&](Window& w) {
        EXPECT_TRUE(w.is_open());
        EXPECT_TRUE(links_of(id).empty());
        EXPECT_TRUE(lines_of(id).empty());
      })
      .select_row("?PODLIST", 3)
      .press("?CHANGELINE")
      .type("?POD:TOTALTHISINVOICE", "0")
      .press("?OK")
      .key(klv::ui::Key::F10);  // 9,500.00 of 10,000.00: no question
  EXPECT_EQ(run_commitment_form(InsertRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(links_of(id).size(), 2u);
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(money(APIB.ApprovedAmount), "3500.00");
}

TEST_F(CommitmentFormTest, ChangedInvoiceShowsItsOwnAmountsAndResavesReplacingItsRows) {
  const auto id = saved_invoice(po, details);
  // Another invoice left a working amount on the shared line: this invoice ignores it.
  PODETAIL.clear();
  POD.DetailID = static_cast<klv::rt::Long>(details[2]);
  ASSERT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
  POD.TotalThisInvoice = Money("777");
  ASSERT_EQ(PODETAIL.put(), 0);
  batch_in_buffer();
  ASSERT_TRUE(read_invoice(id));
  BoxDriver script;
  script
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Changing a Subcontract Invoice in Batch (3) Week 5");
        const auto& rows = *w.control("?PODLIST").source;
        EXPECT_EQ(cell(rows, 1, 4), "1000.00");
        EXPECT_EQ(cell(rows, 2, 4), "300.00");
        EXPECT_EQ(cell(rows, 3, 4), "0.00");
        EXPECT_EQ(clip(klv::rt::left(w.control("?THISINVOICEAMOUNT").shown())), "1,300.00");
      })
      .select_row("?PODLIST", 1)
      .press("?CHANGELINE")
      .type("?POD:TOTALTHISINVOICE", "800")
      .press("?OK")
      .press("?OK");
  EXPECT_EQ(run_commitment_form(ChangeRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(money(APIB.ApprovedAmount), "1100.00");
  const auto after = lines_of(id);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(money(after[0].Amount), "800.00");
  EXPECT_EQ(money(after[1].Amount), "300.00");
  const auto links = links_of(id);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].total, "800.00");
  EXPECT_EQ(working_amount(details[2]), Money("777"));
}

TEST_F(CommitmentFormTest, CommitmentsRefusedLeaveTheInvoiceWithoutOne) {
  add_commitment("PO-9", {"100"}, 0);
  add_commitment("SC-DONE", {"100"}, 1, 2);
  const long busy = add_commitment("SC-BUSY", {"100"});
  const auto other = add_sub_invoice("OTHER", "100");
  APIB.POID = static_cast<klv::rt::ULong>(busy);
  ASSERT_EQ(APINVB.put(), 0);
  struct Case {
    const char* number;
    const char* title;
    const char* answer;
  } cases[] = {
      {"PO-9", "Wrong Record Type Selected", "&OK"},
      {"SC-DONE", "Commitment Already Reconciled", "&OK"},
      {"SC-BUSY", "Reconcile Commitment?", "&No"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    batch_in_buffer();
    BoxDriver script;
    script.type("?APIB:PURCHASEORDERID", c.number)
        .answer(c.answer)
        .then([&](Window& w) {
          ASSERT_FALSE(script.boxes.empty());
          EXPECT_EQ(script.boxes.back().title, c.title);
          EXPECT_EQ(clip(APIB.PurchaseOrderID), "");
          EXPECT_EQ(APIB.POID, 0u);
          EXPECT_EQ(w.control("?PODLIST").source->records(), 0);
        })
        .press("?CANCEL");
    EXPECT_EQ(run_commitment_form(InsertRecord), RequestCancelled);
    script.verify_done();
  }
  (void)other;
}

TEST_F(CommitmentFormTest, ClosedJobIsRefusedOnOkAndNothingIsWritten) {
  JCHEADER.clear();
  JCH.JobID = "120000";
  ASSERT_EQ(JCHEADER.get(JCHEADER.KeyJobID), 0);
  JCH.Closed = 1;
  ASSERT_EQ(JCHEADER.put(), 0);
  batch_in_buffer();
  BoxDriver script;
  klv::rt::ULong id = 0;
  script.then([&](Window&) { id = APIB.InvoiceID; })
      .type("?APIB:PURCHASEORDERID", "SC-1")
      .press("?OK")
      .answer("&OK", "Job 120000 is closed to new transactions")
      .press("?CANCEL");
  EXPECT_EQ(run_commitment_form(InsertRecord), RequestCancelled);
  script.verify_done();
  EXPECT_FALSE(read_invoice(id));
  EXPECT_TRUE(links_of(id).empty());
  EXPECT_TRUE(lines_of(id).empty());
}

TEST_F(CommitmentFormTest, DeletedInvoiceTakesItsLinksAndLines) {
  const auto id = saved_invoice(po, details);
  batch_in_buffer();
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(run_commitment_form(DeleteRecord), RequestCompleted);
  EXPECT_FALSE(read_invoice(id));
  EXPECT_TRUE(links_of(id).empty());
  EXPECT_TRUE(lines_of(id).empty());
}

}  // namespace
