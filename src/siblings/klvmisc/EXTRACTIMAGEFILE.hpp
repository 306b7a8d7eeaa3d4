#pragma once
// Copies the stored file of the IMAGES row in the buffer to the temporary folder and
// leaves that path in PDFFILENAME (blank when there is nothing to extract).
namespace klvmisc {
void EXTRACTIMAGEFILE();
}
