#include "siblings/klvmisc/EXTRACTIMAGEFILE.hpp"

#include <stdlib.h>

#include <filesystem>

#include "klvdata/files/IMAGES.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"

namespace klvmisc {

namespace fs = std::filesystem;

void EXTRACTIMAGEFILE() {
  klvdata::PDFFILENAME = "";
  const std::string stored = StoredImageFile();
  std::error_code ec;
  if (stored.empty() || !fs::is_regular_file(stored, ec)) return;
  std::string temp = klv::rt::clip(klvdata::GLO::TempPath.str());
  if (temp.empty()) temp = fs::temp_directory_path(ec).string();
  // A folder of its own, so the copy keeps the file's name and clashes with nothing.
  std::string pattern = (fs::path(temp) / "klvattXXXXXX").string();
  if (!::mkdtemp(pattern.data())) return;
  const fs::path target = fs::path(pattern) / fs::path(stored).filename();
  if (!fs::copy_file(stored, target, fs::copy_options::overwrite_existing, ec) || ec) return;
  if (target.string().size() > sizeof(klvdata::PDFFILENAME)) return;  // too long to hand over
  klvdata::PDFFILENAME = target.string();
}

}  // namespace klvmisc
