#pragma once
// The PDF report generator: turns a report run's page files into one PDF file (or one per
// n pages), with the paper, document information, compression, viewer settings and file
// name the report chose, showing a status window with a Cancel button while it works, and
// opens the finished file with its program when asked.
//
//   PdfReportGenerator pdf;                       // in the report body
//   pdf.Construct();
//   ...
//   pdf.Open(report, PDFFILENAME);                // the report's PDF step
//   pdf.SetPaper(0, 0, std::nullopt, 0, 0);       // every page keeps its own size
//   pdf.SetRunApp(openAfter, "");
//   pdf.Generate(pages.files(), 1, 0, 0);         // 1: the file was written
//   pdf.Reset();
//   ...
//   pdf.Destruct();
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "klvap/pdf/FileNameParts.hpp"
#include "klvap/pdf/PdfMarks.hpp"
#include "klvap/pdf/WmfMarkerScanner.hpp"

namespace klv::report {
class Report;
}

namespace klvap {

// One row of the paper table: a paper code and its size in points.
struct PaperSize {
  std::uint8_t code;
  double width, height;
  const char* name;
};
// The 42 rows: codes 1 to 41, then the user-defined size (code 0).
extern const PaperSize PAPER_TABLE[42];

// Paper codes beyond the table.
inline constexpr std::int16_t PAPER_FROM_PAGES = 0;
inline constexpr std::int16_t PAPER_USER_DEFINED = 256;

class PdfReportGenerator {
 public:
  PdfReportGenerator();
  ~PdfReportGenerator();
  PdfReportGenerator(const PdfReportGenerator&) = delete;
  PdfReportGenerator& operator=(const PdfReportGenerator&) = delete;

  // ---- fields --------------------------------------------------------------------
  std::uint8_t DONEINIT = 0;
  std::int32_t LASTERRORCODE = 0;
  std::int32_t PDFA_LEVEL = 0;
  std::uint32_t ORIENTATION = 0;  // 1 landscape
  std::int32_t VBCOMPRESS = 0, VBASCII = 0, VBTEXT = 0;
  std::int32_t VCOLOR = 0xFFFF, VJPGQUAL = 50, VINDEXED = 0xFFFF, VMONO = 0xFFFF;
  std::int32_t VBENABLELINK = 0;
  std::int32_t VBENABLESECURITY = 0;
  std::string VSOWNERPW, VSUSERPW;  // at most 128 characters
  std::int32_t VVERSION = 20;       // PDF 1.4
  std::int32_t VBCOMPAT = 1;
  std::int32_t VLAYOUT = 0, VPAGEMODE = 0, VVIEWERPREFS = 0;
  std::string FILENAME;                          // the output file, at most 260 characters
  std::string AUTHOR, CREATOR, SUBJECT, TITLE;  // at most 260 characters
  std::string KEYWORDS;                          // at most 1023
  std::uint8_t DOENCRYPT = 0;
  std::string OWNERPASSWORD, USERPASSWORD;
  std::int32_t PERMISSIONS = 0;
  std::int32_t KEYLENGTH = 0;
  std::int16_t PAPERCODE = 0;
  std::int32_t PAPERUNITS = 0;
  double PAPERWIDTH = 0, PAPERHEIGHT = 0;  // points
  std::uint8_t DORUN = 0;
  std::string RUNAPPNAME;
  std::string FOLDERNAME;
  std::uint8_t DOBOOKMARKS = 0;
  std::unique_ptr<PdfBookmarkList> BOOKMARKS;
  std::uint8_t DOWATERMARKS = 0;
  std::unique_ptr<PdfWatermarkList> WATERMARKS;
  std::unique_ptr<PdfAnnotationList> ANNOTATIONS;
  // Another PDF laid over the output's pages (PdfTools::PlaceOverlay).
  std::uint8_t DOOVERLAY = 0;
  std::string PDFOLVERLAYFILE, PDFOLVERLAYPW;
  std::int32_t OVLPATTERN = 0, OVLALIGNMENT = 0;
  // The digital signature of the output: SOURCE 0 none, 1 the PEM certificate-and-key
  // file PCERTFILE, 2 the PKCS#12 file PFXFILE, each with PFXPASSWORD (PdfTools).
  struct Signature {
    std::int32_t SOURCE = 0;
    std::string PCERTFILE, PFXFILE, PFXPASSWORD;
    std::int32_t PAGEINDEX = -1;
    double LEFT = 0, TOP = 0, RIGHT = 0, BOTTOM = 0;
    std::string REASON, LOCATION, CONTACTINFO, IMAGEFILE;
    std::int32_t DWFLAGS = 0;
  } DSG;
  std::uint8_t DOEMBEDDEDFONTS = 0, DOEMBEDALLOW = 0, DOEMBEDFORCE = 0, DOEMPTYEMBEDLIST = 0;
  struct EmbedFont {
    std::string FONTNAME;
    std::uint8_t EMBEDTYPE = 1;
  };
  std::unique_ptr<std::vector<EmbedFont>> EMBEDFONTQ;
  std::unique_ptr<std::vector<std::string>> OUTFILENAMELIST;  // names of a split run's files
  std::unique_ptr<std::vector<std::string>> GENFILENAMELIST;  // the files the last run wrote
  std::unique_ptr<WmfMarkerScanner> WPAR;
  std::uint8_t EMBEDFILENAMES = 0;

