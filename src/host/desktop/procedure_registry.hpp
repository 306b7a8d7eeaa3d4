#pragma once
// The procedures the desktop offers: each with its name, the group it belongs to, the
// caption of its menu item and the function that runs it. The program registers the
// library's exported procedures (klvap::ExportedProcedures()) when it starts; the main
// window offers exactly what is registered, grouped in the order of groups().
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "klvap/exports.hpp"

namespace klv::host {

// The library's own record (name unique here, compared ignoring case; group one of groups()).
using ExportedProcedure = klvap::ExportedProcedure;

class ProcedureRegistry {
 public:
  // The registry of the process.
  static ProcedureRegistry& instance();

  // The groups in menu order: "Vendors", "Invoices", "Payments", "Checks", "Purchasing",
  // "Reports", "1099".
  static const std::vector<std::string>& groups();

  // Adds a procedure. Throws std::invalid_argument for an empty name, an unknown group, a
  // procedure without a function, or a name already registered.
  void add(ExportedProcedure p);
  // The procedure of a name (ignoring case), or nullptr; valid until the next add().
  const ExportedProcedure* find(std::string_view name) const;
  // The procedures of a group, in the order they registered.
  std::vector<ExportedProcedure> in_group(std::string_view group) const;
  std::vector<ExportedProcedure> all() const;
  void clear();  // tests

 private:
  mutable std::mutex mutex_;
  std::vector<ExportedProcedure> procedures_;
};

} // namespace klv::host
