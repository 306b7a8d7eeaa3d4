// Text files as data files: lines as records (CR LF written, LF alone read, numbered),
// created private and put in place only when complete, removed, copied the same way,
// opened, read and appended, and the text driver held for each file object.
#include "platform/db/text_file.hpp"

#include <stdio.h>

#include <cstdlib>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <system_error>

#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/text_file_of.hpp"

namespace klv::db {

namespace fs = std::filesystem;

namespace {

// A new private file (0600) beside `target`, named after it; its descriptor, or -1.
int make_temporary(const fs::path& target, fs::path& made) {
  const fs::path parent = target.parent_path();
  // The new file lies in the target's own folder, so the later rename stays within one file
  // system. For "/d/list.txt" the pattern is "/d/.list.txt.XXXXXX"; mkstemp writes the final name
  // over the X's in place.
  std::string pattern = (parent / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());  // mode 0600 whatever the umask
  if (fd >= 0) made = pattern;
  return fd;
}

// A write may take fewer bytes than asked, so it goes on from where the last one stopped. On
// false, errno still holds the cause.
bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

std::string SystemCause(int err) {
  switch (err) {
    case 0: return {};
    case ENOENT: return "no such file or folder";
    case ENOTDIR: return "a part of the path is not a folder";
    case EACCES:
    case EPERM: return "no permission";
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    case EROFS: return "the disk is read-only";
    default: return std::strerror(err);
  }
}

// Answers `code`, so that callers can return it directly. errno is taken first and put back last,
// because the calls between may change it.
int TextFile::fail(int code, const std::string& what, const fs::path& made) {
  const int err = errno;
  set_error(code, nullptr, err, what + " " + path_.string());
  // The system's cause where it gave one (the other codes are this class's own findings).
  std::string cause = code == AccessDenied ? SystemCause(err) : std::string();
  // A new file is made in the folder of its path: a name missing there is the folder.
  if (code == AccessDenied && err == ENOENT && !made.empty())
    cause = "the folder " + (made.has_parent_path() ? made.parent_path().string() : std::string(".")) + " does not exist";
  // With "cannot open", "/d/a.txt" and EACCES this gives "Cannot open /d/a.txt: no permission."
  failure_ = what + " " + path_.string() + (cause.empty() ? "" : ": " + cause) + ".";
  failure_[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(failure_[0])));
  errno = err;
  return code;
}

void TextFile::set_name(const fs::path& path) {
  // Before the name changes: close() renames a finished new file to path_, which must still be the
  // name it was created for.
  close();
  path_ = path;
}

// Starts a new file under a temporary name; a file already at path_ stays untouched until close()
// renames the new one over it.
int TextFile::create() {
  discard();
  const int fd = make_temporary(path_, work_);
  if (fd < 0) return fail(AccessDenied, "cannot create", path_);
  ::close(fd);
  write_failed_ = false;
  set_error(0);
  failure_.clear();
  return 0;
}

// Drops the new file, if there is one, without putting it in place. A file at path_ is left alone.
int TextFile::discard() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
  pending_.clear();
  if (!work_.empty()) {
    std::error_code ec;
    fs::remove(work_, ec);
    work_.clear();
  }
  write_failed_ = false;
  return 0;
}

int TextFile::remove() {
  // Noted now because discard() clears work_. Dropping a new file that was never put in place
  // counts as a removal, even with nothing at path_.
  const bool had_new = !work_.empty();
  discard();
  std::error_code ec;
  if (!fs::exists(path_, ec)) {
    if (had_new) {
      set_error(0);
  failure_.clear();
      return 0;
    }
    return fail(FileNotFound, "no file");
  }
  if (!fs::remove(path_, ec) || ec) return fail(AccessDenied, "cannot remove");
  set_error(0);
  failure_.clear();
  return 0;
}

bool TextFile::exists() const {
  std::error_code ec;
  return fs::is_regular_file(working(), ec);
}

