#include "siblings/klvmisc/LIMITPRINTNOTES.hpp"

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/print.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvmisc {

using namespace klvdata;
using klv::report::DEFAULT_SIZE;
using klv::rt::Long;

int MakeNotesReport(klv::report::PageSink& sink) {
  const std::string owner = klv::rt::clip(JOBFIELD.str());
  const std::string idText = klv::rt::clip(REPORTFILTER.str());
  if (idText.empty() || idText.find_first_not_of("0123456789") != std::string::npos || idText.size() > 10) return 0;
  const auto ownerId = std::stoull(idText);
  // Whose notes: a vendor's by NOTE:VendorID; an invoice's or a purchase order's by
  // NOTE:FileName and NOTE:EntityID.
  std::string fileName, title;
  if (owner == "Vendor") {
    if (ownerId > 0xFFFFFFFFull) return 0;
    const klv::abc::BufferGuard savedVendor(APV);
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(ownerId);
    title = "Notes for " + (APVENDOR.get(APVENDOR.KeyVendorID) == 0 ? klv::rt::clip(APV.VendorName.str()) : "");
  } else if (owner == "APInvB") {
    fileName = "APInvB";
    title = "Notes for Invoice " + idText;
  } else if (owner == "PO") {
    fileName = "POMaster";
    title = "Notes for Purchase Order " + idText;
  } else {
    return 0;
  }
  const auto owns = [&] {
    if (fileName.empty()) return NOTE.VendorID == ownerId;
    const std::string entity = klv::rt::clip(NOTE.EntityID.str());
    return klv::rt::clip(NOTE.FileName.str()) == fileName && !entity.empty() &&
           entity.find_first_not_of("0123456789") == std::string::npos && entity.size() <= 19 &&
           std::stoull(entity) == ownerId;
  };
  const klv::abc::BufferGuard savedNote(NOTE);

  klv::report::Report r;
  r.title = owner == "Vendor" ? "Vendor Notes" : "Notes";
  r.x = 500;
  r.y = 1000;
  r.width = 7500;
  r.height = 9000;
  r.font.face = "Arial";
  r.font.size = 10;
  auto& header = r.header();
  header.x = 500;
  header.y = 500;
  header.width = 7500;
  header.height = 400;
  header.add(klv::report::text_control("?Title", 0, 0, 7500, 250, title).center());
  std::string date, heading, text;
  auto& band = r.add_band("Note", 500);
  band.add(klv::report::string_control("?Date", 0, 0, 1000, 200, "@s10", [&](const std::string&) { return date; }));
  band.add(klv::report::string_control("?Heading", 1100, 0, 6400, 200, "@s20", [&](const std::string&) { return heading; }));
  band.add(klv::report::text_box("?Note", 1100, 220, 6400, DEFAULT_SIZE, [&](const std::string&) { return text; }));
  int printed = 0;
  r.open(sink);
  for (long i = 1; i <= TAGQUE2.records(); ++i) {
    TAGQUE2.get(i);
    NOTES.clear();
    NOTE.RecordID = TAGQUE2.buf.TAGID;
    if (NOTES.get(NOTES.KeyRecordID) != 0 || !owns()) continue;
    date = klv::rt::clip(klv::rt::format(klv::rt::Value(static_cast<Long>(NOTE.Date)), "@d2"));
    heading = klv::rt::clip(NOTE.Heading.str());
    text = klv::rt::clip(NOTE.Note.str());
    r.print("Note");
    ++printed;
  }
  r.close();
  return printed;
}

void LIMITPRINTNOTES() {
  klv::report::PageFiles pages;
  if (MakeNotesReport(pages) == 0) {
    pages.remove_files();
    klv::ui::message("There are no tagged notes to print.", "Print Notes", klv::ui::MessageIcon::Information);
    return;
  }
  klv::report::PreviewOptions options;
  options.title = "Vendor Notes";
  if (klv::report::preview(pages.files(), options) == 1) {
    std::string printer;
    if (auto p = klv::report::choose_printer(printer)) klv::report::print_pages(pages.files(), *p, {"Vendor Notes", 1, false});
  }
  pages.remove_files();
}

}  // namespace klvmisc
