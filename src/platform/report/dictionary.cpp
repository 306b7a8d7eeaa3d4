// Field dictionaries of user-designed reports: captions by rule, the builder of the
// dictionary text (processed files, primary, lookups, children, fields, other values), its
// parse back into entries, and the tree of files and fields the designer shows.
#include "platform/report/dictionary.hpp"

#include <cctype>
#include <charconv>

namespace klv::report {

namespace {
// These tests know plain ASCII ranges only and ignore the locale, so an accented letter is neither
// a letter nor a digit and brings no blank into a caption.
bool up(char c) { return c >= 'A' && c <= 'Z'; }
bool low(char c) { return c >= 'a' && c <= 'z'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool letter(char c) { return up(c) || low(c); }
}  // namespace

std::string field_caption(std::string_view name) {
  const auto colon = name.find(':');
  // Only the part up to the first colon goes; a name without a colon is split as it stands.
  if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i > 0) {
      // The tests read the source name, not `out`, so blanks already added do not disturb them.
      // "VendorID" gets a blank before the I (small letter, then capital) and none before the D,
      // giving "Vendor ID".
      const char p = name[i - 1];
      const bool blank = (low(p) && up(c)) || (letter(p) && digit(c)) || (digit(p) && letter(c)) ||
                         (low(c) && i >= 2 && up(p) && up(name[i - 2]));
      if (blank) out += ' ';
    }
    out += c;
  }
  return out;
}

DictionaryBuilder::DictionaryBuilder(std::map<std::string, std::string> exceptions)
    : exceptions_(std::move(exceptions)) {}

DictionaryBuilder& DictionaryBuilder::processed_files(std::string_view report_type) {
  entries_.push_back({"@ProcessedFiles", EntryKind::Top, 0, std::string(report_type), ""});
  return *this;
}
DictionaryBuilder& DictionaryBuilder::primary(std::string_view label) {
  entries_.push_back({"'" + std::string(label) + "'", EntryKind::Primary, -1, std::string(label), ""});
  return *this;
}
DictionaryBuilder& DictionaryBuilder::lookup(std::string_view label, int depth) {
  // The caller gives a positive depth and the entry holds it negated: depth 2 becomes level -2,
  // which dictionary_tree turns back into 2.
  entries_.push_back({"'" + std::string(label) + "'", EntryKind::Lookup, -depth, std::string(label), ""});
  return *this;
}
DictionaryBuilder& DictionaryBuilder::child(std::string_view label, int depth) {
  entries_.push_back({"'" + std::string(label) + "'", EntryKind::Child, -depth, std::string(label), ""});
  return *this;
}
DictionaryBuilder& DictionaryBuilder::field(std::string_view name, std::string_view picture, int level) {
  // Exceptions are matched on the full name, prefix included, although field_caption drops the
  // prefix.
  auto it = exceptions_.find(std::string(name));
  entries_.push_back({it != exceptions_.end() ? it->second : field_caption(name), EntryKind::Field, level,
                      std::string(name), std::string(picture)});
  return *this;
}
DictionaryBuilder& DictionaryBuilder::others() {
  entries_.push_back({"@Others", EntryKind::Top, 0, " ", ""});
  // This opens depth 1, so fields added next at the default level 2 land under "@Data".
  entries_.push_back({"@Data", EntryKind::Primary, -1, " ", ""});
  return *this;
}
std::string DictionaryBuilder::text() const { return dictionary_text(entries_); }

std::string dictionary_text(const std::vector<DictionaryEntry>& entries) {
  std::string out;
  for (const auto& e : entries) {
    // Nothing is escaped, so an item must not contain '|': parse_dictionary ends an item at each
    // one.
    out += e.caption + '|' + std::to_string(static_cast<int>(e.kind)) + '|' + std::to_string(e.level) + '|' +
           e.name + '|' + e.picture + '|';
  }
  return out;
}

