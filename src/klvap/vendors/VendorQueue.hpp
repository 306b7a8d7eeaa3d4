#pragma once
// VendorQueue: the library's process-wide list of vendors behind the vendor drop lists of
// the invoice and purchase order forms, in name order. Inactive vendors show in green.
#include "platform/abc/queue_list.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

// A vendor of the list: its name, id and active flag. The colours of inactive vendors are
// the list's (DeclareVendorColours), not the row's.
struct VendorRow {
  klv::rt::Text<50> VQVendorName{};
  klv::rt::ULong VQVendorID = 0;
  klv::rt::Byte VQActive = 1;
  KLV_QUEUE_FIELDS(&VendorRow::VQVendorName, &VendorRow::VQVendorID, &VendorRow::VQActive)
};

extern klv::rt::Queue<VendorRow> VendorQueue;

// Colours of an inactive vendor's name: dark green, bright green when selected.
inline constexpr klv::rt::Long InactiveVendorForeground = 32768;
inline constexpr klv::rt::Long InactiveVendorSelected = 65280;
// What the vendor browse tells of those colours (the list's and its filter box's tip).
inline constexpr const char* InactiveLegend = "Inactive vendors are shown in green";

// The colours a list of VendorQueue shows a vendor in: an inactive one's name green.
klv::abc::CellColours VendorColours(const VendorRow& row);
// Declares those colours on a list (or drop list) that shows VendorQueue:
//   klv::abc::QueueList<VendorRow> Vendors{VendorQueue};
//   Vendors.Attach(w.add(ControlKind::DropList, "?VENDOR").list_format("200L(2)|*@s50@"));
//   DeclareVendorColours(Vendors);
void DeclareVendorColours(klv::abc::QueueList<VendorRow>& list);

// The vendor filter the user last chose on the vendor browse: "APVendors" of section
// "Brintacor Kelvora" in INIPATH\Kelvora.ini; blank means both shown, otherwise the first
// character's digit is the active flag and the second's the inactive flag (a non-digit
// reads as 0).
void ReadVendorFilter(klv::rt::Byte& showActive, klv::rt::Byte& showInactive);
void WriteVendorFilter(klv::rt::Byte showActive, klv::rt::Byte showInactive);

// Fills VendorQueue when it is empty, under the saved vendor filter, with a last blank
// row of id 0. A queue that holds rows is left alone.
void LoadVendorQueue();

// Empties VendorQueue and fills it again with every vendor in name order (the filter not
// applied), then the blank row of id 0.
void RebuildVendorQueue();

}  // namespace klvap