int TextFile::copy(const fs::path& target) {
  // The copy reads through a descriptor of its own, which sees only what has left the stream's
  // buffer.
  if (f_ && std::fflush(f_) != 0) return fail(AccessDenied, "cannot write");
  if (!exists()) return fail(FileNotFound, "no file");
  const int in = ::open(working().c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(AccessDenied, "cannot read");
  fs::path temp;
  const int out = make_temporary(target, temp);
  if (out < 0) {
    ::close(in);
    return fail(AccessDenied, "cannot copy to " + target.string() + " from", target);
  }
  bool ok = true;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Zero is the end of the file, a negative count a failed read.
      ok = n == 0;
      break;
    }
    if (!write_all(out, buf, static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  // The content reaches the disk before the rename, so that a crash cannot leave the target's name
  // on an incomplete file.
  if (ok && ::fsync(out) != 0) ok = false;
  if (::close(out) != 0) ok = false;
  std::error_code ec;
  if (ok) fs::rename(temp, target, ec);
  if (!ok || ec) {
    // fail() reads the cause from errno, but the rename reports through `ec`, which the removal
    // below overwrites. The value is therefore kept first.
    const int saved = ok ? ec.value() : errno;
    fs::remove(temp, ec);
    errno = saved;
    return fail(AccessDenied, "cannot copy to " + target.string() + " from");
  }
  set_error(0);
  failure_.clear();
  return 0;
}

std::int64_t TextFile::bytes() const {
  // Buffered output would otherwise be missing from the size.
  if (f_) std::fflush(f_);
  std::error_code ec;
  const auto n = fs::file_size(working(), ec);
  return ec ? -1 : static_cast<std::int64_t>(n);
}

int TextFile::open() {
  if (f_) return fail(FileAlreadyOpen, "already open:");
  if (!exists()) return fail(FileNotFound, "no file");
  // Never the company's own database (closing it here would let the engine's locks go).
  if (Database::is_own_file(working().string())) return fail(AccessDenied, "the company's database is no text file:");
  // "r+" neither creates nor empties the file; "e" closes it in programs started from this
  // process.
  f_ = std::fopen(working().c_str(), "r+be");
  if (!f_) return fail(AccessDenied, "cannot open");
  pending_.clear();
  line_ = 0;
  set_error(0);
  failure_.clear();
  return 0;
}

// Also completes a new file that was never opened: create() followed by close() puts an empty file
// in place.
int TextFile::close() {
  bool ok = true;
  if (f_) {
    if (std::fflush(f_) != 0) ok = false;
    if (!work_.empty() && ::fsync(::fileno(f_)) != 0) ok = false;
    if (std::fclose(f_) != 0) ok = false;
  }
  f_ = nullptr;
  pending_.clear();
  if (work_.empty()) return 0;
  std::error_code ec;
  // One failed write since create() bars the rename, even if this flush succeeded: a file lacking
  // a record must not replace a whole one.
  if (ok && !write_failed_) fs::rename(work_, path_, ec);
  if (!ok || write_failed_ || ec) {
    const int saved = ec ? ec.value() : errno;
    discard();
    errno = saved;
    return fail(AccessDenied, "cannot complete");
  }
  work_.clear();
  return 0;
}

int TextFile::set() {
  if (!f_) return fail(FileNotOpen, "not open:");
  // Seeking also clears the end-of-file mark, so reading works again after the last record.
  std::fseek(f_, 0, SEEK_SET);
  pending_.clear();
  line_ = 0;
  set_error(0);
  failure_.clear();
  return 0;
}

int TextFile::read_line(std::string& r) {
  // One line whatever its length, read in blocks (a line past the longest is still passed
  // over whole).
  char* buffer = nullptr;
  std::size_t capacity = 0;
  const ssize_t got = ::getline(&buffer, &capacity, f_);
  if (got < 0) {
    std::free(buffer);
    return fail(RecordNotAvailable, "end of");
  }
  // Counted before the length check, so that the message below names the line at fault.
  ++line_;
  std::size_t n = static_cast<std::size_t>(got);
  // "ab\r\n" is 4 bytes and leaves 2; a last line without its LF is kept as it is.
  if (n > 0 && buffer[n - 1] == '\n') --n;
  if (n > 0 && buffer[n - 1] == '\r') --n;
  const bool too_long = n > kMaxLine;
  if (!too_long) r.assign(buffer, n);
  std::free(buffer);
  if (too_long) {
    // No system call failed here, and fail() would record an older errno as the cause.
    errno = 0;
    return fail(InvalidFile, "line " + std::to_string(line_) + " longer than " + std::to_string(kMaxLine) + " characters in");
  }
  return 0;
}

int TextFile::next_whole(std::string& line) {
  if (!f_) return fail(FileNotOpen, "not open:");
  std::string r;
  // The rest of a line that next() has split comes first; the swap leaves pending_ empty.
  if (!pending_.empty()) {
    r.swap(pending_);
  } else if (const int rc = read_line(r); rc != 0) {
    return rc;
  }
  line = std::move(r);
  set_error(0);
  failure_.clear();
  return 0;
}

// Answers records of exactly width_ characters. At width 4 the line "abcdefghij" comes as "abcd",
// "efgh" and "ij" with two blanks, over three calls; line_ advances once.
int TextFile::next(std::string& record) {
  if (!f_) return fail(FileNotOpen, "not open:");
  std::string r;
  if (kind_ == Records::Fixed) {
    r.resize(width_);
    const std::size_t got = std::fread(r.data(), 1, width_, f_);
    if (got == 0) return fail(RecordNotAvailable, "end of");
    // Cut to the bytes read, so that a short last record is filled with blanks below and not with
    // the zero bytes of the first resize.
    r.resize(got);
    ++line_;
  } else if (!pending_.empty()) {
    r.swap(pending_);
  } else if (const int rc = read_line(r); rc != 0) {
    return rc;
  }
  if (r.size() > width_) {
    pending_ = r.substr(width_);
    r.resize(width_);
  }
  r.resize(width_, ' ');
  record = std::move(r);
  set_error(0);
  failure_.clear();
  return 0;
}

int TextFile::write(std::string r) {
  if (!f_) return fail(FileNotOpen, "not open:");
  // Records are always appended. The position is shared with reading, so set() is needed before
  // reading from the start again.
  std::fseek(f_, 0, SEEK_END);
  if (std::fwrite(r.data(), 1, r.size(), f_) != r.size() || std::fflush(f_) != 0) {
    write_failed_ = true;
    return fail(AccessDenied, "cannot write");
  }
  set_error(0);
  failure_.clear();
  return 0;
}

// Text beyond width_ is cut. In a file of lines trailing blanks are not stored; next() pads them
// back.
int TextFile::add(std::string_view record) {
  std::string r(record.substr(0, std::min(record.size(), width_)));
  if (kind_ == Records::Fixed) {
    r.resize(width_, ' ');
  } else {
    while (!r.empty() && r.back() == ' ') r.pop_back();
    r += "\r\n";
  }
  return write(std::move(r));
}

// Unlike add(), nothing is cut and trailing blanks of a line are kept.
int TextFile::add_whole(std::string_view record) {
  std::string r(record);
  if (kind_ == Records::Fixed) {
    if (r.size() < width_) r.resize(width_, ' ');
  } else {
    r += "\r\n";
  }
  return write(std::move(r));
}

}  // namespace klv::db

// ---------------------------------------------------------------- text file objects

namespace klv::db {

namespace {

struct TextDriverSlot {
  std::unique_ptr<TextFile> file;
  TextFile::Records kind = TextFile::Records::Lines;
};

// Keyed by the object's address and separate for each thread, so no lock is needed.
std::map<const File*, TextDriverSlot>& text_drivers() {
  thread_local std::map<const File*, TextDriverSlot> drivers;
  return drivers;
}

}  // namespace

// Made on first use, with the first field's size as record width; the file must have a field. The
// reference holds until set_text_records() replaces the driver.
TextFile& text_driver(const File& f) {
  TextDriverSlot& s = text_drivers()[&f];
  if (!s.file) s.file = std::make_unique<TextFile>(f.fields().front().size, s.kind);
  return *s.file;
}

void set_text_records(const File& f, TextFile::Records kind) {
  TextDriverSlot& s = text_drivers()[&f];
  // The same kind again keeps the driver, with its open file and position.
  if (s.kind == kind && s.file) return;
  std::filesystem::path name;
  // Copied before the old driver is destroyed below. Only the name passes to the new one, which
  // has to be opened again.
  if (s.file) name = s.file->name();
  s.kind = kind;
  s.file = std::make_unique<TextFile>(f.fields().front().size, kind);
  if (!name.empty()) s.file->set_name(name);
}

}  // namespace klv::db
