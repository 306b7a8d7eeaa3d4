#pragma once
// The list editor of a saved report format: the values of one kind listed with the
// format. JOBFIELD names the format's file ("APLimits", "GLLimits" or "POLimits"; the
// format is the one in that file's buffer) and REPORTFILTER the kind: "VendorID" and
// "CustomerID" (numbers), "JobID", "APAccounts", "CostCode" and "PONumber" (text).
// A value is added as typed or chosen in the kind's picker (a typed value that is not on
// file opens the picker); each row shows the value's name; a value already listed is
// refused; every addition and deletion is written at once. Nothing is answered.
#include <optional>
#include <string>

#include "platform/rt/types.hpp"

namespace klvmisc {

void UPDATELIMLIST();

// What one kind of list holds.
struct LimitKind {
  std::string type;     // "VendorID"
  std::string label;    // "Vendor"
  bool numeric = false;
};
// The kind named by `type` (compared without case); nullopt for an unknown kind.
std::optional<LimitKind> FindLimitKind(const std::string& type);
// The name of a listed value ("" when it is not on file).
std::string LimitValueName(const LimitKind& kind, const std::string& text, klv::rt::Long number);

}  // namespace klvmisc
