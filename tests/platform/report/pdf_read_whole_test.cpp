// PdfDocument::read_whole: the file read into memory first, then as read() reads it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/report/page_file.hpp"
#include "platform/report/pdf_tools.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace report_pdf_read_whole_test {

using namespace klv::report;
namespace fs = std::filesystem;

namespace {

struct Folder {
  fs::path dir = fs::temp_directory_path() / ("klvpdfw-" + std::to_string(getpid()));
  Folder() { fs::create_directories(dir); }
  ~Folder() { fs::remove_all(dir); }
  std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

std::string make_pdf(const Folder& tmp, const std::string& name, int pages) {
  PdfCreator c;
  for (int i = 1; i <= pages; ++i) {
    Page p;
    p.number = i;
    p.items.push_back(TextRun{500, 500, 6000, 300, "Sheet" + std::to_string(i), Font{}, Justify::Left, 0});
    c.add_page(p, pages);
  }
  c.write(tmp / name);
  return tmp / name;
}

std::string text_of(const std::string& pdf) {
  std::string out;
  FILE* f = popen(("pdftotext '" + pdf + "' - 2>/dev/null").c_str(), "r");
  if (!f) return out;
  char buf[4096];
  while (size_t k = fread(buf, 1, sizeof buf, f)) out.append(buf, k);
  pclose(f);
  return out;
}

}  // namespace

TEST(PdfReadWhole, TheDocumentNoLongerNeedsItsFile) {
  Folder tmp;
  const std::string file = make_pdf(tmp, "a.pdf", 3);
  PdfDocument doc = PdfDocument::read_whole(file);
  // The file overwritten and gone: a document still reading from it would fail to write.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(fs::file_size(tmp / "a.pdf") + 10, 'x');
  fs::remove(file);
  EXPECT_EQ(doc.page_count(), 3);
  PdfInfo info;
  info.title = "Whole";
  doc.set_info(info);
  doc.write(tmp / "out.pdf");
  PdfDocument again = PdfDocument::read(tmp / "out.pdf");
  EXPECT_EQ(again.page_count(), 3);
  EXPECT_EQ(again.info().title, "Whole");
  const std::string text = text_of(tmp / "out.pdf");
  for (const char* sheet : {"Sheet1", "Sheet2", "Sheet3"}) EXPECT_NE(text.find(sheet), std::string::npos) << text;
}

TEST(PdfReadWhole, FilesThatCannotBeReadFailAsReadFails) {
  Folder tmp;
  std::ofstream(tmp / "empty.pdf");
  std::ofstream(tmp / "text.pdf") << "not a PDF at all";
  for (const char* name : {"missing.pdf", "empty.pdf", "text.pdf"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(PdfDocument::read_whole(tmp / name), PdfError);
  }
  PdfDocument doc = PdfDocument::read(make_pdf(tmp, "plain.pdf", 2));
  doc.encrypt("user-pw", "owner-pw", PdfPermissions{}, 256);
  doc.write(tmp / "locked.pdf");
  EXPECT_THROW(PdfDocument::read_whole(tmp / "locked.pdf"), PdfPasswordError);
  EXPECT_THROW(PdfDocument::read_whole(tmp / "locked.pdf", "wrong"), PdfPasswordError);
  EXPECT_EQ(PdfDocument::read_whole(tmp / "locked.pdf", "user-pw").page_count(), 2);
}

}  // namespace report_pdf_read_whole_test
