// The read-only viewers' window: prompts beside shown values, the vendor's name read
// without disturbing the caller's buffer, and a Close button.
#include "siblings/klvmisc/viewer_window.hpp"

#include "klvdata/files/APVENDOR.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"

namespace klvmisc {

using klv::ui::ControlKind;

// The prompt's equate is built from the value's, so "?Name" gives "?Name:Prompt".
void ViewerWindow::field(const char* prompt, const char* equate, klv::rt::Ref use, const char* picture) {
  w.add(ControlKind::Prompt, std::string(equate) + ":Prompt", prompt);
  w.add(ControlKind::String, equate).bind(use).pict(picture);
}

void ViewerWindow::list(const char* caption, const char* equate, const char* format,
                        const std::shared_ptr<klv::ui::RowsSource>& rows) {
  w.add(ControlKind::Prompt, std::string(equate) + ":Prompt", caption);
  w.add(ControlKind::List, equate).list_format(format).rows(rows);
}

// Looks the vendor up through the alias file and its own record APVA, with the guard set before
// the first change to that record.
void ViewerWindow::ReadVendorName(unsigned long vendor) {
  using namespace klvdata;
  const klv::abc::BufferGuard keep(APVA);
  klv::abc::access(APVENDORALIAS).UseFile();
  APVENDORALIAS.clear();
  APVA.VendorID = static_cast<klv::rt::ULong>(vendor);
  // A failed read sets an empty name, so the name from an earlier call does not stay on show.
  VendorName = APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0 ? klv::rt::clip(APVA.VendorName) : std::string();
}

// Call this last, after field and list have added their controls, because it opens the window. The
// window pointer and CancelControl are set before Open for the same reason.
void ViewerWindow::Finish() {
  w.add(ControlKind::Button, "?Close", "&Close").make_default();
  window = &w;
  CancelControl = "?Close";
  Open();
}

}  // namespace klvmisc
