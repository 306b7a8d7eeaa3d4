#pragma once
// The head and the tail of the opening of a small form on a vendor's record (the EFT
// settings, a remit-to address), opened where its caller puts it.
#include <functional>

#include "platform/abc/form.hpp"

namespace klvap {

// Opens `form` as procedure `procedure`: the request taken from GLOBALREQUEST (both
// globals then cleared), no place kept for the window, and the vendor right. A user who
// may not change vendors, asked for a request `changes` answers true for, gets a change as
// a view; any other such request is refused with "You do not have the rights to change
// vendors." (titled `title`; Response RequestCancelled, Level::Notify).
klv::ui::Level OpenVendorSubform(klv::abc::WindowManager& form, const char* procedure, const char* title,
                                 const std::function<bool(int request)>& changes);

// The form's record file (`file`: the file it updates, whose field history it keeps under
// `historyKey`) with its "?OK" and "?Cancel" buttons.
void TakeSubformFile(klv::abc::WindowManager& form, klv::db::File& file, int historyKey);

// The opening's tail: view only for a view, Cancel confirmed as the set-up asks, the record
// primed. Answers Level::Notify when the record could not be primed.
klv::ui::Level PrimeSubform(klv::abc::WindowManager& form);

}  // namespace klvap
