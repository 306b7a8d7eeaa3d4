#include "klvap/checks/PrintAP9020.hpp"

#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/PreprintedLayout.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"

namespace klvap::checks {

namespace rpt = klv::report;

namespace {

void settings(rpt::Report& r) {
  using namespace klvdata;
  if (SYS.NonDollarCurrency)
    for (const auto& row : CurrencyRows9020()) {
      const std::string picture = CurrencyToken(std::string("@") + row.base);
      for (const auto& [band, name] : row.controls) r.control(ValueEquate(band, name)).picture = picture;
    }
  if (SYS.PrintCheckNumbers == 0) {
    r.hide(ValueEquate("CHECKARIAL", "APCP:CheckNumber"));
    r.hide(ValueEquate("EFTCHECK", "APCP:CheckNumber"));
  }
  if (!(klv::rt::clip(VoucherPaperMark.str()) == "EFT" && VoucherCompanyAddress != 0)) {
    r.hide(ValueEquate("EFTCHECK", "CoName"));
    for (int n = 1; n <= 4; ++n) r.hide(ValueEquate("EFTCHECK", "CoLine" + std::to_string(n)));
  }
}

void print_form(rpt::Report& r) {
  using namespace klvdata;
  r.print(APCP.Type.str() == "S" ? "STUBSARIAL" : "STUBARIAL");
  if (klv::rt::clip(PrintPass.str()) == "Vouchers")
    r.print("EFTCHECK");
  else
    r.print(klv::rt::Dec(APCP.TotalNetAmount) > 0 ? "CHECKARIAL" : "VOIDCHECKARIAL");
}

}  // namespace

PassResult PrintAP9020() {
  CheckLayoutPass pass;
  pass.procedure = "PrintAP9020";
  pass.layout = &Layout9020();
  pass.settings = settings;
  pass.print_record = print_form;
  return RunCheckLayout(pass);
}

}  // namespace klvap::checks
