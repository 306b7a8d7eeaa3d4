// The subcontract commitment invoice form in a batch that adds one invoice after another:
// after OK (F10) saves an invoice billing a commitment, the next invoice primed in the same
// window starts as a new window does (its own proof reference, no commitment lines, their
// totals blank, the same controls shown and usable, the focus on the first entry); no line
// of the last commitment can be changed from it, a commitment is taken through the picker
// without a question about the last one, and the commitments' lines on file are not
// written. An invoice that a refused number leaves without a commitment lists and bills
// none of its lines. The plain form's next invoice shows the contract's rows again after an
// invoice billing a change-order line. The books and committed costs agree afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../posting/posting_fixture.hpp"
#include "klvap/purchasing/DeletePOMaster.hpp"
#include "klvap/subcontracts/UpdateAPSubInvoiceCommitment.hpp"
#include "klvdata/company.hpp"
#include "platform/abc/relation_manager.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "platform/ui/window.hpp"
#include "sub_invoice_fixture.hpp"
#include "support/held_station.hpp"

namespace commitment_repeat_test {
namespace {

using namespace subtest;
using klv::ui::Window;

// Every control of the window as the clerk meets it: shown or hidden, usable or not, what
// it shows and which row or tab is chosen, and where the focus is. The header group's
// caption names the invoice's own proof reference and is compared on its own.
std::string window_state(const Window& w) {
  std::string out;
  for (const auto& c : w.controls()) {
    if (c->equate() == "?HEADERGROUP") continue;
    out += c->equate() + (c->hidden ? " hidden" : "") + (c->disabled ? " disabled" : "") + " [" + c->shown() +
           "] " + std::to_string(c->selected);
    if (c->source) out += " rows " + std::to_string(c->source->records());
    out += '\n';
  }
  return out + "focus " + (w.focus() ? w.focus()->equate() : std::string("none"));
}

// The rows of one table as every station reads them (a connection of its own).
std::string table_rows(const char* table) {
  const std::string all = posting_test::Snapshot();
  const std::string head = std::string(table) + "\n";
  const auto from = all.find(head);
  if (from == std::string::npos) return {};
  std::string out;
  std::size_t at = from + head.size();
  while (at < all.size()) {
    const auto end = all.find('\n', at);
    const std::string line = all.substr(at, end - at);
    if (line.empty() || line.back() != '|') break;  // the next table's name
    out += line + "\n";
    at = end + 1;
  }
  return out;
}

struct Link {
  long detail;
  std::string total;
  bool operator==(const Link&) const = default;
};

std::vector<Link> links_of(klv::rt::ULong invoice) {
  std::vector<Link> out;
  POREC.clear();
  POR.InvoiceID = invoice;
  if (POREC.set(POREC.KeyInvoiceID, POREC.KeyInvoiceID) == 0)
    while (POREC.next() == 0 && POR.InvoiceID == invoice)
      out.push_back({static_cast<long>(POR.DetailID), money(POR.TotalThisInvoice)});
  return out;
}

class CommitmentRepeatTest : public SubInvoiceTest {
 protected:
  std::vector<long> first, second;
  klv::rt::Long first_order = 0;

