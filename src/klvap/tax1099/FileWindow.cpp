// The 1099 file windows' shared body: the navigator, the easy auto entry, the tax year
// entry the window follows, the contact from the signed-in user and the folder lookup.
#include "klvap/tax1099/FileWindow.hpp"

#include <string>

#include "klvap/tax1099/Module1099.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvap/shared/UserRights.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::tax1099 {

using klv::rt::clip;
using klv::ui::Level;

// Carries the opening, event handling and closing that the 1099 file windows inherit. A derived
// window adds its controls first and then calls OpenFileWindow, which looks up ?Generate by name.
// The entries registered there for the easy auto entry are released here, before the base class
// ends the window.
Level FileWindow::Kill() {
  EasyAutoEntry().Unregister(w);
  return WindowController::Kill();
}

Level FileWindow::TakeEvent() {
  if (Navigator.TakeEvent()) return Level::Notify;
  return WindowController::TakeEvent();
}

Level FileWindow::TakeNewSelection() {
  if (w.field() == "?TaxYear") YearChanged();
  return WindowController::TakeNewSelection();
}

void FileWindow::OpenFileWindow(std::initializer_list<const char*> entries, const char* procedure) {
  for (const char* f : entries) EasyAutoEntry().Register(w, f, procedure);
  Open();
  Navigator.ExcludeControl(w.control("?Generate").number());
  Navigator.SetAlerts(0);
}

void FileWindow::ContactFromSignedInUser() {
  auto& m = Module();
  if (const auto user = SignedInUser()) {
    const std::string first = clip(user->FirstName.str()), last = clip(user->LastName.str());
    const std::string middle = clip(user->MiddleInitial.str());
    // Without a middle initial the period and its blank go too: "Ann Lee" against "Ann B. Lee".
    // With nobody signed in, the contact already in the module stays.
    m.ContactName = middle.empty() ? first + " " + last : first + " " + middle + ". " + last;
    m.ContactEmail = clip(user->EmailAddress.str()).substr(0, 50);
  }
}

void FileWindow::LookupTargetFolder() {
  std::string folder = clip(Module().TargetFolder.str());
  // A cancelled dialog leaves the module's folder untouched.
  if (klv::ui::folder_dialog("Select a Folder for the exported file", folder)) {
    Module().TargetFolder = folder;
    w.display("?TargetFolder");
  }
}

}  // namespace klvap::tax1099
