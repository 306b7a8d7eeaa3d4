// The robot's player: each script line turned into script-driver steps against one
// procedure, the transcript of windows, steps, message boxes and `show` lines, and the set
// lines checked before anything runs.
#include "host/robot/runner.hpp"
#include "platform/rt/text.hpp"

#include <cctype>
#include <exception>
#include <filesystem>
#include <map>
#include <vector>

#include "host/robot/globals.hpp"
#include "platform/rt/encoding.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"

namespace klv::robot {

namespace {

std::string quote(const std::string& s) { return "\"" + s + "\""; }

// A file answer as the dialog gets it: a relative path is taken from the robot's current
// folder, but for a PDF name without a folder, which a report's PDF dialog puts into the
// company's PDF folder. The script's texts are Windows-1252, as the folder is made here.
std::string file_answer(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path p(path);
  if (path.empty() || p.is_absolute()) return path;
  std::string extension = p.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!p.has_parent_path() && extension == ".pdf") return path;
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  if (ec) return path;
  return (fs::path(rt::utf8_to_cp1252(here.string())) / p).lexically_normal().string();
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// What a control shows for `expect text` and `show`: an input's value through its
// picture, a list's selected row, otherwise its caption.
std::string control_text(const ui::Control& c) {
  if (c.kind() == ui::ControlKind::List) return c.selected > 0 ? c.row_text(c.selected) : std::string();
  if (c.kind() == ui::ControlKind::Check) return c.checked ? "1" : "0";
  if (c.is_input() || c.kind() == ui::ControlKind::Progress) return rtrim(c.shown());
  return c.caption();
}

ui::Control& control_of(ui::Window& w, const std::string& equate) {
  ui::Control* c = w.find(equate);
  if (!c) throw ui::ScriptError("window " + quote(w.title) + " has no control " + equate + "\n" + ui::describe(w));
  return *c;
}

// One control's line: equate, kind, caption, value and state; a list's rows follow.
std::vector<std::string> show_control(const ui::Window& w, const ui::Control& c) {
  std::string line = "  " + c.equate() + " " + ui::kind_name(c.kind());
  const std::string caption = c.caption();
  if (!caption.empty()) line += " " + quote(caption);
  if (c.kind() == ui::ControlKind::Check) line += c.checked ? " [x]" : " [ ]";
  else if (c.is_input() || c.kind() == ui::ControlKind::Sheet || c.kind() == ui::ControlKind::Progress)
    line += " = " + quote(rtrim(c.shown()));
  if (c.kind() == ui::ControlKind::List) line += " (" + std::to_string(c.row_count()) + " rows)";
  if (!c.visible()) line += " hidden";
  if (!c.enabled()) line += " disabled";
  if (c.read_only) line += " read-only";
  if (c.required) line += " required";
  if (w.focus() == &c) line += " focus";
  std::vector<std::string> out{line};
  if (c.kind() == ui::ControlKind::List) {
    for (long r = 1; r <= c.row_count(); ++r)
      out.push_back(std::string(r == c.selected ? "  > " : "    ") + std::to_string(r) + ": " + rtrim(c.row_text(r)));
  }
  return out;
}

std::vector<std::string> show_window(const ui::Window& w) {
  std::vector<std::string> out;
  std::string all = ui::describe(w);
  std::size_t pos = 0;
  while (pos < all.size()) {
    std::size_t nl = all.find('\n', pos);
    if (nl == std::string::npos) nl = all.size();
    out.push_back("  " + all.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return out;
}

class Player {
 public:
  explicit Player(ui::ScriptDriver& d) : driver_(d) {}

  // Lines of our own, placed before the driver's transcript line of that index.
  void note(std::vector<std::string> lines) {
    auto& at = notes_[driver_.transcript().size()];
    for (auto& l : lines) at.push_back(std::move(l));
  }

  std::string transcript(const std::vector<std::string>& head, const std::vector<std::string>& tail) const {
    std::string out;
    for (const auto& l : head) out += l + "\n";
    const auto& lines = driver_.transcript();
    for (std::size_t i = 0; i <= lines.size(); ++i) {
      if (auto it = notes_.find(i); it != notes_.end())
        for (const auto& l : it->second) out += l + "\n";
      if (i < lines.size()) out += lines[i] + "\n";
    }
    for (const auto& l : tail) out += l + "\n";
    return out;
  }

  void add(const Action& a) {
    ui::ScriptDriver& d = driver_;
    switch (a.kind) {
      case ActionKind::Set: {
        const rt::Ref ref = *find_global(a.name);
        const rt::Value value = *script_value(a.text, a.quoted);
        const std::string line = a.source;
        d.then([this, ref, value, line](ui::Window&) {
          ref.set(value);
          note({"  " + line});
        });
        break;
      }
      case ActionKind::Type:
        if (a.utf8) d.type_utf8(a.equate, a.text);
        else d.type(a.equate, a.text);
        break;
      case ActionKind::Keys:
        // As a person clicks into the entry, selects its text and types over it, leaving
        // the entry to the key that comes next.
        d.focus(a.equate);
        d.key(a.equate, ui::Key::ctrl(ui::Key::KeyA));
        d.keys(a.equate, a.text);
        break;
      case ActionKind::Choose:
        if (a.by_number) d.choose(a.equate, a.number);
        else d.choose(a.equate, a.text);
        break;
      case ActionKind::Tick: d.tick(a.equate, true); break;
      case ActionKind::Untick: d.tick(a.equate, false); break;
      case ActionKind::Press: d.press(a.equate); break;
      case ActionKind::Key:
        if (a.equate.empty()) d.key(static_cast<int>(a.number));
        else d.key(a.equate, static_cast<int>(a.number));
        break;
      case ActionKind::Select:
        if (a.by_number) d.select_row(a.equate, a.number);
        else d.select_row(a.equate, a.text);
        break;
      case ActionKind::Sort:
        d.click(a.equate, a.closed ? ui::Key::ShiftMouseLeft : ui::Key::MouseLeft, 0, static_cast<int>(a.number));
        break;
      case ActionKind::Answer:
        if (a.closed) d.close_message(a.name);
        else if (a.by_number) d.answer(static_cast<int>(a.number), a.name);
        else d.answer(a.text, a.name);
        break;
      case ActionKind::Menu:
        if (a.by_number) d.menu(static_cast<int>(a.number));
        else d.menu(a.text);
        break;
      case ActionKind::ExpectWindow: d.expect_window(a.text); break;
      case ActionKind::ExpectText: {
        const Action copy = a;
        d.then([copy](ui::Window& w) {
          const std::string shown = control_text(control_of(w, copy.equate));
          if (!rt::text_equal(shown, copy.text))  // trailing blanks do not count
            throw ui::ScriptError("line " + std::to_string(copy.line) + ": " + copy.equate + " of window " +
                                  quote(w.title) + " shows " + quote(shown) + ", not " + quote(copy.text));
        });
        break;
      }
      case ActionKind::Show: {
        const std::string equate = a.equate;
        d.then([this, equate](ui::Window& w) {
          if (equate.empty()) note(show_window(w));
          else note(show_control(w, control_of(w, equate)));
        });
        break;
      }
      case ActionKind::Close: d.close_window(); break;
      case ActionKind::File:
        if (a.closed) d.cancel_dialog();
        else d.choose_file(file_answer(a.text));
        break;
      case ActionKind::Printer:
        if (a.closed) d.cancel_dialog();
        else d.choose_printer(a.text);
        break;
    }
  }

 private:
  ui::ScriptDriver& driver_;
  std::map<std::size_t, std::vector<std::string>> notes_;
};

}  // namespace

RunResult run_script(const Script& script, const ProcedureCall& procedure) {
  RunResult result;
  // Check every set line before anything runs.
  for (const Action& a : script) {
    if (a.kind != ActionKind::Set) continue;
    const auto ref = find_global(a.name);
    std::string why;
    if (!ref) why = "there is no global " + a.name;
    else if (!script_value(a.text, a.quoted)) why = a.text + " is not a number; put a text in quotes";
    else if (ref->is_number() && a.quoted && !script_value(a.text, false))
      why = a.name + " takes a number, not " + quote(a.text);
    else if (ref->is_text() && a.quoted) {
      // A text longer than the global holds is refused rather than cut.
      const std::size_t room = ref->type == rt::Ref::Type::CText ? ref->size - 1 : ref->size;
      if (a.text.size() > room)
        why = a.name + " holds " + std::to_string(room) + " characters; " + quote(a.text) + " is longer";
    }
    if (!why.empty()) {
      result.script_error = true;
      result.error = ScriptSyntaxError(a.line, why).what();
      return result;
    }
  }

  std::vector<std::string> head, tail;
  std::size_t first = 0;
  for (; first < script.size() && script[first].kind == ActionKind::Set; ++first) {
    const Action& a = script[first];
    find_global(a.name)->set(*script_value(a.text, a.quoted));
    head.push_back(a.source);
  }

  ui::ScriptDriver driver;
  Player player(driver);
  for (std::size_t i = first; i < script.size(); ++i) player.add(script[i]);
  try {
    const std::optional<std::string> returned = procedure();
    driver.verify_done();
    if (returned) tail.push_back("returned " + quote(*returned));
    result.ok = true;
  } catch (const ui::ScriptError& e) {
    result.error = e.what();
  } catch (const std::exception& e) {
    result.error = std::string("the procedure failed: ") + e.what();
  }
  result.transcript = player.transcript(head, tail);
  return result;
}

}  // namespace klv::robot
