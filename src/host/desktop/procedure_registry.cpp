// The registry of the procedures the desktop offers: each added once, under a name no other
// has (compared without regard to case) and in one of the fixed menu groups, found by name
// and listed by group or whole, under a lock.
#include "host/desktop/procedure_registry.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace klv::host {

namespace {

bool same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

} // namespace

ProcedureRegistry& ProcedureRegistry::instance() {
  static ProcedureRegistry registry;
  return registry;
}

const std::vector<std::string>& ProcedureRegistry::groups() {
  static const std::vector<std::string> g{"Vendors", "Invoices", "Payments", "Checks", "Purchasing", "Reports", "1099"};
  return g;
}

void ProcedureRegistry::add(ExportedProcedure p) {
  if (p.name.empty()) throw std::invalid_argument("a procedure needs a name");
  const auto& g = groups();
  if (std::find(g.begin(), g.end(), p.group) == g.end())
    throw std::invalid_argument("procedure " + p.name + ": no such group \"" + p.group + "\"");
  if (!p.run) throw std::invalid_argument("procedure " + p.name + " has nothing to run");
  if (p.caption.empty()) p.caption = p.name;
  std::lock_guard lock(mutex_);
  for (const auto& q : procedures_)
    if (same(q.name, p.name)) throw std::invalid_argument("procedure " + p.name + " is registered already");
  procedures_.push_back(std::move(p));
}

const ExportedProcedure* ProcedureRegistry::find(std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (const auto& p : procedures_)
    if (same(p.name, name)) return &p;
  return nullptr;
}

std::vector<ExportedProcedure> ProcedureRegistry::in_group(std::string_view group) const {
  std::lock_guard lock(mutex_);
  std::vector<ExportedProcedure> out;
  for (const auto& p : procedures_)
    if (p.group == group) out.push_back(p);
  return out;
}

std::vector<ExportedProcedure> ProcedureRegistry::all() const {
  std::lock_guard lock(mutex_);
  return procedures_;
}

void ProcedureRegistry::clear() {
  std::lock_guard lock(mutex_);
  procedures_.clear();
}

} // namespace klv::host
