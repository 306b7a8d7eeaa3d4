#pragma once
// Marks of a finished document: bookmarks and watermarks, filled by a report (or by
// markers found on its pages) and written by the finishing pass of the PDF run.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace klvap {

class PdfTools;

struct PdfBookmarkEntry {
  std::string TITLE;
  std::int32_t TREELEVEL = 1;   // 1 top level; a larger value nests under the entry before
  std::int32_t PAGENUMBER = 0;  // from 1; 0 none yet
};

class PdfBookmarkList {
 public:
  std::vector<PdfBookmarkEntry> BOOKMARKSQ;
  std::int32_t FITTYPE = 2;

  std::int32_t Count() const { return static_cast<std::int32_t>(BOOKMARKSQ.size()); }
  void Clear() { BOOKMARKSQ.clear(); }
  void SetInfo(std::int32_t fitType) {
    Clear();
    FITTYPE = fitType;
  }
  void Add(std::string_view title, std::int32_t page, std::int32_t treeLevel);
  // Entry `index` (from 1) takes the marker's page (and its text unless keepTitle); an
  // entry that has a page already is copied as a new entry for the new page.
  int SetFromMarker(std::string_view title, std::int32_t index, std::int32_t page, bool keepTitle);
  // Replaces the document's outline; entries without a page are left out.
  int Write(PdfTools& tools) const;
};

struct PdfWatermarkDef {
  std::string DESCRIPTION;
  std::uint8_t WMKTYPE = 0;       // 0 text, 1 picture
  std::int32_t PLACETYPE = 0;     // 5: on chosen pages; anything else: every page
  std::int32_t OPACITY = 30;      // percent
  std::int32_t PAGENO = 0;        // -1 the last page; with PLACETYPE 5, 0: only where a marker names it
  std::string FONTNAME;           // the standard font table applies; drawn in Helvetica
  std::int32_t FONTSIZE = 48;
  std::int32_t COLOR = 0x808080;  // grey level from the colour's red part
  std::int32_t ANGLE = 45;
  std::int32_t IMAGEPAGE = 0;     // picture: its page, from 0 (a PNG or JPEG has one)
  std::int32_t IMAGEWIDTH = 0;    // picture: the box it is drawn in, in points (0: its own size)
  std::int32_t IMAGEHEIGHT = 0;
  std::uint8_t KEEPASPECT = 1;    // picture: as large as fits in the box keeping its shape
  std::string NAMETEXT;           // the text, or the picture file
};

class PdfWatermarkList {
 public:
  std::vector<PdfWatermarkDef> WMQ;
  std::vector<PdfWatermarkDef> OUTPUTQ;  // copies placed on pages by markers

  std::int32_t Count() const { return static_cast<std::int32_t>(WMQ.size()); }
  // A marker on `page` names definition `index` (from 1, PLACETYPE 5 only).
  void AddForPage(std::int32_t index, std::int32_t page);
  int Write(PdfTools& tools) const;
};

// Annotation kinds.
inline constexpr std::int32_t ANNOT_3D = 1;
inline constexpr std::int32_t ANNOT_GOTO = 2;
inline constexpr std::int32_t ANNOT_LAUNCH = 3;
inline constexpr std::int32_t ANNOT_LINE = 4;
inline constexpr std::int32_t ANNOT_LINK = 5;
inline constexpr std::int32_t ANNOT_TEXT = 6;

// A rectangle in points from the page's lower left corner: left, top, right, bottom. In
// an annotation placed by a marker, PRIGHT and PBOTTOM are its width and height.
struct PdfAnnotRect {
  double PLEFT = 0, PTOP = 0, PRIGHT = 0, PBOTTOM = 0;
};

