#pragma once
// The laser check layouts: every page two stubs and one check part (check, void check or
// voucher) with the check on top, in the middle or at the bottom as the format code
// says; the "Magnetic" codes print the whole check with its MICR line on blank stock.
#include <string>
#include <string_view>

#include "klvap/checks/CheckLayoutRun.hpp"

namespace klvap::checks {

// Prints the run's APCPRINT rows with the laser layout of CheckFormat into the pass's
// run PDF. Format codes outside the laser table print no page.
PassResult PrintAPLaser();

// Prints the run's APCPRINT rows with the plain-stub laser layout for "9039(b)" (check in
// the middle), "9085(b)" (on top) and "9099(b)" (at the bottom); other codes print no
// page. No stub colours, magnetic groups or pay-to line; SEPARATOR9099 after the last page.
PassResult PrintAPLaserBlank();

// Prints the band, a check part (check, void or voucher) or a stub, of a laser layout. A
// height setting never pushes its texts off the area a laser printer prints: where it
// would, the whole band moves back just far enough (the bottom check's MICR line stops with
// its characters' foot on the area's foot at the lower heights, the top check's bank and
// company blocks at the area's top at the higher ones; the stub at the sheet's foot brings
// its last line, the note that its lines continue on the continuation sheet, up to the
// area's foot at the lowest).
void PrintInsidePrintableArea(klv::report::Report& r, const std::string& band);

// The 9209 pay-to line for a print name and first address line: the clipped name,
// " AND " and the co-payee after "AND TO: " when the address starts so (whole: its box
// fits it as it fits any payee's name).
std::string PayToLine9209(std::string_view print_name, std::string_view address1);

// Colours of SYS:StubColorScheme 1-4 (border, fill); scheme 0 and others: none.
struct StubColours {
  Long border, fill;
};
bool StubColourScheme(int scheme, StubColours& out);

}  // namespace klvap::checks
