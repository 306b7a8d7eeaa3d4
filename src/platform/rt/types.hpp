#pragma once
// The framework's scalar types. Text types, decimals and dates have their own headers.
#include <cstdint>

namespace klv::rt {

using Byte = std::uint8_t;    // BYTE: 8-bit unsigned
using Short = std::int16_t;   // SHORT
using UShort = std::uint16_t; // USHORT
using Long = std::int32_t;    // LONG: also colours, counters, ids
using ULong = std::uint32_t;  // ULONG
using SReal = float;          // SREAL
using Real = double;          // REAL

using Date = std::int32_t;    // day number: 4 = 1 January 1801, 0 = no date
using Time = std::int32_t;    // hundredths of a second since midnight, plus one; 0 = no time

} // namespace klv::rt
