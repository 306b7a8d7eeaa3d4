// Attachments kept as copies in the company's attachments folder: the file copied in under
// its record id (never through a link), and the stored path of a row.
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "klvdata/files/IMAGES.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvmisc {

namespace fs = std::filesystem;

namespace {
// The file's own name, whichever separator the path was written with.
std::string base_name(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string attachments_root() { return (fs::path(klv::rt::clip(klvdata::DATAPATH.str())) / "attachments").string(); }

struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

bool is_link_at(int dir, const std::string& name) {
  struct stat st {};
  return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

std::string link_refusal(const std::string& path) {
  return "\"" + path + "\" in the attachments folder is a link to somewhere else. Attachments are never read or " +
         "written through links; remove the link.";
}

// The record's folder, opened without following a link; created when `create`. -1 with
// `why` set for a link, -1 with `why` empty when it does not exist or cannot be made.
int open_record_folder(unsigned long id, bool create, std::string& why) {
  const std::string root = attachments_root();
  std::error_code ec;
  if (create) fs::create_directories(root, ec);
  Fd root_fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root_fd.fd < 0) return -1;
  const std::string name = std::to_string(id);
  if (create && ::mkdirat(root_fd.fd, name.c_str(), 0755) != 0 && errno != EEXIST) return -1;
  const int fd = ::openat(root_fd.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && is_link_at(root_fd.fd, name)) why = link_refusal((fs::path(root) / name).string());
  return fd;
}

}  // namespace

bool CopyOpenFile(int in, int out) {
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

std::string AttachmentFolder(unsigned long recordId) {
  return (fs::path(attachments_root()) / std::to_string(recordId)).string();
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
  const std::string name = fs::path(target).filename().string();
  // The company's own database is never read here: closing it would let go the locks the
  // engine holds on it for this station's connection.
  if (klv::db::Database::is_own_file(source)) {
    klv::ui::message("The attachment " + fs::path(source).filename().string() +
                         " was not stored: it is the company's own data file, which the stations keep open.",
                     "Attachments", klv::ui::MessageIcon::Exclamation);
    return false;
  }
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat src {};
  if (in.fd < 0 || ::fstat(in.fd, &src) != 0 || !S_ISREG(src.st_mode)) return false;

  std::string why;
  Fd dir(open_record_folder(klvdata::IMG.RecordID, true, why));
  struct stat old {};
  if (dir.fd >= 0 && ::fstatat(dir.fd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(old.st_mode)) why = link_refusal(target);
    else if (old.st_dev == src.st_dev && old.st_ino == src.st_ino) return true;  // the stored copy itself
  }
  if (!why.empty()) {
    klv::ui::message("The attachment " + name + " was not stored: " + why, "Attachments",
                     klv::ui::MessageIcon::Exclamation);
    return false;
  }
  if (dir.fd < 0) return false;

  // A new file in the record's folder, which then takes the name's place.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = ".store-" + std::to_string(::getpid()) + "-" + std::to_string(::random() % 1000000);
    Fd out(::openat(dir.fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool ok = CopyOpenFile(in.fd, out.fd) && ::close(out.release()) == 0 &&
                    ::renameat(dir.fd, temp.c_str(), dir.fd, name.c_str()) == 0;
    if (!ok) ::unlinkat(dir.fd, temp.c_str(), 0);
    return ok;
  }
  return false;
}

int OpenStoredImageFile(std::string& why) {
  why.clear();
  const std::string stored = StoredImageFile();
  if (stored.empty()) return -1;
  Fd dir(open_record_folder(klvdata::IMG.RecordID, false, why));
  if (dir.fd < 0) return -1;
  const std::string name = fs::path(stored).filename().string();
  Fd in(::openat(dir.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (in.fd < 0) {
    if (is_link_at(dir.fd, name)) why = link_refusal(stored);
    return -1;
  }
  struct stat st {};
  if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return in.release();
}

}  // namespace klvmisc
