// The auto-entry aid: entry fields registered per window and section, the values accepted
// in them remembered per user in a store file (one line each, fields split by a separator
// no entry holds), secret fields never kept, and the remembered values offered again.
#include "platform/abc/auto_entry.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/rt/text.hpp"
#include "platform/ui/suggestions.hpp"

namespace klv::abc {

namespace {
// One remembered value per line: user, section, equate and value separated by the unit
// separator (1Fh), which an entry cannot hold. Lines of three fields have no user.
constexpr char kSep = '\x1F';
// The limit is applied in Remember by cutting the tail of the list, which is where the oldest
// values sit.
constexpr std::size_t kKeep = 50;  // values kept per field

std::string native(std::string_view name) {
  std::string s(name);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Both parts are clipped and upper-cased, so one field gives one key however its names are
// written. The result is the whole key in secret_ and the part after the user in entries_.
std::string field_key(std::string_view section, std::string_view equate) {
  return rt::upper(rt::clip(section)) + "|" + rt::upper(rt::clip(equate));
}

// Stops splitting once three fields are out, so the fourth takes the rest of the line whole. A
// line with no separator comes back as one field, and an empty line as one empty field.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const auto at = line.find(kSep, from);
    if (at == std::string::npos || out.size() == 3) {
      out.push_back(line.substr(from));
      return out;
    }
    out.push_back(line.substr(from, at - from));
    from = at + 1;
  }
}
}  // namespace

std::string EasyAutoEntryClass::key_of(std::string_view section, std::string_view equate) const {
  return rt::upper(user_) + "|" + field_key(section, equate);
}

// Reads secret_ without locking: callers already hold mutex_, which is not recursive and would
// deadlock if taken again here.
bool EasyAutoEntryClass::secret(std::string_view section, std::string_view equate) const {
  return secret_.count(field_key(section, equate)) != 0;
}

void EasyAutoEntryClass::SETSTATUS(int status) {
  std::lock_guard lock(mutex_);
  status_ = status ? 1 : 0;
}

int EasyAutoEntryClass::Status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void EasyAutoEntryClass::INITGLOBALS(std::string_view storeFile) {
  std::lock_guard lock(mutex_);
  store_ = std::string(storeFile);
  // load() replaces the entries held in memory, so values of a previous store do not mix with this
  // one. It relies on the lock taken above.
  load();
}

std::string EasyAutoEntryClass::StoreFile() const {
  std::lock_guard lock(mutex_);
  return store_;
}

void EasyAutoEntryClass::SetUser(std::string_view user) {
  std::lock_guard lock(mutex_);
  user_ = rt::clip(user);
}

// A store that cannot be opened leaves the entries empty, since the first getline fails. File
// order becomes list order, and save() writes lists front to back, so the most recent value stays
// first across a reload.
void EasyAutoEntryClass::load() {
  entries_.clear();
  std::ifstream in(native(store_), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // The stream is binary, so a carriage return before the line feed arrives as data and would
    // otherwise become part of the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto f = split(line);
    // A line without a user gets an empty one in front, making its key "|SECTION|EQUATE", the same
    // key that key_of builds while no user is set.
    if (f.size() == 3) f.insert(f.begin(), std::string());
    if (f.size() != 4) continue;
    // Fields marked secret before the store is read are left out here; those marked later are
    // removed by MarkSecret.
    if (secret(f[1], f[2])) continue;
    entries_[rt::upper(f[0]) + "|" + field_key(f[1], f[2])].push_back(f[3]);
  }
}

// Rewrites the whole store from memory, for every user and not just the current one. With no store
// name set, the values live in memory only. Callers hold mutex_.
void EasyAutoEntryClass::save() const {
  if (store_.empty()) return;
  const std::string path = native(store_);
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return;
    for (const auto& [key, values] : entries_) {
      // The first two bars cut the key apart: in "ANN|CUST|?NAME" a is 3 and b is 8, giving "ANN",
      // "CUST" (4 characters from position 4) and "?NAME" from position 9.
      const auto a = key.find('|');
      const auto b = key.find('|', a + 1);
      for (const auto& v : values)
        out << key.substr(0, a) << kSep << key.substr(a + 1, b - a - 1) << kSep << key.substr(b + 1) << kSep << v
            << "\n";
    }
    if (!out) return;
  }
  // The block above has closed the stream, so its buffer is written out before the file takes the
  // store's name. The error_code form keeps a failed rename from throwing into the caller.
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
}

