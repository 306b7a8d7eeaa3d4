#pragma once
// Hands a file or a web address to the desktop, which opens it with the program
// associated with it, and explains a failure in plain words.
#include <string>
#include <string_view>

#include "platform/ui/window.hpp"

namespace klvap {

// Opens `file` (clipped, at most 255 characters) with its program. A failure shows its
// text, a line break and the file in a box with no title, no icon and an OK button; the
// caller is not told. `window` is the caller's window (the owner of the box).
void OpenWithShell(klv::ui::Window* window, std::string_view file);

// The result the desktop gave, in the numbering of the failure texts: above 32 is
// success; 2 file not found, 3 path not found, 8 not enough memory, 31 no program
// associated with the file, 0 any other failure. OpenWithShell shows the text of it.
//
// The opener ("xdg-open" unless set) is started with the file as its one argument, never
// through a shell. Its exit status is mapped: 0 success (33); 2 (the file does not
// exist) 2; 3 (a tool it needs is missing) and 4 (the opening failed: no program takes
// the file) 31; anything else 0. An opener that cannot be started at all (not installed)
// gives 31, one that cannot be started for want of memory 8. A file that is not a web
// address is looked at first: a missing folder gives 3, a missing file 2. An opener still
// running after a few seconds has taken the file: success.
//
// A file that would run something is never handed over (kShellRefusedProgram): one with
// an execute permission, one named as a program, script or launcher (.desktop, .sh, .py,
// .pl, .rb, .bat, .exe, .jar, .AppImage and the like, letter case ignored), and one whose
// content starts with "#!" or is an ELF program. Documents and pictures open as before.
int ShellOpen(std::string_view file);

// The result of a file refused because opening it would run something.
inline constexpr int kShellRefusedProgram = 1000;

// The failure text of a result, empty when the result has none (success, or a number
// without a text such as 27).
std::string ShellErrorText(int result);

// The program that opens files ("xdg-open"); a host or a test may name another.
void SetShellOpener(std::string program);
std::string ShellOpener();

}  // namespace klvap
