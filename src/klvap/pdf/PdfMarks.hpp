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
  std::uint8_t WMKTYPE = 0;       // 0 text (the only kind written here)
  std::int32_t PLACETYPE = 0;     // 5: on chosen pages; anything else: every page
  std::int32_t OPACITY = 30;      // percent
  std::int32_t PAGENO = 0;        // -1 the last page; with PLACETYPE 5, 0: only where a marker names it
  std::string FONTNAME;           // the standard font table applies; drawn in Helvetica
  std::int32_t FONTSIZE = 48;
  std::int32_t COLOR = 0x808080;  // grey level from the colour's red part
  std::int32_t ANGLE = 45;
  std::string NAMETEXT;           // the text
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

// The standard font table of watermark texts: "1" to "13" name the standard faces, any
// other number "Arial", a name that is not a number (or reads as 0) stays.
std::string StandardFontName(std::string_view name);

}  // namespace klvap
