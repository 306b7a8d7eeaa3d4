// The fiscal period picker: the shared picker over GLFISCAL in period order with each
// period's dates and status.
#include "siblings/klvgl/BROWSEGLFISCAL.hpp"

#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/globals.hpp"
#include "siblings/picker.hpp"

namespace klvgl {

void BROWSEGLFISCAL() {
  using namespace klvdata;
  siblings::RunPicker({"Select a Fiscal Period", &GLFISCAL, &GLFISCAL.KeyFiscalPeriodUp, "GLF:FiscalPeriod",
                       {{"Period", "GLF:FiscalPeriod", "@n4", 30, true},
                        {"Label", "GLF:Label", "@s5", 40},
                        {"Start", "GLF:StartDate", "@d2", 50},
                        {"End", "GLF:EndDate", "@d2", 50},
                        {"Status", "", "@s6", 40, false, [] {
                           const std::string s = GLF.Status.clipped();
                           return klv::rt::Value(s == "C" ? "Closed" : s == "O" ? "Open" : s);
                         }}}});
}

}  // namespace klvgl
