// The address map's stand-in: it says plainly that maps are not available here.
#include "siblings/klvmisc/DISPLAYMAP.hpp"

#include "platform/ui/dialogs.hpp"

namespace klvmisc {

void DISPLAYMAP() {
  klv::ui::message("Maps of addresses are not available here.", "Map", klv::ui::MessageIcon::Information);
}

}  // namespace klvmisc
