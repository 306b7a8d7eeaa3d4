#pragma once
// The invoice import window "Import AP Invoices": the invoice import sources listed (the
// built-in one made when missing), a source's files previewed (read and checked, the
// errors listed for the user to proceed or cancel) and what the preview kept imported into
// the batch in the APBATCH buffer, after which the window closes. Sources are added,
// changed and deleted on the source form linked as "UpdateAPInvImport".
#include <string>
#include <string_view>
#include <vector>

#include "klvap/interchange/InvoiceImportRead.hpp"
#include "klvap/interchange/InvoiceImportWrite.hpp"
#include "platform/rt/value.hpp"

namespace klvap::interchange {

// One column of the preview list, from a unit of the header part of a source's map.
struct PreviewColumn {
  int Number = 0;      // the unit's place, from 1
  std::string Code;    // the unit's code ("V")
  std::string Field;   // the column's name ("Vendor ID"); "Not Used" for any other code
  int Length = 0;      // the unit's two digits
  std::string Piece;   // the column's piece of the list format
  bool operator==(const PreviewColumn&) const = default;
};

inline constexpr std::string_view PreviewNotUsed = "Not Used";

// The header part of the map in units of three characters, up to "###".
std::vector<PreviewColumn> PreviewColumns(std::string_view map);
// The preview list's format: the columns' pieces in order.
std::string PreviewFormat(const std::vector<PreviewColumn>& columns);
// What a column of the code shows of an invoice (an empty text for "Not Used").
klv::rt::Value PreviewValue(std::string_view code, const ImportInvoice& invoice);

// Why the user may not import into the batch in the APBATCH buffer (a batch another user
// secured, or one another signed-in user is working in), or empty when the import may go
// on. The buffer is kept.
std::string RefuseImportBatch();

// What the clerk reads when the import left invoices out because their numbers were taken
// at another station since the preview: how many, the first ten refusals, how many were
// imported.
std::string RefusedAtImport(const ImportWritten& written);

// The window.
void ImportAPInv();

}  // namespace klvap::interchange
