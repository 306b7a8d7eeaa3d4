#pragma once
// Removes the stored copy of the IMAGES row in the buffer (the row itself is the caller's).
namespace klvmisc {
void REMOVEIMAGEFILE();
}
