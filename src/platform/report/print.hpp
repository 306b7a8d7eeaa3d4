#pragma once
// Printing a run's pages: the pages are written to one PDF file and handed to a printer.
//
//   CupsPrinter printer(chosen);                      // a CUPS destination ("" = default)
//   print_pages(pages.files(), printer, {report.title, report.copies, report.collate});
//
// Copies: a printer that makes copies itself gets the pages once with the copy count;
// for one that cannot, the pages are repeated in the file (1 2 3 1 2 3 collated, 1 1 2 2
// 3 3 not), as handle_copies() lists them.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace klv::report