std::vector<DictionaryEntry> parse_dictionary(std::string_view text) {
  std::vector<std::string_view> items;
  std::size_t pos = 0;
  // Each pass takes one item up to its bar, so "||" keeps an empty item in place, and an empty
  // text gives no entries.
  while (pos < text.size()) {
    const auto bar = text.find('|', pos);
    if (bar == std::string_view::npos) throw DictionaryError("dictionary text does not end with '|'");
    items.push_back(text.substr(pos, bar - pos));
    pos = bar + 1;
  }
  if (items.size() % 5 != 0)
    throw DictionaryError("dictionary text has " + std::to_string(items.size()) + " items, not entries of five");
  std::vector<DictionaryEntry> out;
  for (std::size_t i = 0; i < items.size(); i += 5) {
    DictionaryEntry e;
    e.caption = items[i];
    const auto k = items[i + 1];
    // The check must precede the cast, as EntryKind names only 1 to 5.
    if (k.size() != 1 || k[0] < '1' || k[0] > '5')
      throw DictionaryError("entry " + std::to_string(i / 5 + 1) + ": bad kind '" + std::string(k) + "'");
    e.kind = static_cast<EntryKind>(k[0] - '0');
    const auto lv = items[i + 2];
    // Parsing stops at the first character that cannot belong to the number, hence the test of
    // `end`: "-1" passes, "2x" is refused.
    auto [end, ec] = std::from_chars(lv.data(), lv.data() + lv.size(), e.level);
    if (ec != std::errc() || end != lv.data() + lv.size() || lv.empty())
      throw DictionaryError("entry " + std::to_string(i / 5 + 1) + ": bad level '" + std::string(lv) + "'");
    e.name = items[i + 3];
    e.picture = items[i + 4];
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<DictionaryNode> dictionary_tree(const std::vector<DictionaryEntry>& entries) {
  std::vector<DictionaryNode> roots;
  // The open file nodes by depth (1 = primary or "@Data").
  std::vector<DictionaryNode*> open;
  for (const auto& e : entries) {
    if (e.kind == EntryKind::Top) {
      roots.push_back({e, {}, {}});
      // Files of the previous group must not receive this group's fields; until a file opens,
      // fields go to the group node itself.
      open.clear();
      continue;
    }
    if (e.kind == EntryKind::Field) {
      // A field's level is one more than its file's depth: level 3 goes to the file open at depth
      // 2, held in open[1].
      const std::size_t depth = e.level > 1 ? static_cast<std::size_t>(e.level - 1) : 1;
      if (open.size() >= depth && open[depth - 1]) open[depth - 1]->fields.push_back(e);
      else if (!roots.empty()) roots.back().fields.push_back(e);
      continue;
    }
    const std::size_t depth = e.level < 0 ? static_cast<std::size_t>(-e.level) : 1;
    if (roots.empty()) roots.push_back({{"@ProcessedFiles", EntryKind::Top, 0, "", ""}, {}, {}});
    std::vector<DictionaryNode>* siblings = &roots.back().children;
    if (depth > 1 && open.size() >= depth - 1 && open[depth - 2]) siblings = &open[depth - 2]->children;
    siblings->push_back({e, {}, {}});
    // A new file closes those at its own depth and deeper: after depths 1, 2, 3, another file at
    // depth 2 leaves two open.
    open.resize(depth);
    // The address is taken after the push, which may move the siblings in memory.
    open[depth - 1] = &siblings->back();
  }
  return roots;
}

void bind_dictionary(const std::vector<DictionaryEntry>& entries, const std::map<std::string, rt::Ref>& variables,
                     const std::function<rt::Ref(std::string_view)>& lookup, rt::Bindings& bindings) {
  // References are gathered first and bound in the last loop, so a throw midway leaves `bindings`
  // untouched.
  std::vector<std::pair<std::string, rt::Ref>> found;
  for (const auto& e : entries) {
    if (e.kind != EntryKind::Field) continue;
    rt::Ref r;
    // A host variable hides a data field of the same name; `lookup` may be an empty function.
    if (auto it = variables.find(e.name); it != variables.end()) r = it->second;
    else if (lookup) r = lookup(e.name);
    if (!r) throw DictionaryError("the name '" + e.name + "' is bound to nothing");
    found.emplace_back(e.name, r);
  }
  for (auto& [name, r] : found) bindings.bind(name, r);
}

}  // namespace klv::report
