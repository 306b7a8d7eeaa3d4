// The previewer kit: the run's pages shown in the previewer, copies handled for printers
// that make them or not, "n of m" page numbers written, the process printer, and a report's
// PDF mailed.
#include "siblings/previewkit/previewkit.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>

#include "klvdata/globals.hpp"
#include "platform/report/mail.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"
#include "platform/ui/window.hpp"

namespace previewkit {

namespace fs = std::filesystem;
namespace report = klv::report;
namespace ui = klv::ui;

// ---- the process's printer

std::unique_ptr<report::Printer> ProcessPrinter::device() const {
  // Each call makes a new device that the caller owns. A function set in open replaces the CUPS
  // printer altogether.
  if (open) return open(destination);
  return std::make_unique<report::CupsPrinter>(destination);
}

ProcessPrinter& process_printer() {
  static ProcessPrinter printer;
  return printer;
}

// Takes the two values as they stand now, so make it before changing them. collate and open are
// not kept, and changes to those outlast this object.
KeptPrinterCopies::KeptPrinterCopies()
    : destination_(process_printer().destination), copies_(process_printer().copies) {}

KeptPrinterCopies::~KeptPrinterCopies() {
  process_printer().destination = destination_;
  process_printer().copies = copies_;
}

bool SUPPORTED(const report::Printer& printer) { return printer.makes_copies(); }

// Makes a device just to ask it, so open runs here and again when print_queue prints.
bool SUPPORTED(const ProcessPrinter& printer) { return SUPPORTED(*printer.device()); }

// Call it once per print run: for a printer that makes no copies, a second call repeats the queue
// that was already repeated, so 2 copies and then 2 again give 4.
void HANDLECOPIES(PageQueue& pages, int copies) {
  ProcessPrinter& p = process_printer();
  copies = std::max(copies, 1);
  if (SUPPORTED(p)) {
    p.copies = copies;
    return;
  }
  pages = report::handle_copies(pages, copies, p.collate);
  // The copies are now in the queue itself. Leaving p.copies at 3 would make print_queue ask for 3
  // copies of a tripled queue, 9 in all.
  p.copies = 1;
}

int print_queue(const PageQueue& pages, const std::string& title) {
  // An empty queue returns before a device is made.
  if (pages.empty()) return 0;
  const ProcessPrinter& p = process_printer();
  auto device = p.device();
  // copies is a public field that callers also set directly, so the lower bound of 1 is applied
  // again here.
  return report::print_pages(pages, *device, {title, std::max(p.copies, 1), p.collate});
}

// ---- page numbering

void ASSGNPGOFPG(const PageQueue& pages) {
  // All pages are read before the first one is written, so a page that cannot be read throws while
  // the files are still unchanged.
  std::vector<report::Page> read;
  read.reserve(pages.size());
  for (const auto& f : pages) read.push_back(report::read_page_file(f));
  std::size_t start = 0;
  while (start < read.size()) {
    // The search starts one past the run's first page, so that page opens a run whatever its
    // number. Pages numbered 1 2 3 1 2 give runs of 3 and 2. A queue already repeated as 1 1 2 2
    // would give 1 and 3 instead of 2, so numbering belongs before HANDLECOPIES.
    std::size_t end = start + 1;
    while (end < read.size() && read[end].number != 1) ++end;
    const auto count = static_cast<report::Long>(end - start);
    for (std::size_t i = start; i < end; ++i) {
      bool changed = false;
      for (auto& item : read[i].items) {
        auto* run = std::get_if<report::TextRun>(&item);
        if (!run || run->text.find(report::PAGE_COUNT_MARK) == std::string::npos) continue;
        run->text = report::resolve_page_count(run->text, count);
        changed = true;
      }
      // Only pages where a mark was resolved are written back; the others keep their files as they
      // are.
      if (changed) report::write_page_file(pages[i], read[i]);
    }
    start = end;
  }
}

// ---- the previewer

std::pair<int, long> preview_zoom(klv::rt::Byte& setting, bool no_print) {
  // A setting of 0 gives zoom 100 and no bits, 1 gives 100 with 10h, and 75 gives 75 with 8h. With
  // no_print, 150 gives 150 with 48h.
  int zoom = 100;
  long bits = no_print ? PREVIEW_NO_PRINT : 0;
  if (setting == 1) {
    bits |= PREVIEW_PAGE_WIDTH;
  } else if (setting >= 2) {
    // Written through the reference, so the caller's setting holds 100 from now on and the next
    // call opens at 100 as well.
    if (setting == 2) setting = 100;
    zoom = setting;
    bits |= PREVIEW_AT_ZOOM;
  }
  return {zoom, bits};
}

namespace {

std::optional<int> ini_number(const klv::rt::IniFile& ini, const std::string& section, const char* key) {
  const std::string v = klv::rt::trim(ini.get(section, key));
  int n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The whole trimmed value must be a number: "12" is taken, while "12px", an empty value or one
  // too large for an int answers nothing. PRINTPREVIEW can so tell a missing entry from a real 0.
  if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  return n;
}

}  // namespace

int PRINTPREVIEW(const PageQueue& pages, int zoom, const report::Report& rpt, PageQueue& work,
                 const PreviewCall& call) {
  if (pages.empty()) return 0;
  report::PreviewOptions o;
  if (!klv::rt::clip(rpt.title).empty()) o.title = klv::rt::clip(rpt.title);
  o.pdf_folder = klv::rt::clip(klvdata::PDFPATH.str());
  // The first and last entries of PREVIEW_ZOOMS serve as the limits, so that table has to stay in
  // ascending order.
  o.zoom = std::clamp(zoom, report::PREVIEW_ZOOMS[0], report::PREVIEW_ZOOMS[std::size(report::PREVIEW_ZOOMS) - 1]);
  o.allow_print = (call.bits & PREVIEW_NO_PRINT) == 0;
  o.printers = call.printers;
  // Buttons without a flag or caption are dropped first, and the PDF check below looks only at
  // those kept. A dropped button with the pdf.ico icon therefore does not take away the
  // previewer's own PDF choice.
  for (const auto& b : call.buttons)
    if (b.flag && !klv::rt::trim(b.caption).empty()) o.buttons.push_back({b.caption, b.icon, b.flag, b.pressed});
  // A caller that makes its own PDF file ("Generate PDF File": named and filed its way)
  // offers that one; the previewer's "Save as PDF" beside it would be a second PDF button.
  for (const auto& b : o.buttons)
    if (klv::rt::lower(klv::rt::trim(b.icon)) == "pdf.ico") o.allow_pdf = false;

  const bool keep = !klv::rt::trim(call.section).empty();
  std::optional<klv::rt::IniFile> ini;
  if (keep) {
    ini.emplace(klv::rt::resolve_ini_path(call.ini_file));
    auto x = ini_number(*ini, call.section, "X"), y = ini_number(*ini, call.section, "Y");
    auto w = ini_number(*ini, call.section, "Width"), h = ini_number(*ini, call.section, "Height");
    // The place is used only when all four numbers are there and the size is positive; otherwise
    // the default stands. X and Y may be zero or negative. A missing Maximized counts as not
    // maximized.
    if (x && y && w && h && *w > 0 && *h > 0) {
      o.place = {*x, *y, *w, *h, ini_number(*ini, call.section, "Maximized").value_or(0) == 1};
    }
  }
  // Each preview opens at the size its caller asks for: a zoom chosen in one preview is
  // not kept for the next (the section is shared by every report of the library, so a
  // zoom-out in one sheet's preview opened the aging and the 1099 forms at 25 %).
  if (call.bits & PREVIEW_PAGE_WIDTH) o.page_width = true;

  const int answer = report::preview(pages, o);

  // ini is set only when the caller named a section. The place is written whatever the user
  // answered, so closing without printing keeps it too.
  if (ini) {
    ini->put(call.section, "X", std::to_string(o.place.x));
    ini->put(call.section, "Y", std::to_string(o.place.y));
    ini->put(call.section, "Width", std::to_string(o.place.width));
    ini->put(call.section, "Height", std::to_string(o.place.height));
    ini->put(call.section, "Maximized", o.place.maximized ? "1" : "0");
  }
  // work is left as it was unless the user chose to print, and any answer other than 1 is returned
  // as 0.
  if (answer == 1) work = pages;
  return answer == 1 ? 1 : 0;
}

// ---- the PDF e-mailer

namespace {

namespace eq = emailer_equates;

bool written_pdf(const std::string& path) {
  std::error_code ec;
  // The error_code form makes a failed lookup count as no file instead of throwing.
  if (path.empty() || !fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  char head[5] = {};
  in.read(head, 5);
  // The count is checked as well, so a file shorter than five bytes, or one that could not be
  // opened, is refused.
  return in.gcount() == 5 && std::string_view(head, 5) == "%PDF-";
}

// Sends to the recipients; answers the reason it failed, or nothing.
std::optional<std::string> send(const std::string& pdf, const std::vector<report::MailAddress>& to,
                                const std::string& subject, const std::string& body) {
  // A returned text means failure and an empty result means success. The try covers reading the
  // settings as well as mailing, so a standard exception from either becomes a message and
  // run_emailer can keep its window open.
  try {
    const klv::rt::IniFile ini((fs::path(klv::rt::clip(klvdata::DATAPATH.str())) / "company.ini").string());
    const auto settings = report::read_mail_settings(ini);
    if (klv::rt::trim(settings.server).empty()) return std::string("no mail server is set up for the company");
    report::email_pdf(settings, pdf, to, subject, body);
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

// Both CPCSPDFEmailer forms end here. Either listed is null and to and to_name point to the
// caller's texts, or listed is set and those two are null, so each use of them has to stay behind
// the test of listed.
int run_emailer(const std::string& pdf, klv::rt::Text<100>* to, klv::rt::Text<60>* to_name,
                const std::vector<report::MailAddress>* listed, const std::string& subject_in, const std::string& body_in) {
  const std::string pdf_path = klv::rt::clip(pdf);
  if (!written_pdf(pdf_path)) {
    ui::message("There is no PDF file to send: " + pdf_path, "Email Report", ui::MessageIcon::Exclamation);
    return 0;
  }
  // subject and body are bound to controls by reference, so they are declared before the window
  // and outlive it.
  klv::rt::Text<100> subject;
  subject = klv::rt::clip(subject_in);
  klv::rt::Text<2000> body;
  body = klv::rt::clip(body_in);

  ui::Window w("Email Report");
  w.place.width = 300;
  w.place.height = listed ? 190 : 170;
  // y is the top of the next row. With a list it runs 6, 20, 76, 90, 156, so the buttons end at
  // 170 in a window 190 high; without one it runs 6, 20, 34, 48, 62, 128, and they end at 142 of
  // 170.
  int y = 6;
  w.add(ui::ControlKind::Prompt, "?Email:File:Prompt", "Attached: " + fs::path(pdf_path).filename().string())
      .place(6, y, 288, 10);
  y += 14;
  if (listed) {
    auto rows = std::make_shared<ui::RowsSource>();
    for (const auto& r : *listed) rows->rows.push_back({klv::rt::Value(r.address), klv::rt::Value(r.name)});
    w.add(ui::ControlKind::Prompt, "?Email:Recipients:Prompt", "To").place(6, y, 40, 10);
    auto& list = w.add(ui::ControlKind::List, eq::RECIPIENTS).place(50, y, 244, 50);
    list.list_format("120L(2)|M~Address~@s60@80L(2)|M~Name~@s50@");
    list.rows(rows);
    y += 56;
  } else {
    w.add(ui::ControlKind::Prompt, "?Email:To:Prompt", "&To").place(6, y, 40, 10);
    w.add(ui::ControlKind::Entry, eq::TO).place(50, y, 244, 10).bind(klv::rt::ref(*to)).pict("@s100");
    y += 14;
    w.add(ui::ControlKind::Prompt, "?Email:ToName:Prompt", "&Name").place(6, y, 40, 10);
    w.add(ui::ControlKind::Entry, eq::TO_NAME).place(50, y, 244, 10).bind(klv::rt::ref(*to_name)).pict("@s60");
    y += 14;
  }
  w.add(ui::ControlKind::Prompt, "?Email:Subject:Prompt", "&Subject").place(6, y, 40, 10);
  w.add(ui::ControlKind::Entry, eq::SUBJECT).place(50, y, 244, 10).bind(klv::rt::ref(subject)).pict("@s100");
  y += 14;
  w.add(ui::ControlKind::Text, eq::BODY).place(6, y, 288, 60).bind(klv::rt::ref(body)).pict("@s2000");
  y += 66;
  w.add(ui::ControlKind::Button, eq::SEND, "&Send").place(190, y, 50, 14);
  w.add(ui::ControlKind::Button, eq::CANCEL, "Cancel").place(244, y, 50, 14).hot_key(ui::Key::Esc);

  int answer = 0;
  while (w.accept()) {
    if (w.event() != ui::Event::Accepted) continue;
    const std::string_view f = w.field();
    if (f == eq::CANCEL) {
      w.post(ui::Event::CloseWindow);
    } else if (f == eq::SEND) {
      // Brings what the screen shows into the bound texts before they are read below.
      w.update();
      std::vector<report::MailAddress> recipients;
      if (listed) {
        recipients = *listed;
      } else {
        recipients.push_back({klv::rt::clip(to->str()), klv::rt::clip(to_name->str())});
      }
      // Checking the first address is enough: a typed recipient is the only one, and the queue
      // form has already left out entries without an address.
      if (recipients.empty() || klv::rt::trim(recipients.front().address).empty()) {
        ui::message("Enter the address to send the report to.", "Email Report", ui::MessageIcon::Exclamation);
        continue;
      }
      if (auto failed = send(pdf_path, recipients, klv::rt::clip(subject.str()), klv::rt::clip(body.str()))) {
        ui::message("The report could not be sent: " + *failed, "Email Report", ui::MessageIcon::Exclamation);
        // Goes back to the event loop with the window still open, so the user can correct the
        // entries and press Send again.
        continue;
      }
      // Set only after a send that reported no failure; every other way out of the window answers
      // 0.
      answer = 1;
      w.post(ui::Event::CloseWindow);
    }
  }
  return answer;
}

}  // namespace

int CPCSPDFEmailer(int /*mode*/, const std::string& pdf, const std::string& address, const std::string& name,
                   const std::string& subject, const std::string& body) {
  // These two texts live for the length of the call, so changes the user makes in the window are
  // used for the mail but do not reach the caller's strings.
  klv::rt::Text<100> to;
  to = klv::rt::trim(address);
  klv::rt::Text<60> to_name;
  to_name = klv::rt::clip(name);
  return run_emailer(pdf, &to, &to_name, nullptr, subject, body);
}

int CPCSPDFEmailer(int /*mode*/, const std::string& pdf, const std::string& subject, const std::string& body,
                   const std::vector<EmailRecipient>& queue) {
  std::vector<report::MailAddress> listed;
  for (const auto& r : queue)
    if (r.tagged && !klv::rt::trim(r.address).empty()) listed.push_back({klv::rt::trim(r.address), klv::rt::clip(r.name)});
  // Tested before the PDF file is looked at, so with no usable recipient this message is the one
  // shown. Three entries, one untagged and one with a blank address, leave one listed.
  if (listed.empty()) {
    ui::message("No recipient with an e-mail address is chosen.", "Email Report", ui::MessageIcon::Exclamation);
    return 0;
  }
  return run_emailer(pdf, nullptr, nullptr, &listed, subject, body);
}

}  // namespace previewkit
