// The Attachments and Notes tabs on the subcontract, commitment and retention payment
// invoice forms: files added on the tab are kept with a saved invoice and go with a new one
// that is cancelled; notes are added for the invoice, tagged and printed; each form opens
// the attachment's and the note's own form.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "klvap/subcontracts/UpdateAPRetInvoice.hpp"
#include "klvap/subcontracts/UpdateAPSubInvoiceCommitment.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/ui/window.hpp"
#include "sub_invoice_fixture.hpp"

namespace {

using namespace subtest;
using klv::ui::Window;

class InvoiceTabsTest : public SubInvoiceTest {
 protected:
  std::string file(const std::string& name) {
    const auto p = (root / name).string();
    std::ofstream(p) << "content";
    return p;
  }
  static long attachments_of(klv::rt::ULong id) {
    long n = 0;
    IMAGES.clear();
    IMAGES.set();
    while (IMAGES.next() == 0)
      if (clip(IMG.Type) == "APInvB" && IMG.NumericID == id) ++n;
    return n;
  }
  static void add_note(klv::rt::ULong id, const char* heading) {
    NOTES.clear();
    NOTE.FileName = "APInvB";
    NOTE.EntityID = std::to_string(id);
    NOTE.Heading = heading;
    ASSERT_EQ(NOTES.add(), 0);
  }
  static int run(void (*form)(), int request) {
    GLOBALREQUEST = request;
    form();
    return GLOBALRESPONSE;
  }
};

TEST_F(InvoiceTabsTest, SubcontractInvoiceKeepsItsAttachmentsAndTagsItsNotes) {
  const auto id = add_sub_invoice("S-1", "1000.00");
  add_note(id, "Called the site");
  const std::string scan = file("scan.pdf"), a = file("a.txt"), b = file("b.jpeg");
  batch_in_buffer();
  ASSERT_TRUE(read_invoice(id));
  BoxDriver script;
  script
      .then([](Window& w) {
        EXPECT_EQ(w.control("?ATTACHMENTSTAB").font_weight, 400);
        EXPECT_EQ(w.control("?NOTESTAB").font_weight, 700);
        // Files are taken on the Attachments tab only.
        EXPECT_EQ(std::count(w.drop_ids.begin(), w.drop_ids.end(), "~FILE"), 0);
      })
      .choose("?SHEET1", "&Attachments")
      .then([](Window& w) { EXPECT_EQ(std::count(w.drop_ids.begin(), w.drop_ids.end(), "~FILE"), 1); })
      .press("?INSERTIMAGE")
      .choose_file(scan)
      .drop("?IMAGELIST", "~FILE", a + "," + b)
      .answer("&Yes", "Would you like to attach these files|to this invoice?")
      .then([](Window& w) {
        auto& list = w.control("?IMAGELIST");
        ASSERT_EQ(list.row_count(), 3);
        EXPECT_EQ(clip(list.cell(3, 3)), "Bitmap");
        EXPECT_EQ(w.control("?ATTACHMENTSTAB").font_weight, 700);
      })
      .choose("?SHEET1", "&Notes")
      .press("?INSERT")
      .expect_window("Update Note")
      .type("?NOTE:Heading", "Retention held")
      .type("?NOTE:Note", "Ten percent until the punch list is done.")
      .press("?OK")
      .then([](Window& w) { EXPECT_EQ(w.control("?LIST:2").row_count(), 2); })
      .press("?DASTAGALL")
      .then([](Window&) { EXPECT_EQ(TAGQUE2.records(), 2); })
      .click("?LIST:2", klv::ui::Key::MouseLeft, 1, 1)  // a click in the tag column
      .then([](Window&) { EXPECT_EQ(TAGQUE2.records(), 1); })
      .press("?DASUNTAGALL")
      .press("?PRINTNOTES")
      .answer("&OK", "There are no tagged notes to print.")
      .then([&](Window&) {
        EXPECT_EQ(clip(JOBFIELD), "APInvB");
        EXPECT_EQ(clip(REPORTFILTER), std::to_string(id));
      })
      .press("?OK");
  EXPECT_EQ(run_sub_form(ChangeRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(TAGQUE2.records(), 0);  // tags do not outlive the form
  EXPECT_EQ(attachments_of(id), 3);
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(APIB.Attachments, 1);
  long notes = 0;
  NOTES.clear();
  NOTES.set();
  while (NOTES.next() == 0)
    if (clip(NOTE.FileName) == "APInvB" && clip(NOTE.EntityID) == std::to_string(id)) ++notes;
  EXPECT_EQ(notes, 2);
}

// The two forms cancelled on a new invoice: what was attached meanwhile goes.
TEST_F(InvoiceTabsTest, ANewInvoiceCancelledTakesItsAttachmentsWithIt) {
  const std::string scan = file("scan.pdf");
  const std::pair<const char*, void (*)()> forms[] = {{"&Attachments", &klvap::UpdateAPSubInvoice},
                                                      {"Attachments", &klvap::UpdateAPRetInvoice}};
  for (const auto& [tab, form] : forms) {
    batch_in_buffer();
    klv::rt::ULong id = 0;
    BoxDriver script;
    script.then([&](Window&) { id = APIB.InvoiceID; })
        .choose("?SHEET1", tab)
        .press("?INSERTIMAGE")
        .choose_file(scan)
        .then([&](Window& w) {
          EXPECT_EQ(w.control("?IMAGELIST").row_count(), 1) << tab;
          EXPECT_EQ(attachments_of(id), 1) << tab;
        })
        .press("?CANCEL");
    EXPECT_EQ(run(form, InsertRecord), RequestCancelled);
    script.verify_done();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(attachments_of(id), 0) << tab;
  }
}

// A batch that adds one invoice after another: cancelling the next one leaves the
// attachments of the one saved before it.
TEST_F(InvoiceTabsTest, CancellingTheNextInvoiceOfABatchKeepsTheSavedOnesAttachments) {
  const std::string scan = file("scan.pdf"), other = file("other.pdf");
  batch_in_buffer();
  APB.Reinsert = 1;
  klv::rt::ULong saved = 0, next = 0;
  BoxDriver script;
  script.then([&](Window&) { saved = APIB.InvoiceID; })
      .type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "100100S")
      .type("?THISINVOICEAMOUNT", "500")
      .choose("?SHEET1", "&Attachments")
      .press("?INSERTIMAGE")
      .choose_file(scan)
      .press("?OK")
      .then([&](Window&) { next = APIB.InvoiceID; })
      .choose("?SHEET1", "&Attachments")
      .press("?INSERTIMAGE")
      .choose_file(other)
      .press("?CANCEL");
  run_sub_form(InsertRecord);
  script.verify_done();
  ASSERT_NE(saved, next);
  EXPECT_EQ(attachments_of(saved), 1);
  EXPECT_EQ(attachments_of(next), 0);
}

// Each form opens the attachment form and the note form through its own lookup numbers:
// the commitment form, without a co-payee lookup, numbers them differently.
TEST_F(InvoiceTabsTest, EachFormOpensTheAttachmentAndNoteForms) {
  const std::string scan = file("scan.pdf");
  const struct {
    const char *attachments, *notes;
    void (*form)();
  } forms[] = {{"&Attachments", "&Notes", &klvap::UpdateAPSubInvoice},
               {"&Attachments", "&Notes", &klvap::UpdateAPSubInvoiceCommitment},
               {"Attachments", "Notes", &klvap::UpdateAPRetInvoice}};
  for (const auto& [tab, notes, form] : forms) {
    batch_in_buffer();
    BoxDriver script;
    script.choose("?SHEET1", tab)
        .press("?INSERTIMAGE")
        .choose_file(scan)
        .select_row("?IMAGELIST", 1)
        .press("?CHANGE:2")
        .expect_window("Update Attachment")
        .press("?Cancel")
        .choose("?SHEET1", notes)
        .press("?INSERT")
        .expect_window("Update Note")
        .press("?Cancel")
        .press("?CANCEL");
    EXPECT_EQ(run(form, InsertRecord), RequestCancelled);
    script.verify_done();
  }
}

}  // namespace
