#pragma once
// The library's own export files: the unposted invoices of one batch (ExportAPInv) and the
// tagged purchase orders (ExportPO), comma-separated H and D lines that the built-in import
// sources read back.
//
// A field is a number (plain decimal text: 825, 82.5, -41.25), a date (" 5/ 7/2024", month
// and day right-aligned in two places; no date gives " 0/ 0/0000"), a text in double quotes
// (trailing blanks removed, a double quote inside doubled), an open text (the line's last
// text: its opening quote only) or the bare invoice type.
//
// The file is written in a private run folder, then copied to the user's file under a
// temporary name that takes the file's place only when whole.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/date.hpp"
#include "platform/rt/decimal.hpp"

namespace klvap::interchange {

// The fields of the export lines.
std::string ExportNumber(const klv::rt::Dec& value);
std::string ExportReal(double value);
std::string ExportDate(klv::rt::Date date);
std::string ExportText(std::string_view value);
std::string ExportOpenText(std::string_view value);

// The lines of the invoice in the APINVB buffer and of the line in the APDETB buffer, in
// the layout GENERIC selects.
std::string InvoiceHeaderLine();
std::string InvoiceDetailLine();
// The lines of the order in the POMASTER buffer and of the line in the PODETAIL buffer.
std::string OrderHeaderLine();
std::string OrderDetailLine();

struct ExportRun {
  long skipped = 0;     // invoices paid by hand check or debit card, not written
  long reconciled = 0;  // orders at least partly reconciled, written as open
  long lines = 0;       // lines written
  // The failure that stopped the run (" Creating File", " Adding Export", "Copying File"),
  // or empty when the user's file was written.
  std::string error;
};

// Writes the batch's unposted invoices (all of APINVB, in record order) to `target`.
ExportRun WriteInvoiceBatchFile(long batch, const std::filesystem::path& target);
// Writes the orders tagged in TAGQUE, in tag order, to `target`; a tag whose order is gone
// is passed over. TAGQUE is emptied whatever happens.
ExportRun WritePurchaseOrderFile(const std::filesystem::path& target);

// The windows "Accounts Payable Invoice Export" (the batch in the APBATCH buffer) and
// "Purchase Order Export" (the orders tagged in TAGQUE).
void ExportAPInv();
void ExportPO();

}  // namespace klvap::interchange
