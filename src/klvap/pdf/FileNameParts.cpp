// A file path split into drive, directory, name and extension with the bits of the parts
// present, each part set, cut to its length and checked.
#include "klvap/pdf/FileNameParts.hpp"

#include <cctype>

namespace klvap {

// Only the space character counts as a blank; tabs and line ends stay. The second loop stops at b,
// so a text of nothing but spaces gives an empty string.
std::string trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

namespace {
std::string cut_to(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}
bool is_drive(std::string_view s) {
  return s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}
}  // namespace

void FileNameParts::Clear() {
  FLAGS = 0;
  DRIVE.clear();
  DIRECTORY.clear();
  NAME.clear();
  EXT.clear();
}

// Changes just the bit passed in, so a caller that sets one part leaves the bits of the others as
// they were.
void FileNameParts::follow(std::int16_t bit, const std::string& part) {
  if (part.empty())
    FLAGS = static_cast<std::int16_t>(FLAGS & ~bit);
  else
    FLAGS = static_cast<std::int16_t>(FLAGS | bit);
}

// "C:/reports/run.pdf" gives "C:", "/reports/", "run" and ".pdf", with FLAGS 16 + 8 + 4 + 2 = 30.
std::int16_t FileNameParts::Split(std::string_view path, bool asFolder) {
  std::string p = cut_to(trimmed(path), 260);
  // The added slash makes the search below take the whole path as directory, which leaves NAME and
  // EXT empty. An empty path stays empty instead of turning into the root folder.
  if (asFolder && !p.empty() && p.back() != '/') p += '/';
  // p already holds its own copy, so clearing the parts here does no harm even when path views one
  // of them.
  Clear();
  std::string_view rest = p;
  if (is_drive(rest)) {
    DRIVE = std::string(rest.substr(0, 2));
    rest.remove_prefix(2);
  }
  const auto slash = rest.rfind('/');
  if (slash != std::string_view::npos) {
    DIRECTORY = std::string(rest.substr(0, slash + 1));
    rest.remove_prefix(slash + 1);
  }
  // Searched only after the directory is gone, so a dot in a folder name starts no extension. The
  // last dot counts: "a.tar.gz" gives "a.tar" and ".gz", and ".profile" is all extension.
  const auto dot = rest.rfind('.');
  if (dot != std::string_view::npos) {
    NAME = std::string(rest.substr(0, dot));
    EXT = std::string(rest.substr(dot));
  } else {
    NAME = std::string(rest);
  }
  follow(DRIVE_BIT, DRIVE);
  follow(DIRECTORY_BIT, DIRECTORY);
  follow(FILENAME, NAME);
  follow(EXTENSION, EXT);
  if ((NAME + EXT).find_first_of("*?") != std::string::npos) FLAGS = static_cast<std::int16_t>(FLAGS | WILDCARD);
  if (!DIRECTORY.empty() && DIRECTORY.back() != '/') DIRECTORY = cut_to(DIRECTORY + '/', 255);
  return FLAGS;
}

std::string FileNameParts::GetPath() const { return cut_to(DRIVE + DIRECTORY + NAME + EXT, 259); }

int FileNameParts::SetDrive(std::string_view drive) {
  // The drive is tested untrimmed, so " C:" is refused, while a longer text such as "C:/x" passes
  // and is cut to "C:" below.
  if (!trimmed(drive).empty() && !is_drive(drive)) return 255;
  DRIVE = cut_to(std::string(drive), 2);
  if (trimmed(DRIVE).empty()) DRIVE.clear();
  follow(DRIVE_BIT, DRIVE);
  return 0;
}

int FileNameParts::SetDir(std::string_view dir) {
  std::string d = cut_to(trimmed(dir), 255);
  // Tested after the cut, so both ends are those of the text that would be stored: "./out/" is
  // taken, "out/" and "/out" are refused.
  if (!d.empty() && (!(d.front() == '.' || d.front() == '/') || d.back() != '/')) return 255;
  DIRECTORY = d;
  follow(DIRECTORY_BIT, DIRECTORY);
  return 0;
}

void FileNameParts::SetName(std::string_view name) {
  NAME = cut_to(trimmed(name), 255);
  follow(FILENAME, NAME);
}

int FileNameParts::SetExt(std::string_view ext) {
  std::string e = cut_to(trimmed(ext), 255);
  if (!e.empty() && e.front() != '.') return 255;
  EXT = e;
  follow(EXTENSION, EXT);
  return 0;
}

}  // namespace klvap
