// The user-designed check form's run: the report object over the run's APCPRINT rows with
// their vendor, job and cost code (the current and previous buffers, the company values the
// dictionary binds), the run or design through the designed-form host, and the pass's
// outcome from the pages made and the run PDF written; what a form holds of a stub and what
// it prints on checks only.
#include "klvap/checks/PrintAPCheckFM.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "klvap/checks/CheckDictionary.hpp"
#include "klvap/checks/CheckModule.hpp"
#include "klvap/liens/LienModule.hpp"
#include "klvap/pdf/PdfDocumentBase.hpp"
#include "klvap/pdf/DesignedFormHost.hpp"
#include "klvap/pdf/PdfReportGenerator.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/access.hpp"
#include "platform/abc/file_scope.hpp"
#include "platform/db/view.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/print.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace klvap::checks {

using namespace klvdata;
namespace FRB = klv::report::FRB;
namespace fs = std::filesystem;

namespace {

// The report object: the run's APCPRINT rows with their vendor, job and cost code, the
// current and previous buffers with the company values the dictionary binds (CompanyName to
// CompanyPhone) and the record's note that its stub continues, the preview, the PDF and
// printing.
class CheckFormReport
    : public SnapshotFormReport<APCPRINT_Record, APVENDOR_Record, JCHEADER_Record, JCCOST_Record, Text<50>, Text<50>,
                                Text<50>, Text<50>, Text<2>, Text<10>, Text<20>, Text<60>> {
 public:
  CheckFormReport()
      : SnapshotFormReport("Check", "CPCSRPTS.INI", PdfStyle::RunFile, APCP, APV, JCH, JCC, CoName, CompanyAddress1,
                           CompanyAddress2, CompanyCity, CompanyState, CompanyZipCode, CompanyPhone,
                           MOD::StubContinued) {
    source.primary = &APCPRINT;
    source.joins = {{&JCCOST, &JCCOST.KeyRecordID, {"APCP:JobRecordID"}},
                    {&APVENDOR, &APVENDOR.KeyVendorID, {"APCP:VendorNumber"}},
                    {&JCHEADER, &JCHEADER.KeyJobID, {"APCP:JobID"}}};
    // Only the current run's rows; with no order of the layout's own, in record order.
    source.range_field = "APCP:RunID";
    source.default_order = &APCPRINT.KeyRunID;
  }

  // The APCP:RecordID of each record taken, by its record number (RECORDCOUNTER - 1).
  std::vector<Long> record_ids;

  void OpenView() override {
    source.range_value = klv::rt::Value(APCPrintRunID);
    DesignedFormReport::OpenView();
  }

  // The amount in words is the check's legal amount: a field showing it, alone or in an
  // expression (the sample form's words or VOID), is never cut by its box (names are read
  // whatever their letter case).
  bool KeepWhole(const klv::report::LayoutControl& control) const override {
    return klv::rt::upper(control.text).find("APCP:AMOUNTINWORDS") != std::string::npos;
  }

  // The note that the stub continues is the record's own, kept with its buffers.
  void TakeRecord() override {
    SetStubContinued();
    SnapshotFormReport::TakeRecord();
    record_ids.push_back(APCP.RecordID);
  }

  // Set for a run of the vouchers pass: the form is printed without its check-only controls.
  bool vouchers = false;

  bool LoadReport() override {
    if (!SnapshotFormReport::LoadReport()) return false;
    if (vouchers) LeaveOffCheckOnlyControls(layout());
    return true;
  }
};

// The values of a stub line, by the stem of their field names (upper case).
constexpr std::array<std::string_view, 10> kStubLineStems = {"INVOICE",  "DATE",    "DESCRIPTION", "GROSS",
                                                             "DISCBKCHG", "RETAINED", "NOTPAID",     "DISCOUNT",
                                                             "BACKCHARGE", "NETAMOUNT"};
constexpr int kStubSlots = 17;

// Marks in `shown` each stub line (1 to 17) an expression names a value of.
void note_stub_lines(const std::string& expression, std::array<bool, kStubSlots + 1>& shown) {
  const std::string text = klv::rt::upper(expression);
  constexpr std::string_view prefix = "APCP:";
  for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
    std::size_t p = at + prefix.size();
    const std::size_t name_start = p;
    while (p < text.size() && std::isalpha(static_cast<unsigned char>(text[p]))) ++p;
    const std::string_view stem(text.data() + name_start, p - name_start);
    const std::size_t digits_start = p;
    while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])) && p - digits_start < 3) ++p;
    if (p == digits_start || std::find(kStubLineStems.begin(), kStubLineStems.end(), stem) == kStubLineStems.end())
      continue;
    const int line = std::stoi(text.substr(digits_start, p - digits_start));
    if (line >= 1 && line <= kStubSlots) shown[static_cast<std::size_t>(line)] = true;
  }
}

