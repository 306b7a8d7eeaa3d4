#pragma once
// The "Electronic 1099" window: the transmitter's details and where the file goes; its
// Generate writes the electronic file for the options window's year and tagged vendors.
namespace klv::ui {
class Window;
}

namespace klvap::tax1099 {

// What the file windows (this one and the export window) share: the contact's name
// ("First M. Last") and email taken from the signed-in user on opening, and the "..."
// beside the folder choosing the module's TargetFolder through the folder dialog.
void ContactFromSignedInUser();
void LookupTargetFolder(klv::ui::Window& w);


void MagneticMediaDialog();

}  // namespace klvap::tax1099
