#pragma once
// Prints one waiver, named by GLOBALREPORTLIMIT, in the types REPORTFILTER chooses
// (characters 1 to 4: conditional final, conditional progress, unconditional final,
// unconditional progress; character 5: the notary block; "1" for yes), on the forms of the
// "Lien Waivers" settings row. Made for customer waivers: the user-designed forms' payer
// block is the customer DECIMALVARIABLE names, with the company's phone. A missing settings
// row is told ("... Getting APLimits") and nothing prints. Afterwards DECIMALVARIABLE is 1
// and preview is on.
namespace klvap {

void PrintLienWaiversCust();

}  // namespace klvap
