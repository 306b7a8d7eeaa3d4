#pragma once
// The library's exported procedures that a person starts from the host's menu: each with
// its name, the menu group it belongs to and its menu caption. The host (desktop and
// robot) offers exactly these; a procedure appears here once it is built.
#include <functional>
#include <string>
#include <vector>

namespace klvap {

struct ExportedProcedure {
  std::string name;     // "BrowseAPVendor"
  std::string group;    // "Vendors", "Invoices", "Payments", "Checks", "Purchasing", "Reports" or "1099"
  std::string caption;  // the menu item, with its '&' access key
  std::function<void()> run;
};

// In menu order within each group.
const std::vector<ExportedProcedure>& ExportedProcedures();

}  // namespace klvap
