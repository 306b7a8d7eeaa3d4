// The table of check format codes with their stub capacities and layout procedures, and its
// look-up by code (the second custom form when asked).
#include "klvap/checks/CheckFormats.hpp"

#include <array>

#include "platform/rt/text.hpp"

namespace klvap::checks {

namespace {
using P = LayoutProcedure;
// The array's size is written out: a row added needs it raised, and a size larger than the rows
// would leave entries with an empty code, which a blank code would then match. The look-up takes
// the first match, so the order of the two "Custom" rows matters.
constexpr std::array<CheckFormatRow, 20> kTable{{
    {"9020", 15, 6, P::AP9020, "PrintAP9020"},
    {"9021", 16, 7, P::AP9021, "PrintAP9021", true},
    {"9022", 15, 7, P::AP9022, "PrintAP9022"},
    {"9022W", 14, 7, P::AP9022W, "PrintAP9022W"},
    {"9024", 17, 9, P::AP9024, "PrintAP9024", true},
    {"9025", 15, 7, P::AP9025, "PrintAP9025"},
    {"9039(b)", 14, 7, P::LaserBlank, "PrintAPLaserBlank"},
    {"9085(b)", 14, 7, P::LaserBlank, "PrintAPLaserBlank"},
    {"9099(b)", 14, 7, P::LaserBlank, "PrintAPLaserBlank"},
    {"Custom", 15, 7, P::Custom, "PrintAPCkCustom"},
    {"Custom", 17, 9, P::CustomQV, "PrintAPCkCustomQV"},
    {"9039", 14, 7, P::Laser, "PrintAPLaser"},
    {"9039L", 14, 7, P::Laser, "PrintAPLaser"},
    {"9085", 14, 7, P::Laser, "PrintAPLaser"},
    {"9099", 14, 7, P::Laser, "PrintAPLaser"},
    {"9209", 14, 7, P::Laser, "PrintAPLaser"},
    {"Magnetic", 14, 7, P::Laser, "PrintAPLaser"},
    {"Magnetic-C", 14, 7, P::Laser, "PrintAPLaser"},
    {"Magnetic-B", 14, 7, P::Laser, "PrintAPLaser"},
    {"FormMaker", -1, 7, P::CheckFM, "PrintAPCheckFM"},
}};
}  // namespace

// The table lasts as long as the program, so the span never dangles.
std::span<const CheckFormatRow> CheckFormatTable() { return kTable; }

std::optional<CheckFormatRow> FindCheckFormat(std::string_view code, bool second_custom) {
  const std::string wanted = klv::rt::clip(code);
  bool custom_seen = false;
  for (const auto& row : kTable) {
    if (row.code != wanted) continue;
    // Passes over the first "Custom" row once: with `second_custom` the 15-line row is skipped and
    // the 17-line CustomQV row returned. For other codes the flag changes nothing.
    if (row.code == "Custom" && second_custom && !custom_seen) {
      custom_seen = true;
      continue;
    }
    return row;
  }
  return std::nullopt;
}

}  // namespace klvap::checks
