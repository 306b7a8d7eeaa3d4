// The inventory bin picker: the shared picker over INBIN, limited to the location in
// JOBFIELD when it names one.
#include "siblings/klvin/BROWSEINBIN.hpp"

#include "klvdata/files/INBIN.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "siblings/ledger_picker.hpp"

namespace klvin {

void BROWSEINBIN() {
  using namespace klvdata;
  siblings::LedgerPicker p{"Select a Bin", &INBIN, &INBIN.KeyLocBin, "INBN:BinID",
                           {{"Location", "INBN:LocationID", "@s10", 50},
                            {"Bin", "INBN:BinID", "@s10", 50},
                            {"Description", "INBN:Description", "@s60", 200}}};
  const std::string location = klv::rt::clip(JOBFIELD.str());
  if (!location.empty()) {
    p.ranges.push_back({"INBN:LocationID", klv::rt::Value(location)});
  } else {
    p.locatorField = "INBN:LocationID";  // all locations: the typed text finds the location
  }
  siblings::RunLedgerPicker(p);
}

}  // namespace klvin
