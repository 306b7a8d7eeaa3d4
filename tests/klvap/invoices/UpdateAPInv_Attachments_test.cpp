// The trade invoice form's attachments: kinds and captions, the preview's fitting, adding
// by the file dialog and by a drop, opening, previewing and deleting.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "invoice_form_fixture.hpp"
#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "klvap/invoices/InvoiceAttachments.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "platform/ui/window.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_UpdateAPInv_Attachments_test {

namespace {

using namespace invtest;
using klv::ui::Window;
using klvap::attachments::AttachmentCaption;
using klvap::attachments::AttachmentKind;

TEST(InvoiceAttachmentKind, ByTheFileNamesExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Scans\\Acme.Inc\\inv001.pdf", "PDF"}, {"/scans/acme.inc/readme", "Other"},
      {"photo.png", "Other"},                       {"photo.JPG", "Bitmap"},
      {"sheet.xlsx", "XL"},                         {"page.html", "WebPage"},
      {"letter.docx", "DOC"},                       {"notes.txt", "TXT"},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(AttachmentKind(path), kind) << path;
  EXPECT_EQ(AttachmentCaption("C:\\Scans\\Acme.Inc\\inv001.pdf", true, "A-17", 125, "Acme Supply"), "inv001.pdf");
  EXPECT_EQ(AttachmentCaption("x.pdf", false, "A-17", 125, "Acme Supply"),
            "Invoice #A-17 from Vendor (125) Acme Supply");
  EXPECT_EQ(AttachmentCaption("x.pdf", false, "", 125, "Acme Supply"), "Invoice from Vendor (125) Acme Supply");
  EXPECT_EQ(AttachmentCaption("x.pdf", false, "A-17", 125, std::string(60, 'N')).size(), 50u);
}

class InvoiceAttachmentsTest : public InvoiceFormTest {
 protected:
  std::string file(const std::string& name, const std::string& text = "content") {
    const auto p = (root / name).string();
    std::ofstream(p) << text;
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
};

TEST_F(InvoiceAttachmentsTest, AddedByDialogAndDropPreviewedOpenedAndDeleted) {
  const auto id = add_invoice(7, "A-17", {});
  const std::string scan = file("scan.pdf"), a = file("a.txt"), b = file("b.docx");
  const std::string opener = (root / "opener.sh").string(), opened = (root / "opened.txt").string();
  std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > '" << opened << "'\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  klvap::SetShellOpener(opener);
  batch_in_buffer();
  ASSERT_TRUE(read_invoice(id));
  BoxDriver script;
  script
      .then([](Window& w) {  // files are taken on the Attachments tab only
        EXPECT_EQ(std::count(w.drop_ids.begin(), w.drop_ids.end(), "~FILE"), 0);
      })
      .choose("?SHEET1", "Attachments")
      .then([](Window& w) { EXPECT_EQ(std::count(w.drop_ids.begin(), w.drop_ids.end(), "~FILE"), 1); })
      .press("?INSERTIMAGE")
      .choose_file(scan)
      .then([](Window& w) {
        auto& list = w.control("?IMAGELIST");
        ASSERT_EQ(list.row_count(), 1);
        EXPECT_EQ(clip(list.cell(1, 1)), "scan.pdf");
        EXPECT_EQ(clip(list.cell(1, 3)), "PDF");
        EXPECT_FALSE(w.control("?IMAGE").hidden);
        EXPECT_EQ(w.control("?IMAGE").icon, "~pdf.png");
        EXPECT_EQ(w.control("?ATTACHMENTSTAB").font_weight, 700);
      })
      .drop("?IMAGELIST", "~FILE", a + "," + b)
      .answer("&No", "Would you like to attach these files|to this invoice?")
      .drop("?IMAGELIST", "~FILE", a + "," + b)
      .answer("&Yes", "these files")
      .then([](Window& w) { EXPECT_EQ(w.control("?IMAGELIST").row_count(), 3); })
      .select_row("?IMAGELIST", 1)
      .press("?OPENIMAGE")
      .select_row("?IMAGELIST", 2)
      .then([](Window& w) { EXPECT_EQ(w.control("?IMAGE").icon, "~textfile.png"); })
      .press("?DELETEIMAGE")
      .answer("&Yes", "Are you sure you want to delete the highlighted attachment?")
      .then([](Window& w) { EXPECT_EQ(w.control("?IMAGELIST").row_count(), 2); })
      .press("?CANCEL");  // a changed invoice keeps the attachments added meanwhile
  run_form(ChangeRecord);
  script.verify_done();
  klvap::SetShellOpener("xdg-open");
  EXPECT_EQ(attachments_of(id), 2);
  std::string line;
  std::getline(std::ifstream(opened), line);
  EXPECT_EQ(std::filesystem::path(line).filename(), "scan.pdf");
}

}  // namespace

}  // namespace invoices_UpdateAPInv_Attachments_test