  // A commitment of vendor 7 on the job's budget line 100100S, whose committed cost its
  // open lines make up.
  std::vector<long> add_commitment(const std::string& number, std::vector<const char*> amounts) {
    POMASTER.clear();
    POM.PONumber = number;
    POM.VendorID = 7;
    POM.DefaultJob = "120000";
    POM.InvoiceNumber = "100100S";
    POM.SubCommitment = 1;
    EXPECT_EQ(POMASTER.add(), 0) << POMASTER.error();
    std::vector<long> details;
    klv::rt::Dec committed(0);
    int seq = 0;
    for (const char* a : amounts) {
      PODETAIL.clear();
      POD.POID = POM.POID;
      POD.SequenceNo = ++seq;
      POD.Description = number + " phase " + std::to_string(seq);
      POD.DetailType = "Job";
      POD.JobID = "120000";
      POD.CostCode = "100100S";
      POD.QtyOrdered = klv::rt::Dec(1);
      POD.PreTaxAmount = Money(a);
      POD.TotalAmount = Money(a);
      EXPECT_EQ(PODETAIL.add(), 0) << PODETAIL.error();
      details.push_back(POD.DetailID);
      committed += klv::rt::Dec::parse(a).value();
    }
    JCCOST.clear();
    JCC.RecordID = klvap::subcontracts::CostLineRecordID("120000", "100100S", 6);
    EXPECT_EQ(JCCOST.get(JCCOST.KeyRecordID), 0);
    JCC.CommittedCost = JCC.CommittedCost.dec() + committed;
    EXPECT_EQ(JCCOST.put(), 0);
    return details;
  }

  void SetUp() override {
    SubInvoiceTest::SetUp();
    first = add_commitment("SC-1", {"1000", "2500"});
    first_order = POM.POID;
    second = add_commitment("SC-2", {"700"});
    batch_in_buffer();
    APB.Reinsert = 1;
    ASSERT_EQ(APBATCH.put(), 0);
  }
  void TearDown() override {
    posting_test::ExpectBooksAgree();
    posting_test::ExpectCommittedIsOpenLines();
    SubInvoiceTest::TearDown();
  }
};

TEST_F(CommitmentRepeatTest, TheNextInvoiceStartsAsANewOneWithNothingOfTheLastCommitment) {
  const std::string lines_before = table_rows("PODETAIL");
  ASSERT_NE(lines_before, "");
  std::string opened;
  std::vector<klv::rt::ULong> ids;
  BoxDriver script;
  script
      .then([&](Window& w) {
        opened = window_state(w);
        ids.push_back(APIB.InvoiceID);
      })
      .type("?APIB:PURCHASEORDERID", "SC-1")
      .select_row("?PODLIST", 2)
      .press("?CHANGELINE")
      .type("?POD:TOTALTHISINVOICE", "1900")
      .key(klv::ui::Key::F10)
      .type("?APIB:INVOICENO", "C-1")
      .focus("?CHANGELINE")
      .key(klv::ui::Key::F10)
      .then([&](Window& w) {
        // The next invoice, in the same window.
        ASSERT_EQ(klv::ui::open_windows().size(), 1u);
        ASSERT_NE(APIB.InvoiceID, ids.front());
        ids.push_back(APIB.InvoiceID);
        EXPECT_EQ(w.control("?PODLIST").source->records(), 0);
        for (const char* total : {"?TOTALCOMMITMENTORIGINALBUDGET", "?TOTALCOMMITMENT", "?THISINVOICEAMOUNT:2"})
          EXPECT_EQ(w.control(total).shown(), "") << total;
        for (const char* figure : {"?THISINVOICEAMOUNT", "?BILLEDTODATE", "?GROSSAMOUNT", "?NETAMOUNT"})
          EXPECT_EQ(clip(klv::rt::left(w.control(figure).shown())), "0.00") << figure;
        EXPECT_EQ(window_state(w), opened);
        EXPECT_EQ(w.control("?HEADERGROUP").text,
                  "Invoice Header Information     (Proof Reference #" + std::to_string(APIB.InvoiceID) + ")");
      })
      // No line of the last invoice's commitment opens from an invoice without one.
      .press("?CHANGELINE")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?PODLIST").source->records(), 0);
        EXPECT_EQ(clip(klv::rt::left(w.control("?GROSSAMOUNT").shown())), "0.00");
      })
      .key("?CHANGELINE", klv::ui::Key::Enter)
      .then([](Window& w) { EXPECT_EQ(klv::ui::open_windows().size(), 1u) << w.title; })
      // Another commitment through the picker: nothing asks about the last invoice's.
      .press("?CALLLOOKUP:PONUMBER")
      .expect_window("Purchase Orders")
      .select_row("?Browse:1", "SC-2")
      .press("?Select:2")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?PODLIST").source->records(), 1);
        EXPECT_EQ(clip(klv::rt::left(w.control("?THISINVOICEAMOUNT").shown())), "700.00");
      })
      .type("?APIB:INVOICENO", "C-2")
      .key(klv::ui::Key::F10)
      .then([&](Window&) { ids.push_back(APIB.InvoiceID); })
      .press("?CANCEL");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPSubInvoiceCommitment();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  for (const auto& box : script.boxes) ADD_FAILURE() << "asked: " << box.title << ": " << box.text;

  ASSERT_EQ(ids.size(), 3u);
  ASSERT_TRUE(read_invoice(ids[0]));
  EXPECT_EQ(clip(APIB.PurchaseOrderID), "SC-1");
  EXPECT_EQ(money(APIB.ApprovedAmount), "2900.00");
  EXPECT_EQ(links_of(ids[0]), (std::vector<Link>{{first[0], "1000.00"}, {first[1], "1900.00"}}));
  ASSERT_TRUE(read_invoice(ids[1]));
  EXPECT_EQ(clip(APIB.PurchaseOrderID), "SC-2");
  EXPECT_EQ(money(APIB.ApprovedAmount), "700.00");
  EXPECT_EQ(links_of(ids[1]), (std::vector<Link>{{second[0], "700.00"}}));
  EXPECT_EQ(lines_of(ids[1]).size(), 1u);
  EXPECT_FALSE(read_invoice(ids[2]));
  EXPECT_TRUE(links_of(ids[2]).empty());
  // The commitments' lines, shared by every invoice, are as they were.
  EXPECT_EQ(table_rows("PODETAIL"), lines_before);
}


