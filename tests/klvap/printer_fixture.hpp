#pragma once
// Printouts caught in files for the library's tests that print: the library's printer
// (previewkit's process printer) replaced by a file printer that keeps each job as a PDF in
// `root / "printed"`, the PDF folder (PDFPATH) at `root / "pdf"` and the temporary folder
// (TMPDIR) at `root / "tmp"`; all put back by `restore`. And the text of a PDF as
// pdftotext -layout gives it (and, from support/pdf_words.hpp, its words' heights). It needs
// nothing above the siblings (the previewer kit's printer, the data library's PDFPATH), so
// the siblings' tests use it too.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/print.hpp"
#include "siblings/previewkit/previewkit.hpp"
#include "support/pdf_words.hpp"

namespace klv_test {

// The report fonts a user may choose that the printouts are tried in: the layout's own (no
// face), the demo's users' (Liberation Sans 9, Courier New 10), the widest families (Times
// New Roman, Verdana) and faces taller than the layouts' (URW Bookman, URW Gothic).
struct UserReportFont {
  const char* face;
  int size;
};
inline const std::vector<UserReportFont>& user_report_fonts() {
  static const std::vector<UserReportFont> fonts = {{"", 0},           {"Liberation Sans", 9}, {"Courier New", 10},
                                                    {"Times New Roman", 10}, {"Verdana", 10}, {"URW Bookman", 10},
                                                    {"URW Gothic", 10}};
  return fonts;
}

// The user's report font made `font` (the user's row is on file): the printouts that follow
// print in it.
inline void use_report_font(const std::string& user, const UserReportFont& font) {
  klvdata::USERFILE.clear();
  klvdata::USR.UserID = user;
  if (klvdata::USERFILE.get(klvdata::USERFILE.KeyUserID) != 0) throw std::runtime_error("no user " + user);
  klvdata::USR.ReportFontName = font.face;
  klvdata::USR.ReportFontSize = font.size;
  if (klvdata::USERFILE.put() != 0) throw std::runtime_error("the font of user " + user + " was not written");
}

// The PDF's text as pdftotext -layout gives it ("" when it cannot be read).
inline std::string pdf_layout_text(const std::filesystem::path& path) {
  std::string out;
  const std::string cmd = "pdftotext -layout '" + path.string() + "' - 2>/dev/null";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  pclose(f);
  return out;
}

// The text with each run of blanks made one blank.
inline std::string squeeze_blanks(const std::string& text) {
  std::string s;
  for (char c : text)
    if (c != ' ' || s.empty() || s.back() != ' ') s += c;
  return s;
}

class PrintedToFiles {
 public:
  std::shared_ptr<klv::report::FilePrinter> printer;

  // `makes_copies`: whether the file printer makes a job's copies itself (else the pages
  // come repeated).
  void install(const std::filesystem::path& root, bool makes_copies = false) {
    namespace fs = std::filesystem;
    fs::create_directories(root / "printed");
    printer = std::make_shared<klv::report::FilePrinter>((root / "printed").string(), "File", makes_copies);
    auto& p = previewkit::process_printer();
    saved_ = p;  // destination, copies, collation and device, all put back by restore
    p.open = [pr = printer](const std::string&) -> std::unique_ptr<klv::report::Printer> {
      struct Shared : klv::report::Printer {
        std::shared_ptr<klv::report::FilePrinter> p;
        std::string name() const override { return p->name(); }
        bool makes_copies() const override { return p->makes_copies(); }
        int print_file(const std::string& f, const klv::report::PrintJob& j) override { return p->print_file(f, j); }
      };
      auto s = std::make_unique<Shared>();
      s->p = pr;
      return s;
    };
    fs::create_directories(root / "pdf");
    fs::create_directories(root / "tmp");
    old_tmp_.clear();
    if (const char* t = getenv("TMPDIR")) old_tmp_ = t;
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    old_pdf_path_ = klvdata::PDFPATH.str();
    klvdata::PDFPATH = (root / "pdf").string();
    installed_ = true;
  }

  void restore() {
    if (!installed_) return;
    previewkit::process_printer() = saved_;
    if (old_tmp_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", old_tmp_.c_str(), 1);
    klvdata::PDFPATH = old_pdf_path_;
    installed_ = false;
  }

 private:
  previewkit::ProcessPrinter saved_;
  std::string old_tmp_;
  std::string old_pdf_path_;
  bool installed_ = false;
};

}  // namespace klv_test
