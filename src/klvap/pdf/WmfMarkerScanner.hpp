#pragma once
// Reads each page file of a run before the page goes into the PDF: the page size (for a
// run without a paper of its own), and, when markers are registered, the texts on the
// page that begin with a marker: an instruction left for the PDF (a bookmark here,
// watermark n on this page, this page into the file named here). A found marker is
// recorded with its page and position and blanked out of the page file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace klvap {

// Marker kinds.
inline constexpr std::int32_t MARK_BOOKMARK = 1;
inline constexpr std::int32_t MARK_ANNOTATION = 2;
inline constexpr std::int32_t MARK_WATERMARK = 3;
inline constexpr std::int32_t MARK_FILENAME = 4;

struct WmfMarker {
  std::int32_t TYPE = 0;
  std::int32_t USER = 0;   // the number the marker refers to
  std::string MARKER;      // the prefix, at most 20 characters
};

struct WmfObject {
  std::int32_t OBJTYPE = 0;
  std::int32_t PAGENO = 0;
  double XPOS = 0, YPOS = 0;  // points, from the page's lower left corner
  double TOPMARGIN = 0, LEFTMARGIN = 0, PAGEWIDTH = 0, PAGEHEIGHT = 0;
  std::int32_t USER = 0;
  std::string MARKER;
  std::string TEXTFIELD;
};

class WmfMarkerScanner {
 public:
  std::vector<WmfMarker> WMFMARKQ;
  std::vector<WmfObject> WMFOBJQ;
  std::int32_t LASTINDEX = 0;
  std::uint8_t PARSEALL = 0;  // 1: every text of the page becomes an object of kind 0
  std::string LASTFILENAME;

  void ClearMarkers() { WMFMARKQ.clear(); }
  void AddMarker(std::int32_t type, std::int32_t user, std::string_view marker);
  // Reads the page file: a width or height of 0 takes the page's size in points; both
  // margins become 0. Then looks for markers. -1 when the file is not a page file.
  int Scan(const std::string& fileName, std::int32_t pageNumber, double& width, double& height, double& tbMargin,
           double& lrMargin);
  std::int32_t ObjectCount() const { return static_cast<std::int32_t>(WMFOBJQ.size()); }
  // The object at index (from 1); -1 outside the list.
  int GetObject(std::int32_t index, WmfObject& object);
  std::string LastFileName() const;
};

}  // namespace klvap