  // ---- life --------------------------------------------------------------------------
  void Construct();
  void Destruct();
  // For one output file: the report's landscape setting, then Init. Nothing while opened.
  void Open(const klv::report::Report& report, std::string_view fileName, std::string_view folder = {},
            std::int32_t pdfaLevel = 0);
  void Open(bool landscape, std::string_view fileName, std::string_view folder = {}, std::int32_t pdfaLevel = 0);
  void Init(std::string_view fileName, std::string_view folder, bool useTempFolder, std::int32_t pdfaLevel);
  void Reset();

  // ---- settings (stored; they reach the PDF during Generate) ---------------------------
  void SetPaper(std::int16_t paperCode, std::int32_t units, std::optional<std::uint32_t> orientation, double width,
                double height);
  void SetAuthor(std::string_view text = {});
  void SetTitle(std::string_view text = {});
  void SetSubject(std::string_view text = {});
  void SetCreator(std::string_view text = {});
  void SetKeywords(std::string_view text = {});
  void SetRunApp(std::uint8_t doRun, std::optional<std::string_view> appName = std::nullopt);
  void SetCompression(std::int32_t compress, std::int32_t text, std::int32_t ascii, std::int32_t color,
                      std::int32_t jpegQuality, std::int32_t indexed, std::int32_t mono);
  void SetPdfVersion(std::int32_t version, std::int32_t compat);
  void SetPageLayout(std::int32_t code) { VLAYOUT = code; }
  void SetPageMode(std::int32_t code) { VPAGEMODE = code; }
  void SetViewerPreferences(std::int32_t flags) { VVIEWERPREFS = flags; }
  void SetEnableLinks(std::int32_t flag) { VBENABLELINK = flag; }
  // The common settings of the annotations (PdfAnnotationList::SetInfo).
  int SetAnnotationInfo(std::int32_t opacity, std::int32_t color, std::int32_t flags, std::int32_t borderWidth,
                        std::int32_t borderType, std::int32_t dashCount, std::int32_t dashArray);
  bool NormalizeFileName(std::string_view fileName);

  // ---- the run -----------------------------------------------------------------------
  // Status window title and texts.
  static constexpr const char* STATUS_TITLE = "Please Wait...";
  static constexpr const char* STATUSMESSAGE = "?STATUSMESSAGE";
  static constexpr const char* PROGRESS1 = "?PROGRESS1";
  static constexpr const char* PCTDONE = "?LOC:PCTDONE";
  static constexpr const char* CANCEL = "?CANCEL";

  // Makes the PDF from the page files. 1 when every output file was written; 0 for no
  // pages, no output name, a cancel, or a failed write.
  std::uint8_t Generate(const std::vector<std::string>& pageQueue, std::uint8_t showStatus,
                        std::int32_t pagesPerChunk, std::int32_t pagesPerFile);
  std::int32_t OutputFileNameCount() const;
  std::string GetOutputFileName(std::int32_t index) const;
  bool Reserved() const { return false; }

 private:
  void reset_settings();
  void new_lists();
};

// A new, empty file of its own in `folder` named "pdf" + six characters + ".pdf", created
// exclusively (never another run's file); empty when the folder cannot take it.
std::string MakeTempPdfName(const std::string& folder);

}  // namespace klvap
