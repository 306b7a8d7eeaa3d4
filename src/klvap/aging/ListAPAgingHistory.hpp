#pragma once
// "Posted Invoice Analysis Report View": the rows a list run of an aging printout or of the
// open-as-of report left in the aging module (HDQ or ADQ) in a list sorted by its column
// headers, the saved format's limits (RPTLIMITQ) on a third tab, and per list a view of the
// highlighted posted invoice, the send-to of the list, a print of the same report and the
// export of the listed invoices as a QuickBooks bill file.
//
// The printouts open it through the link table ("ListAPAgingHistory") at the end of a list
// run. It takes its mode from ListOnly (which list it shows, which report Print runs) and
// sets ListOnly to 0, so that the reports started from it print. The module's rows are left
// in the order the user last sorted them.
#include <string>

namespace klvap {

void ListAPAgingHistory();

namespace aging {
// The report the view's Print runs for a mode (ListOnly as the view opened); "" for none.
std::string ViewPrintProcedure(int mode);
}  // namespace aging

}  // namespace klvap
