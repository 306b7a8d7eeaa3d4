// The 1099 module's one state of the process.
#include "klvap/tax1099/Module1099.hpp"

namespace klvap::tax1099 {

Module1099& Module() {
  static Module1099 state;
  return state;
}

}  // namespace klvap::tax1099
