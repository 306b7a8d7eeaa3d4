// The stub continuation sheets: the lines that did not fit their checks, each check's lines
// on new pages under its heading with the vendor's name and address, written to
// "Continuation.pdf" in the run folder; the vendor buffer kept across the run.
#include "klvap/checks/PrintAPCheckContinuation.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"

#include <filesystem>
#include <system_error>

#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/report/bind.hpp"
#include "platform/report/text.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klvap::checks {

namespace fs = std::filesystem;
namespace rpt = klv::report;
using klv::rt::clip;

namespace {

// Turns the rows of ContinuationQueue into a PDF through one ReportRun. PrintAPCheckContinuation
// fills the report definition, whose layout callback builds the bands and whose record callback,
// print_sheets, walks the queue itself. The heading controls are bound by reference to the strings
// declared here, so those strings must be set before the line that opens a check's page is
// printed. Along the way ContinuationPageQueue receives one row per check number, with the page
// that check starts on.
klv::rt::Text<100> HeadingString;
klv::rt::Text<50> LineOne, LineTwo, LineThree;

// A string of blanks gives an empty one; without the npos test, substr would throw.
std::string trim_left(const std::string& s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}

// The three areas abut: the header runs from 500 to 500 + 1000 = 1500, where the detail area
// starts, and 1500 + 8750 = 10250 is where the footer starts. Change one height and the positions
// below it must follow.
void layout(previewkit::ReportRun& run) {
  auto& r = run.report;
  r.title = "Check Continuation Sheets";
  r.x = 500, r.y = 1500, r.width = 7500, r.height = 8750;
  r.font.face = "Arial Narrow";
  r.font.size = 10;
  auto& h = r.header();
  h.x = 500, h.y = 500, h.width = 7500, h.height = 1000;
  // A copy, so the larger bold face does not spread to the controls that use r.font.
  rpt::Font heading = r.font;
  heading.size = 14;
  heading.weight = 700;
  h.add(rpt::string_control("?HeadingString", 0, 0, rpt::DEFAULT_SIZE, rpt::DEFAULT_SIZE, "@s100",
                            klv::rt::ref(HeadingString)))
      .with_font(heading);
  // Read from APV at the moment the header is printed, so the vendor must be in the buffer before
  // the page break.
  h.add(rpt::string_control("?APV:VendorName", 3802, 0, rpt::DEFAULT_SIZE, rpt::DEFAULT_SIZE, "@s50",
                            [](const std::string&) { return clip(klvdata::APV.VendorName.str()); }));
  h.add(rpt::string_control("?CheckDate", 6927, 0, rpt::DEFAULT_SIZE, rpt::DEFAULT_SIZE, "@d01",
                            klv::rt::ref_date(CheckDate)));
  h.add(rpt::string_control("?LineOne", 3802, 156, rpt::DEFAULT_SIZE, rpt::DEFAULT_SIZE, "@s50", klv::rt::ref(LineOne)));
  h.add(rpt::string_control("?LineTwo", 3802, 312, rpt::DEFAULT_SIZE, rpt::DEFAULT_SIZE, "@s50", klv::rt::ref(LineTwo)));
  h.add(rpt::string_control("?LineThree", 3802, 469, rpt::DEFAULT_SIZE, rpt::DEFAULT_SIZE, "@s50",
                            klv::rt::ref(LineThree)));
  // These are left edges. The amount columns of the detail band have a smaller x (Gross 3500
  // against 4375 here) because their figures are right-aligned.
  const std::pair<Long, const char*> titles[] = {{0, "Invoice#"},     {1146, "Date"},     {1604, "Description"},
                                                 {4375, "Gross"},     {5135, "Not Paid"}, {6000, "Discount"},
                                                 {6906, "Net Amt."}};
  for (const auto& [x, t] : titles) h.add(rpt::text_control("", x, 802, rpt::DEFAULT_SIZE, rpt::DEFAULT_SIZE, t));
  h.add(rpt::line_control("", 0, 958, 7500, rpt::DEFAULT_SIZE));

  auto& d = r.add_band("Detail", 0);
  // The controls refer to the queue's buffer, so a row has to be fetched into it before the band
  // is printed.
  auto& q = ContinuationQueue.buf;
  d.add(rpt::string_control("?CQ:InvoiceNo", 0, 0, 990, rpt::DEFAULT_SIZE, "@s30", klv::rt::ref(q.InvoiceNo)));
  d.add(rpt::string_control("?CQ:Date", 990, 0, rpt::DEFAULT_SIZE, rpt::DEFAULT_SIZE, "@d01", klv::rt::ref_date(q.Date)))
      .right();
  d.add(rpt::string_control("?CQ:Description", 1604, 0, rpt::DEFAULT_SIZE, rpt::DEFAULT_SIZE, "@s40",
                            klv::rt::ref(q.Description)));
  d.add(rpt::string_control("?CQ:Goss", 3500, 0, rpt::DEFAULT_SIZE, rpt::DEFAULT_SIZE, "@n-21.2B", klv::rt::ref(q.Goss)))
      .right();
  d.add(rpt::string_control("?CQ:NotPaid", 4385, 0, rpt::DEFAULT_SIZE, rpt::DEFAULT_SIZE, "@n-21.2B",
                            klv::rt::ref(q.NotPaid)))
      .right();
  d.add(rpt::string_control("?CQ:Discount", 5250, 0, rpt::DEFAULT_SIZE, rpt::DEFAULT_SIZE, "@n-21.2B",
                            klv::rt::ref(q.Discount)))
      .right();
  d.add(rpt::string_control("?CQ:NetAmount", 6146, 0, rpt::DEFAULT_SIZE, rpt::DEFAULT_SIZE, "@n-21.2B",
                            klv::rt::ref(q.NetAmount)))
      .right();
  // One line of the band's font.
  rpt::TextMeasure m;
  // Replaces the 0 given to add_band, so the row height follows r.font when its size changes.
  d.height = m.line_height(r.font);

  auto& f = r.footer();
  f.x = 500, f.y = 10250, f.width = 7500, f.height = 250;
  rpt::Font small = r.font;
  small.size = 8;
  small.color = rpt::COLOR_WHITE;
  f.add(rpt::string_control("?ReportPageNo", 3687, 0, rpt::DEFAULT_SIZE, rpt::DEFAULT_SIZE, "@N4",
                            [&r](const std::string& p) { return klv::rt::format(klv::rt::Value(r.page()), p); }))
      .with_font(small)
      .right();
}

// A group ends where the check number differs from the row before, so a check's rows must stand
// together in the queue: the order A, B, A would open three groups of pages.
void print_sheets(previewkit::ReportRun& run) {
  using namespace klvdata;
  auto& r = run.report;
  ContinuationPageQueue.free();
  std::string last_check;
  klv::rt::ULong last_vendor = 0;
  auto& detail = r.band("Detail");
  for (Long i = 1; i <= ContinuationQueue.records(); ++i) {
    ContinuationQueue.get(i);
    const auto& q = ContinuationQueue.buf;
    const std::string check = clip(q.CheckNo.str());
    bool breaks = false;
    if (check != last_check) {
      // Consecutive checks of one vendor reuse APV and the address lines. The test sits inside the
      // check change, so a different vendor within one check's rows would go unnoticed.
      if (q.Vendor != last_vendor) {
        APVENDOR.clear();
        APV.VendorID = q.Vendor;
        if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();  // not on file: a blank heading
        const AddressLines a = ContinuationAddress(APV.Address.str(), APV.Address2.str(), APV.City.str(),
                                                   APV.State.str(), APV.Zip.str());
        LineOne = a.one;
        LineTwo = a.two;
        LineThree = a.three;
      }
      last_check = check;
      HeadingString = clip(q.Type.str()) + " " + check + " Stub Continuation Sheet";
      // Rows with a blank check number after a numbered one change the heading strings but force
      // no new page.
      breaks = !check.empty();
      last_vendor = q.Vendor;
    }
    // Set for this row and reset after the print, so a check's later rows run on down the same
    // page and the band is left without a break.
    detail.break_before = breaks;
    run.print("Detail");
    detail.break_before = false;
    ContinuationPageQueue.buf.CheckNo = last_check;
    if (ContinuationPageQueue.get(klv::rt::by(&ContinuationPageRow::CheckNo)) != 0) {
      // Empties the buffer so no field of an earlier entry carries over, which is why CheckNo is
      // set a second time.
      ContinuationPageQueue.buf = {};
      ContinuationPageQueue.buf.CheckNo = last_check;
      // Taken after the print, when the page break has happened; before it, r.page() would still
      // give the previous check's page.
      ContinuationPageQueue.buf.PageNo = static_cast<klv::rt::UShort>(r.page());
      ContinuationPageQueue.buf.Type = q.Type;
      ContinuationPageQueue.add();
    }
  }
}

}  // namespace

