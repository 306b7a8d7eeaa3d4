// Message boxes and the standard dialogs through the thread's driver: "|"-separated buttons
// answered by position, the file, colour, font, printer and calendar dialogs, the wait
// cursor and the beep.
#include "platform/ui/dialogs.hpp"

#include <cctype>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "platform/ui/window.hpp"

namespace klv::ui {

namespace {

// Every message box takes one path: a message() overload fills a MessageBox with captions,
// answers, a default and a closed answer, run() applies the message filter, and show() hands the
// box to the driver. The other dialogs copy the caller's values into a struct, pass it to the
// driver and copy the result back only on success. The driver pointer and the cursor belong to
// each thread, while the filter is shared by all threads under a mutex. install_driver() has to
// run on a thread before it opens a dialog, since current_driver() throws std::logic_error there
// otherwise.
thread_local Driver* t_driver = nullptr;
thread_local Cursor t_cursor = Cursor::Normal;

// Keeps empty pieces, because callers number buttons and menu items by position: "a||b" gives "a",
// "" and "b". An empty input gives one empty piece, so the result is never an empty vector.
std::vector<std::string> split_bar(std::string_view s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = s.find('|', start);
    out.emplace_back(s.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return out;
}

std::string lower_plain(std::string_view s) {
  std::string out = strip_access_key(s);
  // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
  // char can hold above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The button Escape and the close box answer: Cancel, or the one that stops waiting for
// another station or the database server ("&Stop Waiting", "&Give Up"), never the one
// that goes on.
bool is_cancel(std::string_view caption) {
  // The whole caption has to match once marks and case are gone: "&Cancel" counts, "Cancel Order"
  // does not.
  const std::string c = lower_plain(caption);
  return c == "cancel" || c == "stop waiting" || c == "give up";
}

int show(MessageBox& box);

std::mutex filter_mutex;
// Returns a reference to the shared filter, so callers hold filter_mutex for as long as they use
// it.
MessageFilter& message_filter() {
  static MessageFilter f;
  return f;
}

int run(MessageBox& box) {
  MessageFilter filter;
  {
    // The filter is copied under the lock and called outside it. A callback may therefore open
    // another box or replace the filter without deadlocking, and a box left open does not hold up
    // other threads.
    std::lock_guard<std::mutex> g(filter_mutex);
    filter = message_filter();
  }
  if (filter.before && !filter.before(box)) {
    // default_button counts from 1 and answers from 0. A default_button of 0 wraps to a huge index
    // here, fails the bounds check and yields closed_answer.
    const std::size_t at = static_cast<std::size_t>(box.default_button - 1);
    return at < box.answers.size() ? box.answers[at] : box.closed_answer;
  }
  const int answer = show(box);
  if (filter.after) filter.after(box);
  return answer;
}

} // namespace

void set_message_filter(MessageFilter filter) {
  std::lock_guard<std::mutex> g(filter_mutex);
  message_filter() = std::move(filter);
}

namespace {

int show(MessageBox& box) {
  if (!installed_driver()) {
    // Nobody can see a box on this thread (a command-line host, a worker thread): its
    // text goes to standard error before the caller is told, so that it is never lost.
    std::string text;
    for (const std::string& line : box.lines()) text += (text.empty() ? "" : "\n") + line;
    const std::string title = box.title.find_first_not_of(' ') == std::string::npos ? std::string() : box.title + ": ";
    std::fprintf(stderr, "%s%s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
  }
  // Without a driver this throws, after the text has been written out above.
  Driver& d = current_driver();
  // A box without a title takes the title of the window it is shown over: a desktop would
  // otherwise show the program's file name in its place.
  if (box.title.find_first_not_of(' ') == std::string::npos)
    if (const Window* w = active_window()) box.title = w->title;
  return d.message(box);
}

} // namespace

// ---- the driver of the thread ---------------------------------------------------------

Driver& current_driver() {
  if (!t_driver) throw std::logic_error("no window driver is installed on this thread");
  return *t_driver;
}
Driver* installed_driver() { return t_driver; }
// Answers the driver it replaces so the caller can put it back; null uninstalls. The pointer is
// only stored and never deleted here, so the driver must outlive its installation.
Driver* install_driver(Driver* driver) {
  Driver* old = t_driver;
  t_driver = driver;
  return old;
}

// ---- captions ------------------------------------------------------------------------

std::string strip_access_key(std::string_view caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      // A doubled mark is consumed as a pair: "Save && E&xit" becomes "Save & Exit". A lone mark
      // at the very end is dropped.
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

char access_key(std::string_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      // Steps over the second mark of the pair; otherwise "&&D" would report D as its access key.
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

// ---- message boxes -------------------------------------------------------------------

std::vector<std::string> MessageBox::lines() const { return split_bar(text); }

std::string MessageBox::icon_text() const {
  switch (icon) {
    case MessageIcon::None: return "none";
    case MessageIcon::Information: return "information";
    case MessageIcon::Question: return "question";
    case MessageIcon::Exclamation: return "exclamation";
    case MessageIcon::Hand: return "hand";
    case MessageIcon::Tick: return "tick";
    case MessageIcon::Asterisk: return "asterisk";
    case MessageIcon::Custom: return icon_name;
  }
  return "none";
}

int message(std::string_view text, std::string_view title, MessageIcon icon, std::string_view buttons,
            int default_button) {
  MessageBox box;
  box.text = std::string(text);
  box.title = std::string(title);
  box.icon = icon;
  // The empty list is caught first because split_bar() would turn it into one button with a blank
  // caption.
  box.buttons = buttons.empty() ? std::vector<std::string>{"&OK"} : split_bar(buttons);
  for (std::size_t i = 0; i < box.buttons.size(); ++i) {
    box.answers.push_back(static_cast<int>(i) + 1);
    // For "&Yes|&No|&Cancel" the answers are 1, 2, 3 and closed_answer becomes 3. If several
    // captions match, the last one wins.
    if (is_cancel(box.buttons[i])) box.closed_answer = static_cast<int>(i) + 1;
  }
  box.default_button = default_button >= 1 && default_button <= static_cast<int>(box.buttons.size()) ? default_button : 1;
  return run(box);
}

int message(std::string_view text, std::string_view title, MessageIcon icon, int buttons, int default_button) {
  static constexpr std::pair<int, const char*> kStandard[] = {
      {Button::Ok, "&OK"},         {Button::Yes, "&Yes"},       {Button::No, "&No"},
      {Button::Abort, "&Abort"},   {Button::Retry, "&Retry"},   {Button::Ignore, "&Ignore"},
      {Button::Cancel, "Cancel"},
  };
  MessageBox box;
  box.text = std::string(text);
  box.title = std::string(title);
  box.icon = icon;
  if (buttons == 0) buttons = Button::Ok;
  // Buttons appear in the table's order, whatever the order in which the caller added the values.
  for (const auto& [value, caption] : kStandard) {
    if ((buttons & value) == 0) continue;
    box.buttons.emplace_back(caption);
    box.answers.push_back(value);
    // Turns the default from a button value into a position: with Yes and No shown and No as
    // default, it becomes 2. A value that is not among the buttons leaves the box's initial
    // default.
    if (value == default_button) box.default_button = static_cast<int>(box.buttons.size());
  }
  if (buttons & Button::Cancel) box.closed_answer = Button::Cancel;
  return run(box);
}

int message(std::string_view text, std::string_view title, MessageIcon icon) {
  return message(text, title, icon, std::string_view("&OK"), 1);
}

int message(std::string_view text, std::string_view title, std::string_view icon_picture, std::string_view buttons,
            int default_button) {
  MessageBox box;
  box.text = std::string(text);
  box.title = std::string(title);
  // Custom makes icon_text() answer the picture's name instead of a fixed word.
  box.icon = icon_picture.empty() ? MessageIcon::None : MessageIcon::Custom;
  box.icon_name = std::string(icon_picture);
  box.buttons = buttons.empty() ? std::vector<std::string>{"&OK"} : split_bar(buttons);
  for (std::size_t i = 0; i < box.buttons.size(); ++i) {
    box.answers.push_back(static_cast<int>(i) + 1);
    if (is_cancel(box.buttons[i])) box.closed_answer = static_cast<int>(i) + 1;
  }
  box.default_button = default_button >= 1 && default_button <= static_cast<int>(box.buttons.size()) ? default_button : 1;
  return run(box);
}

// ---- pop-up menus --------------------------------------------------------------------

PopupMenu PopupMenu::parse(const std::string& text) {
  PopupMenu m;
  m.text = text;
  int number = 0;
  for (std::string item : split_bar(text)) {
    PopupItem it;
    // Tested before the marks are read, so a lone "-" is a separator while "-Bold" is an unticked
    // item.
    if (item == "-") {
      it.separator = true;
      m.items.push_back(it);
      continue;
    }
    // Leading marks in any order: '~' disabled, '+' ticked, '-' not ticked.
    while (!item.empty() && (item[0] == '~' || item[0] == '+' || (item[0] == '-' && item.size() > 1))) {
      if (item[0] == '~') it.disabled = true;
      if (item[0] == '+') it.checked = true;
      item.erase(0, 1);
    }
    const std::size_t tab = item.find('\t');
    if (tab != std::string::npos) {
      it.accelerator = item.substr(tab + 1);
      item.erase(tab);
    }
    it.text = item;
    // Disabled items use up a number too, separators do not: in "&Copy|Cu&t|-|~Paste", Paste is 3.
    it.number = ++number;
    m.items.push_back(std::move(it));
  }
  return m;
}

// Both captions are compared without marks or case, so "copy" finds "&Copy". Answers 0 when no
// enabled item matches.
int PopupMenu::find(const std::string& caption) const {
  const std::string want = lower_plain(caption);
  for (const PopupItem& it : items)
    if (!it.separator && !it.disabled && lower_plain(it.text) == want) return it.number;
  return 0;
}

int popup(std::string_view menu, int x, int y) {
  PopupMenu m = PopupMenu::parse(std::string(menu));
  m.x = x;
  m.y = y;
  const int answer = current_driver().popup(active_window(), m);
  // Only an enabled item can be the answer.
  for (const PopupItem& it : m.items)
    if (it.number == answer && answer != 0) return it.disabled ? 0 : answer;
  // A number that belongs to no item counts as dismissed.
  return 0;
}

// ---- dialogs -------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> FileDialog::filters() const {
  std::vector<std::pair<std::string, std::string>> out;
  if (filter.empty()) return out;
  const auto parts = split_bar(filter);
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) out.emplace_back(parts[i], parts[i + 1]);
  // An unpaired last part serves as both description and pattern: "*.txt" alone gives ("*.txt",
  // "*.txt").
  if (parts.size() % 2 == 1) out.emplace_back(parts.back(), parts.back());
  return out;
}

bool file_dialog(std::string_view title, std::string& file, std::string_view filter, bool save, bool multiple) {
  FileDialog d;
  d.title = std::string(title);
  d.file = file;
  d.filter = std::string(filter);
  d.save = save;
  d.multiple = multiple;
  if (!current_driver().file_dialog(d)) return false;
  file = d.file;
  return true;
}

bool folder_dialog(std::string_view title, std::string& folder) {
  FileDialog d;
  d.title = std::string(title);
  d.file = folder;
  // Folder choices share the driver's file_dialog() call; this flag tells them apart.
  d.folders = true;
  if (!current_driver().file_dialog(d)) return false;
  folder = d.file;
  return true;
}

bool calendar(rt::Date& date, std::string_view title) {
  CalendarDialog d;
  d.title = std::string(title);
  d.date = date;
  if (!current_driver().calendar(d)) return false;
  date = d.date;
  return true;
}

bool printer_dialog(std::string& printer, std::string_view title) {
  PrinterDialog d;
  d.title = std::string(title);
  d.printer = printer;
  if (!current_driver().printer_dialog(d)) return false;
  printer = d.printer;
  return true;
}

void beep(Sound s) { current_driver().sound(s); }

void set_cursor(Cursor c) {
  // Remembered even without a driver, so current_cursor() and WaitCursor still work there.
  t_cursor = c;
  if (Driver* d = installed_driver()) d->cursor(c);
}
Cursor current_cursor() { return t_cursor; }

// previous_ is read before set_cursor() overwrites t_cursor. Nested objects restore correctly when
// destroyed in reverse order on the thread that made them.
WaitCursor::WaitCursor() : previous_(t_cursor) { set_cursor(Cursor::Wait); }
WaitCursor::~WaitCursor() { set_cursor(previous_); }

} // namespace klv::ui
