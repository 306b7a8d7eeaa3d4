#pragma once
// Page files: each finished page of a run stored in a file of its own, in a compact
// binary form of the page's display list, so that the previewer, the printer and the PDF
// writer can read the pages after the run without holding them all in memory.
//
// The run's page queue is the list of these files in page order (PageFiles::files()).
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/report/page.hpp"
#include "platform/report/report.hpp"

namespace klv::report {

class PageFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void write_page_file(const std::string& path, const Page& page);  // throws PageFileError
Page read_page_file(const std::string& path);                      // throws PageFileError
// The same from and to bytes in memory.
std::string encode_page(const Page& page);
Page decode_page(const std::string& bytes);  // throws PageFileError

// Creates a new, empty page file in `folder` for the `page`-th stored page and returns its
// path. The name is made from the process, the clock and the page number; the file is
// created exclusively, so an existing file (another report's page) is never overwritten:
// on a clash a suffix is added until the name is free. Throws PageFileError when the
// folder cannot take a new file.
std::string create_temp_page_file(const std::string& folder, Long page);

// The folder for temporary page files (TMPDIR, else /tmp).
std::string temp_folder();

// A new folder of one run's working files in temp_folder(), private to the user (mode
// 0700, "klvrun-" and a unique tail); empty when it cannot be made. The run removes it.
std::string make_run_folder();

// A page sink that writes every finished page to a page file. The naming hook is called
// once for each page stored, with the running count of stored pages (1, 2, ...), and
// returns the path to write; without a hook, create_temp_page_file(temp_folder(), n).
class PageFiles : public PageSink {
 public:
  using Namer = std::function<std::string(Long page)>;
  explicit PageFiles(Namer namer = {});

  void take(Page&& page) override;
  const std::vector<std::string>& files() const { return files_; }
  // Deletes every listed file from the disk (failures are skipped) and empties the list.
  void remove_files();

 private:
  Namer namer_;
  std::vector<std::string> files_;
};

}  // namespace klv::report
