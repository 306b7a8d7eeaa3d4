// The preprinted-form layout procedures (PrintAP9020 to PrintAP9025): each pass prints one
// form per check record, its stub and the face the pass and amount call for; the 9021
// form's own blank reference and amount-paid columns.
#include "klvap/checks/PrintAP9020.hpp"

#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/OtherPreprintedLayouts.hpp"
#include "klvap/checks/PreprintedLayout.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"

namespace klvap::checks {

namespace rpt = klv::report;

namespace {

// The 9021 form's reference and amount-paid columns: its own variables, blank and zero,
// which nothing fills.
struct Columns9021 {
  klv::rt::Text<5> ref_no[16];
  klv::rt::Decimal<15, 2> amount_paid[16];
  klv::rt::Decimal<15, 2> total_amount_paid;
};

klv::rt::Ref columns_9021(Columns9021& c, const std::string& name) {
  auto line = [&](const char* stem) -> int {
    const std::string s(stem);
    if (name.rfind(s, 0) != 0 || name.size() == s.size()) return 0;
    const std::string digits = name.substr(s.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    const int n = std::stoi(digits);
    return n >= 1 && n <= 16 ? n : 0;
  };
  if (name == "LOC:TotalAmtPaid") return klv::rt::ref(c.total_amount_paid);
  if (int n = line("LOC:RefNo")) return klv::rt::ref(c.ref_no[n - 1]);
  if (int n = line("LOC:AmtPaid")) return klv::rt::ref(c.amount_paid[n - 1]);
  return {};
}

void settings(rpt::Report& r, const std::vector<CurrencyRow>& currency_rows) {
  using namespace klvdata;
  if (SYS.NonDollarCurrency)
    for (const auto& row : currency_rows) {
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

std::string face_band() {
  using namespace klvdata;
  if (klv::rt::clip(PrintPass.str()) == "Vouchers") return "EFTCHECK";
  return klv::rt::Dec(APCP.TotalNetAmount) > 0 ? "CHECKARIAL" : "VOIDCHECKARIAL";
}

void print_form(rpt::Report& r) {
  r.print(klvdata::APCP.Type.str() == "S" ? "STUBSARIAL" : "STUBARIAL");
  r.print(face_band());
}

PassResult print_preprinted(const std::string& procedure, const LayoutDef& layout,
                            const std::vector<CurrencyRow>& rows, bool is9021) {
  static Columns9021 columns;  // blank and zero for every pass: nothing writes them
  CheckLayoutPass pass;
  pass.procedure = procedure;
  pass.layout = &layout;
  pass.settings = [&rows](rpt::Report& r) { settings(r, rows); };
  pass.print_record = print_form;
  if (is9021) {
    pass.locals = [](const std::string& name) { return columns_9021(columns, name); };
    pass.module_variables = false;  // its stubs show only the record's own values
  }
  return RunCheckLayout(pass);
}

PassResult print_other(const std::string& code) {
  return print_preprinted("PrintAP" + code, PreprintedLayout(code), PreprintedCurrencyRows(code), code == "9021");
}

}  // namespace

PassResult PrintAP9020() { return print_preprinted("PrintAP9020", Layout9020(), CurrencyRows9020(), false); }
PassResult PrintAP9021() { return print_other("9021"); }
PassResult PrintAP9022() { return print_other("9022"); }
PassResult PrintAP9022W() { return print_other("9022W"); }
PassResult PrintAP9024() { return print_other("9024"); }
PassResult PrintAP9025() { return print_other("9025"); }

}  // namespace klvap::checks
