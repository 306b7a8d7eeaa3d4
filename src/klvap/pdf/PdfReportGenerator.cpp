// The PDF report generator's settings and output names: construction and reset, the program
// run afterwards, the PDF version, the output file names normalised and listed, and the
// temporary PDF names.
#include "klvap/pdf/PdfReportGenerator.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "klvap/pdf/PdfDocumentBase.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/report.hpp"

namespace klvap {

namespace fs = std::filesystem;

// Holds the settings of a PDF run and works out its paper size and output name; no page is drawn
// here. Construct makes the marker scanner, then Open or Init resets the settings, makes new
// lists, picks the folder and completes the file name. Setters such as SetAuthor and
// SetCompression belong after that, since Init wipes what they stored. While DONEINIT is 1,
// further Open and Init calls do nothing until Reset or Destruct clears it. The table gives sizes
// in points, 72 to the inch, so 8 1/2 x 11 in is 612 x 792.
const PaperSize PAPER_TABLE[42] = {
    {1, 612, 792, "Letter 8 1/2 x 11 in"},
    {2, 612, 792, "Letter Small 8 1/2 x 11 in"},
    {3, 792, 1224, "Tabloid 11 x 17 in"},
    {4, 1224, 792, "Ledger 17 x 11 in"},
    {5, 612, 1008, "Legal 8 1/2 x 14 in"},
    {6, 396, 612, "Statement 5 1/2 x 8 1/2 in"},
    {7, 522, 756, "Executive 7 1/4 x 10 1/2 in"},
    {8, 841.89, 1190.551, "A3 297 x 420 mm"},
    {9, 595.276, 841.89, "A4 210 x 297 mm"},
    {10, 595.276, 841.89, "A4 Small 210 x 297 mm"},
    {11, 419.528, 595.276, "A5 148 x 210 mm"},
    {12, 708.661, 1003.465, "B4 250 x 354"},
    {13, 515.906, 728.504, "B5 182 x 257 mm"},
    {14, 612, 936, "Folio 8 1/2 x 13 in"},
    {15, 609.449, 779.528, "Quarto 215 x 275 mm"},
    {16, 720, 1008, "10x14 in"},
    {17, 792, 1224, "11x17 in"},
    {18, 612, 792, "Note 8 1/2 x 11 in"},
    {19, 279, 639, "Envelope #9 3 7/8 x 8 7/8"},
    {20, 297, 684, "Envelope #10 4 1/8 x 9 1/2"},
    {21, 324, 747, "Envelope #11 4 1/2 x 10 3/8"},
    {22, 342, 792, "Envelope #12 4 \\276 x 11"},
    {23, 360, 828, "Envelope #14 5 x 11 1/2"},
    {24, 720, 720, "C size sheet"},
    {25, 720, 720, "D size sheet"},
    {26, 720, 720, "E size sheet"},
    {27, 311.811, 623.622, "Envelope DL 110 x 220mm"},
    {28, 459.213, 649.134, "Envelope C5 162 x 229 mm"},
    {29, 918.425, 1298.268, "Envelope C3  324 x 458 mm"},
    {30, 649.134, 918.425, "Envelope C4  229 x 324 mm"},
    {31, 323.15, 459.213, "Envelope C6  114 x 162 mm"},
    {32, 323.15, 649.134, "Envelope C65 114 x 229 mm"},
    {33, 708.661, 1000.63, "Envelope B4  250 x 353 mm"},
    {34, 498.898, 708.661, "Envelope B5  176 x 250 mm"},
    {35, 498.898, 354.331, "Envelope B6  176 x 125 mm"},
    {36, 311.811, 651.969, "Envelope 110 x 230 mm"},
    {37, 279, 540, "Envelope Monarch 3.875 x 7.5 in"},
    {38, 261, 468, "6 3/4 Envelope 3 5/8 x 6 1/2 in"},
    {39, 1071, 792, "US Std Fanfold 14 7/8 x 11 in"},
    {40, 612, 864, "German Std Fanfold 8 1/2 x 12 in"},
    {41, 612, 936, "German Legal Fanfold 8 1/2 x 13 in"},
    {0, 0, 0, "User-Defined Paper Size"},
};

namespace {
// The limit counts bytes; a shorter string comes back unchanged.
std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}
}  // namespace

// The file exists, empty, when the name is returned, so the caller has to remove it if it is not
// used. An empty folder gives a name relative to the current directory.
std::string MakeTempPdfName(const std::string& folder) {
  std::string pattern = folder;
  if (!pattern.empty() && pattern.back() != '/') pattern += '/';
  pattern += "pdfXXXXXX.pdf";
  // mkstemps overwrites the six X's in place, so pattern holds the real name afterwards; 4 is the
  // length of ".pdf", which it must leave alone.
  const int fd = mkstemps(pattern.data(), 4);
  if (fd < 0) return {};
  close(fd);
  return pattern;
}

