#pragma once
// E-13B MICR characters drawn as vector shapes. No MICR font is installed, so text in the
// MICR face (MICR_FACE) is drawn from these shapes by the renderers.
//
// Characters: the digits 0-9, and the four symbols as the check layouts write them:
// 'A' transit, 'B' amount, 'C' on-us, 'D' dash (lower case too). A blank, and any other
// character, takes its place on the line without a shape.
//
// Every character occupies one pitch of 0.125 inch (8 characters per inch) at the layout
// size of 12 points; the shapes are built on the E-13B grid of 0.013 inch: at most seven
// units wide (0.091 inch) and nine units high (0.117 inch), sitting on a common baseline.
// Other point sizes scale all of this in proportion.
#include <vector>

#include "platform/report/page.hpp"

namespace klv::report {

inline constexpr Long MICR_PITCH = 125;       // thousandths of an inch, at 12 points
inline constexpr Long MICR_GRID = 13;         // one grid unit
inline constexpr Long MICR_HEIGHT = 9 * MICR_GRID;  // 117
inline constexpr Long MICR_DESIGN_SIZE = 12;  // points

// A filled rectangle of a character shape, in grid units from the top-left corner of the
// character's cell.
struct MicrCell {
  int x, y, width, height;
};

// The shape of a character, or an empty list for characters without one.
const std::vector<MicrCell>& micr_shape(char c);

// Advance of one character for the font's size, in thousandths of an inch.
Long micr_pitch(const Font& font);
// Grid unit and character height for the font's size, in thousandths of an inch.
double micr_unit(const Font& font);
// Distance from the top of a text box to the top of the characters.
Long micr_top(const Font& font);

}  // namespace klv::report
