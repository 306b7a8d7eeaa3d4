#pragma once
// Envelopes and labels for the address named by REPORTFILTER: a ten-character file tag
// ("APVendor  ", "ARShipTo  ") followed by the record id in digits.
namespace klvmisc {
void BROWSEENVELOPE();
}
