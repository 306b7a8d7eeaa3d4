// The two custom check forms of the format code "Custom" as layout data: the letter-paper
// form with its check face above the stub, and the 8.5 x 8.5 inch form with a two-column
// stub, each with its check, void and voucher faces.
#include "klvap/checks/CustomLayouts.hpp"

#include "klvap/checks/LayoutBuild.hpp"

namespace klvap::checks {

namespace {

using namespace layout_build;

const FontDef kArial10{"Arial", 10};
const FontDef kArial48{"Arial", 48};
const FontDef kCustomNarrow10{"Arial Narrow", 10};
const FontDef kCustomNarrow12{"Arial Narrow", 12};
const FontDef kNarrow18B{"Arial Narrow", 18, true};

// The voucher's company block, where the 9020 voucher has it.
void company_block(std::vector<ControlDef>& v) {
  v.push_back(center(font(value("CoName", 0, 63, "@s50", 3844, 240), kNarrow12B)));
  const Long cy[4] = {260, 396, 531, 667};
  for (int n = 1; n <= 4; ++n)
    v.push_back(center(font(value(idx("CoLine", n), 271, cy[n - 1], "@s60", 3333, 167), kNarrow8)));
}

void custom_addresses(std::vector<ControlDef>& v, Long x, const Long* ys, bool voucher) {
  for (int n = 1; n <= 4; ++n) v.push_back(value(idx("APCP:Address", n), x, ys[n - 1], voucher && n < 4 ? "@s40" : "@s50"));
}

// ---- the letter-paper custom form: check above the stub -------------------------------

BandDef custom_stub(bool summary) {
  BandDef b = band(summary ? "STUBS" : "STUB", 3083, kArial10);
  auto& v = b.controls;
  v.push_back(value("APCP:CheckDate", 6250, -125, "@d01"));
  v.push_back(right(value("APCP:CheckNumber", 7167, -125, "@s10"), 12));  // decimal(12): a text ends at the inset
  const char* heads[7] = {"INVOICE#", "DATE", "DESCRIPTION", "GROSS", summary ? "DISC/BKCHG" : "NOT PAID",
                          summary ? "RETAINED" : "DISCOUNT", "NET AMT."};
  const Long hx[7] = {0, 1125, 2531, 4021, summary ? 4813 : 5021, summary ? 6042 : 6031, 7333};
  for (int i = 0; i < 7; ++i) v.push_back(text(heads[i], hx[i], 94));
  const char* cols[4] = {"APCP:Gross", summary ? "MOD:DiscBkChg" : "MOD:NotPaid", summary ? "APCP:Retained" : "APCP:Discount",
                         "APCP:NetAmount"};
  const Long cx[4] = {2948, 4083, 5146, 6396};
  const Long ys[15] = {313, 469, 625, 781, 938, 1094, 1250, 1406, 1563, 1719, 1875, 2031, 2188, 2344, 2500};
  for (int n = 1; n <= (summary ? 7 : 15); ++n) {
    const Long y = ys[n - 1];
    v.push_back(value(idx("APCP:Invoice", n), 0, y, "@s30", 927, 208));
    v.push_back(right(value(idx("APCP:Date", n), 885, y, n == 1 ? "@d01" : "@d01b"), 30));
    v.push_back(right(value(idx("APCP:Description", n), 1542, y, "@s25"), 30));
    for (int c = 0; c < 4; ++c) v.push_back(right(value(idx(cols[c], n), cx[c], y, "@n$-21.2B"), 30));
  }
  v.push_back(line(0, 2729, 8000, 0));
  v.push_back(value("APCP:VendorName", 0, 2760, "@s45", 3281));
  const char* totals[4] = {"APCP:TotalGross", summary ? "MOD:TotalDiscBkChg" : "MOD:TotalNotPaid",
                           summary ? "APCP:TotalRetained" : "APCP:TotalDiscount", "APCP:TotalNetAmount"};
  for (int c = 0; c < 4; ++c) v.push_back(right(value(totals[c], cx[c], 2760, "@n$-21.2"), 30));
  if (!summary) return b;
  v.push_back(text("PAYMENT SUMMARY FOR:", 0, 1615));
  v.push_back(value("APCP:CostCodeDescription", 1938, 1615, "@s40", 2917));
  v.push_back(text("JOB:", 5000, 1615));
  v.push_back(value("APCP:JobString", 5417, 1615, "@s30", 2031, 208));
  const char* labels[5] = {"PAYMENTS:", "DISC. TAKEN:", "RETAINED:", "BACKCHARGED:", "TOTAL:"};
  const char* amounts[5] = {"APCP:PaymentSummary", "APCP:DiscountTakenSummary", "APCP:RetainageSummary",
                            "APCP:BackchargeSummary", "APCP:TotalSummary"};
  const Long lx[5] = {3792, 3688, 3854, 3490, 4115}, ly[5] = {1813, 1979, 2146, 2313, 2521};
  for (int i = 0; i < 5; ++i) {
    v.push_back(text(labels[i], lx[i], ly[i]));
    v.push_back(right(value(amounts[i], 4313, ly[i], "@n$-21.2"), 30));
  }
  v.push_back(right(value("APCP:Remainder", 6604, 2313, "@s9"), 30));
  v.push_back(right(value("APCP:RemainderAmount", 5760, 2521, "@n$-21.2"), 30));
  const char* contract[3] = {"ORIGINAL CONTRACT:", "CHANGE ORDERS:", "CURRENT CONTRACT:"};
  const char* contract_values[3] = {"APCP:OriginalBudget", "APCP:ChangeOrders", "APCP:CurrentContract"};
  const Long kx[3] = {10, 260, 0}, ky[3] = {2146, 2313, 2521};
  for (int i = 0; i < 3; ++i) {
    v.push_back(text(contract[i], kx[i], ky[i]));
    v.push_back(right(value(contract_values[i], 1208, ky[i], "@n$-21.2"), 30));
  }
  v.push_back(line(1542, 2500, 1281, 0));
  v.push_back(line(4635, 2500, 1313, 0));
  return b;
}

// The start both custom forms' faces share: the band in the face's font, the voucher's
// company block, the check number, then at one place the check's amount in words (in the
// face's font) or the voucher's heading.
BandDef face_head(const char* name, bool check, bool voucher, const FontDef& f, Long number_x, Long number_y,
                  Long words_x, Long words_y) {
  BandDef b = band(name, 3333, f);
  auto& v = b.controls;
  if (voucher) company_block(v);
  v.push_back(right(value("APCP:CheckNumber", number_x, number_y, "@s15"), 30));
  if (check) v.push_back(font(amount_in_words(words_x, words_y, 7396, 260), f));
  if (voucher)
    v.push_back(
        tag(font(text("Non-Negotiable Electronic Funds Transfer Voucher For:", words_x, words_y), kArial12), "HEADING"));
  return b;
}

BandDef custom_face(const char* name) {
  const std::string n = name;
  const bool check = n == "CHECK", voucher = n == "EFTCHECK";
  BandDef b = face_head(name, check, voucher, kArial10, 5896, 240, 688, 813);
  auto& v = b.controls;
  if (n == "VOIDCHECK") v.push_back(tag(font(text("VOID**VOID**VOID**", 688, 510), kArial48), "VOIDTEXT"));
  if (voucher) v.push_back(font(text("**** Non-Negotiable ****", 4979, 2167), kArial18B));
  v.push_back(right(value("APCP:CheckDate", 4937, 1042, "@d01"), 30));
  v.push_back(check ? value("LOC:CheckAmount", 6667, 1042, "@s30") : value("LOC:CheckAmount", 6667, 1042, "@s30", 2500, 198));
  v.push_back(value("APCP:VendorPrintName", 688, 1656, voucher ? "@s40" : "@s50"));
  const Long ay[4] = {1833, 2010, 2177, 2344};
  custom_addresses(v, 688, ay, voucher);
  return b;
}

LayoutDef build_custom() {
  LayoutDef l = layout_frame("PrintAPCkCustom", 250, 354, 8000, 7000, "Arial");
  l.bands = {custom_stub(false), custom_stub(true), custom_face("CHECK"), custom_face("VOIDCHECK"),
             custom_face("EFTCHECK")};
  for (const char* stub : {"STUB", "STUBS"}) AddContinuedNote(l, stub);
  return l;
}

// ---- the 8.5 x 8.5 in form: check above a two-column stub ----------------------------

void qv_totals(std::vector<ControlDef>& v) {
  const char* totals[4] = {"APCP:TotalGross", "APCP:TotalDiscount", "APCP:TotalRetained", "APCP:TotalNetAmount"};
  const Long tx[4] = {375, 2313, 4625, 6604};
  for (int i = 0; i < 4; ++i) v.push_back(right(value(totals[i], tx[i], 2563, "@n$-21.2b"), 30));
}

BandDef qv_stub() {
  BandDef b = band("STUBARIAL", 4833, kCustomNarrow10);
  auto& v = b.controls;
  const Long ys[10] = {771, 927, 1083, 1240, 1396, 1552, 1708, 1865, 2021, 2177};
  for (int n = 1; n <= 17; ++n) {
    const bool second = n > 10;
    const Long y = ys[second ? n - 11 : n - 1];
    v.push_back(value(idx("APCP:Invoice", n), second ? 3052 : 292, y, "@s30", 865, 188));
    v.push_back(right(value(idx("APCP:Gross", n), second ? 3740 : 969, y, "@n$-21.2B"), 30));
  }
  qv_totals(v);
  return b;
}

BandDef qv_stubs() {
  BandDef b = band("STUBSARIAL", 4833, kCustomNarrow10);
  auto& v = b.controls;
  const Long ys[9] = {750, 906, 1063, 1219, 1375, 1531, 1688, 1844, 2000};
  for (int n = 1; n <= 9; ++n) {
    v.push_back(value(idx("APCP:Invoice", n), 292, ys[n - 1], "@s30", 865, 188));
    v.push_back(right(value(idx("APCP:Gross", n), 979, ys[n - 1], "@n$-21.2B"), 30));
  }
  v.push_back(text("PAYMENT SUMMARY FOR:", 2677, 750));
  v.push_back(value("APCP:CostCodeDescription", 4198, 750, "@s40", 2917));
  v.push_back(text("JOB:", 2677, 906));
  v.push_back(value("APCP:JobString", 2990, 906, "@s30", 2031, 208));
  v.push_back(value("APCP:Expiration1", 2667, 1063, "@s60"));
  v.push_back(value("APCP:Expiration2", 2667, 1219, "@s60"));
  struct Row {
    const char* label;
    Long lx, ly;
    const char* amount;
    Long ax;
  };
  const Row rows[] = {
      {"PAYMENTS:", 6021, 1219, "APCP:PaymentSummary", 6385},
      {"DISC. TAKEN:", 5927, 1375, "APCP:DiscountTakenSummary", 6385},
      {"ORIGINAL CONTRACT:", 2688, 1531, "APCP:OriginalBudget", 3677},
      {"RETAINED:", 6063, 1531, "APCP:RetainageSummary", 6385},
      {"CHANGE ORDERS:", 2896, 1688, "APCP:ChangeOrders", 3677},
      {"BACKCHARGED:", 5771, 1688, "APCP:BackchargeSummary", 6385},
      {"CURRENT CONTRACT:", 2656, 2000, "APCP:CurrentContract", 3677},
      {"TOTAL:", 6271, 2000, "APCP:TotalSummary", 6385},
  };
  for (const Row& r : rows) {
    v.push_back(text(r.label, r.lx, r.ly));
    v.push_back(right(value(r.amount, r.ax, r.ly, "@n$-21.2"), 30));
  }
  v.push_back(line(4167, 1917, 833, 0));
  v.push_back(line(6865, 1917, 833, 0));
  qv_totals(v);
  return b;
}

BandDef qv_face(const char* name) {
  const std::string n = name;
  const bool check = n == "CHECKARIAL", voucher = n == "EFTCHECK";
  BandDef b = face_head(name, check, voucher, kCustomNarrow12, 6167, n == "VOIDCHECKARIAL" ? 646 : 656, 625, 1448);
  auto& v = b.controls;
  if (n == "VOIDCHECKARIAL")
    v.push_back(tag(font(text("VOID**VOID**VOID**VOID**", 490, 1229), {"Arial Narrow", 36}), "VOIDTEXT"));
  if (voucher) {
    v.push_back(font(text("**** Non-Negotiable ****", 4979, 2219), kNarrow18B));
    v.push_back(value("APCP:VendorPrintName", 958, 1875, "@s40"));
  } else {
    v.push_back(value("APCP:VendorPrintName", 958, 1875, "@s80", 4094, 260));
  }
  v.push_back(value("APCP:CheckDate", 5281, 1875, "@d01"));
  v.push_back(right(value("APCP:TotalNetAmount", 5740, 1875, "@n$-21.2")));
  const Long ay[4] = {2052, 2229, 2396, 2563};
  custom_addresses(v, 958, ay, voucher);
  return b;
}

LayoutDef build_qv() {
  LayoutDef l = layout_frame("PrintAPCkCustomQV", 250, 10, 8000, 8500, "Courier New", {8500, 8500});
  l.bands = {qv_stub(), qv_stubs(), qv_face("CHECKARIAL"), qv_face("VOIDCHECKARIAL"), qv_face("EFTCHECK")};
  for (const char* stub : {"STUBARIAL", "STUBSARIAL"}) AddContinuedNote(l, stub);
  return l;
}

}  // namespace

const LayoutDef& CustomLayout() {
  static const LayoutDef layout = build_custom();
  return layout;
}

const LayoutDef& CustomQVLayout() {
  static const LayoutDef layout = build_qv();
  return layout;
}

}  // namespace klvap::checks
