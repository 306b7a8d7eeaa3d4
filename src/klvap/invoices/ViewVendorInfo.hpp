#pragma once
// Two small windows of invoice entry: "Additional Vendor Information" for the vendor in the
// APV buffer, and "Swap Paper", shown before and after an instant check is printed.
#include <array>
#include <string>

#include "platform/rt/types.hpp"

namespace klvap {

void ViewVendorInfo();
void SwapPaperWindowAP();

namespace invoices {
// The mode of the next "Swap Paper": 'C' checks are about to print, 'P' they are printed.
extern klv::rt::Byte SwapPaperType;
// The printer the user last chose through the window's Print Setup (empty: the default).
extern std::string SwapPaperPrinter;
// The seven lines "Additional Vendor Information" shows for the vendor in APV.
std::array<std::string, 7> VendorInfoLines();
}  // namespace invoices

}  // namespace klvap
