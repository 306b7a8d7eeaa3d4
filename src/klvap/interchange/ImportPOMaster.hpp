#pragma once
// The purchase order import window: the purchase order import sources of its mode, the
// source form opened on them (by name, "UpdatePOMasterImport"), the preview of the selected
// source's file in columns that follow its field map, and the import of what the preview
// kept.
//
// Opened from the purchase order browse it imports whole orders ("Import Purchase Orders");
// opened from the order form with REPORTFILTER "ImportDetail" it adds lines to the order
// GLOBALREPORTLIMIT ("Import Purchase Order Details") and lists only the line-import
// sources.
#include <string>
#include <vector>

#include "klvap/interchange/POImportRead.hpp"
#include "platform/rt/value.hpp"

namespace klvap::interchange {

// One column of the preview list.
struct POPreviewColumn {
  std::string Code;     // the map's code ("VI"); "PO" for the running number of a one-file source
  std::string Name;     // the field's name ("Vendor ID", "PONumber", "PO Amount")
  std::string Heading;  // "Vendor ID"
  int Width = 40;
  char Justify = 'R';   // 'L' or 'R'
  std::string Picture;  // "@n_5b"
  bool operator==(const POPreviewColumn&) const = default;
};

// The preview's columns for a source's map, file type (JCL:Skip) and mode, in order:
// the running number of a one-file header-and-detail source, each header unit but the
// record type and unused codes, and in the purchase order mode the order number and the
// order's total when the map has none.
std::vector<POPreviewColumn> POPreviewColumns(const FieldMap& map, int file_type, bool line_import);
// The list format of those columns ("40R(1)|M*~Vendor ID~L(2)@n_5b@...").
std::string POPreviewFormat(const std::vector<POPreviewColumn>& columns);
// The value a column shows for a previewed row.
klv::rt::Value POPreviewValue(const POPreviewColumn& column, const POImportRow& row);

// The built-in purchase order source's titles, which Delete refuses: the product's own and
// the one with GNAME that GENERIC gives it.
bool IsUndeletablePOSource(std::string_view title);

// The window (exported).
void ImportPOMaster();

}  // namespace klvap::interchange
