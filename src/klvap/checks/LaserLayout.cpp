// The laser check layout as data: the invoice and subcontract-summary stubs with their
// heading boxes and line columns, the check, void and voucher faces of the three positions,
// the magnetic groups, and the currency-picture rows.
#include "klvap/checks/LaserLayout.hpp"

#include <string>

#include "klvap/checks/LayoutBuild.hpp"

namespace klvap::checks {

namespace {

using namespace layout_build;

// The box of a stub amount: its right edge, 30 in from the box's, stands 0.04 inch clear
// of the column's rule (or of the stub's right border).
constexpr Long kStubAmountWidth = 1600;

// A stub line's amounts stand in their columns: each box begins 0.04 inch right of the rule
// before it (the columns' rules stand at these x) and ends where a box 1600 wide from the
// amount's place ended, so an amount ends where it always ended and the largest (13 whole
// digits) shrinks to its column instead of running left over the rule and the text there.
constexpr Long kLineColumns[4] = {4594, 5417, 6240, 7073};
constexpr Long kLineAmountEnds[4] = {3802 + kStubAmountWidth, 4625 + kStubAmountWidth, 5448 + kStubAmountWidth,
                                     6281 + kStubAmountWidth};
constexpr Long kColumnInset = 40;

// The outline of the lines, drawn over the shaded boxes so that they never hide its sides.
void stub_outline(BandDef& b, Long outline) { b.controls.push_back(box("BOXLINES", 10, 479, 7896, outline, false)); }

// The heading rows and boxes both stubs share; `top` is the date/number boxes' y, `text_y`
// their captions' y, `rule` the vertical rules' length.
void stub_head(BandDef& b, Long top, Long text_y, Long rule, bool summary) {
  auto& v = b.controls;
  v.push_back(hidden(center(font(value("CoName", 0, 0, "@s50", 4385, 240), kNarrow12B))));
  v.push_back(value("APCP:AccountString", 4292, 0, "@s40"));
  v.push_back(box("SHADEDATE", 10, top, 1188, 198, true));
  v.push_back(box("BOXDATE", 10, top, 2135, 198, false));
  v.push_back(box("SHADENUMBER", 2208, top, 1188, 198, true));
  v.push_back(box("BOXNUMBER", 2208, top, 2385, 198, false));
  v.push_back(box("SHADEHEADING", 10, 479, 7900, 200, true));
  v.push_back(text("Check Date", 104, text_y));
  v.push_back(center(value("APCP:CheckDate", 1198, text_y, "@d02", 906)));
  v.push_back(tag(text("Check Number", 2302, text_y), "NUMBERCAPTION"));  // "Voucher Number" on a voucher's
  v.push_back(value("APCP:CheckNumber", 3479, text_y, "@s15", 1021));
  v.push_back(hidden(right(value("APCP:VendorName", 4625, text_y, "@s50", 3177, 198))));
  const char* heads[7] = {"Invoice #", "Date", "Description", "Gross", summary ? "Disc/Bkchg" : "Not Paid",
                          summary ? "Retained" : "Disc / Ret", "Net Amount"};
  const Long hx[7] = {42, 1750, 2448, 4594, 5417, 6260, 7094};
  const Long hw[7] = {1594, 615, 2063, 833, 854, 792, 802};
  for (int i = 0; i < 7; ++i) v.push_back(center(text(heads[i], hx[i], 500, hw[i], 208)));
  for (Long x : std::initializer_list<Long>{1729, 2375, kLineColumns[0], kLineColumns[1], kLineColumns[2], kLineColumns[3]})
    v.push_back(line(x, 667, 0, rule));
}

void stub_lines(BandDef& b, int count, const char* col2, const char* col3) {
  const Long ys[14] = {698, 833, 969, 1104, 1240, 1375, 1510, 1646, 1781, 1917, 2052, 2188, 2323, 2458};
  auto& v = b.controls;
  for (int n = 1; n <= count; ++n) {
    const Long y = ys[n - 1];
    v.push_back(value(idx("APCP:Invoice", n), 104, y, "@s30", 1542, 208));
    v.push_back(right(value(idx("APCP:Date", n), 1750, y, n == 1 ? "@d01" : "@d01b"), 30));
    v.push_back(value(idx("APCP:Description", n), 2438, y, "@s40", b.name == "STUB" && n == 1 ? 2100 : 2104, 208));
    const char* amounts[4] = {"APCP:Gross", col2, col3, "APCP:NetAmount"};
    for (int c = 0; c < 4; ++c)
      v.push_back(right(value(idx(amounts[c], n), kLineColumns[c] + kColumnInset, y, "@n$-21.2B",
                              kLineAmountEnds[c] - kLineColumns[c] - kColumnInset),
                        30));
  }
}

BandDef stub() {
  BandDef b = band("STUB", 3104);
  stub_head(b, 240, 260, 1980, false);
  b.controls.push_back(box("SHADETOTALS", 10, 2632, 7900, 370, true));
  stub_outline(b, 2521);
  stub_lines(b, 14, "MOD:NotPaid", "MOD:DiscRet");
  auto& v = b.controls;
  v.push_back(value("APCP:VendorName", 104, 2656, "@s50", 3490));
  v.push_back(right(value("APCP:TotalGross", 3802, 2656, "@n$-21.2", kStubAmountWidth), 30));
  v.push_back(right(value("MOD:TotalNotPaid", 4625, 2656, "@n$-21.2", kStubAmountWidth), 30));
  v.push_back(right(value("MOD:TotalDiscRet", 5448, 2656, "@n$-21.2", kStubAmountWidth), 30));
  v.push_back(right(value("APCP:TotalNetAmount", 6281, 2656, "@n$-21.2", kStubAmountWidth), 30));  // under the lines' net
  v.push_back(value("APCP:Expiration1", 104, 2823, "@s60", 3656, 198));
  v.push_back(value("APCP:Expiration2", 3802, 2823, "@s60", 4010, 198));
  v.push_back(font(value("MOD:StubContinued", 104, 3010, "@s60", 7802, 94), kArial8));  // under the lines' box
  return b;
}

BandDef stubs() {
  BandDef b = band("STUBS", 3083);
  stub_head(b, 250, 271, 1050, true);
  b.controls.push_back(box("SHADETOTALS", 10, 1719, 7900, 200, true));
  b.controls.push_back(box("SHADESUMMARY", 10, 1906, 7900, 200, true));
  stub_outline(b, 2490);
  stub_lines(b, 7, "MOD:DiscBkChg", "APCP:Retained");
  auto& v = b.controls;
  v.push_back(value("APCP:VendorName", 104, 1740, "@s50"));
  v.push_back(right(value("APCP:TotalGross", 3802, 1740, "@n$-21.2", kStubAmountWidth), 30));
  v.push_back(right(value("MOD:TotalDiscBkChg", 4604, 1740, "@n$-21.2", kStubAmountWidth), 30));
  v.push_back(right(value("APCP:TotalRetained", 5427, 1740, "@n$-21.2", kStubAmountWidth), 30));
  v.push_back(right(value("APCP:TotalNetAmount", 6260, 1740, "@n$-21.2", kStubAmountWidth), 30));
  v.push_back(text("Payment Summary for:", 104, 1927));
  v.push_back(value("APCP:CostCodeDescription", 1542, 1927, "@s40", 2917));
  v.push_back(text("Job:", 5104, 1927));
  v.push_back(value("APCP:JobString", 5385, 1927, "@s30", 2031, 208));
  v.push_back(value("APCP:Expiration1", 302, 2115, "@s60", 3719));
  v.push_back(value("APCP:Expiration2", 302, 2271, "@s60", 3406));
  const std::pair<const char*, const char*> left_rows[3] = {
      {"Original Contract:", "APCP:OriginalBudget"}, {"Change Orders:", "APCP:ChangeOrders"},
      {"Current Contract:", "APCP:CurrentContract"}};
  const Long ly[3] = {2427, 2583, 2740};
  for (int i = 0; i < 3; ++i) {
    v.push_back(right(text(left_rows[i].first, 42, ly[i], 1500, 208), 30));
    v.push_back(right(value(left_rows[i].second, 1313, ly[i], "@n$-21.2"), 30));
  }
  const std::pair<const char*, const char*> right_rows[5] = {{"Payments:", "APCP:PaymentSummary"},
                                                             {"Discount Taken:", "APCP:DiscountTakenSummary"},
                                                             {"Retained:", "APCP:RetainageSummary"},
                                                             {"Backcharged:", "APCP:BackchargeSummary"},
                                                             {"Total:", "APCP:TotalSummary"}};
  const Long ry[5] = {2115, 2271, 2427, 2583, 2740};
  for (int i = 0; i < 5; ++i) {
    v.push_back(right(text(right_rows[i].first, 3365, ry[i], 1323, 208), 30));
    v.push_back(right(value(right_rows[i].second, 4417, ry[i], "@n$-21.2"), 30));
  }
  v.push_back(line(1656, 2740, 1281, 0));
  v.push_back(line(4740, 2740, 1313, 0));
  v.push_back(right(value("APCP:Remainder", 6708, 2583, "@s9"), 30));
  v.push_back(right(value("APCP:RemainderAmount", 5875, 2740, "@n$-21.2"), 30));
  v.push_back(font(value("MOD:StubContinued", 104, 2979, "@s60", 7802, 94), kArial8));  // under the box
  return b;
}

struct Pt {
  Long x, y, w = D, h = D;
};

struct FaceDef {
  const char* band;
  Long height;
  Pt number, words, payee;
  Long addr_x;
  Long addr_y[4];
  Pt amount, date, account;
  Long amount_box_x = D;  // the left side of the "Magnetic" amount box drawn around the amount
};

void address(std::vector<ControlDef>& v, Long x, const Long* ys, int count, const char* picture, Long w = D,
             Long h = D, Long last_w = D) {
  for (int n = 1; n <= count; ++n)
    v.push_back(value(idx("APCP:Address", n), x, ys[n - 1], picture, n == count && last_w != D ? last_w : w, h));
}

// A check face or its void in their drawing order: the number, the line that tells them
// apart (the amount in words, the void text), then the payee, the four address lines,
// the amount, the date and the account.
BandDef face_band(const char* name, Long height, const Pt& number, ControlDef&& second, const Pt& payee, Long addr_x,
                  const Long* addr_y, const Pt& amount, const Pt& date, const Pt& account) {
  BandDef b = band(name, height);
  auto& v = b.controls;
  v.push_back(right(value("APCP:CheckNumber", number.x, number.y, "@s15"), 30));
  v.push_back(std::move(second));
  v.push_back(value("APCP:VendorPrintName", payee.x, payee.y, "@s80", payee.w, payee.h));
  address(v, addr_x, addr_y, 4, "@s50");
  v.push_back(right(value("APCP:TotalNetAmount", amount.x, amount.y, "@n$-21.2", amount.w, amount.h)));
  v.push_back(center(value("APCP:CheckDate", date.x, date.y, "@d02", date.w)));
  v.push_back(value("APCP:AccountStringCheckFace", account.x, account.y, "@s50", account.w, account.h));
  return b;
}

// The check's amount in figures: a face with a "Magnetic" amount box has its amount begin
// 0.04 inch inside the box's left side and end where it always ended, and kept whole, so the
// largest amounts print smaller inside the box rather than begin left of it (over its side
// and out of it, "$7,777,777,777,777.77" from 0.3 inch left of the box).
BandDef check_face(const FaceDef& f) {
  BandDef b = face_band(f.band, f.height, f.number, amount_in_words(f.words.x, f.words.y, f.words.w, f.words.h),
                        f.payee, f.addr_x, f.addr_y, f.amount, f.date, f.account);
  for (ControlDef& c : b.controls)
    if (c.name == "APCP:TotalNetAmount") {
      if (f.amount_box_x != D) {
        c.width = c.x + c.width - (f.amount_box_x + kColumnInset);
        c.x = f.amount_box_x + kColumnInset;
      }
      kept_whole(std::move(c));
    }
  return b;
}

struct VoidDef {
  const char* band;
  Long height;
  Pt number;
  const char* void_text;
  Pt void_at;
  Long void_size;
  Pt payee;
  Long addr_x;
  Long addr_y[4];
  Pt amount, date, account;
};

BandDef void_face(const VoidDef& f) {
  return face_band(
      f.band, f.height, f.number,
      tag(font(text(f.void_text, f.void_at.x, f.void_at.y, f.void_at.w, f.void_at.h), {"Arial", f.void_size}), "VOIDTEXT"),
      f.payee, f.addr_x, f.addr_y, f.amount, f.date, f.account);
}

struct VoucherDef {
  const char* band;
  Long height;
  Pt coname;
  Long coline_y[4];
  Pt number, date, amount;
  const char* heading;
  Pt heading_at, payee;
  Long addr_x;
  Long addr_y[3];
  Long addr_w, addr_h, addr_last_w;
  Pt non_negotiable, account;
  bool payee_9209;
};

BandDef voucher_face(const VoucherDef& f) {
  BandDef b = band(f.band, f.height);
  auto& v = b.controls;
  v.push_back(center(font(value("CoName", f.coname.x, f.coname.y, "@s50", 3844, 240), kNarrow12B)));
  for (int n = 1; n <= 4; ++n)
    v.push_back(center(font(value(idx("CoLine", n), 271, f.coline_y[n - 1], "@s60", 3333, 167), kNarrow8)));
  v.push_back(right(value("APCP:CheckNumber", f.number.x, f.number.y, "@s15"), 30));
  v.push_back(center(value("APCP:CheckDate", f.date.x, f.date.y, "@d02", f.date.w)));
  v.push_back(right(value("APCP:TotalNetAmount", f.amount.x, f.amount.y, "@n$-21.2")));
  v.push_back(tag(font(text(f.heading, f.heading_at.x, f.heading_at.y), kArial12), "HEADING"));
  v.push_back(value("APCP:VendorPrintName", f.payee.x, f.payee.y, "@s40", f.payee.w, f.payee.h));
  address(v, f.addr_x, f.addr_y, 3, "@s40", f.addr_w, f.addr_h, f.addr_last_w);
  v.push_back(font(text("**** Non-Negotiable ****", f.non_negotiable.x, f.non_negotiable.y), kArial18B));
  v.push_back(value("APCP:AccountStringCheckFace", f.account.x, f.account.y, "@s50", f.account.w, f.account.h));
  if (f.payee_9209) v.push_back(hidden(value("APCP:VendorPrintName", 948, 875, "@s80", 7042, 208)));
  return b;
}

struct MagneticDef {
  const char* group;
  Pt coname;
  Long coline_x, coline_y[4];
  Long bank_x, bank_y[4];
  Pt check_caption, number, date_box, date_strip, amount_box, date_caption, amount_caption, pay, to_the, order_of,
      signature, authorized, micr;
};

// The MICR line of the middle and bottom checks. Three-part stock has a check every 3 2/3
// inches; the line's characters belong 3/16 to 7/16 inch above the check's bottom edge.
// At the default height ("Normal", two filler lines) the top check's line (2761) is there;
// at 3187 and 3177 the middle and bottom lines stood 0.40 and 0.48 inch above their edges
// (0.42 and 0.52 under the subcontract stub, which is 21 lower), so they lie lower: about
// 0.24 and 0.23 inch above their edges (0.26 and 0.28 under the subcontract stub). Every
// other height moves them with the rest of the page.
constexpr Long kMicrY9039 = 3347, kMicrY9099 = 3420;

// The MICR line ends where a six-digit check number ends it, 1604 inside the right edge of
// its box (6479 wide from 1437, where such a line starts: 39 characters of 1/8 inch): the
// on-us symbol after the account in position 14 from the check's right edge, the transit
// field in 33 to 43. A longer number reaches further left and moves no field; the box
// reaches 9 characters further left, room for a number of 15 digits. (Left-aligned at
// 1437, each digit past the sixth pushed the transit and on-us fields one position right.)
constexpr Long kMicrInset = 6479 - 39 * 125, kMicrRoom = 9 * 125;

void magnetic(BandDef& b, const MagneticDef& m) {
  b.groups.push_back(m.group);
  auto& v = b.controls;
  auto add = [&](ControlDef&& c) { v.push_back(in(std::move(c), m.group)); };
  add(center(font(value("CoName", m.coname.x, m.coname.y, "@s50", 3844, 240), kNarrow12B)));
  for (int n = 1; n <= 4; ++n)
    add(center(font(value(idx("CoLine", n), m.coline_x, m.coline_y[n - 1], "@s50", 3333, 167), kNarrow8)));
  for (int n = 1; n <= 4; ++n)
    add(center(font(value(idx("APCP:BankLine", n), m.bank_x, m.bank_y[n - 1], "@s50", 2281, 167),
                    n == 1 ? kNarrow8B : kNarrow8)));
  add(font(text("CHECK", m.check_caption.x, m.check_caption.y), kNarrow9));
  add(font(value("APCP:CheckNumber", m.number.x, m.number.y, "@s20", 1125, 292), kNarrow20));
  add(box("MAGDATEBOX", m.date_box.x, m.date_box.y, 1031, 396, false));
  add(box("MAGDATESTRIP", m.date_strip.x, m.date_strip.y, 1031, 190, true));
  add(box("MAGAMOUNTBOX", m.amount_box.x, m.amount_box.y, 1385, 396, false));
  add(box("MAGAMOUNTSTRIP", m.amount_box.x, m.amount_box.y, 1385, 188, true));
  add(center(font(text("DATE", m.date_caption.x, m.date_caption.y, 1021, 167), kNarrow8)));
  add(center(font(text("AMOUNT", m.amount_caption.x, m.amount_caption.y, 1313, 167), kNarrow8)));
  add(font(text("PAY", m.pay.x, m.pay.y), kNarrow11));
  add(font(text("TO THE", m.to_the.x, m.to_the.y), kNarrow8));
  add(font(text("ORDER OF", m.order_of.x, m.order_of.y), kNarrow8));
  add(line(m.signature.x, m.signature.y, 2844, 0));
  add(center(font(text("AUTHORIZED SIGNATURE", m.authorized.x, m.authorized.y, 2854, 135), kNarrow6)));
  add(right(font(value("APCP:MICRLine", m.micr.x - kMicrRoom, m.micr.y, "@s100", 6479 + kMicrRoom, 219), kMicr),
            kMicrInset));
}

void magnetic_void(BandDef& b, const char* group, Pt coname, Long coline_x, const Long* coline_y, Long bank_x,
                   const Long* bank_y) {
  b.groups.push_back(group);
  auto& v = b.controls;
  auto add = [&](ControlDef&& c) { v.push_back(in(std::move(c), group)); };
  add(center(font(value("CoName", coname.x, coname.y, "@s50", 3844, 240), kNarrow12B)));
  for (int n = 1; n <= 4; ++n)
    add(center(font(value(idx("CoLine", n), coline_x, coline_y[n - 1], "@s60", 3333, 167), kNarrow8)));
  for (int n = 1; n <= 4; ++n)
    add(center(font(value(idx("APCP:BankLine", n), bank_x, bank_y[n - 1], "@s50", 2281, 167),
                    n == 1 ? kNarrow8B : kNarrow8)));
}

LayoutDef build() {
  LayoutDef l = layout_frame("PrintAPLaser", 250, 194, 8000, 11000, "Arial");
  l.bands.push_back(stub());
  l.bands.push_back(stubs());

  // Check faces.
  // The amounts of the middle and bottom checks end where their pictures' boxes ended (21
  // digits of Arial 10, 1638 wide).
  BandDef c39 = check_face({"CHECK9039", 3333, {6417, 656}, {594, 1734, 7396, 234}, {594, 2177}, 594,
                             {2323, 2469, 2615, 2760}, {5969, 1542, 1638}, {5021, 1542, 1021}, {302, 2896, 4083, 198},
                             6365});
  magnetic(c39, {"GROUPMAGNETIC9039", {0, 406}, 260, {604, 740, 875, 1010}, 3729, {240, 385, 531, 677},
                 {6125, 646}, {6604, 542}, {5010, 1333}, {5000, 1333}, {6365, 1333}, {5010, 1354}, {6396, 1354},
                 {73, 1646}, {73, 1885}, {73, 2021}, {4948, 2385}, {4979, 2448}, {1437, kMicrY9039}});
  BandDef lib = check_face({"CHECKLIBERTY9039", 3333, {6417, 900}, {625, 1771, 7396, 260}, {594, 2177, 7354, 208},
                             594, {2323, 2469, 2615, 2760}, {5958, 1563}, {5021, 1562, 1021},
                             {302, 2896, 4302, 198}});
  BandDef c85 = check_face({"CHECK9085", 3333, {6573, 552}, {687, 820, 7396, 175}, {687, 1562, 7042, 208}, 688,
                             {1708, 1854, 2000, 2146}, {5760, 1198, 1636}, {4729, 1198, 969},
                             {302, 2292, 4208, 198}, 6281});
  c85.controls.push_back(hidden(value("LOC:9209PAYTOSTRING", 948, 875, "@s80", 7042, 208)));
  magnetic(c85, {"GROUPMAGNETIC9085", {0, -21}, 260, {177, 312, 448, 583}, 3729, {-188, -42, 104, 250},
                 {6125, 219}, {6604, 115}, {4687, 1000}, {4687, 1000}, {6281, 1000}, {4687, 1021}, {6312, 1021},
                 {73, 958}, {73, 1323}, {73, 1458}, {5010, 2115}, {4979, 2240}, {1437, 2761}});
  BandDef c99 = check_face({"CHECK9099", 2687, {6573, 552}, {688, 1833, 7396, 260}, {688, 2323, 7333, 208}, 688,
                             {2469, 2615, 2760, 2906}, {5708, 1625, 1638}, {4417, 1625, 948}, {260, 3062, 2500, 198},
                             6083});
  magnetic(c99, {"GROUPMAGNETIC9099", {0, 395}, 260, {593, 729, 864, 1000}, 3729, {395, 541, 687, 833},
                 {6125, 635}, {6604, 531}, {4365, 1416}, {4365, 1416}, {6083, 1416}, {4365, 1437}, {6115, 1437},
                 {73, 1791}, {73, 2031}, {73, 2166}, {4979, 2593}, {4979, 2687}, {1437, kMicrY9099}});

  // Void faces.
  BandDef v39 = void_face({"VOIDCHECK9039", 3333, {6417, 656}, "VOID**VOID**VOID**", {594, 1625, 6469, 698}, 48,
                            {594, 2177}, 594, {2323, 2469, 2615, 2760}, {5969, 1542}, {5021, 1542, 1021},
                            {302, 2896, 2500, 198}});
  {
    const Long cy[4] = {625, 760, 896, 1031}, by[4] = {260, 406, 552, 698};
    magnetic_void(v39, "GROUPMAGNETIC9039VOID", {0, 427}, 260, cy, 3729, by);
  }
  BandDef v85 = void_face({"VOIDCHECK9085", 3323, {6573, 552}, "VOID**VOID**VOID**", {688, 594, 6469, 677}, 48,
                            {688, 1563, 7208, 208}, 688, {1708, 1854, 2000, 2146}, {5760, 1198, 1636},
                            {4729, 1198, 969}, {302, 2406, 4417, 198}});
  {
    const Long cy[4] = {83, 219, 354, 490}, by[4] = {-281, -135, 10, 156};
    magnetic_void(v85, "GROUPMAGNETIC9085VOID", {31, -115}, 292, cy, 3760, by);
  }
  BandDef v99 = void_face({"VOIDCHECK9099", 3240, {6573, 552}, "VOID**VOID**VOID**VOID**", {687, 1073}, 36,
                            {688, 2323, 7510, 208}, 688, {2469, 2615, 2760, 2906}, {5708, 1625}, {4417, 1625, 948},
                            {260, 3062, 4417, 198}});
  {
    const Long cy[4] = {500, 635, 771, 906}, by[4] = {135, 281, 427, 573};
    magnetic_void(v99, "GROUPMAGNETIC9099VOID", {0, 302}, 260, cy, 3729, by);
  }

  // Voucher faces.
  BandDef e39 = voucher_face({"EFTCHECK9039", 3333, {0, 396}, {594, 729, 865, 1000}, {6427, 656}, {5021, 1562, 1021},
                               {5979, 1563}, "Non-Negotiable Electronic Funds Transfer Voucher For:", {604, 1708},
                               {604, 2177}, 604, {2323, 2469, 2615}, D, D, D, {4979, 2167}, {302, 2875, 4302, 198},
                               false});
  BandDef e85 = voucher_face({"EFTCHECK9085", 3323, {0, 10}, {208, 344, 479, 615}, {6573, 552}, {4729, 1198, 969},
                               {5760, 1198}, "Non-Negotiable Electronic Funds Transfer  Voucher For:", {688, 917},
                               {688, 1563}, 688, {1708, 1854, 2000}, D, D, D, {4823, 1677}, {302, 2260, 4083, 198},
                               true});
  BandDef e99 = voucher_face({"EFTCHECK9099", 2875, {0, 188}, {385, 521, 656, 792}, {6573, 563}, {4417, 1500, 948},
                               {5708, 1500}, "Non-Negotiable Electronic Funds Transfer  Voucher For:", {688, 1677},
                               {688, 2021, 3750, 260}, 687, {2167, 2312, 2458}, 3750, 260, 3802, {4750, 2333},
                               {271, 2615, 3875, 198}, false});

  for (BandDef* b : {&c39, &lib, &v39, &e39, &c85, &v85, &e85, &c99, &v99, &e99}) l.bands.push_back(std::move(*b));
  l.bands.push_back(band("SPACE", D, {text("              ", 0, 0)}));
  l.bands.push_back(band("SEPARATOR", 500, {text("     ", 0, 0, 3646, 208)}));
  // The page of a check ends with it, so the next check's filler lines start the next page
  // (they fit at the foot of this one and would carry that check up by their height). The
  // band holds nothing: a text there, even in white, stands in the page's text on the line
  // of the stub above it (9085(b)'s lower note read back in two pieces around it).
  BandDef page_break = band("PAGEBREAK", 0);
  page_break.page_after = true;
  l.bands.push_back(std::move(page_break));
  return l;
}

}  // namespace

const LayoutDef& LaserLayout() {
  static const LayoutDef layout = build();
  return layout;
}

const std::vector<CurrencyRow>& LaserCurrencyRows() {
  static const std::vector<CurrencyRow> rows = [] {
    std::vector<CurrencyRow> r;
    CurrencyRow lines{"n$-12.2B", {}}, totals{"n$-17.2", {}}, partial{"n$-14.2", {}}, first{"n$-12.2", {}},
        contract{"n$-15.2", {}};
    for (int n = 1; n <= 14; ++n)
      for (const char* s : {"APCP:Gross", "MOD:NotPaid", "MOD:DiscRet", "APCP:NetAmount"})
        lines.controls.push_back({"STUB", idx(s, n)});
    for (int n = 1; n <= 7; ++n)
      for (const char* s : {"APCP:Gross", "MOD:DiscBkChg", "APCP:Retained", "APCP:NetAmount"})
        (n == 1 ? first : lines).controls.push_back({"STUBS", idx(s, n)});
    for (const char* b : {"STUB", "STUBS"})
      for (const char* s : {"APCP:TotalGross", "APCP:TotalNetAmount"}) totals.controls.push_back({b, s});
    for (const char* s : {"APCP:PaymentSummary", "APCP:DiscountTakenSummary", "APCP:RetainageSummary",
                          "APCP:BackchargeSummary", "APCP:TotalSummary", "APCP:RemainderAmount"})
      totals.controls.push_back({"STUBS", s});
    for (const char* b : {"CHECK9039", "CHECKLIBERTY9039", "VOIDCHECK9039", "CHECK9085", "VOIDCHECK9085", "CHECK9099",
                          "VOIDCHECK9099"})
      totals.controls.push_back({b, "APCP:TotalNetAmount"});
    partial.controls = {{"STUB", "MOD:TotalNotPaid"}, {"STUB", "MOD:TotalDiscRet"}, {"STUBS", "APCP:TotalRetained"},
                        {"STUBS", "MOD:TotalDiscBkChg"}};
    contract.controls = {{"STUBS", "APCP:OriginalBudget"}, {"STUBS", "APCP:ChangeOrders"},
                         {"STUBS", "APCP:CurrentContract"}};
    r = {lines, totals, partial, first, contract};
    return r;
  }();
  return rows;
}

}  // namespace klvap::checks
