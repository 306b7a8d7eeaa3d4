#pragma once
// A money amount written out as on a check: "One Thousand Two Hundred Thirty Four and
// 56/100 Dollars".
#include <string>

#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

// The whole part in English words by groups of three digits (up to the quintillions),
// "and " when there are words, the cents right-aligned in two characters or "No",
// "/100", and " Dollars" when withDollars is non-zero. A whole part of more than 21
// digits gives "Too Many Digits (n) The limit is Decimal(23,2)." in place of the words.
// A negative amount is written as its absolute value led by "Minus ".
std::string DollarAmountInWords(const klv::rt::Dec& amount, klv::rt::Byte withDollars);

}  // namespace klvap