struct PdfAnnotationEntry {
  std::string ANNOID;             // at most 20 characters
  std::int32_t ANNOTYPE = 0;      // ANNOT_...
  std::string PSZTITLE, PSZANNOT;
  std::int32_t PAGENO = 0;        // 0: only where a marker places it; -1: the last page
  PdfAnnotRect RECT_GRP;
  // 3D: option, data file, its format ("U3D" or "PRC"; blank U3D).
  std::int32_t DWANNOTOPTION = 0;
  std::string V3DFILENAME, V3DEXTNAME;
  // Go-to: the page shown (from 1), the mode (0 XYZ, 1 fit, 2 fit width, 3 fit height,
  // 4 fit rectangle, 5 fit box) and its values.
  std::int32_t PAGE = 0, MODE = 0;
  double V1 = 0, V2 = 0, V3 = 0, V4 = 0;
  // Launch: the file a viewer opens and its parameters; the operation (kept).
  std::string LPSZFILENAME, LPSZPARAMS;
  std::int32_t OPER = 0;
  // Line: start and end points with their ending styles, interior colour (-1 none).
  std::int32_t PSTARTX = 0, PSTARTY = 0, SENDSTYLE = 0, PENDX = 0, PENDY = 0, EENDSTYLE = 0, CINTERIOR = -1;
  // Link: the address.
  std::string LPSZURL;
  // Text: the icon.
  std::int32_t TYPE = 0;
};

// A marker's placement of an entry: the entry (from 1), the page, and x and y (0: the
// entry's own left or top).
struct PdfAnnotationPlacement {
  std::int32_t PINDEX = 0, PAGENO = 0;
  double PLEFT = 0, PTOP = 0;
};

struct PdfAnnotationInfo {
  double M_OPACITY = 1;  // 0 to 1
  std::int32_t M_COLOR = 0, M_FLAGS = 0;
  double M_WIDTH = 0;
  std::int32_t M_TYPE = 0, M_DASHCOUNT = 0, M_DASHARRAY = 0;
};

// Annotations of the finished document: entries on their own pages, and entries placed
// by annotation markers found on the pages. Texts are Windows-1252.
class PdfAnnotationList {
 public:
  std::vector<PdfAnnotationEntry> ANNOTQ;
  std::vector<PdfAnnotationPlacement> OUTPUTQ;
  PdfAnnotationInfo PINFO;

  void Construct() { Destruct(); }
  void Destruct() {
    ANNOTQ.clear();
    OUTPUTQ.clear();
  }
  std::int32_t Count() const { return static_cast<std::int32_t>(ANNOTQ.size()); }
  // Opacity 0 to 255, colour, flags, border width, border type, dash count, dash length.
  int SetInfo(std::int32_t opacity, std::int32_t color, std::int32_t flags, std::int32_t borderWidth,
              std::int32_t borderType, std::int32_t dashCount, std::int32_t dashArray);

  // Each adds an entry; the rectangle is left, top, right, bottom.
  void Add3DAnnotation(std::string_view id, std::int32_t page, const PdfAnnotRect& rect, std::string_view title,
                       std::string_view text, std::int32_t option, std::string_view dataFile,
                       std::string_view format);
  void AddGotoAction(std::string_view id, std::int32_t page, const PdfAnnotRect& rect, std::string_view title,
                     std::string_view text, std::int32_t targetPage, std::int32_t mode, double v1, double v2,
                     double v3, double v4);
  void AddLaunchAction(std::string_view id, std::int32_t page, const PdfAnnotRect& rect, std::string_view title,
                       std::string_view text, std::string_view fileName, std::string_view params,
                       std::int32_t oper);
  void AddLineAnnotation(std::string_view id, std::int32_t page, const PdfAnnotRect& rect, std::string_view title,
                         std::string_view text, std::int32_t startX, std::int32_t startY, std::int32_t startStyle,
                         std::int32_t endX, std::int32_t endY, std::int32_t endStyle, std::int32_t interior);
  void AddLink(std::string_view id, std::int32_t page, const PdfAnnotRect& rect, std::string_view title,
               std::string_view text, std::string_view url);
  void AddTextAnnotation(std::string_view id, std::int32_t page, const PdfAnnotRect& rect, std::string_view title,
                         std::string_view text, std::int32_t icon);

  // A marker names entry `index` (from 1) on `page`; x and y are kept when above 0.
  void AddPlaced(std::int32_t index, std::int32_t page, double y, double x);
  // Writes every entry with a page and every placement; -1 when any of them failed (the
  // tools keep the code), the others are written all the same.
  int Write(PdfTools& tools) const;
};

// The standard font table of watermark texts: "1" to "13" name the standard faces, any
// other number "Arial", a name that is not a number (or reads as 0) stays.
std::string StandardFontName(std::string_view name);

}  // namespace klvap
