// Bookmarks and watermarks of a finished document: added by a report or from markers on its
// pages and written through the document tools, and the standard font names.
#include "klvap/pdf/PdfMarks.hpp"

#include <cctype>

#include "klvap/pdf/FileNameParts.hpp"
#include "klvap/pdf/PdfTools.hpp"
#include "platform/report/pdf_tools.hpp"
#include "platform/rt/encoding.hpp"

namespace klvap {

// Gathers marks in queues and passes them to a PdfTools document when Write is called, so adding a
// mark does not touch the PDF. Markers pick an entry by a 1-based index, and an index out of range
// adds nothing. A bookmark marker fills its entry or appends to the same queue, while a watermark
// marker puts a copy in OUTPUTQ and leaves WMQ as it was. StandardFontName is a separate lookup
// that uses neither list.
void PdfBookmarkList::Add(std::string_view title, std::int32_t page, std::int32_t treeLevel) {
  PdfBookmarkEntry e;
  e.TITLE = std::string(title);
  while (!e.TITLE.empty() && e.TITLE.back() == ' ') e.TITLE.pop_back();
  e.PAGENUMBER = page;
  e.TREELEVEL = treeLevel;
  BOOKMARKSQ.push_back(std::move(e));
}

int PdfBookmarkList::SetFromMarker(std::string_view title, std::int32_t index, std::int32_t page, bool keepTitle) {
  if (index < 1 || index > Count()) return -1;
  // Works on a copy, because push_back may reallocate the queue and leave a reference into it
  // dangling. A copy appended at the end also keeps the indexes of existing entries valid.
  PdfBookmarkEntry e = BOOKMARKSQ[static_cast<std::size_t>(index - 1)];
  if (!keepTitle) e.TITLE = std::string(title);
  if (e.PAGENUMBER != 0) {
    e.PAGENUMBER = page;
    BOOKMARKSQ.push_back(std::move(e));
  } else {
    e.PAGENUMBER = page;
    BOOKMARKSQ[static_cast<std::size_t>(index - 1)] = std::move(e);
  }
  return 0;
}

int PdfBookmarkList::Write(PdfTools& tools) const {
  // An empty list leaves the document alone, but a list whose entries all lack a page still calls
  // WriteBookmarks, with no marks.
  if (BOOKMARKSQ.empty()) return 0;
  std::vector<klv::report::PdfBookmark> marks;
  for (const auto& e : BOOKMARKSQ) {
    if (e.PAGENUMBER == 0) continue;
    marks.push_back({klv::rt::cp1252_to_utf8(e.TITLE), e.PAGENUMBER, e.TREELEVEL < 1 ? 1 : e.TREELEVEL});
  }
  return tools.WriteBookmarks(marks);
}

void PdfWatermarkList::AddForPage(std::int32_t index, std::int32_t page) {
  if (index < 1 || index > Count()) return;
  PdfWatermarkDef d = WMQ[static_cast<std::size_t>(index - 1)];
  if (d.PLACETYPE != 5) return;
  d.PAGENO = page;
  OUTPUTQ.push_back(std::move(d));
}

int PdfWatermarkList::Write(PdfTools& tools) const {
  int result = 0;
  const int last = tools.GetPagesCount();
  auto write = [&](const PdfWatermarkDef& d) {
    if (d.WMKTYPE > 1) return;  // no such kind
    klv::report::PdfWatermark m;
    std::string name = d.NAMETEXT;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (d.WMKTYPE == 1) {
      m.image_file = name;
      m.image_page = d.IMAGEPAGE;
      m.image_width = d.IMAGEWIDTH;
      m.image_height = d.IMAGEHEIGHT;
      m.keep_aspect = d.KEEPASPECT != 0;
    } else {
      m.text = name;
    }
    m.font_size = d.FONTSIZE;
    m.angle = d.ANGLE;
    // The low byte scaled to 0..1: 0x808080 gives 128 / 255, about 0.5.
    m.gray = (d.COLOR & 0xFF) / 255.0;
    m.opacity = d.OPACITY / 100.0;
    if (d.PLACETYPE == 5) {
      const int page = d.PAGENO == -1 ? last : d.PAGENO;
      m.first_page = m.last_page = page;
    }
    const int rc = d.WMKTYPE == 1 ? tools.AddImageWatermark(m) : tools.AddTextWatermark(m);
    if (rc != 0) result = -1;  // the tools keep the error; the other marks are written
  };
  // A definition with PLACETYPE 5 and page 0 is just a template here; its placed copies follow
  // from OUTPUTQ.
  for (const auto& d : WMQ)
    if (!(d.PLACETYPE == 5 && d.PAGENO == 0)) write(d);
  for (const auto& d : OUTPUTQ) write(d);
  return result;
}

std::string StandardFontName(std::string_view name) {
  static const char* const faces[] = {"Courier New Bold", "Courier New Italic", "Courier New Bold Italic",
                                      "Helvetica", "Helvetica Bold", "Helvetica Italic", "Helvetica Bold Italic",
                                      "Times New Roman", "Times New Roman Bold", "Times New Roman Italic",
                                      "Times New Roman Bold Italic", "Symbol", "Zapf Dingbats"};
  const std::string t = trimmed(name);
  if (t.empty()) return std::string(name);
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::string(name);
  // Ten or more digits could overflow a 32-bit long in std::stol, which would throw, so they
  // become 1000 and end as Arial. "5" gives faces[4], Helvetica Bold.
  const long n = t.size() > 9 ? 1000 : std::stol(t);
  if (n == 0) return std::string(name);
  if (n >= 1 && n <= 13) return faces[n - 1];
  return "Arial";
}

}  // namespace klvap