void EasyAutoEntryClass::Register(ui::Window& w, std::string_view equate, std::string_view section, bool is_secret) {
  // Must come before the lock, because MarkSecret takes the same mutex itself.
  if (is_secret) MarkSecret(section, equate);
  std::lock_guard lock(mutex_);
  // Windows are told apart by address alone, so a registration has to be removed with Unregister
  // before the window goes away. Registering the same equate again replaces its section.
  registered_[&w][rt::upper(equate)] = std::string(section);
}

bool EasyAutoEntryClass::Registered(const ui::Window& w, std::string_view equate) const {
  std::lock_guard lock(mutex_);
  auto it = registered_.find(&w);
  return it != registered_.end() && it->second.count(rt::upper(equate)) != 0;
}

void EasyAutoEntryClass::MarkSecret(std::string_view section, std::string_view equate) {
  std::lock_guard lock(mutex_);
  const std::string fk = field_key(section, equate);
  secret_.insert(fk);
  bool dropped = false;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Compares only what follows the user, so the field's values go for all users: "ANN|CUST|?PIN"
    // and "|CUST|?PIN" both match "CUST|?PIN".
    if (it->first.substr(it->first.find('|') + 1) == fk) {
      it = entries_.erase(it);
      dropped = true;
    } else {
      ++it;
    }
  }
  // The store is rewritten at once so that the dropped values leave the disk too; without a match
  // it is not touched.
  if (dropped) save();
}

void EasyAutoEntryClass::Unregister(const ui::Window& w) {
  std::lock_guard lock(mutex_);
  registered_.erase(&w);
}

// The section is copied out under the lock, which is released before the control is read and
// Remember is called, since Remember locks again.
void EasyAutoEntryClass::TakeAccepted(ui::Window& w, std::string_view equate) {
  std::string section;
  {
    std::lock_guard lock(mutex_);
    auto it = registered_.find(&w);
    if (it == registered_.end()) return;
    auto f = it->second.find(rt::upper(equate));
    if (f == it->second.end()) return;
    section = f->second;
  }
  auto* c = w.find(equate);
  if (!c) return;
  Remember(section, equate, c->shown());
}

void EasyAutoEntryClass::Remember(std::string_view section, std::string_view equate, std::string_view value) {
  std::string v = rt::clip(value);
  while (!v.empty() && v.front() == ' ') v.erase(0, 1);
  // A line feed or separator inside a value would break the one-line, four-field layout that
  // load() reads back.
  if (v.empty() || v.find('\n') != std::string::npos || v.find(kSep) != std::string::npos) return;
  std::lock_guard lock(mutex_);
  if (!status_ || secret(section, equate)) return;
  auto& values = entries_[key_of(section, equate)];
  // Taking out an equal value first keeps the list free of duplicates and moves a repeated entry
  // to the front. The comparison is exact, so "Smith" and "SMITH" are kept as two values.
  values.erase(std::remove(values.begin(), values.end(), v), values.end());
  values.insert(values.begin(), v);
  if (values.size() > kKeep) values.resize(kKeep);
  save();
}

std::vector<std::string> EasyAutoEntryClass::Suggestions(std::string_view section, std::string_view equate,
                                                         std::string_view typed) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  if (!status_ || secret(section, equate)) return out;
  auto it = entries_.find(key_of(section, equate));
  if (it == entries_.end()) return out;
  // An empty text is a prefix of everything, so the whole list is offered before the user types.
  const std::string prefix = rt::upper(typed);
  for (const auto& v : it->second)
    if (rt::upper(v).rfind(prefix, 0) == 0) out.push_back(v);
  return out;
}

std::vector<std::string> EasyAutoEntryClass::Suggestions(const ui::Window& w, std::string_view equate,
                                                         std::string_view typed) const {
  std::string section;
  {
    std::lock_guard lock(mutex_);
    auto it = registered_.find(&w);
    if (it == registered_.end()) return {};
    auto f = it->second.find(rt::upper(equate));
    if (f == it->second.end()) return {};
    section = f->second;
  }
  return Suggestions(section, equate, typed);
}

// The callbacks hold a plain pointer to this object, so it must outlive its time as the provider.
// Each call takes the lock anew, so status and registrations are read as they stand at that
// moment.
void EasyAutoEntryClass::Provide() {
  ui::SuggestionProvider p;
  p.offers = [this](const ui::Window& w, const ui::Control& c) { return Status() != 0 && Registered(w, c.equate()); };
  p.values = [this](const ui::Window& w, const ui::Control& c, std::string_view typed) {
    return Suggestions(w, c.equate(), typed);
  };
  ui::set_suggestion_provider(std::move(p));
}

}  // namespace klv::abc
