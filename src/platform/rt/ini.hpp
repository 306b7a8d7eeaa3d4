#pragma once
// Ini files: the profile functions (read and write one entry of a file by section and
// key) and the ini manager object that windows use to keep their positions.
//
// The rules are the Windows profile rules the procedures were written against:
// - Section names and keys compare without regard to letter case (ASCII and the
//   Windows-1252 letters). The first section of a name and the first key of a name
//   in it win when a file repeats them.
// - A value is returned without surrounding blanks; a value enclosed in a matching
//   pair of double or single quotes loses the quotes. A missing file, section or key
//   gives the default, itself without trailing blanks.
// - Lines beginning with ';' are comments. Comments, blank lines, lines of other
//   forms and the order of everything are kept when an entry is written; only the
//   entry's own line changes. A new key goes after the last entry of its section, a
//   new section at the end of the file after a blank line.
// - Both LF and CR LF line ends are read; the file is written with CR LF.
// - Text is Windows-1252 bytes: values are read and written as bytes, unchanged. A file
//   that begins with the UTF-8 byte order mark (as some editors save it) is read as
//   UTF-8 and written back as UTF-8 with the mark; values reach the program as
//   Windows-1252 all the same.
// - A write replaces the file atomically: the new content goes to a temporary file in
//   the same folder, which is flushed and renamed over the old one, so a crash leaves
//   either the old file or the new one. A missing file is created; a missing folder
//   is not (as the Windows profile functions do not): the write fails and says so.
// - Paths may be written the Windows way: '\' separates folders, ".\x.ini" is in the
//   current folder. When the file's exact name does not exist, a name in the same
//   folder that differs only in letter case is used (Windows file names ignore case).
//
// Writes within one process are serialised; two processes writing the same file at
// the same moment may lose one of the two changes (the file is never damaged).
#include <string>
#include <string_view>

#include "platform/rt/types.hpp"

namespace klv::rt {

class IniFile {
public:
  IniFile() = default;
  explicit IniFile(std::string path);

  const std::string& path() const { return path_; }

  // The value of the key, or the default when the file, the section or the key is
  // missing.
  std::string get(std::string_view section, std::string_view key, std::string_view def = {}) const;
  // Writes "key=value", creating the section and the file as needed. The value is
  // written without trailing blanks and up to its first line break (a line break
  // would end the entry). False when the file cannot be written.
  bool put(std::string_view section, std::string_view key, std::string_view value);
  // Removes the key's line. True when the file is as asked afterwards (also when the
  // key was not there).
  bool remove(std::string_view section, std::string_view key);
  // Removes the section: its header and every line up to the next section.
  bool remove_section(std::string_view section);

private:
  std::string path_;
};

// Folder in which a bare file name (one without any folder) is looked up by getini
// and putini. Opening a company sets it to the company's folder, closing it clears it;
// while it is clear, bare names go to user_settings_folder(), never the current folder.
void set_bare_ini_folder(std::string folder);
std::string bare_ini_folder();

// The person's own settings folder: $XDG_CONFIG_HOME/klvap, else $HOME/.config/klvap
// (the home of the account when HOME is not set); made when missing.
std::string user_settings_folder();

// The run time's own reading and writing by file name (GETINI / PUTINI): a blank name
// means "WIN.INI", a bare name is looked up in bare_ini_folder() (user_settings_folder()
// while that is clear), other names are paths as above.
std::string getini(std::string_view section, std::string_view key, std::string_view def,
                   std::string_view file);
bool putini(std::string_view section, std::string_view key, std::string_view value,
            std::string_view file);
// The path getini and putini use for a file name.
std::string resolve_ini_path(std::string_view file);

// A window's place on the desktop as the ini manager keeps it: the normal (not
// maximised) position and size in dialog units, and whether it was maximised.
struct WindowPlacement {
  Long x = 0;
  Long y = 0;
  Long width = 0;
  Long height = 0;
  bool maximized = false;
};

// The ini manager object: one ini file, opened by name with Init, through which
// windows keep their settings and places.
//
// A window's place is kept in the section named after its procedure, in the keys
// "XPos", "YPos", "Width", "Height" (whole numbers, dialog units) and "Maximized"
// ("1" or "0").
//
// Init and Kill are not locked against Fetch and Update on other threads; the library
// makes and ends its manager at load and unload.
class IniManager {
public:
  IniManager() = default;
  explicit IniManager(std::string_view file) { Init(file); }

  // Opens the manager on a file (a blank name means "WIN.INI"; names as getini). A
  // relative name is made full against the current folder now, once.
  void Init(std::string_view file);
  // Closes it: later calls fetch defaults and write nothing.
  void Kill();
  bool initialised() const { return open_; }
  const std::string& path() const { return file_.path(); }

  std::string Fetch(std::string_view section, std::string_view key, std::string_view def = {}) const;
  bool Update(std::string_view section, std::string_view key, std::string_view value);

  // Restores a window's place saved under the procedure's name into `place`. The
  // position is taken only when both XPos and YPos are whole numbers; the width and
  // the height only when they are whole numbers above 0; the maximised flag when it
  // is there. Fields not taken keep their values. True when a position was taken.
  bool FetchWindow(std::string_view procedure, WindowPlacement& place) const;
  // Saves a window's place under the procedure's name.
  bool UpdateWindow(std::string_view procedure, const WindowPlacement& place);

private:
  IniFile file_;
  bool open_ = false;
};

} // namespace klv::rt
