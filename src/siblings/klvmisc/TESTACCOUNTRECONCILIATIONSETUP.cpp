// Whether a reconciliation export file name can be written, answered as one word.
#include "siblings/klvmisc/TESTACCOUNTRECONCILIATIONSETUP.hpp"

#include <filesystem>

namespace klvmisc {

namespace fs = std::filesystem;

// The checks run from the text itself to the disk, and the first that fails gives the answer, so a
// name with two faults is told only the earlier one.
std::string TESTACCOUNTRECONCILIATIONSETUP(std::string_view fileName) {
  std::size_t b = 0, e = fileName.size();
  while (b < e && fileName[b] == ' ') ++b;
  while (e > b && (fileName[e - 1] == ' ' || fileName[e - 1] == '\0')) --e;
  const std::string name(fileName.substr(b, e - b));
  if (name.empty()) return "NoFilename";
  // The bytes are taken as unsigned, so those above 127, as in accented UTF-8 letters, are not
  // mistaken for control characters.
  for (unsigned char c : name)
    if (c < 32 || c == 127 || std::string_view("<>\"|?*\\").find(static_cast<char>(c)) != std::string_view::npos)
      return "Invalid";
  if (name.front() != '/') return "Invalid";
  // With an error code the folder tests answer false on a failure instead of throwing.
  std::error_code ec;
  if (name.back() == '/' || fs::is_directory(name, ec)) return "NoFilename";
  const fs::path path(name);
  if (!fs::is_directory(path.parent_path(), ec)) return "BadFolder";
  const std::string leaf = path.filename().string();
  const auto dot = leaf.find_last_of('.');
  // A dot counts only with text on both sides: "jan.csv" passes, while ".csv", "jan." and "jan"
  // are answered with AddExtension.
  if (dot == std::string::npos || dot == 0 || dot + 1 == leaf.size()) return "AddExtension";
  return "OK";
}

}  // namespace klvmisc
