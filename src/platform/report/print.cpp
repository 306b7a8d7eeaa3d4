// Printing a run's pages: one temporary PDF of the pages handed to a CUPS destination (or
// to a file printer for tests), with the job's copies and collation.
#include "platform/report/print.hpp"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "platform/report/loaded_library.hpp"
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
    if (!path_.empty()) fs::remove(path_, ec);
  }
  TempPdf(const TempPdf&) = delete;
  TempPdf& operator=(const TempPdf&) = delete;
  const std::string& path() const { return path_; }
  // The file is the caller's from now on: it is not removed.
  std::string release() {
    std::string p = std::move(path_);
    path_.clear();
    return p;
  }

 private:
  std::string path_;
};

// The CUPS functions printing uses, from libcups loaded on the first use
// (platform/report/loaded_library.hpp).
struct CupsApi {
  decltype(&cupsGetDests) get_dests;
  decltype(&cupsGetNamedDest) get_named_dest;
  decltype(&cupsFreeDests) free_dests;
  decltype(&cupsAddOption) add_option;
  decltype(&cupsFreeOptions) free_options;
  decltype(&cupsPrintFile) print_file;
  decltype(&cupsLastErrorString) last_error_string;
};

// Throws PrintError when libcups cannot be loaded (a later call tries again).
const CupsApi& cups() {
  static const CupsApi api = [] {
    try {
      const LoadedLibrary lib("libcups.so.2");
      return CupsApi{lib.function<decltype(&cupsGetDests)>("cupsGetDests"),
                     lib.function<decltype(&cupsGetNamedDest)>("cupsGetNamedDest"),
                     lib.function<decltype(&cupsFreeDests)>("cupsFreeDests"),
                     lib.function<decltype(&cupsAddOption)>("cupsAddOption"),
                     lib.function<decltype(&cupsFreeOptions)>("cupsFreeOptions"),
                     lib.function<decltype(&cupsPrintFile)>("cupsPrintFile"),
                     lib.function<decltype(&cupsLastErrorString)>("cupsLastErrorString")};
    } catch (const std::runtime_error& e) {
      throw PrintError(std::string("Printing is not available: ") + e.what());
    }
  }();
  return api;
}

// The functions, or null when libcups cannot be loaded.
const CupsApi* cups_if_loaded() {
  try {
    return &cups();
  } catch (const PrintError&) {
    return nullptr;
  }
}

}  // namespace

// ---- CUPS ------------------------------------------------------------------------------

CupsPrinter::CupsPrinter(std::string destination) : destination_(std::move(destination)) {
  if (destination_.empty()) destination_ = default_destination();
}

std::vector<std::string> CupsPrinter::destinations() {
  const CupsApi* api = cups_if_loaded();
  if (api == nullptr) return {};  // without libcups there is no printer to list
  const CupsApi& c = *api;
  cups_dest_t* dests = nullptr;
  const int n = c.get_dests(&dests);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    std::string name = dests[i].name;
    if (dests[i].instance) name += std::string("/") + dests[i].instance;
    out.push_back(std::move(name));
  }
  c.free_dests(n, dests);
  return out;
}

std::string CupsPrinter::default_destination() {
  const CupsApi* api = cups_if_loaded();
  if (api == nullptr) return {};
  const CupsApi& c = *api;
  cups_dest_t* d = c.get_named_dest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (!d) return {};
  std::string name = d->name;
  if (d->instance) name += std::string("/") + d->instance;
  c.free_dests(1, d);
  return name;
}

int CupsPrinter::print_file(const std::string& pdf_path, const PrintJob& job) {
  if (destination_.empty()) throw PrintError("No printer is set up to print to.");
  std::string name = destination_, instance;
  if (auto slash = name.find('/'); slash != std::string::npos) {
    instance = name.substr(slash + 1);
    name.resize(slash);
  }
  const CupsApi& c = cups();
  cups_dest_t* dest = c.get_named_dest(CUPS_HTTP_DEFAULT, name.c_str(), instance.empty() ? nullptr : instance.c_str());
  if (!dest) throw PrintError("The printer \"" + destination_ + "\" is not available: " + c.last_error_string());
  int n = 0;
  cups_option_t* options = nullptr;
  // The destination's own settings (an instance's saved options) first.
  for (int i = 0; i < dest->num_options; ++i)
    n = c.add_option(dest->options[i].name, dest->options[i].value, n, &options);
  const int copies = job.copies < 1 ? 1 : job.copies;
  n = c.add_option("copies", std::to_string(copies).c_str(), n, &options);
  if (copies > 1) {
    n = c.add_option("multiple-document-handling",
                     job.collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies",
                     n, &options);
    n = c.add_option("Collate", job.collate ? "True" : "False", n, &options);
  }
  n = c.add_option("document-format", "application/pdf", n, &options);
  const int id = c.print_file(name.c_str(), pdf_path.c_str(), job.title.empty() ? "Report" : job.title.c_str(), n, options);
  c.free_options(n, options);
  c.free_dests(1, dest);
  if (id <= 0) throw PrintError("The printer \"" + destination_ + "\" refused the report: " + c.last_error_string());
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
  // The file holds each page once when the printer makes the copies or there is one copy:
  // then it is kept as the last drawn pages.
  const bool once = printer.makes_copies() || job.copies <= 1;
  std::vector<PageFileStamp> stamps;
  // "Page N of M" counts the run's pages, not the pages of the copies.
  const Long count = static_cast<Long>(page_files.size());
  try {
    PdfWriter writer(pdf.path());
    if (once) {
      stamps.resize(page_files.size());
      for (std::size_t i = 0; i < page_files.size(); ++i)
        writer.add(read_page_file_stamped(page_files[i], stamps[i]), count);
    } else {
      for (const auto& f : handle_copies(page_files, job.copies, job.collate)) writer.add(read_page_file(f), count);
    }
    if (!printer.makes_copies()) sent.copies = 1;
    writer.finish();
  } catch (const std::exception& e) {
    throw PrintError(std::string("cannot prepare the pages for printing: ") + e.what());
  }
  const int id = printer.print_file(pdf.path(), sent);
  if (once) keep_drawn_pages(page_files, std::move(stamps), count, pdf.release());
  return id;
}

