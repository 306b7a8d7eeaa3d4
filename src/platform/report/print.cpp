#include "platform/report/print.hpp"

#include <cups/cups.h>
#include <unistd.h>

#include <filesystem>

#include "platform/report/page_file.hpp"
#include "platform/report/render.hpp"
#include "platform/ui/dialogs.hpp"

namespace klv::report {
namespace fs = std::filesystem;

namespace {

// A temporary PDF file removed when the object goes.
class TempPdf {
 public:
  TempPdf() {
    std::string pattern = (fs::path(temp_folder()) / "klvprintXXXXXX.pdf").string();
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) throw PrintError("cannot create a temporary file for printing");
    close(fd);
    path_ = pattern;
  }
  ~TempPdf() {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  TempPdf(const TempPdf&) = delete;
  TempPdf& operator=(const TempPdf&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

// ---- CUPS ------------------------------------------------------------------------------

CupsPrinter::CupsPrinter(std::string destination) : destination_(std::move(destination)) {
  if (destination_.empty()) destination_ = default_destination();
}

std::vector<std::string> CupsPrinter::destinations() {
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests(&dests);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    std::string name = dests[i].name;
    if (dests[i].instance) name += std::string("/") + dests[i].instance;
    out.push_back(std::move(name));
  }
  cupsFreeDests(n, dests);
  return out;
}

std::string CupsPrinter::default_destination() {
  cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (!d) return {};
  std::string name = d->name;
  if (d->instance) name += std::string("/") + d->instance;
  cupsFreeDests(1, d);
  return name;
}

int CupsPrinter::print_file(const std::string& pdf_path, const PrintJob& job) {
  if (destination_.empty()) throw PrintError("No printer is set up to print to.");
  std::string name = destination_, instance;
  if (auto slash = name.find('/'); slash != std::string::npos) {
    instance = name.substr(slash + 1);
    name.resize(slash);
  }
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), instance.empty() ? nullptr : instance.c_str());
  if (!dest) throw PrintError("The printer \"" + destination_ + "\" is not available: " + cupsLastErrorString());
  int n = 0;
  cups_option_t* options = nullptr;
  // The destination's own settings (an instance's saved options) first.
  for (int i = 0; i < dest->num_options; ++i)
    n = cupsAddOption(dest->options[i].name, dest->options[i].value, n, &options);
  const int copies = job.copies < 1 ? 1 : job.copies;
  n = cupsAddOption("copies", std::to_string(copies).c_str(), n, &options);
  if (copies > 1) {
    n = cupsAddOption("multiple-document-handling",
                      job.collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies",
                      n, &options);
    n = cupsAddOption("Collate", job.collate ? "True" : "False", n, &options);
  }
  n = cupsAddOption("document-format", "application/pdf", n, &options);
  const int id = cupsPrintFile(name.c_str(), pdf_path.c_str(), job.title.empty() ? "Report" : job.title.c_str(), n, options);
  cupsFreeOptions(n, options);
  cupsFreeDests(1, dest);
  if (id <= 0) throw PrintError("The printer \"" + destination_ + "\" refused the report: " + cupsLastErrorString());
  return id;
}

std::unique_ptr<Printer> choose_printer(std::string& printer, std::string_view title) {
  std::string choice = printer.empty() ? CupsPrinter::default_destination() : printer;
  if (!ui::printer_dialog(choice, title)) return nullptr;
  printer = choice;
  return std::make_unique<CupsPrinter>(choice);
}

// ---- file printer --------------------------------------------------------------------------

FilePrinter::FilePrinter(std::string folder, std::string name, bool makes_copies)
    : folder_(std::move(folder)), name_(std::move(name)), makes_copies_(makes_copies) {}

int FilePrinter::print_file(const std::string& pdf_path, const PrintJob& job) {
  const int id = static_cast<int>(jobs_.size()) + 1;
  const std::string target = (fs::path(folder_) / ("job-" + std::to_string(id) + ".pdf")).string();
  std::error_code ec;
  fs::copy_file(pdf_path, target, fs::copy_options::overwrite_existing, ec);
  if (ec) throw PrintError("cannot print to " + target + ": " + ec.message());
  jobs_.push_back({target, job});
  return id;
}

// ---- copies and the run's pages ---------------------------------------------------------------

std::vector<std::string> handle_copies(const std::vector<std::string>& page_files, int copies, bool collate) {
  if (copies < 1) copies = 1;
  std::vector<std::string> out;
  out.reserve(page_files.size() * static_cast<std::size_t>(copies));
  if (collate) {
    for (int c = 0; c < copies; ++c) out.insert(out.end(), page_files.begin(), page_files.end());
  } else {
    for (const auto& f : page_files)
      for (int c = 0; c < copies; ++c) out.push_back(f);
  }
  return out;
}

int print_pages(const std::vector<std::string>& page_files, Printer& printer, const PrintJob& job) {
  if (page_files.empty()) return 0;
  TempPdf pdf;
  PrintJob sent = job;
  try {
    // "Page N of M" counts the run's pages, not the pages of the copies.
    const Long count = static_cast<Long>(page_files.size());
    PdfWriter writer(pdf.path());
    if (printer.makes_copies()) {
      for (const auto& f : page_files) writer.add(read_page_file(f), count);
    } else {
      for (const auto& f : handle_copies(page_files, job.copies, job.collate)) writer.add(read_page_file(f), count);
      sent.copies = 1;
    }
    writer.finish();
  } catch (const std::exception& e) {
    throw PrintError(std::string("cannot prepare the pages for printing: ") + e.what());
  }
  return printer.print_file(pdf.path(), sent);
}

}  // namespace klv::report
