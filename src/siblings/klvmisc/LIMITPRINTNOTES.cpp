// The printout of an owner's tagged notes (a vendor's, an invoice's and the rest) in the
// order of their ids, previewed and printed from the preview.
#include "siblings/klvmisc/LIMITPRINTNOTES.hpp"

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace klvmisc {

using namespace klvdata;
using klv::report::DEFAULT_SIZE;
using klv::rt::Long;

namespace {

// The owner's tagged notes: the layout and the body that prints them.
struct NotesReport {
  std::string owner, idText, fileName, title;
  unsigned long long ownerId = 0;
  std::string date, heading, text;

  // false when JOBFIELD and REPORTFILTER name no owner.
  bool init() {
    owner = klv::rt::clip(JOBFIELD.str());
    idText = klv::rt::clip(REPORTFILTER.str());
    if (idText.empty() || idText.find_first_not_of("0123456789") != std::string::npos || idText.size() > 10) return false;
    ownerId = std::stoull(idText);
    // Whose notes: a vendor's by NOTE:VendorID; an invoice's or a purchase order's by
    // NOTE:FileName and NOTE:EntityID.
    if (owner == "Vendor") {
      if (ownerId > 0xFFFFFFFFull) return false;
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
      return false;
    }
    return true;
  }

  bool owns() const {
    if (fileName.empty()) return NOTE.VendorID == ownerId;
    const std::string entity = klv::rt::clip(NOTE.EntityID.str());
    return klv::rt::clip(NOTE.FileName.str()) == fileName && !entity.empty() &&
           entity.find_first_not_of("0123456789") == std::string::npos && entity.size() <= 19 &&
           std::stoull(entity) == ownerId;
  }

  void layout(klv::report::Report& r) {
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
    auto& band = r.add_band("Note", 500);
    band.add(klv::report::string_control("?Date", 0, 0, 1000, 200, "@s10", [this](const std::string&) { return date; }));
    band.add(klv::report::string_control("?Heading", 1100, 0, 6400, 200, "@s20",
                                         [this](const std::string&) { return heading; }));
    band.add(klv::report::text_box("?Note", 1100, 220, 6400, DEFAULT_SIZE, [this](const std::string&) { return text; }));
  }

  // Prints (or, without a report, counts) the tagged notes in the order of their ids.
  int print(klv::report::Report* r) {
    const klv::abc::BufferGuard savedNote(NOTE);
    int printed = 0;
    for (long i = 1; i <= TAGQUE2.records(); ++i) {
      TAGQUE2.get(i);
      NOTES.clear();
      NOTE.RecordID = TAGQUE2.buf.TAGID;
      if (NOTES.get(NOTES.KeyRecordID) != 0 || !owns()) continue;
      date = klv::rt::clip(klv::rt::format(klv::rt::Value(static_cast<Long>(NOTE.Date)), "@d2"));
      heading = klv::rt::clip(NOTE.Heading.str());
      text = klv::rt::clip(NOTE.Note.str());
      if (r) r->print("Note");
      ++printed;
    }
    return printed;
  }
};

}  // namespace

int MakeNotesReport(klv::report::PageSink& sink) {
  NotesReport notes;
  if (!notes.init()) return 0;
  klv::report::Report r;
  notes.layout(r);
  r.open(sink);
  const int printed = notes.print(&r);
  r.close();
  return printed;
}

void LIMITPRINTNOTES() {
  NotesReport notes;
  if (!notes.init() || notes.print(nullptr) == 0) {
    klv::ui::message("There are no tagged notes to print.", "Print Notes", klv::ui::MessageIcon::Information);
    return;
  }
  // On the report frame: the notes file drives the run, the body prints the tagged notes once.
  previewkit::ReportDefinition definition;
  definition.procedure = "LIMITPRINTNOTES";
  definition.primary = &NOTES;
  definition.primary_name = "Notes";
  definition.drive = previewkit::Drive::Once;
  definition.preview_by = previewkit::PreviewBy::Always;
  definition.pdf = previewkit::PdfStyle::Asking;
  definition.pdf_name = "Notes.pdf";
  definition.layout = [&notes](previewkit::ReportRun& run) {
    notes.layout(run.report);
    run.title = run.report.title;
  };
  definition.record = [&notes](previewkit::ReportRun& run) { notes.print(&run.report); };
  previewkit::run_report(definition);
}

}  // namespace klvmisc
