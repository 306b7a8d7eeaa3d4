#pragma once
// The head of a small form on a vendor's record (the EFT settings, a remit-to address),
// opened where its caller puts it.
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

}  // namespace klvap
