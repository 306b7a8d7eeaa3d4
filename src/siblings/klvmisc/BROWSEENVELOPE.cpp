#include "siblings/klvmisc/BROWSEENVELOPE.hpp"

#include "platform/ui/dialogs.hpp"

namespace klvmisc {

void BROWSEENVELOPE() {
  klv::ui::message("Envelopes and labels are not available here.", "Envelopes and Labels",
                   klv::ui::MessageIcon::Information);
}

}  // namespace klvmisc