// ---- the last drawn pages ----------------------------------------------------------------

namespace {

PageFileStamp stamp_of(const std::string& path, std::string* bytes_out) {
  PageFileStamp s;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
  // Read whole in blocks of the size it had (a byte more, so that a file grown since is read
  // to its end), not a character at a time through a stream.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return s;
  std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return s;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  s.valid = true;
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.hash = std::hash<std::string_view>{}(bytes);
  // A file rewritten between the look at its size and the read does not pass for the old one.
  if (bytes.size() != s.size) s.valid = false;
  if (bytes_out) *bytes_out = std::move(bytes);
  return s;
}

struct DrawnEntry {
  std::vector<std::string> files;
  std::vector<PageFileStamp> stamps;
  Long page_count = 0;
  std::shared_ptr<const DrawnPdf> pdf;
};

std::mutex& drawn_mutex() {
  static std::mutex m;
  return m;
}

// The one entry of the process; destroyed (its file removed) at exit.
std::shared_ptr<const DrawnEntry>& drawn_entry() {
  static std::shared_ptr<const DrawnEntry> entry;
  return entry;
}

std::atomic<std::uint64_t> taken{0};

void replace_entry(std::shared_ptr<const DrawnEntry> next) {
  std::shared_ptr<const DrawnEntry> old;
  {
    std::lock_guard lock(drawn_mutex());
    old = std::move(drawn_entry());
    drawn_entry() = std::move(next);
  }
  // `old` goes here, outside the lock: its file is removed unless someone still holds it.
}

}  // namespace

DrawnPdf::~DrawnPdf() {
  std::error_code ec;
  if (!path_.empty()) fs::remove(path_, ec);
}

PageFileStamp stamp_page_file(const std::string& path) { return stamp_of(path, nullptr); }

Page read_page_file_stamped(const std::string& path, PageFileStamp& stamp) {
  std::string bytes;
  stamp = stamp_of(path, &bytes);
  if (!stamp.valid) return read_page_file(path);  // its own error; an unstamped page is never taken again
  return decode_page(bytes);
}

void keep_drawn_pages(std::vector<std::string> page_files, std::vector<PageFileStamp> stamps, Long page_count,
                      std::string pdf) {
  if (page_files.empty() || page_files.size() != stamps.size()) {
    std::error_code ec;
    fs::remove(pdf, ec);
    replace_entry(nullptr);
    return;
  }
  auto entry = std::make_shared<DrawnEntry>();
  entry->pdf = std::make_shared<const DrawnPdf>(std::move(pdf), static_cast<Long>(page_files.size()));
  entry->files = std::move(page_files);
  entry->stamps = std::move(stamps);
  entry->page_count = page_count;
  replace_entry(std::move(entry));
}

std::shared_ptr<const DrawnPdf> find_drawn_pages(const std::vector<std::string>& page_files, Long page_count) {
  std::shared_ptr<const DrawnEntry> entry;
  {
    std::lock_guard lock(drawn_mutex());
    entry = drawn_entry();
  }
  if (!entry || entry->page_count != page_count || entry->files != page_files) return nullptr;
  for (std::size_t i = 0; i < page_files.size(); ++i)
    if (!(stamp_page_file(page_files[i]) == entry->stamps[i])) return nullptr;
  std::error_code ec;
  if (!fs::is_regular_file(entry->pdf->path(), ec)) return nullptr;
  ++taken;
  return entry->pdf;
}

bool copy_drawn_pages(const std::vector<std::string>& page_files, const std::string& path) {
  auto drawn = find_drawn_pages(page_files, static_cast<Long>(page_files.size()));
  if (!drawn) return false;
  std::error_code ec;
  fs::copy_file(drawn->path(), path, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    fs::remove(path, ec);
    return false;
  }
  return true;
}

void forget_drawn_pages() { replace_entry(nullptr); }

void forget_drawn_pages(const std::vector<std::string>& page_files) {
  std::shared_ptr<const DrawnEntry> old;
  {
    std::lock_guard lock(drawn_mutex());
    const auto& entry = drawn_entry();
    if (!entry) return;
    const std::unordered_set<std::string_view> names(page_files.begin(), page_files.end());
    bool named = false;
    for (const auto& f : entry->files)
      if (names.count(f)) {
        named = true;
        break;
      }
    if (!named) return;
    old = std::move(drawn_entry());
    drawn_entry() = nullptr;
  }
}

std::uint64_t drawn_pages_taken() { return taken.load(); }

}  // namespace klv::report
