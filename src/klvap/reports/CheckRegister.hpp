#pragma once
// The check register's working parts: how a saved check-register format (the GLLIMITS row
// in its buffer, GLL:Report "AP Check Register") selects the checks of GLTRANS, the order
// they print in, the values of each printed line, the tab-separated export rows and the
// footer lines the register adds to the format's own. PrintAPCkRegister runs them on the
// report frame; docs/checks.md ("Check register") tells the choices.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/types.hpp"

namespace klvap {

inline constexpr const char* CheckRegisterReport = "AP Check Register";

// One selected check row of GLTRANS.
struct CheckRegisterEntry {
  std::string SortKey;              // the check number, padded on the left with "0" to the longest
  std::string CheckNo;              // GLT:CheckNo as the row holds it (clipped)
  klv::rt::ULong GLTRecordID = 0;   // GLT:RecordID
  std::int64_t CheckAmountCents = 0;  // GLT:Amount, positive for a credit ('C'), negated otherwise
  klv::rt::Long VoidReference = 0;  // GLT:VoidReference: the row of the void (or of the voided check)
};

// Whether a check number lies between two bounds, both included: as whole numbers when
// the three are numbers; the check number's number against the bounds when only the
// bounds are numbers; otherwise as texts padded with blanks.
bool CheckNumberInRange(const std::string& check, const std::string& from, const std::string& to);
// Whether a text is a number (blanks around it, a sign, digits with one decimal point).
bool IsNumericText(const std::string& s);

// The GLTRANS rows the format in GLL selects, as check-list entries in print order.
std::vector<CheckRegisterEntry> SelectRegisterChecks();
// Pads every sort key with "0" on the left to the longest and sorts by it (entries of one
// key keep their order).
void SortRegisterChecks(std::vector<CheckRegisterEntry>& entries);
// Two neighbouring entries with one check number that are not a check and its void.
bool RegisterMayBeInaccurate(const std::vector<CheckRegisterEntry>& entries);

// The values of one printed line.
struct RegisterLine {
  std::int64_t Trade = 0, Discount = 0, Gross = 0, Retention = 0, Net = 0;  // cents
};
// The line values of a payment (APINVPMT row in APIP) on its invoice (APINV row in API).
// `retentionShare` says whether the line shows the invoice's outstanding retention
// (API:Retention less API:RetentionBillingsApplied): 1 it does, 0 it does not, -1 it
// takes it back (a void's line); see RegisterRetentionShares.
RegisterLine RegisterLineOf(int retentionShare);

// Which posted payment of an invoice shows its outstanding retention, by APIP:RecordID:
// 1 on the invoice's first payment with a ledger row, and on its first payment whose
// check still stands when the first one's check was voided; -1 on a void's reversing
// payment whose check's payment showed it; 0 on the others (and on payments without a
// ledger row, which no register lists). The retention thereby counts once over the
// invoice's lines while any of its payments stands, and a void's line is the mirror of
// its check's. A reversing payment is one whose ledger row voids a row posted before it.
// Reads APINVPMT and GLTRANS; their buffers are kept.
std::vector<std::pair<klv::rt::Long, int>> RegisterRetentionShares(klv::rt::Long invoiceId);

// The footer lines the register adds after BUILDAPLIMITFOOTER's for the format in GLL:
// the vendor range or list ("Vendors:" and the ids, cut at the first blank from 90 with
// "..." when 100 or longer) and "Excludes Voided Transactions".
std::vector<std::string> RegisterVendorFooterLines();

// An amount for the export: picture n-18.2, no blanks around it.
std::string RegisterExportAmount(std::int64_t cents);

}  // namespace klvap
