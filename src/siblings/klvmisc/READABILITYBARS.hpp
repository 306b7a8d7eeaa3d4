#pragma once
// The colour chooser of a format's readability bars: DECIMALVARIABLE holds the colour
// (a Windows RGB value: red + green*256 + blue*65536) in and the chosen colour out;
// "None" gives 0 (no bars' colour). Cancel leaves it as it was.
namespace klvmisc {
void READABILITYBARS();
}
