#pragma once
// Copies the stored file of the IMAGES row in the buffer to the temporary folder and
// leaves that path in PDFFILENAME (blank when there is nothing to extract). A stored file
// reached through a link is not copied (see STOREIMAGEFILE.hpp); `tell` shows why in a
// message, otherwise PDFFILENAME just stays blank.
namespace klvmisc {
void EXTRACTIMAGEFILE(bool tell = true);
}
