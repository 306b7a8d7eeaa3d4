// The table of windows of other subsystems opened by name: linking one, finding it, and
// opening it (or saying plainly that it is not available yet).
#include "klvap/linked.hpp"

#include <map>
#include <mutex>
#include <string>

#include "platform/ui/dialogs.hpp"

namespace klvap {

namespace {

struct Links {
  std::mutex lock;
  LinkedTable procedures;
};

Links& links() {
  // Each subsystem adds its windows to this table as they are built.
  static Links l;
  static const bool built = [] {
    LinkLibraryWindows(l.procedures);
    return true;
  }();
  (void)built;
  return l;
}

}  // namespace

LinkedProcedure Linked(std::string_view name) {
  auto& l = links();
  std::lock_guard g(l.lock);
  auto it = l.procedures.find(name);
  return it == l.procedures.end() ? LinkedProcedure{} : it->second;
}

bool IsLinked(std::string_view name) { return static_cast<bool>(Linked(name)); }

void Link(std::string_view name, LinkedProcedure procedure) {
  auto& l = links();
  std::lock_guard g(l.lock);
  if (procedure)
    l.procedures[std::string(name)] = std::move(procedure);
  else if (auto it = l.procedures.find(name); it != l.procedures.end())
    l.procedures.erase(it);
}

bool OpenLinked(std::string_view name, std::string_view what, std::string_view title) {
  if (auto procedure = Linked(name)) {
    procedure();
    return true;
  }
  klv::ui::message(std::string(what) + " is not available in this version.", std::string(title),
                   klv::ui::MessageIcon::Information);
  return false;
}

}  // namespace klvap
