#pragma once
// Printing a run's pages: the pages are written to one PDF file and handed to a printer.
//
//   CupsPrinter printer(chosen);                      // a CUPS destination ("" = default)
//   print_pages(pages.files(), printer, {report.title, report.copies, report.collate});
//
// Copies: a printer that makes copies itself gets the pages once with the copy count;
// for one that cannot, the pages are repeated in the file (1 2 3 1 2 3 collated, 1 1 2 2
// 3 3 not), as handle_copies() lists them.
//
// The last drawn pages: print_pages keeps the PDF it drew, when it holds each page of the
// list once (the printer made the copies, or there was one copy), as the process's one
// "last drawn pages" entry. A PDF made next from exactly the same page files (the same
// files in the same order, each unchanged since it was drawn, the same page count for
// "page N of M") takes those pages instead of drawing them again:
//
//   if (auto drawn = find_drawn_pages(files, static_cast<Long>(files.size())))
//     use(drawn->path());                             // the file stays while `drawn` lives
//
// A page file counts as unchanged when its size, its modification time and a hash of its
// bytes are as they were when the page was read for drawing. The entry's file is removed
// when the entry is replaced or forgotten, or at exit (once the last holder lets go).
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/page.hpp"

namespace klv::report {

class PrintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PrintJob {
  std::string title;   // the print job's name
  int copies = 1;
  bool collate = false;
};

class Printer {
 public:
  virtual ~Printer() = default;
  virtual std::string name() const = 0;
  // The printer makes the copies of a job itself.
  virtual bool makes_copies() const = 0;
  // Prints a PDF file; answers the job's id. Throws PrintError.
  virtual int print_file(const std::string& pdf_path, const PrintJob& job) = 0;
};

// A CUPS destination ("name" or "name/instance"; empty: the default destination).
class CupsPrinter : public Printer {
 public:
  explicit CupsPrinter(std::string destination = {});
  std::string name() const override { return destination_; }
  bool makes_copies() const override { return true; }  // "copies" is a job option
  int print_file(const std::string& pdf_path, const PrintJob& job) override;

  // The destinations CUPS knows ("name" or "name/instance"), and the default one ("" when
  // there is none).
  static std::vector<std::string> destinations();
  static std::string default_destination();

 private:
  std::string destination_;
};

// Asks for a printer through the window layer's printer dialog, starting at `printer`
// (empty: CUPS's default destination). Answers the chosen CUPS printer and leaves its
// name in `printer`; nullptr, with `printer` as it was, when the user cancelled.
std::unique_ptr<Printer> choose_printer(std::string& printer, std::string_view title = "Report Destination");

// A printer that keeps each job's PDF as a file in a folder ("job-1.pdf", "job-2.pdf"...):
// for tests, and for printing to a file.
class FilePrinter : public Printer {
 public:
  struct Job {
    std::string path;
    PrintJob job;
  };
  explicit FilePrinter(std::string folder, std::string name = "File", bool makes_copies = false);
  std::string name() const override { return name_; }
  bool makes_copies() const override { return makes_copies_; }
  int print_file(const std::string& pdf_path, const PrintJob& job) override;
  const std::vector<Job>& jobs() const { return jobs_; }

 private:
  std::string folder_, name_;
  bool makes_copies_;
  std::vector<Job> jobs_;
};

// The page list that yields `copies` copies when printed once: the whole list repeated
// (collated) or each page repeated in place. Copies below 1 count as 1.
std::vector<std::string> handle_copies(const std::vector<std::string>& page_files, int copies, bool collate);

// Prints the pages read from their page files; answers the printer's job id. Nothing is
// printed for an empty list (answer 0). Throws PrintError when the file cannot be made or
// the printer refuses it.
int print_pages(const std::vector<std::string>& page_files, Printer& printer, const PrintJob& job);

// ---- the last drawn pages ----------------------------------------------------------------

// What a page file was when it was read: its size, modification time (nanoseconds) and a
// hash of its bytes. A file that cannot be read has no stamp (`valid` false), and a stamp
// that is not valid never equals another.
struct PageFileStamp {
  bool valid = false;
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::uint64_t hash = 0;
  bool operator==(const PageFileStamp& o) const {
    return valid && o.valid && size == o.size && mtime_ns == o.mtime_ns && hash == o.hash;
  }
};
// The stamp of a page file as it is now.
PageFileStamp stamp_page_file(const std::string& path);
// Reads a page file and gives its stamp from the same bytes. Throws PageFileError.
Page read_page_file_stamped(const std::string& path, PageFileStamp& stamp);

// A PDF file of drawn pages; the file is removed when the last holder lets it go.
class DrawnPdf {
 public:
  DrawnPdf(std::string path, Long pages) : path_(std::move(path)), pages_(pages) {}
  ~DrawnPdf();
  DrawnPdf(const DrawnPdf&) = delete;
  DrawnPdf& operator=(const DrawnPdf&) = delete;
  const std::string& path() const { return path_; }
  Long pages() const { return pages_; }  // one for each page file

 private:
  std::string path_;
  Long pages_;
};

// Makes `pdf` (handed over: the entry removes it) the last drawn pages: the pages of
// `page_files` in order, each once, drawn with `page_count` as "page N of M" and read when
// the files had `stamps` (one for each file). Replaces (and removes) the entry before. A
// list and stamps of different lengths keep nothing and remove `pdf`.
void keep_drawn_pages(std::vector<std::string> page_files, std::vector<PageFileStamp> stamps, Long page_count,
                      std::string pdf);
// The last drawn pages when they are exactly `page_files` as the files are now, drawn with
// `page_count`; nullptr otherwise.
std::shared_ptr<const DrawnPdf> find_drawn_pages(const std::vector<std::string>& page_files, Long page_count);
// Writes the last drawn pages to `path` when they match as find_drawn_pages() says, with
// the page count of the list; false (nothing written) when they do not or the copy failed.
bool copy_drawn_pages(const std::vector<std::string>& page_files, const std::string& path);
// Forgets the entry (its file goes); with a list, only when the entry names one of its files.
void forget_drawn_pages();
void forget_drawn_pages(const std::vector<std::string>& page_files);
// How many times find_drawn_pages() (and copy_drawn_pages()) answered with the drawn pages
// since the process started: for tests and measures.
std::uint64_t drawn_pages_taken();

}  // namespace klv::report