// Blank address lines are closed up, so the city line moves up: "12 Main St", "", "Austin", "TX",
// "78701" gives "12 Main St", "Austin, TX 78701" and an empty third line.
AddressLines ContinuationAddress(const std::string& address1, const std::string& address2, const std::string& city,
                                 const std::string& state, const std::string& zip) {
  const std::string a1 = clip(address1), a2 = clip(address2);
  // Without a city there is no comma, and trim_left drops the joining blank when the state is
  // blank too: " 78701" becomes "78701".
  const std::string city_line = clip(city).empty()
                                    ? trim_left(clip(state) + " " + clip(zip))
                                    : clip(city) + ", " + clip(state) + " " + clip(zip);
  if (!a1.empty() && !a2.empty()) return {a1, a2, city_line};
  if (!a1.empty()) return {a1, city_line, ""};
  if (!a2.empty()) return {a2, city_line, ""};
  return {city_line, "", ""};
}

PassResult PrintAPCheckContinuation() {
  using namespace klvdata;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  InstallReportFrameServices();
  const std::string pdf = RunPdfFolder() + "Continuation.pdf";
  std::error_code ec;
  // Removes the file of an earlier run, so a run that prints nothing leaves no old sheets behind.
  // With the error code, a file that is not there raises no exception.
  fs::remove(pdf, ec);
  fs::create_directories(fs::path(pdf).parent_path(), ec);
  // Emptied here as well as in print_sheets, so a run that stops before its record callback leaves
  // no old page numbers.
  ContinuationPageQueue.free();

  previewkit::ReportDefinition definition;
  definition.procedure = "PrintAPCheckContinuation";
  definition.primary = &SYSTEMS;
  definition.primary_name = "Systems";
  // One call of print_sheets prints the whole queue; a second call would print every row again.
  definition.drive = previewkit::Drive::Once;
  definition.preview_by = previewkit::PreviewBy::Always;
  definition.email_button = definition.pdf_button = definition.export_button = false;
  definition.pdf = previewkit::PdfStyle::Always;
  definition.clear_switches = false;
  definition.user_font = false;
  definition.colours = false;
  definition.layout = layout;
  definition.start = [pdf](previewkit::ReportRun&) {
    PDFFILENAME = pdf;
    PdfRequested = 1;
  };
  definition.record = print_sheets;
  // Must stay a named object declared before the run: print_sheets overwrites APV, and the buffer
  // is put back when this function returns.
  const klv::abc::BufferGuard keep_vendor(APV);  // the sheets read vendors
  previewkit::ReportRun run(definition);
  run.run();
  PassResult result;
  result.pages = run.report.pages();
  // A written PDF counts as completed. Without one, no pages means there was nothing to print, and
  // pages mean the run was cancelled.
  result.outcome = run.pdf_written() ? PassOutcome::Completed
                                     : result.pages == 0 ? PassOutcome::Empty : PassOutcome::Cancelled;
  GLOBALRESPONSE = 1;
  return result;
}

}  // namespace klvap::checks
