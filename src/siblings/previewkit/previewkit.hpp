#pragma once
// The report previewer kit the report procedures call: PRINTPREVIEW shows a run's pages,
// HANDLECOPIES and SUPPORTED deal with copies, ASSGNPGOFPG writes "n of m" page numbers,
// CPCSPDFEmailer mails a report's PDF. It works over the report layer's previewer,
// printing and mail (src/platform/report) and keeps one printer for the process.
//
//   previewkit::PreviewCall call;
//   auto [zoom, bits] = previewkit::preview_zoom(klvdata::GLO::PreviewZoom, DISABLEPRINTFROMPREVIEW);
//   call.bits = bits;
//   call.buttons = {{"Email Report (pdf)", "eml.ico", &EMAILME},
//                   {"Generate PDF File", "pdf.ico", &PdfRequested},
//                   {"Export This Report", "export.ico", &EXPORTME}};
//   if (previewkit::PRINTPREVIEW(pages, zoom, report, work, call) == 1) {
//     previewkit::KeptPrinterCopies kept;           // gives the copies back at the end
//     previewkit::process_printer().copies = report.copies;
//     previewkit::HANDLECOPIES(pages, report.copies);
//     previewkit::print_queue(pages, report.title);
//   }
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/report/print.hpp"
#include "platform/report/report.hpp"
#include "platform/rt/types.hpp"

namespace previewkit {

// A run's page queue: the page files in page order.
using PageQueue = std::vector<std::string>;

// ---- the process's printer

// The printer every report of the process prints on: its destination (a CUPS destination,
// "" for the default one), the copies of the next job and whether they are collated.
// `open` makes the device for a destination (a CupsPrinter unless a test or the host sets
// another).
struct ProcessPrinter {
  std::string destination;
  int copies = 1;
  bool collate = false;
  std::function<std::unique_ptr<klv::report::Printer>(const std::string& destination)> open;
  std::unique_ptr<klv::report::Printer> device() const;
};
ProcessPrinter& process_printer();

// Keeps the process printer's destination and copies and gives them back when it ends,
// however the report's run ends.
class KeptPrinterCopies {
 public:
  KeptPrinterCopies();
  ~KeptPrinterCopies();
  KeptPrinterCopies(const KeptPrinterCopies&) = delete;
  KeptPrinterCopies& operator=(const KeptPrinterCopies&) = delete;

 private:
  std::string destination_;
  int copies_;
};

// Whether the printer makes copies itself.
bool SUPPORTED(const klv::report::Printer& printer);
bool SUPPORTED(const ProcessPrinter& printer);

// Prepares the queue for `copies` copies just before it is printed: a printer that makes
// copies gets the count as its copies and the queue stays; for one that cannot, the queue
// is repeated (1 2 3 1 2 3 when the process printer collates, 1 1 2 2 3 3 when not) and
// the printer's copies become 1. Copies below 1 count as 1.
void HANDLECOPIES(PageQueue& pages, int copies);

// Prints the queue on the process printer with its copies and collation, the job named
// `title`; answers the job id, 0 for an empty queue. Throws klv::report::PrintError.
int print_queue(const PageQueue& pages, const std::string& title);

// ---- page numbering

// Resolves each page's "of m" mark (the engine's PAGE_COUNT_MARK) to the page count of its
// numbering run: a run starts at each page numbered 1 (a report that restarts its page
// numbers per purchase order makes one run per order). The page files are rewritten.
// Throws klv::report::PageFileError for a page file that cannot be read or written.
void ASSGNPGOFPG(const PageQueue& pages);

// ---- the previewer

// Option bits.
inline constexpr long PREVIEW_AT_ZOOM = 0x08;     // open at the zoom passed
inline constexpr long PREVIEW_PAGE_WIDTH = 0x10;  // open in the page-width view
inline constexpr long PREVIEW_NO_PRINT = 0x40;    // no Print button

// The zoom and option bits from the user's zoom setting (GLO:PreviewZoom): 1 opens in the
// page-width view (bit 10h) at 100; 2 and more open at that zoom (bit 8h), a 2 being
// turned into 100 in the setting itself; 0 opens at 100. `no_print` adds bit 40h.
std::pair<int, long> preview_zoom(klv::rt::Byte& setting, bool no_print);

struct PreviewButton {
  std::string caption;              // a blank caption: no button
  std::string icon;
  klv::rt::Byte* flag = nullptr;    // no flag: no button; set to 1 when pressed
  // Called when pressed, the preview staying open (the report's PDF made at once).
  std::function<void()> pressed = {};
};

struct PreviewCall {
  long mode = 76;                   // the reports' positional option value; no effect here
  long bits = 0;                    // PREVIEW_AT_ZOOM, PREVIEW_PAGE_WIDTH, PREVIEW_NO_PRINT
  std::string ini_file = "CPCSRPTS.INI";
  // The ini section that keeps the window's place ("~KLVAP.TXT", "~KLVPO.TXT");
  // empty: nothing is read or kept.
  std::string section;
  std::vector<PreviewButton> buttons;
  // The printers there are, for the previewer's printer check (empty: CUPS's).
  std::function<std::vector<std::string>()> printers;
};

// Shows the pages in the previewer, titled with the report's title, at the zoom passed (bit
// 10h: the page-width view). The zoom the user chose is not kept: every preview opens at
// the size it was made for. The window's place is written to the section and read again.
// Answers 1 when the user chose to print (the pages are then copied to `work`, the queue
// the caller prints from), 0 otherwise; an empty queue shows nothing and answers 0.
int PRINTPREVIEW(const PageQueue& pages, int zoom, const klv::report::Report& report, PageQueue& work,
                 const PreviewCall& call);

// ---- the PDF e-mailer

// One entry of a recipient queue (a purchase order's vendor and contacts).
struct EmailRecipient {
  std::string address;
  std::string name;
  bool tagged = true;   // only tagged entries with an address are offered
};

// Mails the PDF to one recipient: a window "Email Report" shows the address, the name and
// the subject to confirm or change (the body below them); "&Send" sends to what the window
// shows through the company's mail settings (the "Mail" section of its ini file), "Cancel"
// sends nothing. A failed send is shown and the window stays. A file that is not a PDF
// written by the report (missing, or not starting "%PDF-") is not sent. Answers 1 when the
// mail was sent. Every mode shows the window (the reports pass 2).
int CPCSPDFEmailer(int mode, const std::string& pdf, const std::string& address, const std::string& name,
                   const std::string& subject, const std::string& body);
// Mails the PDF to the tagged recipients of the queue that have an address: the window
// lists them, with the subject to confirm or change; the mail goes to exactly those listed.
int CPCSPDFEmailer(int mode, const std::string& pdf, const std::string& subject, const std::string& body,
                   const std::vector<EmailRecipient>& queue);

// The e-mailer's window's controls.
namespace emailer_equates {
inline constexpr const char* TO = "?Email:To";
inline constexpr const char* TO_NAME = "?Email:ToName";
inline constexpr const char* RECIPIENTS = "?Email:Recipients";  // the queue's list
inline constexpr const char* SUBJECT = "?Email:Subject";
inline constexpr const char* BODY = "?Email:Body";
inline constexpr const char* SEND = "?Email:Send";
inline constexpr const char* CANCEL = "?Email:Cancel";
}  // namespace emailer_equates

}  // namespace previewkit
