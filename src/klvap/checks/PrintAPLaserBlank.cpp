// The laser layout on blank check stock: the check part's position from the format, a page
// break between records but not after the last, and the closing separator on the last page
// (none when the pass printed no record).
#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/PlainStubLayout.hpp"
#include "klvap/checks/PrintAPLaser.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"

namespace klvap::checks {

namespace rpt = klv::report;

namespace {

enum class BlankPosition { Middle, Top, Bottom, None };

BlankPosition position() {
  const std::string code = klv::rt::clip(CheckFormat.str());
  if (code == "9039(b)") return BlankPosition::Middle;
  if (code == "9085(b)") return BlankPosition::Top;
  if (code == "9099(b)") return BlankPosition::Bottom;
  return BlankPosition::None;
}

int pages_started = 0;  // records of this pass that printed

void blank_settings(rpt::Report& r) {
  using namespace klvdata;
  pages_started = 0;
  if (SYS.NonDollarCurrency)
    for (const auto& row : PlainStubCurrencyRows()) {
      const std::string picture = CurrencyToken(std::string("@") + row.base);
      for (const auto& [band, name] : row.controls) r.control(ValueEquate(band, name)).picture = picture;
    }
  if (SYS.PrintCheckNumbers == 0)
    for (const char* band : {"CHECK9039", "VOIDCHECK9039", "CHECK9085", "VOIDCHECK9085", "CHECK9099", "VOIDCHECK9099"})
      r.hide(ValueEquate(band, "APCP:CheckNumber"));
  if (!(klv::rt::clip(VoucherPaperMark.str()) == "EFT" && VoucherCompanyAddress != 0))
    for (const char* band : {"EFTCHECK9039", "EFTCHECK9099"}) {
      r.hide(ValueEquate(band, "CoName"));
      for (int n = 1; n <= 4; ++n) r.hide(ValueEquate(band, "CoLine" + std::to_string(n)));
    }
  PrintHeight = std::string(PrintHeightName(SYS.LaserPrintHeight));
}

void print_blank_page(rpt::Report& r) {
  using namespace klvdata;
  const BlankPosition p = position();
  if (p == BlankPosition::None) return;
  // The page break goes between records: after every record but the last.
  if (pages_started++ > 0) r.print("PAGEBREAK");
  for (int i = PrintHeightFillers(PrintHeight.str()); i > 0; --i) r.print("SPACE");
  const std::string stub = APCP.Type.str() == "S" ? "STUBS" : "STUB";
  const char* s = p == BlankPosition::Middle ? "9039" : p == BlankPosition::Top ? "9085" : "9099";
  std::string part;
  if (klv::rt::clip(PrintPass.str()) == "Vouchers")
    part = std::string("EFTCHECK") + s;
  else
    part = std::string(klv::rt::Dec(APCP.TotalNetAmount) > 0 ? "CHECK" : "VOIDCHECK") + s;
  const std::string separator = "SEPARATOR";
  // The stubs and the check part keep their texts inside the printable area at every height.
  switch (p) {
    case BlankPosition::Middle:
      PrintInsidePrintableArea(r, stub);
      PrintInsidePrintableArea(r, part);
      r.print(separator);
      PrintInsidePrintableArea(r, stub);
      break;
    case BlankPosition::Top:
      PrintInsidePrintableArea(r, part);
      PrintInsidePrintableArea(r, stub);
      r.print(separator);
      PrintInsidePrintableArea(r, stub);
      break;
    case BlankPosition::Bottom:
      PrintInsidePrintableArea(r, stub);
      r.print(separator);
      PrintInsidePrintableArea(r, stub);
      r.print("SEPARATOR9099");
      PrintInsidePrintableArea(r, part);
      break;
    case BlankPosition::None:
      break;
  }
}

// The closing separator goes on the last page; a pass that printed no record makes no
// page of its own.
void after_rows(rpt::Report& r) {
  if (pages_started > 0) r.print("SEPARATOR9099");
}

}  // namespace

PassResult PrintAPLaserBlank() {
  klvdata::GLOBALREQUEST = 0;
  klvdata::GLOBALRESPONSE = 0;
  CheckLayoutPass pass;
  pass.procedure = "PrintAPLaserBlank";
  pass.layout = &PlainStubLayout();
  pass.settings = blank_settings;
  pass.print_record = print_blank_page;
  pass.after_rows = after_rows;
  pass.email_button = true;
  return RunCheckLayout(pass);
}

}  // namespace klvap::checks
