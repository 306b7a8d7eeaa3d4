// The two custom check form procedures (PrintAPCkCustom and its 8.5 x 8.5 inch variant):
// one form per check record, the voucher's company block hidden where the form asks, and
// the check amount shown without a currency picture.
#include "klvap/checks/PrintAPCkCustom.hpp"

#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/CustomLayouts.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klvap::checks {

namespace rpt = klv::report;

namespace {

// Prints a face and a stub for the current APCP record on one of two forms. Both procedures fill a
// CheckLayoutPass with callbacks and hand it to RunCheckLayout: settings hides controls, and
// print_record chooses and prints the two bands. The letter form also binds the layout's
// LOC:CheckAmount to the buffer here, which print_record must fill before it prints the face.
klv::rt::Text<30> check_amount;

// The company block stays in one case: the paper mark is "EFT" and VoucherCompanyAddress is not
// zero.
void hide_voucher_company(rpt::Report& r) {
  using namespace klvdata;
  if (klv::rt::clip(VoucherPaperMark.str()) == "EFT" && VoucherCompanyAddress != 0) return;
  r.hide(ValueEquate("EFTCHECK", "CoName"));
  for (int n = 1; n <= 4; ++n) r.hide(ValueEquate("EFTCHECK", "CoLine" + std::to_string(n)));
}

bool vouchers_pass() { return klv::rt::clip(PrintPass.str()) == "Vouchers"; }
// Zero and negative totals both count as not positive and get the void face.
bool positive() { return klv::rt::Dec(klvdata::APCP.TotalNetAmount) > 0; }

}  // namespace

// The picture pads on the left, so 75.5 comes back as "75.50" once the blanks are erased. The cut
// at 30 matches the size of check_amount.
std::string CustomCheckAmount(const klv::rt::Dec& amount) {
  std::string s = klv::rt::format(klv::rt::Value(amount), "@n-21.2");
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  if (s.size() > 30) s.resize(30);
  return s;
}

PassResult PrintAPCkCustom() {
  CheckLayoutPass pass;
  pass.procedure = "PrintAPCkCustom";
  pass.layout = &CustomLayout();
  pass.locals = [](const std::string& name) -> klv::rt::Ref {
    return name == "LOC:CheckAmount" ? klv::rt::ref(check_amount) : klv::rt::Ref{};
  };
  pass.settings = [](rpt::Report& r) {
    if (klvdata::SYS.PrintCheckNumbers == 0) {
      r.hide(ValueEquate("CHECK", "APCP:CheckNumber"));
      r.hide(ValueEquate("STUB", "APCP:CheckNumber"));
    }
    hide_voucher_company(r);
  };
  pass.print_record = [](rpt::Report& r) {
    check_amount = CustomCheckAmount(klv::rt::Dec(klvdata::APCP.TotalNetAmount));
    // The pass is tested before the amount, so a voucher with a zero total still gets the voucher
    // face, not the void one.
    r.print(vouchers_pass() ? "EFTCHECK" : positive() ? "CHECK" : "VOIDCHECK");
    r.print(klvdata::APCP.Type.str() == "S" ? "STUBS" : "STUB");
  };
  return RunCheckLayout(pass);
}

PassResult PrintAPCkCustomQV() {
  CheckLayoutPass pass;
  pass.procedure = "PrintAPCkCustomQV";
  pass.layout = &CustomQVLayout();
  pass.module_variables = false;  // its stubs show only the record's own values
  pass.settings = [](rpt::Report& r) {
    if (klvdata::SYS.PrintCheckNumbers == 0)
      for (const char* band : {"CHECKARIAL", "VOIDCHECKARIAL", "EFTCHECK"}) r.hide(ValueEquate(band, "APCP:CheckNumber"));
    hide_voucher_company(r);
  };
  // No check_amount is filled here, as this pass sets no locals.
  pass.print_record = [](rpt::Report& r) {
    r.print(vouchers_pass() ? "EFTCHECK" : positive() ? "CHECKARIAL" : "VOIDCHECKARIAL");
    r.print(klvdata::APCP.Type.str() == "S" ? "STUBSARIAL" : "STUBARIAL");
  };
  return RunCheckLayout(pass);
}

}  // namespace klvap::checks
