#pragma once
// The picker of general-ledger accounts (GLMASTER), by account. REPORTFILTER narrows it
// to one account type: "Checking Accounts" bank accounts ('B'), "CreditCardsOnly" credit
// cards ('V'), "Accounts Payable", "Subcontracts Payable", "All Payable Accounts" and
// "Payable Accounts" liabilities ('L'); any other text lists every account.
// GLOBALREQUEST SelectRecord: the chosen row is left in the file's buffer and
// GLOBALRESPONSE is RequestCompleted; closed without a choice, RequestCancelled. Other
// requests show the list to look at.
#include <string>
#include <string_view>

namespace klvgl {
void BROWSEGLMASTER();
// The account type REPORTFILTER's text asks for; empty: every account.
std::string AccountTypeOfFilter(std::string_view filter);
}
