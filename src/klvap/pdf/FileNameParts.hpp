#pragma once
// One file path held as its four parts (drive, directory, name, extension) with bits that
// say which are present. The PDF generator completes output names from a folder with it,
// names the files of a split run and gives temporary names their ".pdf".
//
// Directories end with "/" (the folder separator here); a drive is a letter and a colon
// leading the path, kept for names written that way.
#include <cstdint>
#include <string>
#include <string_view>

namespace klvap {

class FileNameParts {
 public:
  // Presence bits of FLAGS.
  static constexpr std::int16_t WILDCARD = 1;
  static constexpr std::int16_t EXTENSION = 2;
  static constexpr std::int16_t FILENAME = 4;
  static constexpr std::int16_t DIRECTORY_BIT = 8;
  static constexpr std::int16_t DRIVE_BIT = 16;

  std::int16_t FLAGS = 0;
  std::string DRIVE;      // "C:"
  std::string DIRECTORY;  // "/reports/", "./out/"
  std::string NAME;       // without extension
  std::string EXT;        // ".pdf"

  void Clear();
  // Splits `path` (without surrounding blanks, at most 260 characters); with asFolder the
  // whole path is a directory. Returns the new FLAGS.
  std::int16_t Split(std::string_view path, bool asFolder = false);
  // The parts merged, at most 259 characters.
  std::string GetPath() const;
  const std::string& GetDrive() const { return DRIVE; }
  const std::string& GetDir() const { return DIRECTORY; }
  const std::string& GetName() const { return NAME; }
  const std::string& GetExt() const { return EXT; }
  bool HasDrive() const { return !DRIVE.empty(); }
  bool HasDir() const { return !DIRECTORY.empty(); }
  bool HasExt() const { return !EXT.empty(); }
  // Each answers 0 when taken, 255 when refused (nothing changes).
  int SetDrive(std::string_view drive);  // blank, or a letter and ":"
  int SetDir(std::string_view dir);      // blank, or from "." or "/" to a closing "/"
  void SetName(std::string_view name);
  int SetExt(std::string_view ext);      // blank, or from "."

 private:
  void follow(std::int16_t bit, const std::string& part);
};

// The text without leading and trailing blanks.
std::string trimmed(std::string_view s);

}  // namespace klvap
