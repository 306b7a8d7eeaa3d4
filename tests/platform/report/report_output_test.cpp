// A report run from the first record to the mail: the progress window reads the records in
// batches into page files, the previewer shows them and the user asks for a PDF and prints,
// the pages go to the printer with their copies, the PDF is made and finished.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/report/page_file.hpp"
#include "platform/report/pdf_tools.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/print.hpp"
#include "platform/report/progress.hpp"
#include "platform/ui/script_driver.hpp"
#include "report_fixture.hpp"

using namespace klv::report;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace fs = std::filesystem;

TEST(ReportOutput, ProgressPreviewPrintAndPdfFromOneRun) {
  const fs::path dir = fs::temp_directory_path() / ("klvrun-" + std::to_string(getpid()));
  fs::create_directories(dir);
  klv::report::testing::Listing listing;
  listing.report.copies = 2;
  listing.report.collate = true;
  Long stored = 0;
  PageFiles pages([&](Long n) {
    stored = n;
    return (dir / ("page" + std::to_string(n))).string();
  });
  listing.report.open(pages);

  // 90 vendors, 40 to a page: 3 pages.
  int next = 0;
  ReportProgress progress({}, true);
  progress.set_total(90);
  klv::rt::Byte pdf_requested = 0;
  ScriptDriver script;
  script.expect_window("Print Preview")
      .then([](Window& w) { EXPECT_EQ(w.control(preview_equates::PAGE_TEXT).text, "Page 1 of 3"); })
      .press("?Preview:Button1")
      .press(preview_equates::PRINT);
  const RunEnd end = progress.run(
      [&] {
        if (next == 90) return false;
        listing.name = "Vendor " + std::to_string(++next);
        listing.report.print("DETAIL");
        return true;
      },
      [&] { return listing.report.pages() > 0; });
  ASSERT_EQ(end, RunEnd::Completed);
  EXPECT_EQ(listing.report.close(), 3);
  ASSERT_EQ(pages.files().size(), 3u);
  EXPECT_EQ(stored, 3);

  PreviewOptions options;
  options.buttons = {{"Generate PDF File", "pdf.ico", &pdf_requested, nullptr}};
  options.printers = [] { return std::vector<std::string>{"Office"}; };
  ASSERT_EQ(preview(pages.files(), options), 1);
  script.verify_done();
  EXPECT_EQ(pdf_requested, 1);

  FilePrinter printer(dir.string());
  print_pages(pages.files(), printer, {"Vendor Listing", static_cast<int>(listing.report.copies), listing.report.collate});
  EXPECT_EQ(pdf_page_count(printer.jobs()[0].path), 6);

  PdfCreator creator;
  for (const auto& f : pages.files()) creator.add_page_file(f, static_cast<Long>(pages.files().size()));
  creator.write((dir / "part.pdf").string());
  PdfDocument doc = PdfDocument::read((dir / "part.pdf").string());
  PdfInfo info;
  info.title = "Vendor Listing";
  doc.set_info(info);
  doc.write((dir / "Vendor Listing.pdf").string());
  EXPECT_EQ(PdfDocument::read((dir / "Vendor Listing.pdf").string()).info().title, "Vendor Listing");
  EXPECT_EQ(pdf_page_count((dir / "Vendor Listing.pdf").string()), 3);

  pages.remove_files();
  fs::remove_all(dir);
}
