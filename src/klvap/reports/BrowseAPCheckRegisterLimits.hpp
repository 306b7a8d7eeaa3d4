#pragma once
// "Accounts Payable Check Register Listing": the saved check-register formats of every
// user (GLLIMITS rows of "AP Check Register"), to add, change, delete, duplicate (with the
// format's vendor list and tests), add to the user's favourite reports and print
// (PrintAPCkRegister; a right click on "&Print" offers to print straight to the printer).
// A format locked by another user cannot be deleted and opens to view. With
// GLOBALREPORTLIMIT set (opened from a favourite) the list shows that one format and
// offers neither adding, deleting nor favourites; the global is cleared.
// GLOBALRESPONSE: RequestCancelled when opened to select, RequestCompleted otherwise.
namespace klvap {
void BrowseAPCheckRegisterLimits();
}  // namespace klvap
