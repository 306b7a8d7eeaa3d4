// Text files as data files: lines as records (CR LF written, LF alone read), created,
// removed, copied, opened, read and appended, and the text driver held for each file
// object.
#include "platform/db/text_file.hpp"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <system_error>

#include "platform/db/errors.hpp"
#include "platform/db/text_file_of.hpp"

namespace klv::db {

namespace fs = std::filesystem;

int TextFile::fail(int code, const std::string& what) {
  set_error(code, nullptr, errno, what + " " + path_.string());
  return code;
}

void TextFile::set_name(const fs::path& path) {
  close();
  path_ = path;
}

int TextFile::create() {
  close();
  std::FILE* f = std::fopen(path_.c_str(), "wb");
  if (!f) return fail(AccessDenied, "cannot create");
  std::fclose(f);
  set_error(0);
  return 0;
}

int TextFile::remove() {
  close();
  std::error_code ec;
  if (!fs::exists(path_, ec)) return fail(FileNotFound, "no file");
  if (!fs::remove(path_, ec) || ec) return fail(AccessDenied, "cannot remove");
  set_error(0);
  return 0;
}

bool TextFile::exists() const {
  std::error_code ec;
  return fs::is_regular_file(path_, ec);
}

int TextFile::copy(const fs::path& target) {
  if (f_) std::fflush(f_);
  if (!exists()) return fail(FileNotFound, "no file");
  std::error_code ec;
  fs::copy_file(path_, target, fs::copy_options::overwrite_existing, ec);
  if (ec) return fail(AccessDenied, "cannot copy to " + target.string() + " from");
  set_error(0);
  return 0;
}

std::int64_t TextFile::bytes() const {
  std::error_code ec;
  const auto n = fs::file_size(path_, ec);
  return ec ? -1 : static_cast<std::int64_t>(n);
}

int TextFile::open() {
  if (f_) return fail(FileAlreadyOpen, "already open:");
  if (!exists()) return fail(FileNotFound, "no file");
  f_ = std::fopen(path_.c_str(), "r+b");
  if (!f_) return fail(AccessDenied, "cannot open");
  pending_.clear();
  set_error(0);
  return 0;
}

int TextFile::close() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
  pending_.clear();
  return 0;
}

int TextFile::set() {
  if (!f_) return fail(FileNotOpen, "not open:");
  std::fseek(f_, 0, SEEK_SET);
  pending_.clear();
  set_error(0);
  return 0;
}

int TextFile::next(std::string& record) {
  if (!f_) return fail(FileNotOpen, "not open:");
  std::string r;
  if (kind_ == Records::Fixed) {
    r.resize(width_);
    const std::size_t got = std::fread(r.data(), 1, width_, f_);
    if (got == 0) return fail(RecordNotAvailable, "end of");
    r.resize(got);
  } else if (!pending_.empty()) {
    r.swap(pending_);
  } else {
    int c = std::fgetc(f_);
    if (c == EOF) return fail(RecordNotAvailable, "end of");
    for (; c != EOF && c != '\n'; c = std::fgetc(f_)) r.push_back(static_cast<char>(c));
    if (!r.empty() && r.back() == '\r') r.pop_back();
  }
  if (r.size() > width_) {
    pending_ = r.substr(width_);
    r.resize(width_);
  }
  r.resize(width_, ' ');
  record = std::move(r);
  set_error(0);
  return 0;
}

int TextFile::add(std::string_view record) {
  if (!f_) return fail(FileNotOpen, "not open:");
  std::string r(record.substr(0, std::min(record.size(), width_)));
  if (kind_ == Records::Fixed) {
    r.resize(width_, ' ');
  } else {
    while (!r.empty() && r.back() == ' ') r.pop_back();
    r += "\r\n";
  }
  std::fseek(f_, 0, SEEK_END);
  if (std::fwrite(r.data(), 1, r.size(), f_) != r.size() || std::fflush(f_) != 0) return fail(AccessDenied, "cannot write");
  set_error(0);
  return 0;
}

}  // namespace klv::db

// ---------------------------------------------------------------- text file objects

namespace klv::db {

namespace {

struct TextDriverSlot {
  std::unique_ptr<TextFile> file;
  TextFile::Records kind = TextFile::Records::Lines;
};

std::map<const File*, TextDriverSlot>& text_drivers() {
  thread_local std::map<const File*, TextDriverSlot> drivers;
  return drivers;
}

}  // namespace

TextFile& text_driver(const File& f) {
  TextDriverSlot& s = text_drivers()[&f];
  if (!s.file) s.file = std::make_unique<TextFile>(f.fields().front().size, s.kind);
  return *s.file;
}

void set_text_records(const File& f, TextFile::Records kind) {
  TextDriverSlot& s = text_drivers()[&f];
  if (s.kind == kind && s.file) return;
  std::filesystem::path name;
  if (s.file) name = s.file->name();
  s.kind = kind;
  s.file = std::make_unique<TextFile>(f.fields().front().size, kind);
  if (!name.empty()) s.file->set_name(name);
}

}  // namespace klv::db