PdfReportGenerator::PdfReportGenerator() = default;
PdfReportGenerator::~PdfReportGenerator() = default;

// Makes the scanner but not the lists, which stay null until Init.
void PdfReportGenerator::Construct() {
  WPAR = std::make_unique<WmfMarkerScanner>();
  WPAR->ClearMarkers();
}

// Reset alone keeps WPAR, so one object can go through several Open and Reset rounds before this
// call drops the scanner.
void PdfReportGenerator::Destruct() {
  WPAR.reset();
  Reset();
}

// Leaves the paper, folder and ORIENTATION fields as they are. Open depends on this, because it
// sets ORIENTATION before Init calls this method.
void PdfReportGenerator::reset_settings() {
  VBCOMPRESS = VBASCII = VBTEXT = 0;
  VCOLOR = 0xFFFF;
  VJPGQUAL = 50;
  VINDEXED = VMONO = 0xFFFF;
  VBENABLELINK = 0;
  VBENABLESECURITY = 0;
  VSOWNERPW.clear();
  VSUSERPW.clear();
  VVERSION = 20;
  VBCOMPAT = 1;
  VLAYOUT = VPAGEMODE = VVIEWERPREFS = 0;
  FILENAME.clear();
  AUTHOR.clear();
  CREATOR.clear();
  SUBJECT.clear();
  TITLE.clear();
  KEYWORDS.clear();
  DORUN = 0;
  RUNAPPNAME.clear();
  DOENCRYPT = 0;
  PERMISSIONS = 0;
  KEYLENGTH = 0;
  OWNERPASSWORD.clear();
  USERPASSWORD.clear();
  DONEINIT = 0;
}

// Assigning the new lists frees the old ones, so pointers taken into them earlier are no longer
// valid.
void PdfReportGenerator::new_lists() {
  WATERMARKS = std::make_unique<PdfWatermarkList>();
  ANNOTATIONS = std::make_unique<PdfAnnotationList>();
  BOOKMARKS = std::make_unique<PdfBookmarkList>();
  EMBEDFONTQ = std::make_unique<std::vector<EmbedFont>>();
  OUTFILENAMELIST = std::make_unique<std::vector<std::string>>();
  GENFILENAMELIST = std::make_unique<std::vector<std::string>>();
}

void PdfReportGenerator::Reset() {
  reset_settings();
  WATERMARKS.reset();
  ANNOTATIONS.reset();
  BOOKMARKS.reset();
  EMBEDFONTQ.reset();
  OUTFILENAMELIST.reset();
  GENFILENAMELIST.reset();
}

int PdfReportGenerator::SetAnnotationInfo(std::int32_t opacity, std::int32_t color, std::int32_t flags,
                                          std::int32_t borderWidth, std::int32_t borderType, std::int32_t dashCount,
                                          std::int32_t dashArray) {
  // The list exists from Init until Reset; outside that span the call answers -1 and stores
  // nothing.
  if (!ANNOTATIONS) return -1;
  return ANNOTATIONS->SetInfo(opacity, color, flags, borderWidth, borderType, dashCount, dashArray);
}

void PdfReportGenerator::Open(const klv::report::Report& report, std::string_view fileName, std::string_view folder,
                              std::int32_t pdfaLevel) {
  Open(report.landscape, fileName, folder, pdfaLevel);
}

void PdfReportGenerator::Open(bool landscape, std::string_view fileName, std::string_view folder,
                              std::int32_t pdfaLevel) {
  // Init makes the same test, but without this one a second Open would still change ORIENTATION
  // and EMBEDFILENAMES of the run in progress.
  if (DONEINIT == 1) return;
  ORIENTATION = landscape ? 1 : 0;
  Init(fileName, folder, false, pdfaLevel);
  EMBEDFILENAMES = 0;
}

void PdfReportGenerator::Init(std::string_view fileName, std::string_view folder, bool useTempFolder,
                              std::int32_t pdfaLevel) {
  if (DONEINIT == 1) return;
  reset_settings();
  new_lists();
  if (useTempFolder || trimmed(folder).empty()) {
    FOLDERNAME = klv::report::temp_folder();
    // A temporary path of 261 characters or more is dropped whole, as a shortened one would name a
    // different folder. NormalizeFileName then has the current directory to fall back on.
    if (FOLDERNAME.size() >= 261) FOLDERNAME.clear();
  } else {
    FOLDERNAME = cut(trimmed(folder), 260);
  }
  PDFA_LEVEL = pdfaLevel;
  // Has to follow both steps above: reset_settings clears FILENAME, and the name is completed from
  // FOLDERNAME.
  NormalizeFileName(fileName);
  DOBOOKMARKS = DOEMBEDDEDFONTS = DOEMBEDALLOW = DOEMBEDFORCE = 0;
  // Set at the end because reset_settings puts it back to 0.
  DONEINIT = 1;
}