bool has_word(const std::string& text, std::string_view word) {
  return klv::rt::upper(text).find(word) != std::string::npos;
}

// A text's characters in capitals, without its blanks.
std::string squeezed(const std::string& text) {
  std::string out;
  for (const char c : klv::rt::upper(text))
    if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(c);
  return out;
}

constexpr std::string_view kOrderCaption = "PAYTOTHEORDEROF";

// Marks the texts of a band that are the "PAY TO THE ORDER OF" caption, in any letter case
// and spacing: a text holding it whole, or texts on adjacent lines at the same column (their
// left or right edges within 0.1 inch, each starting below the one before and at most two of
// its heights lower) that read it together from the top.
std::vector<bool> order_caption_texts(const std::vector<klv::report::LayoutControl>& controls) {
  using Kind = klv::report::LayoutControlKind;
  std::vector<std::string> text(controls.size());
  std::vector<bool> out(controls.size());
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i].kind == Kind::Text) {
      text[i] = squeezed(controls[i].text);
      out[i] = text[i].find(kOrderCaption) != std::string::npos;
    }
  const auto same_column = [](const klv::report::LayoutControl& a, const klv::report::LayoutControl& b) {
    const long long ax = a.x, bx = b.x, aw = a.width, bw = b.width;
    return std::llabs(ax - bx) <= 100 || std::llabs((ax + aw) - (bx + bw)) <= 100;
  };
  for (std::size_t first = 0; first < controls.size(); ++first) {
    if (text[first].empty() || text[first].size() >= kOrderCaption.size() || !kOrderCaption.starts_with(text[first]))
      continue;
    std::vector<std::size_t> lines = {first};
    std::string read = text[first];
    while (read.size() < kOrderCaption.size()) {
      const auto& above = controls[lines.back()];
      const long long step = std::max<long long>(above.height, 100);
      std::size_t next = controls.size();
      for (std::size_t j = 0; j < controls.size(); ++j) {
        const auto& c = controls[j];
        if (text[j].empty() || c.y <= above.y || c.y > static_cast<long long>(above.y) + 2 * step || !same_column(above, c) ||
            !kOrderCaption.substr(read.size()).starts_with(text[j]))
          continue;
        if (next == controls.size() || c.y < controls[next].y) next = j;
      }
      if (next == controls.size()) break;
      lines.push_back(next);
      read += text[next];
    }
    if (read == kOrderCaption)
      for (const std::size_t i : lines) out[i] = true;
  }
  return out;
}

}  // namespace

int CheckFormStubLines(const klv::report::Layout& form) {
  std::array<bool, kStubSlots + 1> shown{};
  for (const auto& band : form.bands)
    for (const auto& control : band.controls)
      if (control.kind == klv::report::LayoutControlKind::Field) note_stub_lines(control.text, shown);
  int lines = 0;
  while (lines < kStubSlots && shown[static_cast<std::size_t>(lines + 1)]) ++lines;
  return lines;
}

bool CheckFormShowsStubNote(const klv::report::Layout& form) {
  for (const auto& band : form.bands)
    for (const auto& control : band.controls)
      if (control.kind == klv::report::LayoutControlKind::Field &&
          klv::rt::upper(control.text).find("STUBCONTINUED") != std::string::npos)
        return true;
  return false;
}

void TellOfTheStubNoteOnce(std::string_view path) {
  constexpr std::string_view kSection = "Check Forms Told";
  const std::string name = klv::rt::clip(std::string(path));
  try {
    if (CheckFormShowsStubNote(klv::report::load_layout(klv::report::native_path(name, DATAPATH.clipped())))) return;
  } catch (const klv::report::LayoutError&) {
    return;  // the run refuses a form it cannot read, in its own words
  }
  klv::rt::IniFile told((fs::path(DATAPATH.clipped()) / CompanyIniName).string());
  if (!told.get(kSection, name).empty()) return;
  klv::ui::message("The check form " + name + " does not show the Stub Continued Note, a field that check forms "
                   "can now show.|On a check whose invoices go on to the Stub Continuation Sheet, the field prints "
                   "\"Continued on the Stub Continuation Sheet.\"; on every other check it is blank. The sample form, "
                   "forms\\Laser Check.klf, prints it under the totals of both stubs.|Your form was left as you made "
                   "it. For its stubs to say so, open it with Design the Check Form and place the field (under "
                   "\"@Data\", \"Stub Continued Note\") below each stub's totals.||This is said once for this form.",
                   "New Field on Check Forms", klv::ui::MessageIcon::Information);
  (void)told.put(kSection, name, "Stub Continued Note");
}

