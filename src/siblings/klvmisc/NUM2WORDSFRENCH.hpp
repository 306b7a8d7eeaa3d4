#pragma once
// An amount written in French words the way a cheque spells it: the whole part in words
// (traditional spelling: "vingt et un", "soixante et onze", "quatre-vingts",
// "quatre-vingt-un", "deux cents", "deux cent un", "mille", "deux mille", "un million"),
// then "et " and the cents as a fraction of 100 ("et 05/100"); the first letter is a
// capital. A zero whole part gives the fraction alone ("45/100"), a negative amount
// begins with "Moins".
//
// NUM2WORDSFRENCH reads DECIMALVARIABLE and writes the words into REPORTFILTER; nothing
// else is changed. Callers that need their own DECIMALVARIABLE and REPORTFILTER keep
// them and put them back after taking the words.
#include <string>

#include "platform/rt/decimal.hpp"

namespace klvmisc {
void NUM2WORDSFRENCH();
std::string FrenchAmountInWords(const klv::rt::Dec& amount);
}  // namespace klvmisc
