#include "siblings/klvmisc/LIMITPRINTNOTES.hpp"

#include "platform/ui/dialogs.hpp"

namespace klvmisc {

void LIMITPRINTNOTES() {
  klv::ui::message("Printing notes is not available here.", "Print Notes", klv::ui::MessageIcon::Information);
}

}  // namespace klvmisc
