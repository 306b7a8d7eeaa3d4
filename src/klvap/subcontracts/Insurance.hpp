#pragma once
// The insurance warnings of the subcontract invoice forms: policies of the subcontractor
// (its four policies on the vendor and its certificate rows) that will expire within 30
// days, that have expired or are marked non-compliant, each of the latter offering its
// surcharge rate for the invoice; and the subcontractor's notes flagged for payables.
#include <string>

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "platform/abc/browse.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/types.hpp"
#include "platform/ui/window.hpp"

namespace klvap::subcontracts {

// The will-expire warnings of `vendor` as of `today` (only with its advance warning on).
void WarnInsuranceExpiring(const klvdata::APVENDOR_Record& vendor, klv::rt::Date today);
// The expired and non-compliant warnings; answers the sum of the surcharge rates the user
// accepted (0 when none).
klv::rt::Real WarnInsuranceExpired(const klvdata::APVENDOR_Record& vendor, klv::rt::Date today);
// The notes of vendor `id` flagged "A" for payables, one message each.
void ShowImportantVendorNotes(klv::rt::ULong id);
// A rate as a plain number in its shortest form ("2.5", "10").
std::string RateText(const klv::rt::Decimal<5, 2>& rate);

// Whether the subcontractor `vendor` carries a surcharge: its workers comp or liability
// surcharge, or one of its certificate rows with one.
bool InsuranceSurcharged(const klvdata::APVENDOR_Record& vendor);

// The "&Insurance" tab the subcontract, commitment and retention payment forms share: the
// subcontractor's workers comp and liability expiry dates and surcharges, and its
// certificates listed (insurance type, expiry, surcharge rate). Its caption is bold while
// the subcontractor carries a surcharge.
class InsuranceTab {
 public:
  explicit InsuranceTab(klv::ui::WindowController& manager);

  // Adds the tab (equate "?INSURANCETAB") to `sheet` with its controls and list.
  klv::ui::Control& Build(klv::ui::Window& w, klv::ui::Control& sheet);
  // Places the controls within the tab as the form placed it.
  void Place(klv::ui::Window& w);
  // The figures and the list of the subcontractor in `vendor` (none when its id is 0),
  // and the caption's weight.
  void Show(klv::ui::Window& w, const klvdata::APVENDOR_Record& vendor);

  // The commitment form lists the certificate rows of vendor 0 while no subcontractor is
  // entered, and weighs the caption from them.
  bool ListsVendorZero = false;

  klv::rt::Long WCompExpire = 0, LiabExpire = 0;
  klv::rt::Decimal<5, 2> WCompSurcharge, LiabSurcharge;
  klv::rt::Long VendorID = 0;  // the subcontractor listed
  klv::abc::BrowseClass Certificates;
};

}  // namespace klvap::subcontracts
