#pragma once
// The "Electronic 1099" window: the transmitter's details and where the file goes; its
// Generate writes the electronic file for the options window's year and tagged vendors,
// its Software button opens the "1099 File Software" window.
namespace klvap::tax1099 {

void MagneticMediaDialog();

}  // namespace klvap::tax1099
