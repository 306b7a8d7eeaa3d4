#include "klvap/invoices/AttachmentDragSource.hpp"

#include <stdlib.h>

#include <filesystem>
#include <mutex>

#include "klvdata/files/IMAGES.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/EXTRACTIMAGEFILE.hpp"

namespace klvap::invoice_form {

namespace fs = std::filesystem;
using klv::rt::clip;

namespace {

// The process's own folder for dragged files (mode 0700, made once).
fs::path DragFolder() {
  static std::mutex lock;
  static fs::path folder;
  std::lock_guard g(lock);
  if (folder.empty() || !fs::is_directory(folder)) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "klvdragXXXXXX").string();
    if (::mkdtemp(pattern.data())) folder = pattern;
  }
  return folder;
}

}  // namespace

std::string SafeDragName(const std::string& path) {
  const auto at = path.find_last_of("\\/");
  std::string name = at == std::string::npos ? path : path.substr(at + 1);
  for (std::size_t p; (p = name.find("..")) != std::string::npos;) name.erase(p, 2);
  while (!name.empty() && (name[0] == '-' || name[0] == '.' || name[0] == ' ')) name.erase(0, 1);
  return name.empty() ? std::string("attachment") : name;
}

std::string AttachmentDragSource::GetDragFile() {
  klvmisc::EXTRACTIMAGEFILE(false);
  const std::string extracted = clip(klvdata::PDFFILENAME);
  if (extracted.empty()) return {};
  const fs::path folder = DragFolder();
  if (folder.empty()) return {};
  const fs::path target = folder / SafeDragName(clip(klvdata::IMG.FileName));
  std::error_code ec;
  fs::remove(target, ec);
  fs::rename(extracted, target, ec);
  if (ec) {
    ec.clear();
    fs::copy_file(extracted, target, fs::copy_options::overwrite_existing, ec);
    if (ec) return {};
    fs::remove(extracted, ec);
  }
  return target.string();
}

HRESULT AttachmentDataObject::PutFile(const std::string& path) {
  Kill();
  Init();
  FORMATETC format;
  format.cfFormat = CF_TEXT;
  format.dwAspect = DVASPECT_CONTENT;
  format.lindex = -1;
  format.tymed = TYMED_HGLOBAL;
  STGMEDIUM medium;
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = std::make_shared<std::vector<std::uint8_t>>(path.begin(), path.end());
  medium.hGlobal->push_back(0);
  return SetData(format, medium, true);
}

}  // namespace klvap::invoice_form
