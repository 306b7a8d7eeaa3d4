// The page-file scanner: the markers registered and the texts of a page that match them,
// read before the page goes into the PDF.
#include "klvap/pdf/WmfMarkerScanner.hpp"

#include <variant>

#include "platform/report/page_file.hpp"

namespace klvap {

namespace {
std::string clip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
}  // namespace

void WmfMarkerScanner::AddMarker(std::int32_t type, std::int32_t user, std::string_view marker) {
  WmfMarker m;
  m.TYPE = type;
  m.USER = user;
  m.MARKER = std::string(marker.substr(0, 20));
  WMFMARKQ.push_back(std::move(m));
}

int WmfMarkerScanner::Scan(const std::string& fileName, std::int32_t pageNumber, double& width, double& height,
                           double& tbMargin, double& lrMargin) {
  klv::report::Page page;
  try {
    page = klv::report::read_page_file(fileName);
  } catch (const std::exception&) {
    return -1;
  }
  if (width == 0) width = page.width * 72.0 / 1000.0;
  if (height == 0) height = page.height * 72.0 / 1000.0;
  tbMargin = 0;
  lrMargin = 0;
  if (PARSEALL == 0 && WMFMARKQ.empty()) return 0;

  bool changed = false;
  for (auto& item : page.items) {
    auto* run = std::get_if<klv::report::TextRun>(&item);
    if (!run) continue;
    WmfObject o;
    o.PAGENO = pageNumber;
    o.XPOS = run->x * 72.0 / 1000.0 + lrMargin;
    o.YPOS = height - run->y * 72.0 / 1000.0 - tbMargin;
    o.TOPMARGIN = tbMargin;
    o.LEFTMARGIN = lrMargin;
    o.PAGEWIDTH = width;
    o.PAGEHEIGHT = height;
    if (PARSEALL == 1) {
      o.TEXTFIELD = clip(run->text);
      WMFOBJQ.push_back(std::move(o));
      continue;
    }
    const WmfMarker* found = nullptr;
    for (const auto& m : WMFMARKQ)
      if (!m.MARKER.empty() && run->text.compare(0, m.MARKER.size(), m.MARKER) == 0) {
        found = &m;
        break;
      }
    if (!found) continue;
    o.OBJTYPE = found->TYPE;
    o.USER = found->USER;
    o.MARKER = found->MARKER;
    o.TEXTFIELD = clip(run->text.substr(found->MARKER.size()));
    // The marker never shows in the PDF: a watermark marker leaves its text, padded to
    // the same length; every other kind leaves blanks.
    const std::size_t len = run->text.size();
    if (found->TYPE == MARK_WATERMARK) {
      std::string rest = run->text.substr(found->MARKER.size());
      rest.resize(len, ' ');
      run->text = rest;
    } else {
      run->text.assign(len, ' ');
    }
    changed = true;
    if (found->TYPE == MARK_FILENAME)
      LASTFILENAME = o.TEXTFIELD.substr(0, 270);
    else
      WMFOBJQ.push_back(std::move(o));
  }
  if (changed) {
    try {
      klv::report::write_page_file(fileName, page);
    } catch (const std::exception&) {
      // The objects are found all the same; the page keeps its marker texts.
    }
  }
  return 0;
}

int WmfMarkerScanner::GetObject(std::int32_t index, WmfObject& object) {
  if (index < 1 || index > ObjectCount()) return -1;
  LASTINDEX = index;
  object = WMFOBJQ[static_cast<std::size_t>(index - 1)];
  return 0;
}

std::string WmfMarkerScanner::LastFileName() const { return clip(LASTFILENAME); }

}  // namespace klvap
