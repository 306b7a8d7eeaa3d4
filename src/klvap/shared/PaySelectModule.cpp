// The one record of values the payment selection procedures hand each other.
#include "klvap/shared/PaySelectModule.hpp"

namespace klvap {

PaySelectModuleValues& PaySelectModule() {
  static PaySelectModuleValues values;
  return values;
}

void ClearPaySelectModule() { PaySelectModule() = PaySelectModuleValues{}; }

}  // namespace klvap
