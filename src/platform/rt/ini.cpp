// Ini files by the profile rules: sections and keys found without regard to case, entries
// read and written in place, and the ini manager that keeps window positions.
#include "platform/rt/ini.hpp"

#include "platform/rt/encoding.hpp"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace klv::rt {
namespace {

namespace fs = std::filesystem;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Used for stored values and defaults, where leading blanks are kept and only trailing ones go.
std::string_view trim_right(std::string_view s) {
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Upper case of a Windows-1252 byte, for case-insensitive names.
unsigned char fold(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  // In this range upper case lies 32 below lower case, so 0xE9 becomes 0xC9. 0xF7 is the division
  // sign; shifting it would make it equal to 0xD7, the multiplication sign.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  // These four have an upper case that is not 32 below them.
  switch (c) {
  case 0x9A: return 0x8A; // s caron
  case 0x9C: return 0x8C; // oe
  case 0x9E: return 0x8E; // z caron
  case 0xFF: return 0x9F; // y diaeresis
  default: return c;
  }
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// One line of an ini file, classified.
struct Line {
  enum Kind { Other, Section, Entry } kind = Other;
  // Both views point into the text given to classify, so they are valid only while that line is
  // neither changed nor moved.
  std::string_view name; // section name or key, trimmed
  std::string_view value; // entry value, trimmed (quotes still on)
};

// Blank lines, lines starting with ';' and lines without '=' come back as Other, so lookups pass
// over them while rewrites keep them.
Line classify(std::string_view text) {
  Line line;
  std::string_view t = trim(text);
  if (t.empty() || t.front() == ';') return line;
  if (t.front() == '[') {
    t.remove_prefix(1);
    const auto close = t.find(']');
    line.kind = Line::Section;
    // Text after the bracket is ignored, and a missing bracket is tolerated: "[Main" still names
    // the section Main.
    line.name = trim(close == std::string_view::npos ? t : t.substr(0, close));
    return line;
  }
  // The first '=' splits the line, so "a=b=c" is key "a" with value "b=c".
  const auto eq = t.find('=');
  if (eq == std::string_view::npos) return line;
  line.kind = Line::Entry;
  line.name = trim(t.substr(0, eq));
  line.value = trim(t.substr(eq + 1));
  return line;
}

std::string unquote(std::string_view v) {
  // Takes off one matching pair, which lets a quoted value keep its outer blanks. The size test
  // stops a lone quote character from counting as both ends.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// Windows path spelling to ours.
std::string normalise(std::string_view path) {
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// The file to use for a path: the path itself when it exists, else a file of the same
// folder whose name differs only in letter case, else the path (to be created).
std::string actual_path(const std::string& path) {
  std::error_code ec;
  const fs::path p(path);
  // An exact match wins, so the folder is scanned only when the given spelling does not exist.
  if (fs::exists(p, ec)) return path;
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const std::string want = p.filename().string();
  // Only the last component is matched without regard to case; the folder must be spelled exactly.
  // A folder that cannot be listed ends the loop through ec, and the path is returned unchanged.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (same_name(name, want)) return (p.has_parent_path() ? (dir / name) : fs::path(name)).string();
  }
  return path;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Reads the file's lines without their line ends, as Windows-1252 text. A file that
// begins with the UTF-8 byte order mark (as some editors save it) is read as UTF-8 and
// `utf8` is set, so that it can be written back the same way. nullopt when the file
// exists but cannot be read; an empty list when it does not exist.
std::optional<std::vector<std::string>> read_lines(const std::string& path, bool* utf8 = nullptr) {
  if (utf8) *utf8 = false;
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::error_code ec;
    // The distinction matters to the writers: an empty list lets put create the file, while
    // nullopt stops it from replacing existing content it could not read.
    if (!fs::exists(path, ec) && !ec) return lines;
    return std::nullopt;
  }
  std::ostringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  if (text.starts_with(kUtf8Mark)) {
    text = utf8_to_cp1252(std::string_view(text).substr(kUtf8Mark.size()));
    if (utf8) *utf8 = true;
  }
  std::size_t start = 0;
  // A final line end adds no extra empty line: "a\r\nb\r\n" gives "a" and "b", and "a\n\n" gives
  // "a" and "".
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

bool write_all(int fd, const std::string& data) {
  std::size_t done = 0;
  // write may accept only part of the data or be interrupted by a signal, so the loop carries on
  // from the bytes already done.
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces the file with the lines, atomically.
bool write_lines(const std::string& path, const std::vector<std::string>& lines, bool utf8) {
  std::string data;
  // Every line gets CR LF, so a file that had bare LF ends is converted by its first rewrite.
  for (const auto& l : lines) {
    data += l;
    data += "\r\n";
  }
  if (utf8) data = std::string(kUtf8Mark) + cp1252_to_utf8(data);
  const fs::path p(path);
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return false;
  // The temporary file sits in the target's own folder because rename replaces atomically only
  // within one file system.
  std::string tmpl = (dir / ("." + p.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return false;
  mode_t mode = 0640;  // a new file: the owner's group may read it, others may not
  struct stat st {};
  // mkstemp creates the file with owner-only access, so an existing file's permission bits are
  // carried over; the mask drops the file type bits from st_mode.
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  // The data is flushed before the rename, so that a crash cannot leave the real name pointing at
  // content that never reached the disk.
  bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, data) && ::fsync(fd) == 0;
  // close stands on the left so that it runs even when an earlier step failed.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmpl.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmpl.c_str());
    return false;
  }
  // Flushing the folder makes the rename itself durable. The result is not checked, since the new
  // file is already in place.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// Where a section lies in the lines: its header and the index after its last line.
struct SectionSpan {
  std::size_t header;
  std::size_t end;
};

// The first section of that name wins; a later duplicate is never consulted. The span runs to the
// next header, so comments and blank lines above that header belong to this section.
std::optional<SectionSpan> find_section(const std::vector<std::string>& lines, std::string_view section) {
  const std::string_view want = trim(section);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line l = classify(lines[i]);
    if (l.kind != Line::Section || !same_name(l.name, want)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && classify(lines[end]).kind != Line::Section) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

// Searches only between the header and the span's end, and the first of several equal keys is the
// one read, replaced or removed.
std::optional<std::size_t> find_key(const std::vector<std::string>& lines, SectionSpan s, std::string_view key) {
  const std::string_view want = trim(key);
  for (std::size_t i = s.header + 1; i < s.end; ++i) {
    const Line l = classify(lines[i]);
    if (l.kind == Line::Entry && same_name(l.name, want)) return i;
  }
  return std::nullopt;
}

// One mutex for all IniFile objects in the process. get does not take it: because files are
// replaced by rename, a reader sees either the old content or the new.
std::mutex& write_mutex() {
  static std::mutex m;
  return m;
}

std::mutex& folder_mutex() {
  static std::mutex m;
  return m;
}

std::string& folder_setting() {
  static std::string folder;
  return folder;
}

// Accepts a number only if it fills the whole text: " +12 " gives 12, while "12px", an empty text
// or a value too large for Long gives nullopt.
std::optional<Long> whole_number(std::string_view text) {
  text = trim(text);
  // from_chars does not accept a leading plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  Long v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

} // namespace

IniFile::IniFile(std::string path) : path_(normalise(path)) {}

// Reads the file afresh on each call. An unreadable file, a missing section and a missing key all
// give the default, but a key present with nothing after '=' gives an empty string.
std::string IniFile::get(std::string_view section, std::string_view key, std::string_view def) const {
  const auto lines = read_lines(actual_path(path_));
  if (lines) {
    if (const auto s = find_section(*lines, section)) {
      if (const auto k = find_key(*lines, *s, key)) return unquote(classify((*lines)[*k]).value);
    }
  }
  return std::string(trim_right(def));
}

bool IniFile::put(std::string_view section, std::string_view key, std::string_view value) {
  // A value must stay on one line, so it is cut at the first line end: "a\nb" is stored as "a".
  const auto brk = value.find_first_of("\r\n");
  if (brk != std::string_view::npos) value = value.substr(0, brk);
  value = trim_right(value);
  const std::string_view sec = trim(section);
  const std::string_view k = trim(key);

  // Held from the read to the write, so that two threads changing different keys cannot overwrite
  // each other's change.
  std::lock_guard lock(write_mutex());
  const std::string path = actual_path(path_);
  bool utf8 = false;
  auto lines = read_lines(path, &utf8);
  if (!lines) return false;
  const auto s = find_section(*lines, sec);
  if (!s) {
    // Puts a blank line before the new section unless the file is empty or already ends with one.
    if (!lines->empty() && !trim(lines->back()).empty()) lines->emplace_back();
    lines->push_back("[" + std::string(sec) + "]");
    lines->push_back(std::string(k) + "=" + std::string(value));
    return write_lines(path, *lines, utf8);
  }
  if (const auto at = find_key(*lines, *s, k)) {
    std::string& line = (*lines)[*at];
    // Copied because the view points into the line about to be replaced. The key keeps the file's
    // spelling: putting "XPos" as 20 over "xpos = 10" writes "xpos=20".
    const std::string name(classify(line).name);
    const std::string replaced = name + "=" + std::string(value);
    // An identical line needs no rewrite, so the file is left untouched.
    if (line == replaced) return true;
    line = replaced;
    return write_lines(path, *lines, utf8);
  }
  // The new entry goes after the section's last non-blank line, ahead of blank lines that separate
  // it from the next section. With the header at 0, an entry at 1 and a blank at 2, it is inserted
  // at 2; in an empty section it follows the header.
  std::size_t after = s->header;
  for (std::size_t i = s->header + 1; i < s->end; ++i)
    if (!trim((*lines)[i]).empty()) after = i;
  lines->insert(lines->begin() + static_cast<std::ptrdiff_t>(after + 1), std::string(k) + "=" + std::string(value));
  return write_lines(path, *lines, utf8);
}

// A section or key that is not there counts as success and writes nothing; false means the file
// could not be read or written.
bool IniFile::remove(std::string_view section, std::string_view key) {
  std::lock_guard lock(write_mutex());
  const std::string path = actual_path(path_);
  bool utf8 = false;
  auto lines = read_lines(path, &utf8);
  if (!lines) return false;
  const auto s = find_section(*lines, section);
  if (!s) return true;
  const auto at = find_key(*lines, *s, key);
  if (!at) return true;
  lines->erase(lines->begin() + static_cast<std::ptrdiff_t>(*at));
  return write_lines(path, *lines, utf8);
}

bool IniFile::remove_section(std::string_view section) {
  std::lock_guard lock(write_mutex());
  const std::string path = actual_path(path_);
  bool utf8 = false;
  auto lines = read_lines(path, &utf8);
  if (!lines) return false;
  const auto s = find_section(*lines, section);
  if (!s) return true;
  // Erases the whole span, including comments that stand just above the next header.
  lines->erase(lines->begin() + static_cast<std::ptrdiff_t>(s->header),
               lines->begin() + static_cast<std::ptrdiff_t>(s->end));
  return write_lines(path, *lines, utf8);
}

void set_bare_ini_folder(std::string folder) {
  // The setting has its own mutex, apart from file writes; bare_ini_folder returns a copy made
  // under it.
  std::lock_guard lock(folder_mutex());
  folder_setting() = normalise(folder);
}

std::string bare_ini_folder() {
  std::lock_guard lock(folder_mutex());
  return folder_setting();
}

std::string user_settings_folder() {
  fs::path base;
  // Only an absolute XDG_CONFIG_HOME is used; otherwise the base is .config under HOME, then under
  // the password entry's home, then under /tmp.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    base = fs::path(home && *home ? home : "/tmp") / ".config";
  }
  const fs::path folder = base / "klvap";
  std::error_code ec;
  // A failure is not reported here; it shows later when write_lines finds no folder and returns
  // false.
  fs::create_directories(folder, ec);
  return folder.string();
}

std::string resolve_ini_path(std::string_view file) {
  std::string name = normalise(trim(file));
  if (name.empty()) name = "WIN.INI";
  // A name with any folder part is used as given, so "..\app.ini" becomes "../app.ini". Only a
  // bare "app.ini" is placed in the set folder, or in the user's settings folder when none is set.
  if (name.find('/') != std::string::npos) return name;
  std::string folder = bare_ini_folder();
  if (folder.empty()) folder = user_settings_folder();
  return (fs::path(folder) / name).string();
}

std::string getini(std::string_view section, std::string_view key, std::string_view def, std::string_view file) {
  return IniFile(resolve_ini_path(file)).get(section, key, def);
}

bool putini(std::string_view section, std::string_view key, std::string_view value, std::string_view file) {
  return IniFile(resolve_ini_path(file)).put(section, key, value);
}

void IniManager::Init(std::string_view file) {
  // Fixed to a full path now, so that a later change of the current folder (a file
  // dialog, a report) does not move the manager's file.
  std::error_code ec;
  const fs::path full = fs::absolute(resolve_ini_path(file), ec);
  file_ = IniFile(ec ? resolve_ini_path(file) : full.lexically_normal().string());
  open_ = true;
}

void IniManager::Kill() {
  // Until the next Init, Fetch gives back its default and the updates return false.
  file_ = IniFile();
  open_ = false;
}

std::string IniManager::Fetch(std::string_view section, std::string_view key, std::string_view def) const {
  if (!open_) return std::string(trim_right(def));
  return file_.get(section, key, def);
}

bool IniManager::Update(std::string_view section, std::string_view key, std::string_view value) {
  return open_ && file_.put(section, key, value);
}

bool IniManager::FetchWindow(std::string_view procedure, WindowPlacement& place) const {
  if (!open_) return false;
  const auto x = whole_number(file_.get(procedure, "XPos"));
  const auto y = whole_number(file_.get(procedure, "YPos"));
  // Both coordinates are required, and place is untouched without them. Size and maximized state
  // are optional: each one missing or malformed leaves the caller's value, as does a width or
  // height of zero or less.
  if (!x || !y) return false;
  place.x = *x;
  place.y = *y;
  if (const auto w = whole_number(file_.get(procedure, "Width")); w && *w > 0) place.width = *w;
  if (const auto h = whole_number(file_.get(procedure, "Height")); h && *h > 0) place.height = *h;
  if (const auto m = whole_number(file_.get(procedure, "Maximized"))) place.maximized = *m != 0;
  return true;
}

// Stops at the first failed write; keys written before it stay in the file.
bool IniManager::UpdateWindow(std::string_view procedure, const WindowPlacement& place) {
  if (!open_) return false;
  // One read-modify-write per key keeps the code simple; a window closes rarely.
  return file_.put(procedure, "XPos", std::to_string(place.x)) &&
         file_.put(procedure, "YPos", std::to_string(place.y)) &&
         file_.put(procedure, "Width", std::to_string(place.width)) &&
         file_.put(procedure, "Height", std::to_string(place.height)) &&
         file_.put(procedure, "Maximized", place.maximized ? "1" : "0");
}

} // namespace klv::rt
