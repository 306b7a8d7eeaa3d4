// The laser check procedure: the format code's position of the check part, the 9209
// layout's moves and pay-to line, the stub colour schemes, the currency pictures, and one
// page per record with its two stubs and its check, void or voucher part.
#include "klvap/checks/PrintAPLaser.hpp"

#include <algorithm>
#include <limits>

#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/LaserLayout.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/micr.hpp"
#include "platform/report/text.hpp"
#include "platform/rt/text.hpp"

namespace klvap::checks {

namespace rpt = klv::report;

namespace {

// Prints a laser page per APCP record: two copies of the stub and one check, void or voucher part,
// in the order CheckFormat selects from a table. RunCheckLayout receives two callbacks:
// laser_settings adapts the layout to the format and the company's settings, and print_laser_page
// prints the bands. The settings must come first, since they set the PrintHeight that the page
// code reads. Each part is shifted into the printable area just while it prints. Colours are
// packed with red in the low byte, so (0, 0, 160) gives 160 * 65536 = 10485760.
Long laser_rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

enum class LaserPosition { Middle, Top, Bottom, None };

// check_band serves positive amounts alone; the void and voucher bands are named from the position
// through suffix. So "9039L" prints CHECKLIBERTY9039 for a check but VOIDCHECK9039 for a void one.
struct LaserFormat {
  std::string_view code;
  LaserPosition position;
  const char* check_band;
  bool magnetic;
};

// Several codes share a band: "9209" and "Magnetic" both print CHECK9085, and laser_settings makes
// the difference by moving or unhiding its controls.
constexpr LaserFormat kFormats[] = {
    {"9039", LaserPosition::Middle, "CHECK9039", false},     {"9039L", LaserPosition::Middle, "CHECKLIBERTY9039", false},
    {"Magnetic-C", LaserPosition::Middle, "CHECK9039", true}, {"9085", LaserPosition::Top, "CHECK9085", false},
    {"9209", LaserPosition::Top, "CHECK9085", false},         {"Magnetic", LaserPosition::Top, "CHECK9085", true},
    {"9099", LaserPosition::Bottom, "CHECK9099", false},      {"Magnetic-B", LaserPosition::Bottom, "CHECK9099", true},
};

// The whole code must match once trailing blanks are cut, so "9039" does not find "9039L". An
// unknown code gives null, which callers must test for.
const LaserFormat* find_format() {
  const std::string code = klv::rt::clip(CheckFormat.str());
  for (const auto& f : kFormats)
    if (f.code == code) return &f;
  return nullptr;
}

// The ending shared by the VOIDCHECK, EFTCHECK and GROUPMAGNETIC names of a position. A new
// position needs bands with its ending in the layout.
const char* suffix(LaserPosition p) {
  switch (p) {
    case LaserPosition::Middle: return "9039";
    case LaserPosition::Top: return "9085";
    case LaserPosition::Bottom: return "9099";
    default: return "";
  }
}

klv::rt::Text<140> pay_to_9209;  // a print name of 85, " AND " and a co-payee of 50

// A negative coordinate means "leave as it is", so -1 for x moves a control up or down alone.
void move(rpt::Report& r, const std::string& equate, Long x, Long y) {
  auto& c = r.control(equate);
  if (x >= 0) c.x = x;
  if (y >= 0) c.y = y;
}

// Works on the bands that "9085" and "Magnetic" also use, so it must be applied for "9209" alone.
void apply_9209(rpt::Report& r) {
  r.unhide("?CHECK9085:LOC:9209PAYTOSTRING");
  move(r, "?CHECK9085:LOC:9209PAYTOSTRING", 948, 875);
  move(r, "?CHECK9085:APCP:AmountInWords", 396, 1198);
  move(r, "?CHECK9085:APCP:CheckDate", 7000, 375);
  move(r, "?CHECK9085:APCP:CheckNumber", 5573, 30);
  move(r, "?CHECK9085:APCP:TotalNetAmount", -1, 875);
  r.control("?CHECK9085:APCP:TotalNetAmount").picture = "@n-21.2";
  move(r, "?CHECK9085:APCP:VendorPrintName", 1000, -1);
  for (int n = 1; n <= 4; ++n) move(r, "?CHECK9085:APCP:Address" + std::to_string(n), 1000, -1);
  move(r, "?VOIDCHECK9085:VOIDTEXT", -1, 938);
  move(r, "?VOIDCHECK9085:APCP:CheckDate", 7000, 375);
  move(r, "?VOIDCHECK9085:APCP:TotalNetAmount", -1, 875);
  r.control("?VOIDCHECK9085:APCP:TotalNetAmount").picture = "@n-21.2";
  r.unhide("?EFTCHECK9085:APCP:VendorPrintName:2");
  move(r, "?EFTCHECK9085:HEADING", 396, 1198);
  move(r, "?EFTCHECK9085:APCP:CheckNumber", 5573, 30);
  move(r, "?EFTCHECK9085:APCP:VendorPrintName", 1000, -1);
  for (int n = 1; n <= 3; ++n) move(r, "?EFTCHECK9085:APCP:Address" + std::to_string(n), 1000, -1);
}

void apply_stub_colours(rpt::Report& r, int scheme) {
  StubColours colours{};
  // A scheme number outside 1 to 4 leaves the layout's own colours.
  if (!StubColourScheme(scheme, colours)) return;
  for (const char* band : {"STUB", "STUBS"})
    for (auto& c : r.band(band).controls) {
      if (c.kind != rpt::ControlKind::Box) continue;
      // Shaded boxes, known by ":SHADE" in their equate, take both fill and border; the other
      // boxes take the border colour and keep their fill.
      const bool shaded = c.equate.find(":SHADE") != std::string::npos;
      if (shaded) {
        c.fill = colours.fill;
        c.border_color = colours.border;
      } else {
        c.border_color = colours.border;
      }
    }
}

void set_currency_pictures(rpt::Report& r) {
  for (const auto& row : LaserCurrencyRows()) {
    // The rows hold their pictures without the leading "@", which is added before CurrencyToken is
    // called.
    const std::string picture = CurrencyToken(std::string("@") + row.base);
    for (const auto& [band, name] : row.controls) r.control(ValueEquate(band, name)).picture = picture;
  }
}

void laser_settings(rpt::Report& r) {
  using namespace klvdata;
  const LaserFormat* format = find_format();
  if (SYS.StubColorScheme != 0) apply_stub_colours(r, SYS.StubColorScheme);
  if (SYS.NonDollarCurrency) set_currency_pictures(r);
  if (SYS.PrintCheckNumbers == 0)
    for (const char* band : {"CHECK9039", "VOIDCHECK9039", "CHECKLIBERTY9039", "CHECK9085", "VOIDCHECK9085",
                             "CHECK9099", "VOIDCHECK9099"})
      r.hide(ValueEquate(band, "APCP:CheckNumber"));
  std::string code = CheckFormat.str();
  code.erase(0, std::min(code.find_first_not_of(' '), code.size()));
  // Compares the first eight characters, so "Magnetic", "Magnetic-B" and "Magnetic-C" all show the
  // company and vendor names on the stubs.
  if (code.substr(0, 8) == "Magnetic") {
    for (const char* band : {"STUB", "STUBS"}) {
      r.unhide(ValueEquate(band, "CoName"));
      r.unhide(ValueEquate(band, "APCP:VendorName"));
    }
  }
  if (klv::rt::clip(PrintPass.str()) == "Vouchers")
    for (const char* band : {"STUB", "STUBS"}) r.control("?" + std::string(band) + ":NUMBERCAPTION").text = "Voucher Number";
  // Must follow set_currency_pictures: the "@n-21.2" set here for the check and void totals then
  // replaces any currency picture given to them.
  if (format && format->code == "9209") apply_9209(r);
  if (!(klv::rt::clip(VoucherPaperMark.str()) == "EFT" && VoucherCompanyAddress != 0))
    for (const char* band : {"EFTCHECK9039", "EFTCHECK9099"}) {
      r.hide(ValueEquate(band, "CoName"));
      for (int n = 1; n <= 4; ++n) r.hide(ValueEquate(band, "CoLine" + std::to_string(n)));
    }
  // Kept for print_laser_page, which turns it into the number of SPACE bands at the top of the
  // page.
  PrintHeight = std::string(PrintHeightName(SYS.LaserPrintHeight));
  // For "Magnetic-C" the ending is 9039: the magnetic groups of the check and void parts appear,
  // and the number on CHECK9039 is hidden even when PrintCheckNumbers is on.
  if (format && format->magnetic) {
    const std::string s = suffix(format->position);
    r.unhide("?GROUPMAGNETIC" + s);
    r.unhide("?GROUPMAGNETIC" + s + "VOID");
    r.hide(ValueEquate("CHECK" + s, "APCP:CheckNumber"));
  }
}

// How far the check part's texts lie outside the area a laser printer prints, as the move
// that brings them back: the detail area keeps its distance from the paper's top edge, and
// the printer as much at the foot. The MICR line counts by its characters, a text by its
// box, or by a line of its font where the box takes its height from the text or is lower
// than the line (the small note under a stub runs past its box).
Long move_into_printable_area(rpt::Report& r, rpt::Band& b) {
  const Long top = r.next_band_top(), area_top = r.y, area_foot = r.page_height() - r.y;
  // Start at opposite extremes so the first text counted replaces both; if lowest is still at its
  // start value after the loop, no text was counted and nothing moves.
  Long highest = std::numeric_limits<Long>::max(), lowest = std::numeric_limits<Long>::min();
  rpt::TextMeasure measure;
  for (const auto& c : b.controls) {
    if (c.kind != rpt::ControlKind::String && c.kind != rpt::ControlKind::Text && c.kind != rpt::ControlKind::TextBox)
      continue;
    // Hidden controls are passed over, or a text that does not print could shift the whole part.
    if (r.control_hidden(b, c)) continue;
    const rpt::Font f = r.effective_font(b, c);
    Long first = c.y, last = 0;
    if (f.face == rpt::MICR_FACE) {
      first = c.y + rpt::micr_top(f);
      // Adding 0.5 before the cast rounds to the nearest unit instead of cutting down.
      last = first + static_cast<Long>(9 * rpt::micr_unit(f) + 0.5);
    } else {
      const Long line = measure.line_height(f);
      last = c.y + (c.height > 0 && c.height != rpt::DEFAULT_SIZE ? std::max(c.height, line) : line);
    }
    // Control positions are relative to the band, so the band's top on the page is added before
    // comparing with the page's limits.
    highest = std::min(highest, top + first);
    lowest = std::max(lowest, top + last);
  }
  if (lowest == std::numeric_limits<Long>::min()) return 0;
  // The top edge is tested first, so a part that overruns both edges is moved down and the foot is
  // not considered. With r.y 250 and a page height of 11000, the foot is 10750; a lowest text at
  // 10800 gives a move of -50.
  if (highest < area_top) return area_top - highest;
  if (lowest > area_foot) return area_foot - lowest;
  return 0;
}

}  // namespace

// The move is measured before printing, from where the band is about to land, and lines and boxes
// shift along with the texts. It is taken back afterwards because the same stub band prints twice
// on a page, and each place needs its own move from the layout's positions.
void PrintInsidePrintableArea(rpt::Report& r, const std::string& band) {
  rpt::Band& b = r.band(band);
  const Long move = move_into_printable_area(r, b);
  for (auto& c : b.controls) c.y += move;
  r.print(b);
  for (auto& c : b.controls) c.y -= move;
}

namespace {

void print_laser_page(rpt::Report& r) {
  using namespace klvdata;
  const LaserFormat* format = find_format();
  // With an unknown format code the record prints nothing, not even the page break.
  if (!format) return;
  // Comes before the parts, so that their measured positions already include this extra height.
  for (int i = PrintHeightFillers(PrintHeight.str()); i > 0; --i) r.print("SPACE");
  // Filled before the check part prints, since the layout's pay-to control refers to this buffer.
  if (format->code == "9209") pay_to_9209 = PayToLine9209(APCP.VendorPrintName.str(), APCP.Address1.str());
  const std::string stub = APCP.Type.str() == "S" ? "STUBS" : "STUB";
  const std::string s = suffix(format->position);
  std::string part;
  // The vouchers pass is tested ahead of the amount, so a voucher with a zero total does not
  // become a void check.
  if (klv::rt::clip(PrintPass.str()) == "Vouchers")
    part = "EFTCHECK" + s;
  else if (klv::rt::Dec(APCP.TotalNetAmount) > 0)
    part = format->check_band;
  else
    part = "VOIDCHECK" + s;
  // In each order the separator comes directly before the second stub.
  switch (format->position) {
    case LaserPosition::Middle:
      PrintInsidePrintableArea(r, stub);
      PrintInsidePrintableArea(r, part);
      r.print("SEPARATOR");
      PrintInsidePrintableArea(r, stub);
      break;
    case LaserPosition::Top:
      PrintInsidePrintableArea(r, part);
      PrintInsidePrintableArea(r, stub);
      r.print("SEPARATOR");
      PrintInsidePrintableArea(r, stub);
      break;
    case LaserPosition::Bottom:
      PrintInsidePrintableArea(r, stub);
      r.print("SEPARATOR");
      PrintInsidePrintableArea(r, stub);
      PrintInsidePrintableArea(r, part);
      break;
    case LaserPosition::None:
      return;
  }
  r.print("PAGEBREAK");
}

}  // namespace

// "ACME" with a first address line of "AND TO: Best Supply" gives "ACME AND Best Supply". The
// match is case-sensitive and must start the line, leading blanks aside; any other address leaves
// the print name alone.
std::string PayToLine9209(std::string_view print_name, std::string_view address1) {
  std::string line = klv::rt::clip(print_name);
  const std::string addr(address1);
  const std::size_t first = addr.find_first_not_of(' ');
  if (first != std::string::npos && addr.compare(first, 7, "AND TO:") == 0) {
    // The co-payee is what follows the match, without the blanks around it.
    std::string co_payee = klv::rt::trim(addr.substr(first + 7));
    // Keeps the line within pay_to_9209. The clip that follows removes a blank the cut may have
    // left at the end.
    if (co_payee.size() > 50) co_payee.resize(50);
    line += " AND " + klv::rt::clip(co_payee);
  }
  return line;  // whole: the layout fits it to its box
}

// When it returns false, out is untouched, so the caller must test the result before using the
// colours.
bool StubColourScheme(int scheme, StubColours& out) {
  switch (scheme) {
    case 1: out = {laser_rgb(0, 0, 160), laser_rgb(232, 232, 255)}; return true;
    case 2: out = {laser_rgb(0, 128, 0), laser_rgb(215, 255, 215)}; return true;
    case 3: out = {laser_rgb(192, 0, 0), laser_rgb(255, 234, 234)}; return true;
    case 4: out = {laser_rgb(97, 49, 14), laser_rgb(251, 235, 223)}; return true;
    default: return false;
  }
}

PassResult PrintAPLaser() {
  klvdata::GLOBALREQUEST = 0;
  klvdata::GLOBALRESPONSE = 0;
  CheckLayoutPass pass;
  pass.procedure = "PrintAPLaser";
  pass.layout = &LaserLayout();
  // Any other name gets an empty Ref, as this procedure supplies just the one local.
  pass.locals = [](const std::string& name) -> klv::rt::Ref {
    if (name == "LOC:9209PAYTOSTRING") return klv::rt::ref(pay_to_9209);
    return {};
  };
  pass.settings = laser_settings;
  pass.print_record = print_laser_page;
  pass.email_button = true;
  return RunCheckLayout(pass);
}

}  // namespace klvap::checks
