#include "klvap/exports.hpp"

namespace klvap {

const std::vector<ExportedProcedure>& ExportedProcedures() {
  // Each subsystem adds its menu procedures here as they are built.
  static const std::vector<ExportedProcedure> list = {};
  return list;
}

}  // namespace klvap
