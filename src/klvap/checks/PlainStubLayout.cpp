// The plain-stub laser layout: the laser layout's faces moved slightly and stripped of
// their magnetic groups, and plain stubs with capitalised headings and one rule, built once
// with its currency rows.
#include "klvap/checks/PlainStubLayout.hpp"

#include <algorithm>
#include <stdexcept>

#include "klvap/checks/LayoutBuild.hpp"

namespace klvap::checks {

namespace {

using namespace layout_build;

ControlDef& find(BandDef& b, const std::string& name) {
  for (auto& c : b.controls)
    if ((c.item == Item::Value && c.name == name) || (!c.tag.empty() && c.tag == name)) return c;
  throw std::logic_error("plain-stub layout: no " + name + " in " + b.name);
}

void place_control(BandDef& b, const std::string& name, Long x, Long y, Long w = -1, Long h = -1) {
  ControlDef& c = find(b, name);
  c.x = x, c.y = y;
  if (w != -1) c.width = w;
  if (h != -1) c.height = h;
}

// The head both plain stubs share: account, check date and number just above the top
// edge, the capitalised headings at y 94.
void plain_head(BandDef& b, bool summary) {
  auto& v = b.controls;
  v.push_back(value("APCP:AccountString", 3771, -125, "@s40"));
  v.push_back(value("APCP:CheckDate", 6250, -125, "@d02"));
  // Its box runs to the band's right edge, so the right-aligned number clears the date.
  v.push_back(right(value("APCP:CheckNumber", 6813, -125, "@s15", 1187), 30));
  const char* heads[7] = {"INVOICE NO.", "DATE", "DESCRIPTION", "GROSS", summary ? "DISC/BKCHG" : "NOT PAID",
                          summary ? "RETAINED" : "DISC / RET", "NET AMT."};
  const Long hx[7] = {0, 1250, 2052, 4146, summary ? 4896 : 5104, 6083, 7333};
  for (int i = 0; i < 7; ++i) v.push_back(text(heads[i], hx[i], 94));
}

void plain_lines(BandDef& b, int count, const char* const* amounts, bool summary) {
  const Long ys[14] = {312, 469, 625, 781, 937, 1094, 1250, 1406, 1562, 1719, 1875, 2031, 2187, 2344};
  const Long ax[4] = {3156, 4250, 5271, 6479};
  auto& v = b.controls;
  for (int n = 1; n <= count; ++n) {
    const Long y = ys[n - 1];
    const Long invoice_y = summary && n == 1 ? 313 : summary && n == 5 ? 938 : y;
    v.push_back(value(idx("APCP:Invoice", n), 0, invoice_y, "@s30", 990, 208));
    v.push_back(right(value(idx("APCP:Date", n), 1094, y, n == 1 ? "@d01" : "@d01b"), 30));
    v.push_back(value(idx("APCP:Description", n), 1750, y, "@s40", 2177, 208));
    for (int c = 0; c < 4; ++c) v.push_back(right(value(idx(amounts[c], n), ax[c], y, "@n$-21.2B"), 30));
  }
}

// A plain stub's band with its head, its invoice lines, the rule under them and the
// vendor's name: the stub of a payment (14 lines) or of a payment summary (7 lines,
// discount and retainage in their own columns).
BandDef plain_band(bool summary, ControlDef&& rule, Long vendor_y) {
  BandDef b = summary ? band("STUBS", 3083) : band("STUB", 3104);
  plain_head(b, summary);
  const char* amounts[4] = {"APCP:Gross", summary ? "MOD:DiscBkChg" : "MOD:NotPaid",
                            summary ? "APCP:Retained" : "MOD:DiscRet", "APCP:NetAmount"};
  plain_lines(b, summary ? 7 : 14, amounts, summary);
  b.controls.push_back(std::move(rule));
  b.controls.push_back(value("APCP:VendorName", 0, vendor_y, "@s50"));
  return b;
}

BandDef plain_stub() {
  BandDef b = plain_band(false, line(0, 2562, 8000, 0), 2590);
  auto& v = b.controls;
  const char* totals[4] = {"APCP:TotalGross", "MOD:TotalNotPaid", "MOD:TotalDiscRet", "APCP:TotalNetAmount"};
  const Long tx[4] = {3156, 4250, 5271, 6479};
  for (int i = 0; i < 4; ++i) v.push_back(right(value(totals[i], tx[i], 2594, "@n$-21.2"), 30));
  v.push_back(value("APCP:Expiration1", 0, 2802, "@s60", D, 198));
  v.push_back(value("APCP:Expiration2", 4021, 2802, "@s60", D, 198));
  v.push_back(font(value("MOD:StubContinued", 0, 3000, "@s60", 8000, 94), kArial8));
  return b;
}

BandDef plain_stubs() {
  BandDef b = plain_band(true, line(3792, 1406, 4323, 0), 1448);
  auto& v = b.controls;
  v.push_back(right(value("APCP:TotalGross", 3156, 1448, "@n$-21.2"), 30));
  v.push_back(right(value("MOD:TotalDiscBkChg", 4250, 1448, "@n$-21.2"), 30));
  v.push_back(right(value("APCP:TotalRetained", 5271, 1448, "@n$-21.2"), 30));
  v.push_back(right(value("APCP:TotalNetAmount", 6479, 1448, "@n$-21.2")));
  v.push_back(text("PAYMENT SUMMARY FOR:", 0, 1771));
  v.push_back(value("APCP:CostCodeDescription", 1927, 1771, "@s40", 2917));
  v.push_back(text("JOB:", 5000, 1771));
  v.push_back(value("APCP:JobString", 5417, 1771, "@s30", 2031, 208));
  v.push_back(value("APCP:Expiration1", 198, 1938, "@s60"));
  v.push_back(value("APCP:Expiration2", 198, 2104, "@s60"));
  const char* contract[3] = {"ORIGINAL CONTRACT:", "CHANGE ORDERS:", "CURRENT CONTRACT:"};
  const char* contract_values[3] = {"APCP:OriginalBudget", "APCP:ChangeOrders", "APCP:CurrentContract"};
  const Long cx[3] = {10, 208, 0}, cy[3] = {2302, 2469, 2677};
  for (int i = 0; i < 3; ++i) {
    v.push_back(text(contract[i], cx[i], cy[i]));
    v.push_back(right(value(contract_values[i], 1208, cy[i], "@n$-21.2"), 30));
  }
  const char* labels[5] = {"PAYMENTS:", "DISC. TAKEN:", "RETAINED:", "BACKCHARGED:", "TOTAL:"};
  const char* summary[5] = {"APCP:PaymentSummary", "APCP:DiscountTakenSummary", "APCP:RetainageSummary",
                            "APCP:BackchargeSummary", "APCP:TotalSummary"};
  const Long lx[5] = {3792, 3688, 3854, 3490, 4115}, ly[5] = {1969, 2135, 2302, 2469, 2677};
  for (int i = 0; i < 5; ++i) {
    v.push_back(text(labels[i], lx[i], ly[i]));
    v.push_back(right(value(summary[i], 4323, ly[i], "@n$-21.2"), 30));
  }
  v.push_back(line(1542, 2667, 1281, 0));
  v.push_back(line(4635, 2667, 1313, 0));
  v.push_back(right(value("APCP:Remainder", 6604, 2469, "@s9"), 30));
  v.push_back(right(value("APCP:RemainderAmount", 5771, 2677, "@n$-21.2"), 30));
  v.push_back(font(value("MOD:StubContinued", 0, 2900, "@s60", 8000, 94), kArial8));
  return b;
}

LayoutDef build_plain_stub_layout() {
  LayoutDef l = LaserLayout();
  l.name = "PrintAPLaserBlank";
  std::vector<BandDef> bands;
  for (BandDef& b : l.bands) {
    if (b.name == "CHECKLIBERTY9039") continue;
    if (b.name == "STUB") {
      bands.push_back(plain_stub());
      continue;
    }
    if (b.name == "STUBS") {
      bands.push_back(plain_stubs());
      continue;
    }
    // The faces keep their variable data: no magnetic groups, no 9209 pay-to line.
    b.groups.clear();
    std::erase_if(b.controls, [](const ControlDef& c) { return !c.group.empty() || c.hidden; });
    for (auto& c : b.controls)
      if (c.item == Item::Value && c.name == "APCP:CheckDate") c.width = D, c.align = Align::Left, c.inset = 0;
    bands.push_back(std::move(b));
  }
  l.bands = std::move(bands);

  place_control(l.band("CHECK9039"), "APCP:CheckDate", 5167, 1542);
  place_control(l.band("VOIDCHECK9039"), "APCP:CheckDate", 5167, 1542);
  BandDef& e39 = l.band("EFTCHECK9039");
  place_control(e39, "CoName", 0, 188);
  const Long coline_y[4] = {385, 521, 656, 792};
  for (int n = 1; n <= 4; ++n) place_control(e39, idx("CoLine", n), find(e39, idx("CoLine", n)).x, coline_y[n - 1]);
  place_control(e39, "APCP:CheckDate", 5177, 1562);
  BandDef& c85 = l.band("CHECK9085");
  place_control(c85, "APCP:AmountInWords", 688, 917, 7396, 260);
  place_control(c85, "APCP:VendorPrintName", 688, 1563, 7042, 208);
  place_control(c85, "APCP:TotalNetAmount", 5875, 1198, D, D);
  place_control(c85, "APCP:CheckDate", 4854, 1198);
  BandDef& v85 = l.band("VOIDCHECK9085");
  v85.height = 3333;
  place_control(v85, "APCP:TotalNetAmount", 5875, 1198, D, D);
  place_control(v85, "APCP:CheckDate", 4854, 1198);
  BandDef& e85 = l.band("EFTCHECK9085");
  e85.height = 3333;
  place_control(e85, "APCP:TotalNetAmount", 5875, 1198, D, D);
  place_control(e85, "APCP:CheckDate", 4854, 1198);
  BandDef& c99 = l.band("CHECK9099");
  c99.height = 3240;
  place_control(c99, "APCP:CheckDate", 4510, 1625);
  BandDef& v99 = l.band("VOIDCHECK9099");
  place_control(v99, "VOIDTEXT", 688, 875);
  place_control(v99, "APCP:CheckDate", 4510, 1625);
  BandDef& e99 = l.band("EFTCHECK9099");
  e99.height = 2865;
  place_control(e99, "APCP:CheckDate", 4510, 1500);
  l.bands.push_back(band("SEPARATOR9099", 50, {font(text("     ", 10, 10), {"Arial", 4})}));
  return l;
}

}  // namespace

const LayoutDef& PlainStubLayout() {
  static const LayoutDef layout = build_plain_stub_layout();
  return layout;
}

const std::vector<CurrencyRow>& PlainStubCurrencyRows() {
  static const std::vector<CurrencyRow> rows = [] {
    CurrencyRow lines{"n$-12.2B", {}}, totals{"n$-17.2", {}}, partial{"n$-14.2", {}}, first{"n$-12.2", {}},
        contract{"n$-15.2", {}};
    for (int n = 1; n <= 14; ++n)
      for (const char* s : {"APCP:Gross", "MOD:NotPaid", "MOD:DiscRet", "APCP:NetAmount"})
        (n == 1 ? first : lines).controls.push_back({"STUB", idx(s, n)});
    for (int n = 1; n <= 7; ++n)
      for (const char* s : {"APCP:Gross", "MOD:DiscBkChg", "APCP:Retained", "APCP:NetAmount"})
        lines.controls.push_back({"STUBS", idx(s, n)});
    first.controls.push_back({"STUBS", "APCP:Retained1"});  // the later row wins
    for (const char* b : {"STUB", "STUBS"})
      for (const char* s : {"APCP:TotalGross", "APCP:TotalNetAmount"}) totals.controls.push_back({b, s});
    for (const char* s : {"APCP:PaymentSummary", "APCP:DiscountTakenSummary", "APCP:RetainageSummary",
                          "APCP:BackchargeSummary", "APCP:TotalSummary", "APCP:RemainderAmount"})
      totals.controls.push_back({"STUBS", s});
    for (const char* b : {"CHECK9039", "VOIDCHECK9039", "CHECK9085", "VOIDCHECK9085", "CHECK9099", "VOIDCHECK9099"})
      totals.controls.push_back({b, "APCP:TotalNetAmount"});
    partial.controls = {{"STUB", "MOD:TotalNotPaid"}, {"STUB", "MOD:TotalDiscRet"}, {"STUBS", "APCP:TotalRetained"},
                        {"STUBS", "MOD:TotalDiscBkChg"}};
    contract.controls = {{"STUBS", "APCP:OriginalBudget"}, {"STUBS", "APCP:ChangeOrders"},
                         {"STUBS", "APCP:CurrentContract"}};
    return std::vector<CurrencyRow>{lines, totals, partial, first, contract};
  }();
  return rows;
}

}  // namespace klvap::checks
