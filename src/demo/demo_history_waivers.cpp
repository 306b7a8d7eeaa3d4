// The demo history's lien waivers after the check runs: their paper trail (sent, signed,
// disputed) and the print queues they wait in.
#include "demo/demo_history_parts.hpp"

namespace klvap::demo_history {

// The waivers' paper trail and print queues: of the latest run, the first half waits in
// the administrator's print queue and the first one in the clerk's too; the first waiver
// carries a disputed amount, the second was sent, the third came back signed; of the
// earlier runs, the oldest came back signed, the next was signed but never marked sent.
// The company prints waivers on its built-in forms ("Lien Waivers" settings).
void History::lien_waiver_cases() {
  std::vector<klv::rt::ULong> current, earlier;
  APLIEN.clear();
  if (APLIEN.set(APLIEN.KeyRecordID) == 0)
    while (APLIEN.next() == 0) (APLW.CurrentRun == 1 ? current : earlier).push_back(APLW.RecordID);
  transaction("Writing lien waivers", [&] {
    auto change = [](klv::rt::ULong id, const std::function<void()>& edit) {
      APLIEN.clear();
      APLW.RecordID = id;
      must(APLIEN.get(APLIEN.KeyRecordID), "Reading APLien");
      edit();
      must(APLIEN.put(), "Saving APLien");
    };
    if (!current.empty()) {
      change(current[0], [] { APLW.Disputed.set_units(std::min<Cents>(APLW.Amount.units() / 10, 250000)); });
      if (current.size() > 1) change(current[1], [this] { APLW.DateSent = as_of_ - 1; });
      if (current.size() > 2) change(current[2], [this] {
        APLW.DateSent = as_of_ - 1;
        APLW.DateSigned = as_of_;
        APLW.Comments = "Signed copy returned by fax";
      });
    }
    if (!earlier.empty()) change(earlier[0], [] {
      APLW.DateSent = APLW.CheckDate + 2;
      APLW.DateSigned = APLW.CheckDate + 16;
    });
    if (earlier.size() > 1) change(earlier[1], [] { APLW.DateSigned = APLW.CheckDate + 20; });
    for (std::size_t k = 0; k < (current.size() + 1) / 2; ++k) {
      APLIENP.clear();
      APLP.LienRecordID = current[k];
      APLP.UserID = "ADM";
      must(APLIENP.add(), "Adding APLienP");
      ++sum_.queued_lien_waivers;
    }
    if (!current.empty()) {
      APLIENP.clear();
      APLP.LienRecordID = current[0];
      APLP.UserID = "CLK";
      must(APLIENP.add(), "Adding APLienP");
      ++sum_.queued_lien_waivers;
    }
    APLIMITS.clear();
    APL.Report = "Lien Waivers";
    const bool found = APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0 &&
                       APL.Report.clipped() == "Lien Waivers";
    // The base demo's row keeps its forms (the unconditional final on the sample layout).
    if (!found) {
      APLIMITS.clear();
      APL.Report = "Lien Waivers";
      APL.ReportTitle = "All";
      APL.PayStatusOpen = 1;   // conditional progress
      APL.PayStatusReady = 2;  // unconditional progress
      APL.PayStatusPaid = 1;   // conditional final
      APL.PayStatusAsOf = 2;   // unconditional final
      must(APLIMITS.add(), "Saving APLimits");
    }
  });
}

}  // namespace klvap::demo_history
