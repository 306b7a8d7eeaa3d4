#pragma once
// VendorQueue: the library's process-wide list of vendors behind the vendor drop lists of
// the invoice and purchase order forms, in name order. Inactive vendors show in green.
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

struct VendorRow {
  klv::rt::Text<50> VQVendorName{};
  klv::rt::Long VQForegroundNormal = -1;
  klv::rt::Long VQBackgroundNormal = -1;
  klv::rt::Long VQForegroundSelected = -1;
  klv::rt::Long VQBackgroundSelected = -1;
  klv::rt::ULong VQVendorID = 0;
  KLV_QUEUE_FIELDS(&VendorRow::VQVendorName, &VendorRow::VQForegroundNormal,
                   &VendorRow::VQBackgroundNormal, &VendorRow::VQForegroundSelected,
                   &VendorRow::VQBackgroundSelected, &VendorRow::VQVendorID)
};

extern klv::rt::Queue<VendorRow> VendorQueue;

// Colours of an inactive vendor's name: dark green, bright green when selected.
inline constexpr klv::rt::Long InactiveVendorForeground = 32768;
inline constexpr klv::rt::Long InactiveVendorSelected = 65280;
// What the vendor browse tells of those colours (the list's and its filter box's tip).
inline constexpr const char* InactiveLegend = "Inactive vendors are shown in green";

// The vendor filter the user last chose on the vendor browse: "APVendors" of section
// "Brintacor Kelvora" in INIPATH\Kelvora.ini; blank means both shown, otherwise the first
// character's digit is the active flag and the second's the inactive flag (a non-digit
// reads as 0).
void ReadVendorFilter(klv::rt::Byte& showActive, klv::rt::Byte& showInactive);
void WriteVendorFilter(klv::rt::Byte showActive, klv::rt::Byte showInactive);

// Fills VendorQueue when it is empty, under the saved vendor filter, with a last blank
// row of id 0. A queue that holds rows is left alone.
void LoadVendorQueue();

}  // namespace klvap
