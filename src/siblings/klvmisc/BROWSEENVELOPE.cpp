// Envelopes and labels for the vendor or ship-to address REPORTFILTER names: the address
// read, a #10 envelope or mailing label laid out, previewed and printed.
#include "siblings/klvmisc/BROWSEENVELOPE.hpp"

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace klvmisc {

namespace {

using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;

// Turns the record named by REPORTFILTER into a few address lines and prints them on an envelope
// or label. The window reads the lines once in Init and hands them, with the chosen kind, to the
// preview. The preview and MakeEnvelope share one layout, so both give the same page. REPORTFILTER
// has to stay unchanged while the window is open, because the preview reads its tag again to pick
// the driving file.
std::string trimmed(std::string_view s) {
  std::string t = klv::rt::clip(s);
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  return t;
}

// Gives at most four lines: up to three from the name and address parts, and one joined from city,
// state and zip. A separator is added only when something stands before it, so "Austin", "TX",
// "78701" gives "Austin, TX  78701", while a missing city gives "TX  78701".
std::vector<std::string> address_lines(std::string_view name, std::string_view a1, std::string_view a2,
                                       std::string_view city, std::string_view state, std::string_view zip) {
  std::vector<std::string> out;
  for (auto s : {name, a1, a2})
    if (!trimmed(s).empty()) out.push_back(trimmed(s));
  std::string last = trimmed(city);
  if (!trimmed(state).empty()) last += (last.empty() ? "" : ", ") + trimmed(state);
  if (!trimmed(zip).empty()) last += (last.empty() ? "" : "  ") + trimmed(zip);
  if (!last.empty()) out.push_back(last);
  return out;
}

struct EnvelopeWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Envelopes and Labels"};
  // Holds the chosen radio's value, 1 or 2, which is passed on unchanged as the kind of the layout
  // functions; it starts on the envelope.
  klv::rt::Byte Kind = 1;
  std::vector<std::string> lines;

  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    lines = EnvelopeAddress();
    if (lines.empty()) {
      klv::ui::message("There is no address to print.", "Envelopes and Labels", klv::ui::MessageIcon::Exclamation);
      // Anything but Benign ends Init here, before the window has been opened.
      return Level::Notify;
    }
    std::string shown;
    for (const auto& l : lines) shown += (shown.empty() ? "" : "\r\n") + l;
    w.add(ControlKind::Prompt, "?Address:Prompt", "Address");
    w.add(ControlKind::String, "?Address", shown);
    auto& kind = w.add(ControlKind::Option, "?Kind", "Print On").bind(klv::rt::ref(Kind));
    w.add(ControlKind::Radio, "?Kind:Radio1", "#10 Envelope", &kind).value = "1";
    w.add(ControlKind::Radio, "?Kind:Radio2", "Mailing Label", &kind).value = "2";
    w.add(ControlKind::Button, "?Preview", "&Preview").make_default();
    w.add(ControlKind::Button, "?Close", "Close");
    window = &w;
    Open();
    return Level::Benign;
  }

  Level TakeAccepted() override {
    if (w.field() == "?Close") {
      Response = klv::ui::RequestCompleted;
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    if (w.field() == "?Preview") {
      // Brings the screen's choice into Kind before it is used.
      w.update();
      PreviewEnvelope(Kind, lines);
      return Level::Benign;
    }
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

std::vector<std::string> EnvelopeAddress() {
  const std::string filter = klvdata::REPORTFILTER.str();
  // The tag is compared at its full ten characters, so the two trailing blanks in the literals
  // below are part of the match.
  const std::string tag = filter.substr(0, 10);
  const std::string digits = trimmed(filter.substr(10));
  // Digits only, and no more than ten of them, keeps stoull from throwing; anything else counts as
  // no address.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 10) return {};
  const auto id = static_cast<klv::rt::ULong>(std::stoull(digits));
  using namespace klvdata;
  if (tag == "APVendor  ") {
    // The guard holds the caller's vendor buffer while the lookup overwrites it, and gives it back
    // on leaving this block. The lines are built as separate strings before that happens.
    const klv::abc::BufferGuard saved(APV);
    APVENDOR.clear();
    APV.VendorID = id;
    std::vector<std::string> out;
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0)
      out = address_lines(APV.VendorName.str(), APV.Address.str(), APV.Address2.str(), APV.City.str(), APV.State.str(),
                          APV.Zip.str());
    return out;
  }
  if (tag == "ARShipTo  ") {
    const klv::abc::BufferGuard saved(ARS);
    ARSHIPTO.clear();
    ARS.RecordID = id;
    std::vector<std::string> out;
    if (ARSHIPTO.get(ARSHIPTO.KeyRecordID) == 0)
      out = address_lines(ARS.Name.str(), ARS.Address1.str(), ARS.Address2.str(), ARS.City.str(), ARS.State.str(),
                          ARS.Zip.str());
    return out;
  }
  return {};
}

// Measures are in thousandths of an inch: paper of 8500 by 11000 is a letter sheet. The kind test
// is for 2, so any other value is laid out as an envelope.
void EnvelopeLayout(int kind, const std::vector<std::string>& lines, klv::report::Report& r) {
  using klv::report::DEFAULT_SIZE;
  using klv::rt::Long;
  r.font.face = "Arial";
  r.font.size = kind == 2 ? 10 : 12;
  // Line spacing follows the font size. Four lines, the most address_lines gives, take 680 of a
  // label's 1000 or 800 of the envelope's 2000, so the address fits its area.
  Long lineHeight = kind == 2 ? 170 : 200;
  if (kind == 2) {
    // The first label of a sheet of 30 (2 5/8 x 1 inch, three across).
    r.paper = {8500, 11000};
    r.x = 188;
    r.y = 500;
  } else {
    // A #10 envelope (9 1/2 x 4 1/8 inches) fed long edge first; the address sits in the
    // middle.
    r.paper = {9500, 4125};
    r.x = 4000;
    r.y = 1800;
  }
  r.width = kind == 2 ? 2625 : 5000;
  r.height = kind == 2 ? 1000 : 2000;
  r.title = kind == 2 ? "Mailing Label" : "Envelope";
  // The band grows with the number of lines; its name must match the one given to print by
  // MakeEnvelope and by the record callback in PreviewEnvelope.
  auto& band = r.add_band("Address", lineHeight * static_cast<Long>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string text = lines[i];
    // Each control sits one line height below the one before: on a label the third line starts at
    // 340. The 150 indent keeps label text off the left edge, while an envelope needs none because
    // its area already starts at 4000.
    band.add(klv::report::text_control("?Line" + std::to_string(i + 1), kind == 2 ? 150 : 0,
                                       lineHeight * static_cast<Long>(i), DEFAULT_SIZE, lineHeight, text));
  }
}

// Sends the page straight to the given sink, without the window or the report frame.
void MakeEnvelope(int kind, const std::vector<std::string>& lines, klv::report::PageSink& sink) {
  klv::report::Report r;
  EnvelopeLayout(kind, lines, r);
  r.open(sink);
  r.print("Address");
  r.close();
}

void PreviewEnvelope(int kind, const std::vector<std::string>& lines) {
  // On the report frame: the address's own file drives the run, the body prints the
  // address once; the window's Preview button asks for the preview.
  const bool shipTo = klvdata::REPORTFILTER.str().substr(0, 10) == "ARShipTo  ";
  previewkit::ReportDefinition definition;
  definition.procedure = "BROWSEENVELOPE";
  // The two files are different types, so one branch is cast to the common base for the
  // conditional to have a single type.
  definition.primary = shipTo ? static_cast<klv::db::File*>(&klvdata::ARSHIPTO) : &klvdata::APVENDOR;
  definition.primary_name = shipTo ? "ARShipTo" : "APVendor";
  definition.drive = previewkit::Drive::Once;
  definition.preview_by = previewkit::PreviewBy::Always;
  definition.pdf = previewkit::PdfStyle::Asking;
  definition.pdf_name = kind == 2 ? "Mailing Label.pdf" : "Envelope.pdf";
  definition.user_font = false;  // the address keeps its own size
  // Kind and lines are captured by reference; they belong to the caller and outlive the run_report
  // call below.
  definition.layout = [&](previewkit::ReportRun& run) {
    EnvelopeLayout(kind, lines, run.report);
    // The title is set by the layout, so it can be copied to the run only afterwards.
    run.title = run.report.title;
  };
  definition.record = [](previewkit::ReportRun& run) { run.print("Address"); };
  previewkit::run_report(definition);
}

void BROWSEENVELOPE() {
  EnvelopeWindow win;
  win.Run();
}

}  // namespace klvmisc
