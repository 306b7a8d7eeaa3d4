#pragma once
// The temporary PDF part files of one output file, joined into one PDF at the end.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace klvap {

struct PdfPartFile {
  std::string PDFFILENAME;
  std::int32_t PDFPAGECOUNT = 0;
  bool PDFPASSOMITTED = true;
  std::string PDFPASSWORD;
  std::string PDFBOOKMARK;
};

class PdfPageList {
 public:
  std::uint8_t DONEINIT = 0;
  std::uint8_t ADDBOOKMARKS = 0;
  std::vector<PdfPartFile> FNQ;

  void Begin(bool addBookmarks);
  // Deletes the listed files when asked, empties the list.
  void End(bool deleteFiles);
  // Lists a part file that exists and reads; answers the read's code (0 listed).
  int AddFile(std::string_view fileName, std::string_view password = {}, std::string_view bookmark = {},
              bool passwordOmitted = true, bool noBookmark = true);
  // Lists a part file the caller has just written itself with the pages it put there, so
  // the file is not read back to count them (no password, no bookmark). -1 when the list
  // is not begun, the name is blank, the file is missing or the count is below 1.
  int AddWrittenFile(std::string_view fileName, std::int32_t pageCount);
  // Joins the listed files, in order, into `target`. The list is used up (the files stay
  // on disk until End). -1, or the tools' code, when a file cannot be read or joined;
  // the target is then not written.
  int Merge(std::string_view target);
};

}  // namespace klvap
