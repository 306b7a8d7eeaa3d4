#pragma once
// The procedures the robot runs by name: the library's exported menu procedures
// (klvap::ExportedProcedures()) and the library's other procedures that show windows or
// boxes, with the arguments they take from the command line (--arg, in order).
//
// The other procedures: ShowStandardWarning number [Text1 [Text2]] (a standard warning's
// box; returns the button's value), EditPopupMenu [extraItems] (the edit menu on the
// focused control; returns the item chosen), DollarAmountInWords amount [withDollars]
// (no window; returns the words).
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/robot/runner.hpp"

namespace klv::robot {

// Bad arguments for a procedure; what() says what it takes.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Procedure {
  std::string name;
  std::string usage;  // "ShowStandardWarning number [Text1 [Text2]]"
  // The call of the procedure with these arguments (which answers what the procedure
  // returned, as text, or nothing). Throws ArgumentError for arguments it cannot take.
  std::function<ProcedureCall(const std::vector<std::string>& args)> with;
};

// The procedure of a name (ignoring case): exported procedures first, then the others.
// Nothing for an unknown name.
std::optional<Procedure> find_procedure(std::string_view name);
// Every procedure the robot knows, exported first.
std::vector<Procedure> procedures();

}  // namespace klv::robot
