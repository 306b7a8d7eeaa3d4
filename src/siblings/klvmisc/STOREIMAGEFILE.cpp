#include "siblings/klvmisc/STOREIMAGEFILE.hpp"

#include <filesystem>

#include "klvdata/files/IMAGES.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"

namespace klvmisc {

namespace fs = std::filesystem;

namespace {
// The file's own name, whichever separator the path was written with.
std::string base_name(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}
}  // namespace

std::string AttachmentFolder(unsigned long recordId) {
  return (fs::path(klv::rt::clip(klvdata::DATAPATH.str())) / "attachments" / std::to_string(recordId)).string();
}

std::string StoredImageFile() {
  const std::string name = base_name(klv::rt::clip(klvdata::IMG.FileName.str()));
  if (name.empty() || name == "." || name == "..") return {};
  return (fs::path(AttachmentFolder(klvdata::IMG.RecordID)) / name).string();
}

bool STOREIMAGEFILE() {
  if (!klv::rt::clip(klvdata::IMG.IDRange.str()).empty()) return StoreImageRange();
  const std::string source = klv::rt::clip(klvdata::IMG.FileName.str());
  const std::string target = StoredImageFile();
  if (target.empty()) return false;
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) return false;
  if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) return true;
  fs::create_directories(fs::path(target).parent_path(), ec);
  if (ec) return false;
  return fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec) && !ec;
}

}  // namespace klvmisc
