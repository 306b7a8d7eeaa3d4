#pragma once
// The distribution line form "Invoice Line Item Detail": one line (APDETB) of the unposted
// trade invoice in APINVB added, changed or viewed. The caller sets GLOBALREQUEST; the
// answer is in GLOBALRESPONSE. The line form raises the invoice form's deferred-work flags
// (InvoiceModule.hpp) for the form to act on when it closes.

#include <vector>

namespace klv::db {
class File;
}

namespace klvap {

void UpdateAPDetail();

// The files the line form reads besides its own line file. The invoice form keeps them
// open while it is open, so that each line form opened from it finds them open.
const std::vector<klv::db::File*>& LineFormFiles();

}  // namespace klvap
