// The training videos' stand-in: it says plainly that they are not available here.
#include "siblings/klvmisc/PLAYTRAINING.hpp"

#include "platform/ui/dialogs.hpp"

namespace klvmisc {

std::string PLAYTRAINING(std::string_view) {
  klv::ui::message("Training videos are not available here.", "Training", klv::ui::MessageIcon::Information);
  return {};
}

}  // namespace klvmisc
