#pragma once
// The robot's script: one action per line, read into a list of actions that the runner
// plays through the script driver. docs/robot.md describes the language.
//
//   window "Accounts Payable Vendors"
//   type ?APV:VendorName "Acme Supply"
//   press ?OK
//   answer "&Yes" "Do you want to save"
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace klv::robot {

// A script that cannot be read; what() names the line: "line 4: press needs a control".
class ScriptSyntaxError : public std::runtime_error {
 public:
  ScriptSyntaxError(int line, const std::string& why);
  int line() const { return line_; }

 private:
  int line_;
};

enum class ActionKind {
  Set,           // set NAME value
  Type,          // type ?EQ "text"
  Keys,          // keys ?EQ "text": typed key by key into the entry, which keeps the focus
  Choose,        // choose ?EQ "text" | #n
  Tick,          // tick ?EQ
  Untick,        // untick ?EQ
  Press,         // press ?EQ
  Key,           // key [?EQ] NAME
  Select,        // select ?EQ "text" | #n
  Sort,          // sort ?EQ #n [shift]: a click on column n's header of a list
  Answer,        // answer "caption" | n | close, optionally the text the box must say
  Menu,          // menu "item" | #n
  ExpectWindow,  // expect window "Title" (also: window "Title")
  ExpectText,    // expect text ?EQ "text"
  Show,          // show [?EQ]
  Close,         // close
  File,          // file "path" | file cancel: the next file or folder dialog
  Printer,       // printer "name" | printer cancel: the next printer dialog
};

struct Action {
  ActionKind kind = ActionKind::Show;
  int line = 0;              // from 1
  std::string equate;        // the control, when the action names one
  std::string name;          // Set: the global; ExpectWindow: unused
  std::string text;          // the text, caption, title or value
  long number = 0;           // Choose, Select, Answer, Menu by number; Key: the key code; Sort: the column
  bool by_number = false;    // the number is meant rather than the text
  bool quoted = false;       // Set: the value was a quoted text
  bool closed = false;       // Answer: close the box without a button; File, Printer: cancel; Sort: shifted
  bool utf8 = false;         // Type: the text is UTF-8 and holds characters Windows-1252 cannot keep
  std::string source;        // the line as written (trimmed), for the transcript
};

using Script = std::vector<Action>;

// Reads a script written in UTF-8 (a leading byte order mark is skipped); the texts of the
// actions come out in Windows-1252, as the program holds them (a byte that is not UTF-8 is
// kept as the Windows-1252 character it is), except the text of a "type" that holds
// characters Windows-1252 cannot keep: it stays UTF-8 (`utf8`) and is typed as a desktop
// types it, so that the entry names them. Throws ScriptSyntaxError at the first line
// that cannot be read.
Script parse_script(std::string_view text);

}  // namespace klv::robot