// Commitment SC-1 is deleted at another station while an invoice billing it is on the form
// here: OK says so and saves nothing (no invoice, no links to the deleted order's lines, no
// distribution lines); the form stays open on what was typed.
TEST_F(CommitmentRepeatTest, AnInvoiceBillingACommitmentDeletedMeanwhileIsNotSaved) {
  const klv::rt::Long order = first_order;
  const std::string invoices_before = table_rows("APINVB"), links_before = table_rows("POREC"),
                    lines_before = table_rows("APDETB");
  klvdata::close_company();
  klv_test::HeldStation other = klv_test::StartHeldStation("station-b", [&](const klv_test::StationPipes& pipes) {
    klvdata::open_company(root / "co");
    Settings();
    pipes.Say('r');
    pipes.WaitGo();
    POMASTER.clear();
    POM.POID = order;
    const bool deleted =
        POMASTER.get(POMASTER.KeyPOID) == 0 &&
        klvap::purchasing::DeleteOrder([] { return klv::abc::relate(POMASTER).Delete(false) == klv::ui::Level::Benign; })
            .empty();
    pipes.Say(deleted ? 'd' : 'x');
    klvdata::close_company();
    return 0;
  });
  klvdata::open_company(root / "co");
  Settings();
  ASSERT_EQ(other.Next(), 'r');
  klv::rt::ULong id = 0;
  BoxDriver script;
  script.type("?APIB:PURCHASEORDERID", "SC-1")
      .type("?APIB:INVOICENO", "C-9")
      .then([&](Window&) {
        id = APIB.InvoiceID;
        other.Go();
        EXPECT_EQ(other.Next(), 'd') << "the commitment was not deleted at the other station";
      })
      .key(klv::ui::Key::F10)
      // The contract read at OK is the deleted commitment's: nothing left.
      .answer("&Yes", "exceeds the Current Contract amount of $0.00.")
      .answer("&OK",
              "The subcontract commitment this invoice bills is no longer on file: it was deleted at another station.|"
              "The invoice was not saved.")
      .then([](Window& w) {
        EXPECT_EQ(clip(APIB.InvoiceNo), "C-9");
        EXPECT_EQ(w.control("?PODLIST").source->records(), 2);
      })
      .press("?CANCEL");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPSubInvoiceCommitment();
  script.verify_done();
  EXPECT_EQ(other.End(), 0);
  EXPECT_NE(GLOBALRESPONSE, RequestCompleted);
  POMASTER.clear();
  POM.POID = order;
  EXPECT_NE(POMASTER.get(POMASTER.KeyPOID), 0);
  EXPECT_FALSE(read_invoice(id));
  EXPECT_TRUE(links_of(id).empty());
  EXPECT_TRUE(lines_of(id).empty());
  EXPECT_EQ(table_rows("APINVB"), invoices_before);
  EXPECT_EQ(table_rows("POREC"), links_before);
  EXPECT_EQ(table_rows("APDETB"), lines_before);
}

