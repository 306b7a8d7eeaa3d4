// The shared opening of the library's update forms and the keys their small dialogs
// answer alike (see UpdateForm.hpp).
#include "klvap/frame/UpdateForm.hpp"

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvdata/globals.hpp"
#include "platform/ui/event.hpp"

namespace klvap {

using klv::ui::Event;
using klv::ui::Level;
namespace Key = klv::ui::Key;

Level UpdateForm::BeginInit(const char* procedure) {
  // Taken before the base Init, so the form's request is already set while that runs.
  Request = klvdata::GLOBALREQUEST;
  ProcedureName = procedure;
  // On any other level both globals are left as they were.
  if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
  klvdata::GLOBALREQUEST = 0;
  klvdata::GLOBALRESPONSE = 0;
  return Level::Benign;
}

std::string UpdateForm::Caption(const char* insert, const char* change, const char* view) const {
  return Request == klvdata::ViewRecord ? view : Request == klvdata::InsertRecord ? insert : change;
}

void UpdateForm::UpdateFile(klv::db::File& file, const char* cancel, bool confirmCancel) {
  AddUpdateFile(file);
  CancelControl = cancel;
  if (Request == klvdata::ViewRecord) {
    // `confirmCancel` is ignored here and no OK control is named.
    SetViewOnly();
  } else {
    OkControl = "?OK";
    ConfirmCancel = confirmCancel;
  }
}

void DialogKeys::AlertF10() { form_.window->alert(Key::F10); }

bool DialogKeys::TakeEvent() {
  klv::ui::Window& w = *form_.window;
  if (w.event() != Event::AlertKey) return false;
  if (w.keycode() == Key::F10) {
    // The press is posted, not carried out here: it comes back as an accepted control, where
    // TakeAccepted can close a form opened to view.
    w.post(Event::Accepted, form_.Request == klvdata::ViewRecord && !ViewF10.empty() ? ViewF10 : ok_);
    return true;
  }
  // The menu opens for the right button alone. A negative result leaves the event to the window's
  // own handling.
  return w.keycode() == Key::MouseRight && EditPopupMenu("") >= 0;
}

bool DialogKeys::TakeAccepted() {
  klv::ui::Window& w = *form_.window;
  if (form_.Request != klvdata::ViewRecord || w.field() != ok_) return false;
  // Set before the close is posted, so the caller finds a cancelled request.
  form_.Response = klvdata::RequestCancelled;
  w.post(Event::CloseWindow);
  return true;
}

}  // namespace klvap
