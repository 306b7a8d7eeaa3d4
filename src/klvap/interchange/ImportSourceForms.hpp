#pragma once
// The forms on which a user keeps an import source: UpdateAPInvImport for invoice sources
// and UpdatePOMasterImport for purchase order sources (a line-import source when
// REPORTFILTER begins "ImportDetail"). Each is a form over the JCLIMITS record buffer:
// GLOBALREQUEST InsertRecord, ChangeRecord or DeleteRecord (the source in the buffer for a
// change or delete); GLOBALRESPONSE RequestCompleted when the record was added, changed or
// deleted, RequestCancelled otherwise. The import windows open them by their link names.
//
// The two forms are one body with the differences as data: the kind of record, the order
// of the format and file-type options, the invoice options, the tab titles, one set of move
// buttons (invoices) or a set beside each list (purchase orders), the checks on OK and the
// question before Cancel.
//
// The column windows ("Changing an Import Item") edit one column of a form's header or
// detail list: the field it holds (the choices by family, part, file type and GENERIC) and,
// for a fixed-position source, its length.
#include <cstddef>

#include "klvap/interchange/ImportSources.hpp"

namespace klvap::interchange {

void UpdateAPInvImport();
void UpdatePOMasterImport();

// What a form hands its column window.
enum class ColumnAction { Add, Change };
struct ColumnRequest {
  ColumnAction action = ColumnAction::Add;
  std::size_t row = 0;       // the column changed (from 1); a new one goes to the end
  bool fixed = false;        // the source's format is "F": the length shows
  int file_type = 0;         // JCL:Skip
  bool line_import = false;  // a purchase order line-import source
};

// The column windows: true when "&OK" added the column (at the end of the list) or put it
// back; otherwise the list is as it was.
bool UpdateAPInvImportItem(ColumnList& header, const ColumnRequest& request);
bool UpdateAPDetailImportItem(ColumnList& detail, const ColumnRequest& request);
bool UpdatePOMasterImportItem(ColumnList& header, const ColumnRequest& request);
bool UpdatePODetailImportItem(ColumnList& detail, const ColumnRequest& request);

}  // namespace klvap::interchange
