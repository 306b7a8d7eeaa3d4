// The PDF generation run: page files in, one PDF file (or one per n pages) out.
//
// One page is added per timer tick of the status window (the shortest tick), so the Cancel
// button is served between pages. Pages go into part files of `pagesPerChunk` pages; the parts of an
// output file are joined, finished (document information, viewer settings, marks,
// encryption) and written to the output path.
//
// Pages the printer was just given from exactly these page files (klv::report's last drawn
// pages) are not drawn again: when one output takes the whole queue at the pages' own
// sizes, the printer's file is the joined source of the finishing pass.
#include <filesystem>
#include <system_error>

#include "klvap/pdf/PdfCreator.hpp"
#include "klvap/pdf/PdfPageList.hpp"
#include "klvap/pdf/PdfReportGenerator.hpp"
#include "klvap/pdf/PdfTools.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/print.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window.hpp"

namespace klvap {

namespace fs = std::filesystem;
namespace ui = klv::ui;

namespace {

constexpr ui::Event START = ui::user_event(1501);  // the next output file
// Hundredths of a second between pages: the shortest tick. A page is added on each tick so
// that Cancel is served between pages; a longer tick only makes the person wait (a tenth
// of a second per page made a 250-page report wait 25 seconds doing nothing).
constexpr int kPageTick = 1;

struct BatchPage {
  std::string FILENAME;
  double PWIDTH = 0, PHEIGHT = 0, MWIDTH = 0, MHEIGHT = 0;
  std::uint8_t ISLANDSCAPE = 0;
};

void remove_file(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) fs::remove(path, ec);
}

// A PDF file named in a folder that does not exist (typed into the file's name) cannot be
// written: that is said, where the run used to end without a word.
void say_folder_missing(const std::string& target) {
  std::error_code ec;
  const fs::path folder = fs::path(target).parent_path();
  if (folder.empty() || fs::is_directory(folder, ec)) return;
  ui::message("The PDF file " + target + " was not written:|the folder " + folder.string() + " does not exist.",
              "PDF File Not Written", ui::MessageIcon::Exclamation);
}

}  // namespace

