#pragma once
// The map of an address. Not available here: says so.
namespace klvmisc {
void DISPLAYMAP();
}
