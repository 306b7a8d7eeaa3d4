// The 9020 preprinted continuous form as data: its itemised and subcontract stubs, its
// check, void and voucher faces with their address blocks, and its currency-picture rows.
#include "klvap/checks/PreprintedLayout.hpp"

#include "klvap/checks/LayoutBuild.hpp"

namespace klvap::checks {

namespace {

using namespace layout_build;

const FontDef kNarrow10{"Arial Narrow", 10};
const FontDef kNarrow12{"Arial Narrow", 12};

BandDef stub9020() {
  BandDef b = band("STUBARIAL", 3333, kNarrow10);
  auto& v = b.controls;
  v.push_back(font(value("APCP:AccountString", 3281, 52, "@s40"), {"Arial Narrow", 10, false, 0, true}));
  v.push_back(text(std::string(99, 'X'), 0, 281));
  const char* heads[7] = {"INVOICE#", "DATE", "DESCRIPTION", "GROSS", "NOT PAID", "DISC / RET", "NET AMT."};
  const Long hx[7] = {0, 1031, 1490, 4198, 5010, 5917, 6958};
  for (int i = 0; i < 7; ++i) v.push_back(text(heads[i], hx[i], 417));
  const Long ys[15] = {552, 688, 823, 958, 1094, 1229, 1365, 1500, 1635, 1771, 1906, 2042, 2177, 2313, 2448};
  for (int n = 1; n <= 15; ++n) {
    const Long y = ys[n - 1];
    v.push_back(value(idx("APCP:Invoice", n), 0, y, "@s30", 844, 188));
    v.push_back(right(value(idx("APCP:Date", n), 823, y, n == 1 ? "@d01" : "@d01b"), 30));
    v.push_back(value(idx("APCP:Description", n), 1490, y, "@s50"));
    v.push_back(right(value(idx("APCP:Gross", n), 3344, y, "@n$-21.2b"), 30));
    v.push_back(right(value(idx("MOD:NotPaid", n), 4292, y, "@n$-21.2b"), 30));
    v.push_back(right(value(idx("MOD:DiscRet", n), 5260, y, "@n$-21.2b"), 30));
    v.push_back(right(value(idx("APCP:NetAmount", n), 6240, y, "@n$-21.2b"), 30));
  }
  v.push_back(value("CheckDate", 208, 2771, "@d01"));
  const char* totals[4] = {"APCP:TotalGross", "MOD:TotalNotPaid", "MOD:TotalDiscRet", "APCP:TotalNetAmount"};
  const Long tx[4] = {3344, 4292, 5260, 6240};
  for (int i = 0; i < 4; ++i) v.push_back(right(value(totals[i], tx[i], 2771, "@n$-21.2b"), 30));
  v.push_back(value("APCP:VendorName", 0, 3021, "@s50"));
  return b;
}

BandDef stubs9020() {
  BandDef b = band("STUBSARIAL", 3333, kNarrow10);
  auto& v = b.controls;
  v.push_back(value("APCP:AccountString", 3281, 52, "@s40"));
  v.push_back(text(std::string(99, 'X'), 0, 281));
  v.push_back(text("INVOICE#", 0, 417));
  const char* heads[6] = {"DATE", "DESCRIPTION", "GROSS", "DISC/BKCHG", "RETAINED", "NET AMT"};
  const Long hx[6] = {1031, 1490, 4198, 4844, 5938, 6979};
  for (int i = 0; i < 6; ++i) v.push_back(text(heads[i], hx[i], 427));
  const Long ys[6] = {646, 802, 958, 1115, 1271, 1427};
  for (int n = 1; n <= 6; ++n) {
    const Long y = ys[n - 1];
    v.push_back(value(idx("APCP:Invoice", n), 0, y, "@s30", 844, 188));
    v.push_back(right(value(idx("APCP:Date", n), 823, y, n == 1 ? "@d01" : "@d01b"), 30));
    v.push_back(value(idx("APCP:Description", n), 1490, y, "@s50"));
    v.push_back(right(value(idx("APCP:Gross", n), n == 1 ? 3354 : 3344, y, "@n$-21.2B"), 30));
    v.push_back(right(value(idx("MOD:DiscBkChg", n), 4292, y, "@n$-21.2B"), 30));
    v.push_back(right(value(idx("APCP:Retained", n), 5260, y, "@n$-21.2B"), 30));
    v.push_back(right(value(idx("APCP:NetAmount", n), 6229, y, "@n$-21.2B"), 30));
  }
  v.push_back(text("PAYMENT SUMMARY FOR:", 0, 1615));
  v.push_back(value("APCP:CostCodeDescription", 1490, 1615, "@s40"));
  v.push_back(text("JOB:", 5156, 1615));
  v.push_back(value("APCP:JobString", 5573, 1615, "@s30"));
  v.push_back(value("APCP:Expiration1", 63, 1771, "@s60"));
  v.push_back(value("APCP:Expiration2", 63, 1906, "@s60"));
  const char* labels[5] = {"PAYMENTS:", "DISC. TAKEN:", "RETAINED:", "BACKCHARGED:", "TOTAL:"};
  const char* summary[5] = {"APCP:PaymentSummary", "APCP:DiscountTakenSummary", "APCP:RetainageSummary",
                            "APCP:BackchargeSummary", "APCP:TotalSummary"};
  const Long sy[5] = {1813, 1948, 2083, 2219, 2396};
  for (int i = 0; i < 5; ++i) {
    v.push_back(right(text(labels[i], 3229, sy[i], 1094, D), 30));
    v.push_back(right(value(summary[i], 4438, sy[i], "@n$-21.2"), 30));
  }
  v.push_back(line(4354, 2365, 1354, 0));
  v.push_back(right(value("APCP:Remainder", 6573, 2219, "@s9"), 30));
  v.push_back(right(value("APCP:RemainderAmount", 5948, 2396, "@n$-21.2"), 30));
  const char* contract[3] = {"ORIGINAL CONTRACT:", "CHANGE ORDERS:", "CURRENT CONTRACT:"};
  const char* contract_values[3] = {"APCP:OriginalBudget", "APCP:ChangeOrders", "APCP:CurrentContract"};
  const char* contract_pictures[3] = {"@n-17.2", "@n$-21.2", "@n-17.2"};
  const Long cy[3] = {2083, 2219, 2396}, vy[3] = {2083, 2219, 2385};
  for (int i = 0; i < 3; ++i) {
    v.push_back(right(text(contract[i], 0, cy[i], 1302, D), 30));
    v.push_back(right(value(contract_values[i], 1427, vy[i], contract_pictures[i]), 30));
  }
  v.push_back(line(1333, 2365, 1396, 0));
  v.push_back(value("APCP:CheckDate", 208, 2771, "@d01"));
  v.push_back(right(value("APCP:TotalGross", 3625, 2771, "@n$-16.2"), 30));
  v.push_back(right(value("MOD:TotalDiscBkChg", 4573, 2771, "@n-17.2"), 30));
  v.push_back(right(value("APCP:TotalRetained", 5542, 2771, "@n-17.2"), 30));
  v.push_back(right(value("APCP:TotalNetAmount", 6510, 2771, "@n-15.2")));
  v.push_back(value("APCP:VendorName", 0, 3021, "@s50"));
  return b;
}

void addresses(std::vector<ControlDef>& v, const char* const* pictures) {
  const Long ay[4] = {2104, 2281, 2448, 2615};
  for (int n = 1; n <= 4; ++n) v.push_back(value(idx("APCP:Address", n), 698, ay[n - 1], pictures[n - 1]));
}

BandDef check9020() {
  BandDef b = band("CHECKARIAL", 3333, kNarrow12);
  auto& v = b.controls;
  v.push_back(right(value("APCP:CheckNumber", 6167, 792, "@s15"), 30));
  v.push_back(font(amount_in_words(698, 1229, 7396, 260), kNarrow12));
  v.push_back(value("APCP:CheckDate", 4031, 1583, "@d01"));
  v.push_back(right(value("APCP:TotalNetAmount", 5771, 1583, "@n$-21.2")));
  v.push_back(value("APCP:VendorPrintName", 698, 1927, "@s80", 7083, 260));
  const char* pictures[4] = {"@s50", "@s50", "@s50", "@s50"};
  addresses(v, pictures);
  v.push_back(value("APCP:AccountStringCheckFace", 240, 2917, "@s50", 4083));
  return b;
}

BandDef void9020() {
  BandDef b = band("VOIDCHECKARIAL", 3333, kNarrow12);
  auto& v = b.controls;
  v.push_back(right(value("APCP:CheckNumber", 6167, 792, "@s15"), 30));
  v.push_back(tag(font(text("VOID**VOID**VOID**VOID**", 698, 865), {"Arial Narrow", 36}), "VOIDTEXT"));
  v.push_back(value("APCP:CheckDate", 4031, 1583, "@d01"));
  v.push_back(right(value("APCP:TotalNetAmount", 5771, 1583, "@n-15.2")));
  v.push_back(value("APCP:VendorPrintName", 698, 1927, "@s60", 7135, 260));
  const char* pictures[4] = {"@s50", "@s50", "@s50", "@s50"};
  addresses(v, pictures);
  v.push_back(value("APCP:AccountStringCheckFace", 240, 2917, "@s50", 4083, 240));
  return b;
}

BandDef voucher9020() {
  BandDef b = band("EFTCHECK", 3333, kNarrow12);
  auto& v = b.controls;
  v.push_back(center(font(value("CoName", 0, 63, "@s50", 3844, 240), kNarrow12B)));
  const Long cy[4] = {260, 396, 531, 667};
  for (int n = 1; n <= 4; ++n)
    v.push_back(center(font(value(idx("CoLine", n), 271, cy[n - 1], "@s60", 3333, 167), kNarrow8)));
  v.push_back(right(value("APCP:CheckNumber", 6167, 792, "@s15"), 30));
  v.push_back(tag(font(text("Non-Negotiable Electronic Funds Transfer Voucher For:", 698, 1229), kArial12), "HEADING"));
  v.push_back(value("APCP:CheckDate", 4031, 1583, "@d01"));
  v.push_back(right(value("APCP:TotalNetAmount", 5771, 1583, "@n$-21.2")));
  v.push_back(value("APCP:VendorPrintName", 698, 1927, "@s60"));
  const char* pictures[4] = {"@s40", "@s40", "@s50", "@s40"};
  addresses(v, pictures);
  v.push_back(font(text("**** Non-Negotiable ****", 4979, 2167), {"Arial Narrow", 18, true}));
  v.push_back(value("APCP:AccountStringCheckFace", 240, 2917, "@s50", 4083, 240));
  return b;
}

LayoutDef build9020() {
  LayoutDef l = layout_frame("PrintAP9020", 250, 10, 8000, 7000, "Courier New", {8500, 7000});
  l.bands = {stub9020(), stubs9020(), check9020(), void9020(), voucher9020()};
  for (const char* stub : {"STUBARIAL", "STUBSARIAL"}) AddContinuedNote(l, stub);
  return l;
}

}  // namespace

const LayoutDef& Layout9020() {
  static const LayoutDef layout = build9020();
  return layout;
}

const std::vector<CurrencyRow>& CurrencyRows9020() {
  static const std::vector<CurrencyRow> rows = [] {
    CurrencyRow lines{"n$-16.2b", {}}, totals{"n$-16.2", {}}, contract{"n$-15.2", {}}, summary{"n$-16.2", {}},
        face{"n$-17.2", {}}, void_face{"n$-16.2", {}}, voucher{"n$-17.2", {}};
    for (int n = 1; n <= 15; ++n)
      for (const char* s : {"APCP:Gross", "MOD:NotPaid", "MOD:DiscRet", "APCP:NetAmount"})
        lines.controls.push_back({"STUBARIAL", idx(s, n)});
    for (int n = 1; n <= 6; ++n)
      for (const char* s : {"APCP:Gross", "MOD:DiscBkChg", "APCP:Retained", "APCP:NetAmount"})
        lines.controls.push_back({"STUBSARIAL", idx(s, n)});
    for (const char* s : {"APCP:TotalGross", "MOD:TotalNotPaid", "MOD:TotalDiscRet", "APCP:TotalNetAmount"})
      totals.controls.push_back({"STUBARIAL", s});
    for (const char* s : {"APCP:TotalGross", "MOD:TotalDiscBkChg", "APCP:TotalRetained", "APCP:TotalNetAmount"})
      totals.controls.push_back({"STUBSARIAL", s});
    for (const char* s : {"APCP:OriginalBudget", "APCP:ChangeOrders", "APCP:CurrentContract"})
      contract.controls.push_back({"STUBSARIAL", s});
    for (const char* s : {"APCP:PaymentSummary", "APCP:DiscountTakenSummary", "APCP:RetainageSummary",
                          "APCP:BackchargeSummary", "APCP:TotalSummary", "APCP:RemainderAmount"})
      summary.controls.push_back({"STUBSARIAL", s});
    face.controls = {{"CHECKARIAL", "APCP:TotalNetAmount"}};
    void_face.controls = {{"VOIDCHECKARIAL", "APCP:TotalNetAmount"}};
    voucher.controls = {{"EFTCHECK", "APCP:TotalNetAmount"}};
    return std::vector<CurrencyRow>{lines, totals, contract, summary, face, void_face, voucher};
  }();
  return rows;
}

}  // namespace klvap::checks
