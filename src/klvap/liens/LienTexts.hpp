#pragma once
// The fixed statutory texts of the built-in lien waiver forms (LienTexts.cpp holds them).
#include <string_view>

namespace klvap {

enum class LienTextId {
  ConditionalRelease,
  ConditionalReleaseJob,
  ConditionalCoverage,
  ConditionalCoverageCapital,
  ProgressWarranty,
  FinalWarranty,
  UnconditionalProgressRelease,
  UnconditionalProgressNote,
  UnconditionalProgressRelease2,
  UnconditionalProgressWarranty,
  UnconditionalFinalBond,
  UnconditionalFinalRelease,
  UnconditionalFinalWarranty,
};
inline constexpr int kLienTextCount = 13;

std::string_view LienText(LienTextId id);

}  // namespace klvap
