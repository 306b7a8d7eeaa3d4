// The part files of one PDF output: begun, each written part added with its page count,
// joined into the target and deleted at the end.
#include "klvap/pdf/PdfPageList.hpp"

#include <filesystem>
#include <system_error>

#include "klvap/pdf/FileNameParts.hpp"
#include "klvap/pdf/PdfMarks.hpp"
#include "klvap/pdf/PdfTools.hpp"

namespace klvap {

namespace fs = std::filesystem;

// Keeps a queue of part files between Begin and End, with DONEINIT as the gate: without Begin,
// adding and merging answer -1 and End does nothing. Begin forgets names listed earlier without
// deleting their files. Merge places bookmarks by the page counts recorded when the parts were
// added, and it leaves the queue filled, so End(true) must come after it to delete the parts.
void PdfPageList::Begin(bool addBookmarks) {
  FNQ.clear();
  DONEINIT = 1;
  ADDBOOKMARKS = addBookmarks ? 1 : 0;
}

void PdfPageList::End(bool deleteFiles) {
  if (DONEINIT != 1) return;
  if (deleteFiles) {
    for (const auto& f : FNQ) {
      // With an error_code, a file that is gone or cannot be deleted does not throw, and the loop
      // goes on to the next.
      std::error_code ec;
      fs::remove(f.PDFFILENAME, ec);
    }
  }
  FNQ.clear();
  DONEINIT = 0;
}

int PdfPageList::AddFile(std::string_view fileName, std::string_view password, std::string_view bookmark,
                         bool passwordOmitted, bool noBookmark) {
  std::error_code ec;
  const std::string name = trimmed(fileName);
  if (DONEINIT != 1 || name.empty() || !fs::is_regular_file(name, ec)) return -1;
  PdfPartFile f;
  f.PDFFILENAME = name;
  f.PDFPASSOMITTED = passwordOmitted;
  if (!passwordOmitted) f.PDFPASSWORD = std::string(password);
  if (!noBookmark) f.PDFBOOKMARK = std::string(bookmark);
  // Opens the part just to learn its page count; f enters the queue after a successful read, and t
  // is released either way.
  PdfTools t;
  int r = t.OpenDocument(true, 0, {});
  if (r == 0) r = t.ReadDocument(false, passwordOmitted, password, name);
  if (r == 0) {
    r = t.LastError();
    f.PDFPAGECOUNT = t.GetPagesCount();
    FNQ.push_back(std::move(f));
  } else {
    r = t.LastError();
  }
  t.Release();
  return r;
}

int PdfPageList::AddWrittenFile(std::string_view fileName, std::int32_t pageCount) {
  std::error_code ec;
  const std::string name = trimmed(fileName);
  if (DONEINIT != 1 || name.empty() || pageCount < 1 || !fs::is_regular_file(name, ec)) return -1;
  PdfPartFile f;
  f.PDFFILENAME = name;
  // The count is stored as given, and Merge adds it to its offset, so a wrong one shifts the
  // bookmarks of later parts.
  f.PDFPAGECOUNT = pageCount;
  FNQ.push_back(std::move(f));
  return 0;
}

int PdfPageList::Merge(std::string_view target) {
  if (DONEINIT != 1 || FNQ.empty()) return -1;
  PdfBookmarkList marks;
  marks.SetInfo(2);
  PdfTools doc;
  doc.OpenDocument(true, 0, {});
  {
    const auto& first = FNQ.front();
    if (doc.ReadDocument(false, first.PDFPASSOMITTED, first.PDFPASSWORD, first.PDFFILENAME) != 0) {
      const int code = doc.LastError();
      doc.Release();
      return code;
    }
  }
  std::int32_t offset = 0;
  std::size_t next = 0;
  while (true) {
    const PdfPartFile& part = FNQ[next];
    // offset is the number of pages before this part: parts of 3, 2 and 4 pages get bookmarks on
    // pages 1, 4 and 6.
    if (ADDBOOKMARKS == 1 && !trimmed(part.PDFBOOKMARK).empty()) marks.Add(part.PDFBOOKMARK, offset + 1, 1);
    offset += part.PDFPAGECOUNT;
    ++next;
    if (next == FNQ.size()) break;
    const PdfPartFile& more = FNQ[next];
    PdfTools src;
    src.OpenDocument(true, 0, {});
    if (src.ReadDocument(false, more.PDFPASSOMITTED, more.PDFPASSWORD, more.PDFFILENAME) != 0 ||
        doc.InsertPagesTo(src, -1, 1, -1) != 0) {
      // A failed read leaves its code in src and not in doc, so both are asked; -1 stands in when
      // neither has one.
      const int code = doc.LastError() != 0 ? doc.LastError() : src.LastError();
      src.Release();
      doc.Release();
      return code != 0 ? code : -1;
    }
    src.Release();
  }
  int r = doc.Optimize(true, true, true);
  if (r == 0 && ADDBOOKMARKS == 1) marks.Write(doc);
  if (r == 0) r = doc.WriteDocument(false, target, -1, 2, true);
  doc.Release();
  return r;
}

}  // namespace klvap
