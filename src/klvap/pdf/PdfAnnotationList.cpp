// The annotations of a finished PDF: placed by page and position, their 3D data files read
// whole within the size allowed, and written through the document tools.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <filesystem>

#include "klvap/pdf/FileNameParts.hpp"
#include "klvap/pdf/PdfMarks.hpp"
#include "klvap/pdf/PdfTools.hpp"
#include "platform/report/pdf_tools.hpp"
#include "platform/rt/encoding.hpp"

namespace klvap {

namespace {

// Fills what every kind of annotation shares; the Add methods then set the fields of their own
// kind. The id keeps its first 20 bytes, and the rectangle is stored as given because its meaning
// depends on how the entry is placed later.
PdfAnnotationEntry common(std::string_view id, std::int32_t kind, std::int32_t page, const PdfAnnotRect& rect,
                          std::string_view title, std::string_view text) {
  PdfAnnotationEntry e;
  e.ANNOID = std::string(id.substr(0, 20));
  e.ANNOTYPE = kind;
  e.PAGENO = page;
  e.RECT_GRP = rect;
  e.PSZTITLE = std::string(title);
  e.PSZANNOT = std::string(text);
  return e;
}

// Blanks are dropped before the conversion, and the stored text is taken as Windows-1252 whatever
// its origin.
std::string utf8(const std::string& text) { return klv::rt::cp1252_to_utf8(trimmed(text)); }

// The data file of a 3D annotation, whole; false when it cannot be read, is empty or is
// beyond the size the marks take.
bool read_data_file(const std::string& name, std::string& data) {
  // The error_code overloads report a missing or unreadable file through ec instead of throwing,
  // so the caller only has to deal with false.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) return false;
  const auto size = std::filesystem::file_size(name, ec);
  if (ec || size == 0 || size > kMaxMarkFile) return false;
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Comparing with the size asked for beforehand turns a short read, or a file that changed
  // meanwhile, into a failure instead of passing on partial data.
  return !data.empty() && data.size() == size;
}

}  // namespace

int PdfAnnotationList::SetInfo(std::int32_t opacity, std::int32_t color, std::int32_t flags, std::int32_t borderWidth,
                               std::int32_t borderType, std::int32_t dashCount, std::int32_t dashArray) {
  // Held as a fraction from 0 to 1 and turned back in Write: 128 is stored as about 0.502, and
  // 0.502 * 255 + 0.5 truncates to 128 again. Values outside 0 to 255 are clamped, not refused.
  PINFO.M_OPACITY = std::clamp(opacity, 0, 255) / 255.0;
  PINFO.M_COLOR = color;
  PINFO.M_FLAGS = flags;
  PINFO.M_WIDTH = borderWidth;
  PINFO.M_TYPE = borderType;
  PINFO.M_DASHCOUNT = dashCount;
  PINFO.M_DASHARRAY = dashArray;
  return 0;
}

// Only the name of the data file is kept here. Write reads it, so the file must still exist then,
// and a bad name shows up only there.
void PdfAnnotationList::Add3DAnnotation(std::string_view id, std::int32_t page, const PdfAnnotRect& rect,
                                        std::string_view title, std::string_view text, std::int32_t option,
                                        std::string_view dataFile, std::string_view format) {
  PdfAnnotationEntry e = common(id, ANNOT_3D, page, rect, title, text);
  e.DWANNOTOPTION = option;
  e.V3DFILENAME = std::string(dataFile);
  e.V3DEXTNAME = std::string(format);
  ANNOTQ.push_back(std::move(e));
}

// A targetPage of -1 stands for the last page; it is resolved in Write, when the page count of the
// finished document is known.
void PdfAnnotationList::AddGotoAction(std::string_view id, std::int32_t page, const PdfAnnotRect& rect,
                                      std::string_view title, std::string_view text, std::int32_t targetPage,
                                      std::int32_t mode, double v1, double v2, double v3, double v4) {
  PdfAnnotationEntry e = common(id, ANNOT_GOTO, page, rect, title, text);
  e.PAGE = targetPage;
  e.MODE = mode;
  e.V1 = v1, e.V2 = v2, e.V3 = v3, e.V4 = v4;
  ANNOTQ.push_back(std::move(e));
}

void PdfAnnotationList::AddLaunchAction(std::string_view id, std::int32_t page, const PdfAnnotRect& rect,
                                        std::string_view title, std::string_view text, std::string_view fileName,
                                        std::string_view params, std::int32_t oper) {
  PdfAnnotationEntry e = common(id, ANNOT_LAUNCH, page, rect, title, text);
  e.LPSZFILENAME = std::string(fileName);
  e.LPSZPARAMS = std::string(params);
  e.OPER = oper;
  ANNOTQ.push_back(std::move(e));
}

void PdfAnnotationList::AddLineAnnotation(std::string_view id, std::int32_t page, const PdfAnnotRect& rect,
                                          std::string_view title, std::string_view text, std::int32_t startX,
                                          std::int32_t startY, std::int32_t startStyle, std::int32_t endX,
                                          std::int32_t endY, std::int32_t endStyle, std::int32_t interior) {
  PdfAnnotationEntry e = common(id, ANNOT_LINE, page, rect, title, text);
  e.PSTARTX = startX, e.PSTARTY = startY, e.SENDSTYLE = startStyle;
  e.PENDX = endX, e.PENDY = endY, e.EENDSTYLE = endStyle;
  e.CINTERIOR = interior;
  ANNOTQ.push_back(std::move(e));
}

void PdfAnnotationList::AddLink(std::string_view id, std::int32_t page, const PdfAnnotRect& rect,
                                std::string_view title, std::string_view text, std::string_view url) {
  PdfAnnotationEntry e = common(id, ANNOT_LINK, page, rect, title, text);
  e.LPSZURL = std::string(url);
  ANNOTQ.push_back(std::move(e));
}

void PdfAnnotationList::AddTextAnnotation(std::string_view id, std::int32_t page, const PdfAnnotRect& rect,
                                          std::string_view title, std::string_view text, std::int32_t icon) {
  PdfAnnotationEntry e = common(id, ANNOT_TEXT, page, rect, title, text);
  e.TYPE = icon;
  ANNOTQ.push_back(std::move(e));
}

// The index is the 1-based position in ANNOTQ, so the annotation has to be added before it is
// placed. A bad index or page is dropped silently. An x or y of 0 or less is not stored, since
// Write reads 0 as "use the entry's own position".
void PdfAnnotationList::AddPlaced(std::int32_t index, std::int32_t page, double y, double x) {
  if (index < 1 || index > Count() || page <= 0) return;
  PdfAnnotationPlacement p;
  p.PINDEX = index;
  p.PAGENO = page;
  if (x > 0) p.PLEFT = x;
  if (y > 0) p.PTOP = y;
  OUTPUTQ.push_back(p);
}

// Sends the common settings first, then the entries with a page of their own, then the placements.
// A failed annotation does not stop the rest: the others are still written and the answer is -1 at
// the end.
int PdfAnnotationList::Write(PdfTools& tools) const {
  tools.SetAnnotsInfo(static_cast<std::int32_t>(PINFO.M_OPACITY * 255 + 0.5), PINFO.M_COLOR, PINFO.M_FLAGS,
                      static_cast<std::int32_t>(PINFO.M_WIDTH), PINFO.M_TYPE, PINFO.M_DASHCOUNT, PINFO.M_DASHARRAY);
  // Read once up front because -1, both as an annotation's page and as a link target, is replaced
  // by this number.
  const int last = tools.GetPagesCount();
  int result = 0;
  auto write = [&](const PdfAnnotationEntry& e, std::int32_t page, const PdfAnnotRect& r) {
    klv::report::PdfAnnotation a;
    a.page = page == -1 ? last : page;
    a.left = r.PLEFT, a.top = r.PTOP, a.right = r.PRIGHT, a.bottom = r.PBOTTOM;
    a.title = utf8(e.PSZTITLE);
    a.contents = utf8(e.PSZANNOT);
    switch (e.ANNOTYPE) {
      case ANNOT_3D:
        a.kind = klv::report::PdfAnnotationKind::ThreeD;
        // AddAnnotation is not reached without data, so the error code is set here by hand. The
        // return leaves only the lambda, and the loops go on with the next annotation.
        if (!read_data_file(trimmed(e.V3DFILENAME), a.data)) {
          result = -1;
          tools.LASTERRORCODE = PDF_FAILED;
          return;
        }
        // Exactly "PRC" or "prc" selects PRC; everything else, a blank format included, is sent as
        // U3D.
        a.data_format = trimmed(e.V3DEXTNAME) == "PRC" || trimmed(e.V3DEXTNAME) == "prc" ? "PRC" : "U3D";
        break;
      case ANNOT_GOTO:
        a.kind = klv::report::PdfAnnotationKind::GoTo;
        a.target_page = e.PAGE == -1 ? last : e.PAGE;
        a.mode = e.MODE;
        a.v[0] = e.V1, a.v[1] = e.V2, a.v[2] = e.V3, a.v[3] = e.V4;
        break;
      case ANNOT_LAUNCH:
        a.kind = klv::report::PdfAnnotationKind::Launch;
        a.file = utf8(e.LPSZFILENAME);
        a.params = utf8(e.LPSZPARAMS);
        break;
      case ANNOT_LINE:
        a.kind = klv::report::PdfAnnotationKind::Line;
        a.x1 = e.PSTARTX, a.y1 = e.PSTARTY, a.x2 = e.PENDX, a.y2 = e.PENDY;
        a.start_style = e.SENDSTYLE, a.end_style = e.EENDSTYLE;
        a.interior = e.CINTERIOR;
        break;
      case ANNOT_LINK:
        a.kind = klv::report::PdfAnnotationKind::Link;
        // The address is only trimmed, not converted from Windows-1252 like the title and
        // contents.
        a.url = trimmed(e.LPSZURL);
        break;
      case ANNOT_TEXT:
        a.kind = klv::report::PdfAnnotationKind::Text;
        a.icon = e.TYPE;
        break;
      default:
        result = -1;
        return;
    }
    if (tools.AddAnnotation(a) != 0) result = -1;
  };
  // Page 0 marks an entry that has no place of its own and serves as a pattern for AddPlaced. An
  // entry with a page is written here and once more for each placement that names it.
  for (const auto& e : ANNOTQ)
    if (e.PAGENO != 0) write(e, e.PAGENO, e.RECT_GRP);
  for (const auto& p : OUTPUTQ) {
    // Guards the step from the 1-based PINDEX to the vector position below; an index out of range
    // is skipped without changing the result.
    if (p.PINDEX < 1 || p.PINDEX > Count()) continue;
    const PdfAnnotationEntry& e = ANNOTQ[static_cast<std::size_t>(p.PINDEX - 1)];
    PdfAnnotRect r;
    r.PLEFT = p.PLEFT != 0 ? p.PLEFT : e.RECT_GRP.PLEFT;
    r.PTOP = p.PTOP != 0 ? p.PTOP : e.RECT_GRP.PTOP;
    // For a placed annotation the entry's PRIGHT and PBOTTOM are its width and height, not edges
    // as in the loop above. With 100 and 20, placed at left 50 and top 500, the rectangle runs to
    // right 150 and bottom 480, as y grows upwards.
    r.PRIGHT = r.PLEFT + e.RECT_GRP.PRIGHT;
    r.PBOTTOM = r.PTOP - e.RECT_GRP.PBOTTOM;
    write(e, p.PAGENO, r);
  }
  return result;
}

}  // namespace klvap
