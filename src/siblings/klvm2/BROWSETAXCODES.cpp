// The sales tax code picker: the shared picker over ARTCODE by code, with description,
// state and the GST/PST mark.
#include "siblings/klvm2/BROWSETAXCODES.hpp"

#include "klvdata/files/ARTCODE.hpp"
#include "siblings/ledger_picker.hpp"

namespace klvm2 {

void BROWSETAXCODES() {
  using namespace klvdata;
  siblings::RunLedgerPicker({"Select a Tax Code", &ARTCODE, &ARTCODE.KeyTaxCode, "ART:TaxCode",
                             {{"Tax Code", "ART:TaxCode", "@s10", 50},
                              {"Description", "ART:Description", "@s30", 150},
                              {"State", "ART:State", "@s2", 25},
                              {"GST/PST", "", "@s3", 30, false,
                               [] { return klv::rt::Value(ART.GSTPST != 0 ? "Yes" : ""); }}}});
}

}  // namespace klvm2
