#pragma once
// The "1099 File Software" window: the maker of the software that writes the electronic
// 1099 file, entered once for the installation (kept in KLSetup.ini), or the company's word
// that it wrote its own software. Opened by the Software button of the "Electronic 1099"
// window.
namespace klvap::tax1099 {

// GLOBALRESPONSE 1 when the setting was saved, 2 when the window was cancelled.
void SoftwareMakerWindow();

}  // namespace klvap::tax1099