// A standard purchase order's number typed over the commitment leaves the invoice without
// one: none of the commitment's lines stays listed or billed, and none is changed from it.
TEST_F(CommitmentRepeatTest, NoLineIsChangedOnAnInvoiceLeftWithoutACommitment) {
  POMASTER.clear();
  POM.PONumber = "PO-9";
  POM.SubCommitment = 0;
  ASSERT_EQ(POMASTER.add(), 0) << POMASTER.error();
  BoxDriver script;
  script.type("?APIB:PURCHASEORDERID", "SC-1")
      .type("?APIB:PURCHASEORDERID", "PO-9")
      .answer("&OK", "standard Purchase Order")
      .then([](Window& w) {
        EXPECT_EQ(APIB.POID, 0u);
        EXPECT_EQ(w.control("?PODLIST").source->records(), 0);
        EXPECT_EQ(w.control("?TOTALCOMMITMENT").shown(), "");
        EXPECT_EQ(clip(klv::rt::left(w.control("?GROSSAMOUNT").shown())), "0.00");
      })
      .press("?CHANGELINE")
      .then([](Window& w) { EXPECT_EQ(w.title, "Adding a Subcontract Invoice in Batch (3) Week 5"); })
      .press("?CANCEL");
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPSubInvoiceCommitment();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
}

// The plain form in the same batch: an invoice billing a change-order line shows that
// line's budget in place of the contract's; the next invoice starts with the contract's rows
// again, on the first tab, with the focus on the job.
TEST_F(CommitmentRepeatTest, ThePlainFormsNextInvoiceShowsTheContractRowsAfterAChangeOrder) {
  add_change_order_line();
  batch_in_buffer();
  klv::rt::ULong saved = 0;
  BoxDriver script;
  script.type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "100100S")
      .type("?APIB:CHANGEORDER", "CO-7")
      .then([](Window& w) { EXPECT_TRUE(w.control("?CURRENTBUDGET").hidden); })
      .type("?THISINVOICEAMOUNT", "500")
      .type("?APIB:INVOICENO", "CO-INV")
      .choose("?SHEET1", "&Discount")
      .then([&](Window&) { saved = APIB.InvoiceID; })
      .key(klv::ui::Key::F10)
      .then([&](Window& w) {
        EXPECT_NE(APIB.InvoiceID, saved);
        EXPECT_EQ(APIB.CODID, 0);
        for (const char* c : {"?ORIGINALBUDGET", "?ORIGINALCONTRACT", "?CURRENTBUDGET", "?ORIGINALUNITBUDGET"})
          EXPECT_FALSE(w.control(c).hidden) << c;
        EXPECT_EQ(w.control("?CHANGEORDERS:PROMPT").text, "Change Orders");
        EXPECT_EQ(w.control("?SHEET1").selected, 1);
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?APIB:JOBID");
      })
      .press("?CANCEL");
  EXPECT_EQ(run_sub_form(InsertRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_invoice(saved));
  EXPECT_EQ(clip(APIB.InvoiceNo), "CO-INV");
  EXPECT_NE(APIB.CODID, 0);
}

}  // namespace
}  // namespace commitment_repeat_test
