#pragma once
// A dialog that takes one serial number. What was typed stays in ModSerialNo from one call
// to the next; Cancel clears it.
#include "platform/rt/text.hpp"

namespace klvap {

namespace invoices {
inline klv::rt::Text<40> ModSerialNo{};
}  // namespace invoices

void EditSerialNo();

}  // namespace klvap