// Chooses between three cases: a user-defined size converted to points, each page's own size, or a
// table row. In the second case the size and orientation are zeroed, whatever was passed in.
void PdfReportGenerator::SetPaper(std::int16_t paperCode, std::int32_t units, std::optional<std::uint32_t> orientation,
                                  double width, double height) {
  PAPERCODE = paperCode;
  PAPERUNITS = units;
  ORIENTATION = orientation.value_or(0);
  if (paperCode == PAPER_USER_DEFINED) {
    double w, h;
    // The results go to locals first, so a width that converts is not stored beside a height that
    // does not. On failure the code becomes 0, the value of PAPER_FROM_PAGES.
    if (ToPoints(units, width, w) && ToPoints(units, height, h)) {
      PAPERWIDTH = w;
      PAPERHEIGHT = h;
    } else {
      PAPERCODE = 0;
    }
  } else if (paperCode == PAPER_FROM_PAGES) {
    PAPERUNITS = 0;
    PAPERWIDTH = PAPERHEIGHT = 0;
    ORIENTATION = 0;
  } else {
    // Stops before the last row, whose code 0 carries no size. Code 9 finds 595.276 x 841.89,
    // while a code with no row leaves the stored size as it was.
    for (int i = 0; i < 41; ++i) {
      if (PAPER_TABLE[i].code != paperCode) continue;
      if (PAPER_TABLE[i].width > 0) {
        PAPERWIDTH = PAPER_TABLE[i].width;
        PAPERHEIGHT = PAPER_TABLE[i].height;
      }
      break;
    }
  }
}

void PdfReportGenerator::SetAuthor(std::string_view text) { AUTHOR = cut(trimmed(text), 260); }
void PdfReportGenerator::SetTitle(std::string_view text) { TITLE = cut(trimmed(text), 260); }
void PdfReportGenerator::SetSubject(std::string_view text) { SUBJECT = cut(trimmed(text), 260); }
void PdfReportGenerator::SetCreator(std::string_view text) { CREATOR = cut(trimmed(text), 260); }
void PdfReportGenerator::SetKeywords(std::string_view text) { KEYWORDS = cut(trimmed(text), 1023); }

void PdfReportGenerator::SetRunApp(std::uint8_t doRun, std::optional<std::string_view> appName) {
  DORUN = doRun;
  // The name is kept just for doRun 1; any other value, or no name, clears one stored earlier.
  RUNAPPNAME = doRun == 1 && appName ? cut(trimmed(*appName), 260) : std::string();
}

void PdfReportGenerator::SetCompression(std::int32_t compress, std::int32_t text, std::int32_t ascii,
                                        std::int32_t color, std::int32_t jpegQuality, std::int32_t indexed,
                                        std::int32_t mono) {
  VBCOMPRESS = compress;
  VBTEXT = text;
  VBASCII = ascii;
  VCOLOR = color;
  VJPGQUAL = jpegQuality;
  VINDEXED = indexed;
  VMONO = mono;
}

void PdfReportGenerator::SetPdfVersion(std::int32_t version, std::int32_t compat) {
  VVERSION = version;
  VBCOMPAT = compat;
}

// Completes a name from FOLDERNAME, then from the current directory, and adds ".pdf" when it has
// no extension. A blank name clears FILENAME and still answers true, so a caller must look at
// FILENAME to learn whether there is one.
bool PdfReportGenerator::NormalizeFileName(std::string_view fileName) {
  if (trimmed(fileName).empty()) {
    FILENAME.clear();
    return true;
  }
  FileNameParts name;
  name.Split(fileName, false);
  // rfind from position 0 tests whether the directory begins with a dot; such a relative path is
  // left as it is. Otherwise drive and directory are filled in separately, so a part the name
  // already has is kept.
  if (name.GetDir().rfind('.', 0) != 0 && (!name.HasDrive() || !name.HasDir())) {
    FileNameParts folder, current;
    folder.Split(FOLDERNAME, true);
    std::error_code ec;
    // With ec, an unreadable current directory yields an empty path instead of an exception.
    current.Split(fs::current_path(ec).string(), true);
    if (!name.HasDrive()) name.SetDrive(folder.HasDrive() ? folder.GetDrive() : current.GetDrive());
    if (!name.HasDir()) name.SetDir(folder.HasDir() ? folder.GetDir() : current.GetDir());
  }
  if (!name.HasExt()) name.SetExt(".pdf");
  FILENAME = cut(trimmed(name.GetPath()), 260);
  return true;
}

std::int32_t PdfReportGenerator::OutputFileNameCount() const {
  return OUTFILENAMELIST ? static_cast<std::int32_t>(OUTFILENAMELIST->size()) : 0;
}

std::string PdfReportGenerator::GetOutputFileName(std::int32_t index) const {
  // A missing list counts as 0 names, so this test also keeps the line below from dereferencing a
  // null pointer.
  if (index < 1 || index > OutputFileNameCount()) return {};
  return (*OUTFILENAMELIST)[static_cast<std::size_t>(index - 1)];
}

}  // namespace klvap