std::uint8_t PdfReportGenerator::Generate(const std::vector<std::string>& pageQueue, std::uint8_t showStatus,
                                          std::int32_t pagesPerChunk, std::int32_t pagesPerFile) {
  if (pageQueue.empty()) return 0;
  if (!WPAR) Construct();
  if (!OUTFILENAMELIST) new_lists();
  std::uint8_t result = 1;
  bool anyFailed = false;  // a later output file's success does not hide an earlier failure
  if (pagesPerChunk < 0) pagesPerChunk = 0;
  std::size_t position = 0;

  FileNameParts output;
  std::string baseName, markerName;
  int digits = 1;
  std::int32_t fileCounter = 0;
  if (EMBEDFILENAMES == 1) {
    pagesPerFile = 0;
    DORUN = 0;
  } else {
    if (OUTFILENAMELIST->empty() && trimmed(FILENAME).empty()) return 0;
    output.Split(FILENAME, false);
    baseName = output.GetName().substr(0, 255);
    if (pagesPerFile > 0) {
      const auto files = (pageQueue.size() + static_cast<std::size_t>(pagesPerFile) - 1) /
                         static_cast<std::size_t>(pagesPerFile);
      digits = static_cast<int>(std::to_string(files).size());
      DORUN = 0;  // a split run opens nothing
    }
  }
  const std::size_t perOutput =
      pagesPerFile > 0 ? static_cast<std::size_t>(pagesPerFile) : pageQueue.size();

  std::vector<BatchPage> batch;
  std::size_t pageNo = 0;
  PdfCreator creator;
  creator.PAGECOUNT = static_cast<std::int32_t>(pageQueue.size());
  PdfPageList parts;
  // The pages drawn for the printer, taken for the current output instead of drawing it.
  std::shared_ptr<const klv::report::DrawnPdf> drawn;

  // The printer's pages serve when nothing asks for other pages than the ones printed: one
  // output of the whole queue (no split by count or by file-name markers), each page at
  // its own size (no fixed paper), placed the way the printer's file has them (compressed),
  // and every page file as it was drawn (a marker the scan blanked changed its file).
  auto find_drawn = [&]() -> std::shared_ptr<const klv::report::DrawnPdf> {
    if (EMBEDFILENAMES == 1 || pagesPerFile > 0 || PAPERCODE != 0 || !creator.compressed() ||
        (VBCOMPRESS != 0 && VBTEXT == 0) || batch.size() != pageQueue.size())
      return nullptr;
    std::vector<std::string> files;
    files.reserve(batch.size());
    for (const auto& p : batch) files.push_back(p.FILENAME);
    return klv::report::find_drawn_pages(files, creator.PAGECOUNT);
  };

  auto fill_batch = [&] {
    batch.clear();
    WPAR->WMFOBJQ.clear();
    for (std::size_t i = 0; i < perOutput; ++i) {
      if (position >= pageQueue.size()) {
        if (EMBEDFILENAMES == 1) output.Split(markerName, false);
        break;
      }
      ++position;
      BatchPage p;
      p.FILENAME = trimmed(pageQueue[position - 1]);
      if (PAPERCODE != 0) {
        p.PWIDTH = PAPERWIDTH;
        p.PHEIGHT = PAPERHEIGHT;
        p.ISLANDSCAPE = ORIENTATION == 1 ? 1 : 0;
      }
      WPAR->Scan(p.FILENAME, static_cast<std::int32_t>(batch.size() + 1), p.PWIDTH, p.PHEIGHT, p.MHEIGHT, p.MWIDTH);
      if (EMBEDFILENAMES == 1) {
        std::string text = WPAR->LastFileName();
        if (!text.empty() && text.front() == 'I') {
          std::int32_t n = 0;
          try {
            n = std::stoi(trimmed(text.substr(1)));
          } catch (const std::exception&) {
            n = 0;
          }
          text = GetOutputFileName(n);
          while (!text.empty() && text.back() == ' ') text.pop_back();
        } else if (!text.empty() && text.front() == 'F') {
          text = text.substr(1);
          while (!text.empty() && text.back() == ' ') text.pop_back();
        }
        if (batch.empty()) {
          markerName = text;
        } else if (text != markerName) {
          output.Split(markerName, false);
          --position;  // that page opens the next output file
          break;
        }
      }
      batch.push_back(std::move(p));
    }
    if (pagesPerChunk > static_cast<std::int32_t>(batch.size()))
      pagesPerChunk = static_cast<std::int32_t>(batch.size());
    if (pagesPerFile <= 0 || batch.empty()) return;
    ++fileCounter;
    if (OUTFILENAMELIST->empty()) {
      std::string n = std::to_string(fileCounter);
      if (static_cast<int>(n.size()) < digits) n.insert(0, static_cast<std::size_t>(digits) - n.size(), '0');
      output.SetName(baseName + "_" + n);
    } else {
      output.Split(GetOutputFileName(fileCounter), false);
    }
  };

  // One page of the batch; false when a part could not be written.
  auto add_page = [&]() -> bool {
    const BatchPage& p = batch[pageNo - 1];
    const auto n = static_cast<std::int32_t>(pageNo);
    if (n == 1 || pagesPerChunk == 1 || (pagesPerChunk > 0 && n % pagesPerChunk == 1)) {
      creator.NewDocument(true, {});
      creator.SetAnnotsInfo(255, 0, 0, 0, 0, 0, 0);
      if (VBCOMPRESS != 0) creator.SetCompression(1, VBTEXT, VBASCII, VCOLOR, VJPGQUAL, VINDEXED, VMONO);
      creator.EnableLinkAnalyzer(VBENABLELINK);
      if (DOEMBEDDEDFONTS == 1) {
        creator.SetEmbeddingOptions(DOEMBEDALLOW, DOEMBEDFORCE, 0);
        if (DOEMPTYEMBEDLIST == 1) creator.ClearNoEmbedList();
        for (const auto& f : *EMBEDFONTQ) creator.SetFontEmbedding(f.FONTNAME, f.EMBEDTYPE);
      }
    }
    if (creator.AddImageFile(p.FILENAME) == 0) {
      for (int image = 1; image <= creator.IMAGECOUNT; ++image) {
        if (creator.NewPage(p.ISLANDSCAPE, PDF_UNITS_POINTS, p.PWIDTH, p.PHEIGHT, p.MWIDTH, p.MHEIGHT) != 0) continue;
        const double w = p.ISLANDSCAPE == 1 ? p.PHEIGHT : p.PWIDTH;
        const double h = p.ISLANDSCAPE == 1 ? p.PWIDTH : p.PHEIGHT;
        creator.PlaceImage(image, 0, h, w, h);
        creator.EndPage();
      }
    }
    const bool last = pageNo == batch.size();
    const bool complete = pagesPerChunk <= 0 ? last : (n % pagesPerChunk == 0 || last);
    if (!complete) return true;
    // The part goes into a file created for it alone, so no other run's part is taken. Its
    // pages are the ones just placed: the file is not read back to count them.
    const std::string part = MakeTempPdfName(klv::report::temp_folder());
    const auto partPages = static_cast<std::int32_t>(creator.pages());
    bool ok = !part.empty() && creator.WriteDocument(false, part, 0, -1) == 0;
    if (ok) ok = parts.AddWrittenFile(part, partPages) == 0;
    if (!ok) remove_file(part);
    creator.Release();
    return ok;
  };

  auto finish_output = [&] {
    for (const auto& o : WPAR->WMFOBJQ) {
      if (o.OBJTYPE == MARK_BOOKMARK)
        BOOKMARKS->SetFromMarker(o.TEXTFIELD, o.USER, o.PAGENO, false);
      else if (o.OBJTYPE == MARK_ANNOTATION)
        ANNOTATIONS->AddPlaced(o.USER, o.PAGENO, o.YPOS, o.XPOS);
      else if (o.OBJTYPE == MARK_WATERMARK)
        WATERMARKS->AddForPage(o.USER, o.PAGENO);
    }
    const std::string target = EMBEDFILENAMES == 1 ? markerName : output.GetPath();
    // The printer's pages, or one part without a bookmark of its own, are the joined file
    // already; more parts are joined into a file of their own first.
    const bool single =
        drawn || (parts.FNQ.size() == 1 && (parts.ADDBOOKMARKS == 0 || trimmed(parts.FNQ[0].PDFBOOKMARK).empty()));
    const std::string joined = single ? std::string() : MakeTempPdfName(klv::report::temp_folder());
    const std::string source = drawn ? drawn->path() : single ? parts.FNQ[0].PDFFILENAME : joined;
    bool ok = !source.empty() && !trimmed(target).empty() && (single || parts.Merge(joined) == 0);
    if (ok) {
      PdfTools tools;
      tools.OpenDocument(true, 0, {});
      ok = tools.ReadWholeDocument(source) == 0;  // read through once: from memory
      if (ok) {
        tools.SetAuthor(AUTHOR);
        tools.SetCreator(CREATOR);
        tools.SetSubject(SUBJECT);
        tools.SetTitle(TITLE);
        tools.SetKeywords(KEYWORDS);
        tools.SetPdfVersion(VVERSION);
        tools.SetPageLayout(VLAYOUT);
        tools.SetPageMode(VPAGEMODE);
        tools.SetViewerPreferences(VVIEWERPREFS);
        if (BOOKMARKS->Count() > 0) BOOKMARKS->Write(tools);
        if (WATERMARKS->Count() > 0) WATERMARKS->Write(tools);
        if (ANNOTATIONS->Count() > 0) ANNOTATIONS->Write(tools);
        // A mark that cannot be made leaves the output without it.
        if (DOOVERLAY == 1) tools.PlaceOverlay(PDFOLVERLAYFILE, PDFOLVERLAYPW, OVLPATTERN, OVLALIGNMENT);
        if (VBENABLESECURITY != 0) {
          // Encryption the tools cannot give fails the file: it is never written open.
          ok = tools.EnableSecurity(VBENABLESECURITY, KEYLENGTH, PERMISSIONS, VSOWNERPW, VSUSERPW) == 0;
        }
        if (ok && DSG.SOURCE == 1)
          tools.SignWithCertificate(DSG.PCERTFILE, DSG.PFXPASSWORD, DSG.PAGEINDEX, DSG.LEFT, DSG.TOP, DSG.RIGHT,
                                    DSG.BOTTOM, DSG.REASON, DSG.LOCATION, DSG.CONTACTINFO, DSG.IMAGEFILE,
                                    DSG.DWFLAGS);
        else if (ok && DSG.SOURCE == 2)
          tools.SignWithPfx(DSG.PFXFILE, DSG.PFXPASSWORD, DSG.PAGEINDEX, DSG.LEFT, DSG.TOP, DSG.RIGHT, DSG.BOTTOM,
                            DSG.REASON, DSG.LOCATION, DSG.CONTACTINFO, DSG.IMAGEFILE, DSG.DWFLAGS);
        tools.Optimize(true, true, true);
        if (ok) ok = tools.WriteDocument(false, target, -1, 2, true) == 0;
      }
      tools.Release();
    }
    remove_file(joined);
    drawn.reset();
    if (ok) {
      GENFILENAMELIST->push_back(target);
    } else {
      say_folder_missing(target);
      result = 0;
      anyFailed = true;
    }
  };

  // The window that was active keeps its timer quiet while the run has its own.
  ui::Window* before = ui::active_window();
  const int beforeTimer = before ? before->timer : 0;
  if (before) before->timer = 0;

  ui::Window w(STATUS_TITLE);
  w.add(ui::ControlKind::String, STATUSMESSAGE, "Generating PDF").place(4, 4, 150, 10);
  w.add(ui::ControlKind::Progress, PROGRESS1).place(4, 18, 150, 10).range_high = klv::rt::Value(100);
  w.add(ui::ControlKind::String, PCTDONE, "").place(4, 32, 150, 10);
  w.add(ui::ControlKind::Button, CANCEL, "Cancel").place(55, 46, 50, 14);
  if (showStatus == 0)
    for (const auto& c : w.controls()) c->hidden = true;
  bool cancelled = false;
  bool stopping = false;
  auto stop = [&] {
    stopping = true;
    w.timer = 0;
    w.post(ui::Event::CloseWindow);
  };

  while (w.accept()) {
    const ui::Event e = w.event();
    if (stopping && e != ui::Event::CloseWindow) continue;
    if (e == ui::Event::OpenWindow) {
      w.timer = 0;
      w.post(START);
    } else if (e == START) {
      w.timer = 0;
      parts.Begin(false);
      fill_batch();
      if (batch.empty()) {
        stop();
        continue;
      }
      pageNo = 0;
      drawn = find_drawn();
      if (drawn) {
        pageNo = batch.size();  // every page is there: the next tick finishes the output
        w.control(PROGRESS1).progress = 100;
        w.control(PCTDONE).text = "Page " + std::to_string(pageNo) + " of " + std::to_string(batch.size());
      }
      w.control(STATUSMESSAGE).text = "Generating PDF: " + output.GetName();
      w.timer = kPageTick;
      w.display();
    } else if (e == ui::Event::Timer) {
      w.timer = 0;
      if (pageNo < batch.size()) {
        ++pageNo;
        if (!add_page()) {
          result = 0;
          anyFailed = true;
          parts.End(true);  // the parts of a file that will not be written go too
          stop();
          continue;
        }
        w.control(PROGRESS1).progress = static_cast<long>(pageNo * 100 / batch.size());
        w.control(PCTDONE).text = "Page " + std::to_string(pageNo) + " of " + std::to_string(batch.size());
        w.timer = kPageTick;
        w.display();
      } else {
        finish_output();
        parts.End(true);
        w.post(START);
      }
    } else if (e == ui::Event::Accepted && w.field() == CANCEL) {
      if (ui::message("Do you wish to Cancel the PDF Generation?", "Cancel PDF?", ui::MessageIcon::Exclamation,
                      ui::Button::Yes | ui::Button::No, ui::Button::No) == ui::Button::Yes) {
        cancelled = true;
        result = 0;
        creator.Release();  // the pages built so far are dropped
        parts.End(true);    // and the parts of the current file with them
        stop();
      }
    } else if (e == ui::Event::CloseWindow && !stopping) {
      w.cycle();  // the run ends by itself or through Cancel
    }
  }
  if (anyFailed || cancelled) result = 0;
  if (before) before->timer = beforeTimer;

  // The finished file is opened only when it was written.
  if (DORUN == 1 && result == 1) {
    creator.NewDocument(true, {});
    creator.Launch(1, false, trimmed(RUNAPPNAME).empty(), RUNAPPNAME, FILENAME);
    creator.Release();
  }
  return result;
}

}  // namespace klvap
