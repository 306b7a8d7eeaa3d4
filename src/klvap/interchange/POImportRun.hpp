#pragma once
// The purchase order import's run on the source in the JCLIMITS buffer: the preview (the
// source's files read and checked, the messages in ErrQuePO and, when there are any, the
// error list, whose cancel leaves nothing to import) and the import of what a preview kept.
#include <string>
#include <vector>

#include "klvap/interchange/POImportWrite.hpp"

namespace klvap::interchange {

// The layout of the source in the JCLIMITS buffer; `line_import` for the purchase order
// form's "Import Purchase Order Details".
POSourceLayout POSourceOfBuffer(bool line_import);

// Reads and checks the source in the JCLIMITS buffer: purchase orders, or in the line-import
// mode lines for the order `poid`. A missing detail file of a two-file source gives orders
// without lines. The messages go to ErrQuePO; when there are any the error list opens, and
// anything but "&Proceed" there (or reading stopped by too many errors) leaves no orders.
POReading PreviewPurchaseOrders(bool line_import, klv::rt::Long poid = 0);

// Writes what the preview kept: new orders, or the lines of the order `poid`. Orders whose
// numbers were taken at another station since the preview are left out and their refusals
// added to `refused`.
std::string ImportPreviewed(const POReading& preview, bool line_import, int file_type, klv::rt::Long poid = 0,
                            std::vector<std::string>* refused = nullptr);

// What the clerk reads of such orders left out: how many, and the first ten refusals.
std::string RefusedOrdersText(const std::vector<std::string>& refused);

}  // namespace klvap::interchange
