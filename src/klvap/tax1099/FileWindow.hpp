#pragma once
// What the 1099 file windows ("Electronic 1099" and "1099 File Export") share: the window
// with its keyboard navigator, the easy auto entry of their entries, the tax year entry
// whose new year the window follows, the contact taken from the signed-in user and the
// "..." beside the folder.
#include <initializer_list>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"

namespace klvap::tax1099 {

class FileWindow : public klv::ui::WindowController {
 public:
  FileWindow() : klv::ui::WindowController(w) {}
  klv::ui::Window w;
  KeyboardNavigator Navigator;

  klv::ui::Level Kill() override;              // the easy auto entry let go
  klv::ui::Level TakeEvent() override;         // the navigator's keys
  klv::ui::Level TakeNewSelection() override;  // a year typed in ?TaxYear: YearChanged

 protected:
  // The entries that follow a new tax year.
  virtual void YearChanged() = 0;
  // The end of the opening: `entries` take the easy auto entry (kept under `procedure`),
  // the window opens and the navigator passes over Generate.
  void OpenFileWindow(std::initializer_list<const char*> entries, const char* procedure);
  // The contact's name ("First M. Last") and email from the signed-in user.
  static void ContactFromSignedInUser();
  // "...": the folder dialog on the module's TargetFolder, the entry showing the choice.
  void LookupTargetFolder();
};

}  // namespace klvap::tax1099
