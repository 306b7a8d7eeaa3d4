#pragma once
// What the library's small update forms and dialogs share, so that each says only what
// is its own:
//   UpdateForm   the opening of a form that updates one record: the request taken and the
//                globals cleared, the caption for the request, the file updated with OK
//                and Cancel (view-only, or a cancel confirmed when the record changed)
//   DialogKeys   the keys such a window answers alike: F10 presses OK, the right mouse
//                button on an entry offers the edit menu (EditPopupMenu), and OK of a form
//                opened to view only closes it (RequestCancelled)
#include <string>

#include "platform/abc/form.hpp"
#include "platform/ui/window.hpp"

namespace klv::db {
class File;
}

namespace klvap {

class UpdateForm : public klv::abc::WindowManager {
 public:
  explicit UpdateForm(klv::ui::Window& w) : klv::abc::WindowManager(w) {}

 protected:
  // The first half of Init: takes GLOBALREQUEST as the request, names the procedure (its
  // errors and window place), runs the base Init and, when that went well, clears
  // GLOBALREQUEST and GLOBALRESPONSE. Answers the base Init's level.
  klv::ui::Level BeginInit(const char* procedure);
  // The caption for the request: "View Record" (or `view`) to view, else the insert's or
  // the change's.
  [[nodiscard]] std::string Caption(const char* insert, const char* change, const char* view = "View Record") const;
  // After the window is built: the file the form updates, its OK ("?OK") and Cancel
  // controls; to view only the form is view-only, else OK saves and a changed record is
  // confirmed before it is dropped when `confirmCancel` says so.
  void UpdateFile(klv::db::File& file, const char* cancel, bool confirmCancel);
};

class DialogKeys {
 public:
  explicit DialogKeys(klv::ui::WindowController& form, std::string ok = "?OK") : form_(form), ok_(std::move(ok)) {}
  // Where F10 goes in a form opened to view only, when not to OK (a form whose Cancel
  // closes it there).
  std::string ViewF10;
  // F10 reaches the window (Init, once the window is built).
  void AlertF10();
  // The window's event, before its own handling: true when F10 pressed OK or the edit menu
  // did its work (the caller answers Notify).
  bool TakeEvent();
  // An accepted control, before the form's handling: true when OK of a form opened to view
  // only closed it.
  bool TakeAccepted();

 private:
  klv::ui::WindowController& form_;
  std::string ok_;
};

}  // namespace klvap
