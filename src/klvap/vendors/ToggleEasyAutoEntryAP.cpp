#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

namespace {
// One remembered value per line: section, equate and value separated by the unit
// separator (1Fh), which an entry cannot hold.
constexpr char kSep = '\x1F';
constexpr std::size_t kKeep = 50;  // values kept per field

std::string key_of(std::string_view section, std::string_view equate) {
  return klv::rt::upper(section) + "|" + klv::rt::upper(equate);
}

// The store name as the suite writes it ("\" between folders) as a path of this system.
std::string native(std::string_view name) {
  std::string s(name);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}
}  // namespace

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
  load();
}

std::string EasyAutoEntryClass::StoreFile() const {
  std::lock_guard lock(mutex_);
  return store_;
}

void EasyAutoEntryClass::load() {
  entries_.clear();
  std::ifstream in(native(store_), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto a = line.find(kSep);
    const auto b = a == std::string::npos ? a : line.find(kSep, a + 1);
    if (b == std::string::npos) continue;
    auto& values = entries_[key_of(line.substr(0, a), line.substr(a + 1, b - a - 1))];
    values.push_back(line.substr(b + 1));
  }
}

void EasyAutoEntryClass::save() const {
  if (store_.empty()) return;
  const std::string path = native(store_);
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return;
    for (const auto& [key, values] : entries_) {
      const auto bar = key.find('|');
      for (const auto& v : values) out << key.substr(0, bar) << kSep << key.substr(bar + 1) << kSep << v << "\n";
    }
    if (!out) return;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
}

void EasyAutoEntryClass::Register(klv::ui::Window& w, std::string_view equate, std::string_view section) {
  std::lock_guard lock(mutex_);
  registered_[&w][klv::rt::upper(equate)] = std::string(section);
}

bool EasyAutoEntryClass::Registered(const klv::ui::Window& w, std::string_view equate) const {
  std::lock_guard lock(mutex_);
  auto it = registered_.find(&w);
  return it != registered_.end() && it->second.count(klv::rt::upper(equate)) != 0;
}

void EasyAutoEntryClass::Unregister(const klv::ui::Window& w) {
  std::lock_guard lock(mutex_);
  registered_.erase(&w);
}

void EasyAutoEntryClass::TakeAccepted(klv::ui::Window& w, std::string_view equate) {
  std::string section;
  {
    std::lock_guard lock(mutex_);
    auto it = registered_.find(&w);
    if (it == registered_.end()) return;
    auto f = it->second.find(klv::rt::upper(equate));
    if (f == it->second.end()) return;
    section = f->second;
  }
  auto* c = w.find(equate);
  if (!c) return;
  Remember(section, equate, c->shown());
}

void EasyAutoEntryClass::Remember(std::string_view section, std::string_view equate, std::string_view value) {
  std::string v = klv::rt::clip(value);
  while (!v.empty() && v.front() == ' ') v.erase(0, 1);
  if (v.empty() || v.find('\n') != std::string::npos || v.find(kSep) != std::string::npos) return;
  std::lock_guard lock(mutex_);
  if (!status_) return;
  auto& values = entries_[key_of(section, equate)];
  values.erase(std::remove(values.begin(), values.end(), v), values.end());
  values.insert(values.begin(), v);
  if (values.size() > kKeep) values.resize(kKeep);
  save();
}

std::vector<std::string> EasyAutoEntryClass::Suggestions(std::string_view section, std::string_view equate,
                                                         std::string_view typed) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  if (!status_) return out;
  auto it = entries_.find(key_of(section, equate));
  if (it == entries_.end()) return out;
  const std::string prefix = klv::rt::upper(typed);
  for (const auto& v : it->second)
    if (klv::rt::upper(v).rfind(prefix, 0) == 0) out.push_back(v);
  return out;
}

EasyAutoEntryClass& EasyAutoEntry() {
  static EasyAutoEntryClass* object = [] {
    auto* o = new EasyAutoEntryClass;
    o->INITGLOBALS("EasyAutoEntry.tps");
    return o;
  }();
  return *object;
}

void ToggleEasyAutoEntryAP() {
  EasyAutoEntry().SETSTATUS(klvdata::GLO::EasyAutoEntry != 0 ? 1 : 0);
  EasyAutoEntry().INITGLOBALS(klv::rt::clip(klvdata::DATAPATH.str()) + "\\EasyAutoEntry.tps");
}

}  // namespace klvap