std::optional<int> CheckFormFileStubLines(std::string_view path) {
  try {
    return CheckFormStubLines(klv::report::load_layout(klv::report::native_path(path, DATAPATH.clipped())));
  } catch (const klv::report::LayoutError&) {
    return std::nullopt;
  }
}

void LeaveOffCheckOnlyControls(klv::report::Layout& form) {
  using Kind = klv::report::LayoutControlKind;
  for (auto& band : form.bands) {
    auto& controls = band.controls;
    // The signature lines: a line drawn level, at most 0.4 inch over a signature caption it spans.
    std::vector<const klv::report::LayoutControl*> captions;
    for (const auto& c : controls)
      if (c.kind == Kind::Text && has_word(c.text, "SIGNATURE")) captions.push_back(&c);
    const auto signature_line = [&captions](const klv::report::LayoutControl& c) {
      if (c.kind != Kind::Line || c.height != 0) return false;
      return std::any_of(captions.begin(), captions.end(), [&c](const klv::report::LayoutControl* t) {
        return c.y <= t->y + 50 && c.y >= t->y - 400 && c.x < t->x + t->width && t->x < c.x + c.width;
      });
    };
    const std::vector<bool> order_caption = order_caption_texts(controls);
    const auto check_only = [&](const klv::report::LayoutControl& c) {
      if (c.font && c.font->face == klv::report::MICR_FACE) return true;
      if (c.kind == Kind::Field && has_word(c.text, "APCP:MICRLINE")) return true;
      if (c.kind == Kind::Text && has_word(c.text, "SIGNATURE")) return true;
      return signature_line(c);
    };
    std::vector<klv::report::LayoutControl> kept;
    for (std::size_t i = 0; i < controls.size(); ++i)
      if (!order_caption[i] && !check_only(controls[i])) kept.push_back(controls[i]);
    controls = std::move(kept);
  }
}

PassResult PrintAPCheckFM() {
  PassResult result;
  CheckFormReport r;
  r.vouchers = FRB::REPORTEDITACTION == 0 && klv::rt::clip(PrintPass.str()) == "Vouchers";
  PDFFILENAME = RunPdfName();
  PdfRequested = 1;
  r.TakePreviewZoom();
  bool designed = false, print_failed = false;
  klv::rt::Long response = klv::report::RUNTIME_CANCELLED;
  try {
    response = RunDesignedForm(r,
                               {.type = CHECK_FORM_REPORT_TYPE,
                                .dictionary = &CheckFormDictionary(),
                                .bind = BindCheckFormDictionary,
                                .files = {&APCPRINT, &APVENDOR, &JCCOST, &JCHEADER},
                                .counted = &APCPRINT,
                                .preview = PREVIEWCHECKS == 1,
                                // The run PDF never outlives a pass that prints nothing.
                                .before_run =
                                    [] {
                                      std::error_code ec;
                                      fs::remove(PDFFILENAME.clipped(), ec);
                                    }},
                               &designed);
  } catch (const klv::report::PrintError& e) {
    // The pages were made (and the run PDF written) but reached no printer.
    print_failed = true;
    klv::ui::message(std::string("The report could not be printed: ") + e.what(), "Check",
                     klv::ui::MessageIcon::Exclamation);
  }
  GLOBALRESPONSE = response;

  if (!designed) {
    result.pages = static_cast<Long>(r.PAGERECORDS.size());
    for (const auto& page : r.PAGERECORDS) {
      std::vector<Long> ids;
      for (const std::uint32_t n : page)
        if (n >= 1 && n <= r.record_ids.size()) ids.push_back(r.record_ids[n - 1]);
      result.page_records.push_back(std::move(ids));
    }
    if (print_failed)
      result.outcome = PassOutcome::Failed;
    else if (r.pdf_written)
      result.outcome = PassOutcome::Completed;
    else
      result.outcome = result.pages == 0 ? PassOutcome::Empty : PassOutcome::Cancelled;
  }
  return result;
}

void DesignCheckForm() {
  klvdata::SYSTEMS.clear();
  if (klvdata::SYSTEMS.set() != 0 || klvdata::SYSTEMS.next() != 0) klvdata::SYSTEMS.clear();
  if (PointDesignerAt(klvdata::SYS.CheckFormFile.clipped())) PrintAPCheckFM();
}

}  // namespace klvap::checks
