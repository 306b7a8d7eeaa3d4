// The vendor catalogue picker: the shared picker over INVENDOR with each item's
// description, limited to one vendor's rows when REPORTFILTER names it.
#include "siblings/klvin/BROWSEINVENDOR.hpp"

#include <charconv>

#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "siblings/ledger_picker.hpp"

namespace klvin {

void BROWSEINVENDOR() {
  using namespace klvdata;
  siblings::LedgerPicker p{"Select a Vendor Catalog Item", &INVENDOR, &INVENDOR.KeyItemID, "INV:ItemID",
                           {{"Item", "INV:ItemID", "@s25", 90},
                            {"Description", "INM:Description", "@s60", 160},
                            {"Vendor", "INV:VendorID", "@n_8", 40, true},
                            {"Catalog #", "INV:CatalogID", "@s20", 70},
                            {"Unit", "INV:UnitName", "@s8", 30},
                            {"Price", "INV:Price", "@n-15.4", 60, true},
                            {"Priority", "INV:Priority", "@n3", 30, true}},
                           {},
                           {{&INMASTER, &INMASTER.KeyItemID, {"INV:ItemID"}}}};
  const std::string filter = klv::rt::clip(REPORTFILTER.str());
  constexpr std::string_view prefix = "Vendor ";
  if (filter.rfind(prefix, 0) == 0) {
    std::string_view id = std::string_view(filter).substr(prefix.size());
    while (!id.empty() && id.front() == ' ') id.remove_prefix(1);
    long vendor = 0;
    const auto r = std::from_chars(id.data(), id.data() + id.size(), vendor);
    if (!id.empty() && r.ec == std::errc() && r.ptr == id.data() + id.size()) {
      p.key = &INVENDOR.KeyVendorItem;
      p.ranges.push_back({"INV:VendorID", klv::rt::Value(vendor)});
    }
  }
  siblings::RunLedgerPicker(p);
}

}  // namespace klvin
