// The stored file of an attachment copied to the temporary folder for opening, its path
// left in PDFFILENAME; a stored file reached through a link is not copied.
#include "siblings/klvmisc/EXTRACTIMAGEFILE.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "klvdata/files/IMAGES.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"

namespace klvmisc {

namespace fs = std::filesystem;

void EXTRACTIMAGEFILE(bool tell) {
  klvdata::PDFFILENAME = "";
  std::string why;
  const int in = OpenStoredImageFile(why);
  if (in < 0) {
    if (tell && !why.empty())
      klv::ui::message("The attachment was not opened: " + why, "Attachments", klv::ui::MessageIcon::Exclamation);
    return;
  }
  const std::string stored = StoredImageFile();
  std::error_code ec;
  std::string temp = klv::rt::clip(klvdata::GLO::TempPath.str());
  if (temp.empty()) temp = fs::temp_directory_path(ec).string();
  // A folder of its own, so the copy keeps the file's name and clashes with nothing.
  std::string pattern = (fs::path(temp) / "klvattXXXXXX").string();
  const fs::path target = ::mkdtemp(pattern.data()) ? fs::path(pattern) / fs::path(stored).filename() : fs::path();
  bool ok = false;
  if (!target.empty() && target.string().size() <= sizeof(klvdata::PDFFILENAME)) {
    // Readable by the user only: the copy is a private one.
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out >= 0) {
      ok = CopyOpenFile(in, out);
      ok = ::close(out) == 0 && ok;
      if (!ok) fs::remove(target, ec);
    }
  }
  ::close(in);
  if (ok) klvdata::PDFFILENAME = target.string();
}

}  // namespace klvmisc
