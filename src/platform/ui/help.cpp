// The keys every window answers: F1 opens the focused control's help topic or the window's,
// F7 checks the spelling of a text control, and the spelling checker and help opener the
// program installs.
#include "platform/ui/help.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/ui/driver.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/window.hpp"

namespace klv::ui {

namespace {
// Handles the common keys in two steps: window_key chooses the action while input is delivered and
// queues it, and run_window_keys carries it out later. The checker and the key handlers are shared
// by all threads, each behind its own mutex, while the queue is per thread, so an action must be
// run on the thread that queued it. Queued actions refer to the window and control without owning
// them, so drop_window_keys has to be called before a window with waiting actions is destroyed.
std::mutex g_spell_mutex;
SpellChecker& spell_checker() {
  static SpellChecker checker;
  return checker;
}

// Empty text counts as blank as well, since all_of is true for an empty range.
bool blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char ch) { return ch == ' ' || ch == '\t'; });
}

// Controls whose text the spelling checker reads.
bool holds_text(const Control& c) {
  return c.kind() == ControlKind::Entry || c.kind() == ControlKind::Text || c.kind() == ControlKind::Combo;
}
}  // namespace

std::string help_topic(const Window& window, const Control* focus) {
  if (focus && !blank(focus->help)) return focus->help;
  return blank(window.help) ? std::string() : window.help;
}

bool show_help(const Window& window, const Control* focus) {
  const std::string topic = help_topic(window, focus);
  Driver* d = installed_driver();
  if (topic.empty() || !d) return false;
  d->show_help(topic);
  return true;
}

// With folder "help", the topic "\html\a.htm#x" gives the path "help/html/a.htm" and the anchor
// "x". Leading slashes are dropped so that the topic joins onto the folder.
HelpFile help_file(std::string_view folder, std::string_view topic) {
  std::string t(topic);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  HelpFile out;
  // The anchor is cut off before the steps below, so its backslashes stay and a dot in it is not
  // taken for a file extension.
  if (const auto hash = t.find('#'); hash != std::string::npos) {
    out.anchor = t.substr(hash + 1);
    t.erase(hash);
  }
  std::replace(t.begin(), t.end(), '\\', '/');
  while (!t.empty() && t.front() == '/') t.erase(0, 1);
  const auto dot = t.rfind('.');
  const auto slash = t.rfind('/');
  // Only a dot after the last slash is an extension: "v1.2/page" still becomes "v1.2/page.htm".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) t += ".htm";
  std::string base(folder);
  std::replace(base.begin(), base.end(), '\\', '/');
  if (!base.empty() && base.back() != '/') base += '/';
  out.path = base + t;
  return out;
}

void set_spell_checker(SpellChecker checker) {
  std::lock_guard lock(g_spell_mutex);
  spell_checker() = std::move(checker);
}

namespace {
std::mutex g_keys_mutex;
std::map<int, WindowKeyHandler> g_keys;
}  // namespace

void set_window_key(int code, WindowKeyHandler handler) {
  std::lock_guard lock(g_keys_mutex);
  if (handler)
    g_keys[code] = std::move(handler);
  else
    g_keys.erase(code);
}

bool answers_window_key(int code) {
  // window_key also tests these two before the table, so a handler set for F1 or F7 is not
  // reached.
  if (code == Key::F1 || code == Key::F7) return true;
  std::lock_guard lock(g_keys_mutex);
  return g_keys.count(code) != 0;
}

namespace {
struct Deferred {
  const Window* window;
  std::function<void()> run;
};
thread_local std::vector<Deferred> t_deferred;
}  // namespace

bool window_key(Window& window, Control* focus, int code) {
  if (code == Key::F1) {
    t_deferred.push_back({&window, [&window, focus] { show_help(window, focus); }});
    return true;
  }
  if (code == Key::F7) {
    SpellChecker checker;
    {
      std::lock_guard lock(g_spell_mutex);
      // Copied under the lock, so the queued check runs without holding it and keeps this checker
      // even if another is installed meanwhile.
      checker = spell_checker();
    }
    if (checker && focus && holds_text(*focus) && focus->visible() && focus->enabled() && !focus->read_only)
      t_deferred.push_back({&window, [checker, &window, focus] { checker(window, *focus); }});
    // F7 counts as handled even when nothing was queued.
    return true;
  }
  WindowKeyHandler handler;
  {
    std::lock_guard lock(g_keys_mutex);
    if (const auto it = g_keys.find(code); it != g_keys.end()) handler = it->second;
  }
  if (!handler) return false;
  t_deferred.push_back({&window, [handler, &window, focus] { handler(window, focus); }});
  return true;
}

void drop_window_keys(const Window& window) {
  std::erase_if(t_deferred, [&](const Deferred& d) { return d.window == &window; });
}

bool run_window_keys(Window& window) {
  bool ran = false;
  for (;;) {
    // The search starts afresh each round because an action may queue or drop entries, which would
    // invalidate a kept iterator. Actions run in the order the keys were pressed.
    auto it = std::find_if(t_deferred.begin(), t_deferred.end(), [&](const Deferred& d) { return d.window == &window; });
    if (it == t_deferred.end()) return ran;
    auto run = std::move(it->run);
    // Removed before it runs, so a nested call to run_window_keys cannot run the same action
    // twice.
    t_deferred.erase(it);
    run();
    ran = true;
  }
}

}  // namespace klv::ui
