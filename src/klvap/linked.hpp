#pragma once
// Windows of other subsystems that a form of this library opens by name (the payment
// selection, the check run and voids, the lien waivers, the 1099 previews). A subsystem's
// window is linked here once it is part of the library; until then a control that opens it
// stays disabled. Tests link stand-ins to see what a form hands over. Payment selection
// opens "CheckOptions" (the check run) and "PrintAPAgingServer" (the ready-to-pay listing
// from the "Pay Select Listing" limits record, its id in REPORTFILTER) by these names.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace klvap {

using LinkedProcedure = std::function<void()>;
using LinkedTable = std::map<std::string, LinkedProcedure, std::less<>>;

// The window procedure linked under `name`; empty when none is.
LinkedProcedure Linked(std::string_view name);
bool IsLinked(std::string_view name);
// Links a window procedure under `name`; an empty procedure removes the link.
void Link(std::string_view name, LinkedProcedure procedure);
// Runs the window linked under `name`; when none is, tells the user that `what` ("The check
// void window") is not available in this version. Answers whether the window ran.
bool OpenLinked(std::string_view name, std::string_view what, std::string_view title = "Not Available");

// Puts the library's own windows in the table when it is first used. The table is below
// every subsystem; this is defined above them all (linked_windows.cpp), beside the start-up.
void LinkLibraryWindows(LinkedTable& table);

}  // namespace klvap
