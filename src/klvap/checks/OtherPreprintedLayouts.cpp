// The preprinted forms 9021, 9022, 9022W, 9024 and 9025 as data: each a design (stub heads,
// rules, line columns, summary block, faces) built into the 9020 bands' placement, with its
// currency-picture rows; built once per code.
#include "klvap/checks/OtherPreprintedLayouts.hpp"

#include <array>
#include <map>

#include "klvap/checks/LayoutBuild.hpp"

namespace klvap::checks {

namespace {

using namespace layout_build;

const FontDef kFamilyNarrow10{"Arial Narrow", 10};
const FontDef kFamilyNarrow12{"Arial Narrow", 12};

struct FormPoint {
  Long x = -1, y = 0, w = D, h = D;
};
enum Al { R30, RIGHT, LEFT };

ControlDef&& aligned(ControlDef&& c, Al a) {
  if (a == R30) return right(std::move(c), 30);
  if (a == RIGHT) return right(std::move(c));
  return std::move(c);
}

struct Head {
  const char* text;
  Long x, y;
  Al align = LEFT;
};
struct Rule {
  Long x = 0, y = 0, length = 0;
};
struct Amount {
  Long x;
  const char* picture;
  Al align = R30;
};

// The columns of one stub's invoice lines.
struct Lines {
  int count;
  Long inv_x, inv_w;
  Long date_x;
  Long desc_x;          // -1: no description column
  Long amounts[4];      // gross, fourth, fifth, net
  Long fourth_first;    // -1: as the other lines
  Long gross_first_y;   // -1: the line's y
  const char* first_picture;
  const char* picture;
};

struct Stub {
  Lines lines;
  std::vector<Head> heads;
  Rule rule;
  FormPoint vendor;       // x -1: none
  Long totals_y, totals_gross_y;
  Amount totals[4];
};

struct SummaryBlock {
  Long caption_y, caption_x, description_x;
  const char* description_picture;
  Long description_w;
  Long job_caption_x, job_x;
  FormPoint expiration1, expiration2;
  Long rows[5];
  Long labels_x[5];
  Long label_w;  // D: natural, left; else right(30) in that width
  Long amounts_x;
  const char* amounts_picture;
  FormPoint remainder, remainder_amount;
  const char* remainder_picture;
  Long contract_rows[3];
  Long contract_labels_x[3];
  bool contract_label_box;
  Long contract_x;
  const char* contract_picture;
  Long original_y;  // -1: its row
  Rule rules[2];
  bool totals_caption;  // "Totals this Check:"
};

struct Face {
  Long height;
  FormPoint number;
  Al number_align;
  FormPoint words;  // the amount in words, the void text or the voucher title
  const char* words_picture;
  FormPoint date;
  const char* date_picture;
  FormPoint amount;
  const char* amount_picture;
  Al amount_align;
  FormPoint payee;
  const char* payee_picture;
  Long addr_x;
  Long addr_y[4];
  const char* addr_pictures[4];
  FormPoint account;
  const char* account_picture;
};

struct Design {
  const char* name;
  Long area_width;
  Long stub_height, stubs_height;
  std::array<Long, 17> ys;
  FormPoint account, check_date, check_number;
  Al check_date_align;
  bool ref_no;  // the 9021 reference column
  Stub stub, stubs;
  SummaryBlock summary;
  Face check, void_face, voucher;
};

const char* kStub[4] = {"APCP:Gross", "MOD:NotPaid", "MOD:DiscRet", "APCP:NetAmount"};
const char* kStubS[4] = {"APCP:Gross", "MOD:DiscBkChg", "APCP:Retained", "APCP:NetAmount"};
const char* k9021[4] = {"APCP:Gross", "LOC:AmtPaid", "APCP:Retained", "APCP:NetAmount"};
const char* kTotals[4] = {"APCP:TotalGross", "MOD:TotalNotPaid", "MOD:TotalDiscRet", "APCP:TotalNetAmount"};
const char* kTotalsS[4] = {"APCP:TotalGross", "MOD:TotalDiscBkChg", "APCP:TotalRetained", "APCP:TotalNetAmount"};
const char* kTotals9021[4] = {"APCP:TotalGross", "LOC:TotalAmtPaid", "APCP:TotalRetained", "APCP:TotalNetAmount"};

ControlDef value_at(std::string name, FormPoint p, const char* picture) { return value(std::move(name), p.x, p.y, picture, p.w, p.h); }

BandDef stub_band(const Design& d, bool summary) {
  const Stub& s = summary ? d.stubs : d.stub;
  BandDef b = band(summary ? "STUBSARIAL" : "STUBARIAL", summary ? d.stubs_height : d.stub_height, kFamilyNarrow10);
  auto& v = b.controls;
  v.push_back(value_at("APCP:AccountString", d.account, "@s40"));
  if (d.check_date.x >= 0) v.push_back(aligned(value_at("APCP:CheckDate", d.check_date, "@d01"), d.check_date_align));
  v.push_back(right(value_at("APCP:CheckNumber", d.check_number, "@s15"), 30));
  for (const auto& h : s.heads) v.push_back(aligned(text(h.text, h.x, h.y), h.align));
  const char* const* names = d.ref_no ? k9021 : (summary ? kStubS : kStub);
  const Lines& l = s.lines;
  for (int n = 1; n <= l.count; ++n) {
    const Long y = d.ys[n - 1];
    if (d.ref_no) v.push_back(right(value(idx("LOC:RefNo", n), 21, y, "@s5"), 30));
    v.push_back(value(idx("APCP:Invoice", n), l.inv_x, y, "@s30", l.inv_w, 188));
    v.push_back(right(value(idx("APCP:Date", n), l.date_x, y, n == 1 ? "@d01" : "@d01b"), 30));
    if (l.desc_x >= 0) v.push_back(value(idx("APCP:Description", n), l.desc_x, y, "@s25"));
    const std::string picture = std::string("@") + (n == 1 ? l.first_picture : l.picture);
    for (int c = 0; c < 4; ++c) {
      Long x = l.amounts[c], cy = y;
      if (c == 1 && n == 1 && l.fourth_first >= 0) x = l.fourth_first;
      if (c == 0 && n == 1 && l.gross_first_y >= 0) cy = l.gross_first_y;
      v.push_back(right(value(idx(names[c], n), x, cy, picture), 30));
    }
  }
  if (s.rule.length) v.push_back(line(s.rule.x, s.rule.y, s.rule.length, 0));
  if (s.vendor.x >= 0) v.push_back(value_at("APCP:VendorName", s.vendor, "@s50"));
  const char* const* totals = d.ref_no ? kTotals9021 : (summary ? kTotalsS : kTotals);
  for (int c = 0; c < 4; ++c) {
    const Amount& a = s.totals[c];
    const Long y = c == 0 ? s.totals_gross_y : s.totals_y;
    v.push_back(aligned(value(totals[c], a.x, y, std::string("@") + a.picture), a.align));
  }
  if (!summary) return b;

  const SummaryBlock& m = d.summary;
  if (m.totals_caption) v.push_back(text("Totals this Check:", 208, 1656));
  v.push_back(text("PAYMENT SUMMARY FOR:", m.caption_x, m.caption_y));
  v.push_back(value("APCP:CostCodeDescription", m.description_x, m.caption_y, m.description_picture, m.description_w));
  v.push_back(text("JOB:", m.job_caption_x, m.caption_y));
  v.push_back(value("APCP:JobString", m.job_x, m.caption_y, "@s30", d.ref_no ? D : 2031, d.ref_no ? D : 208));
  v.push_back(value_at("APCP:Expiration1", m.expiration1, "@s60"));
  v.push_back(value_at("APCP:Expiration2", m.expiration2, "@s60"));
  const char* labels[5] = {"PAYMENTS:", "DISC. TAKEN:", "RETAINED:", "BACKCHARGED:", "TOTAL:"};
  const char* amounts[5] = {"APCP:PaymentSummary", "APCP:DiscountTakenSummary", "APCP:RetainageSummary",
                            "APCP:BackchargeSummary", "APCP:TotalSummary"};
  for (int i = 0; i < 5; ++i) {
    if (m.label_w != D)
      v.push_back(right(text(labels[i], m.labels_x[i], m.rows[i], m.label_w, D), 30));
    else
      v.push_back(text(labels[i], m.labels_x[i], m.rows[i]));
    v.push_back(right(value(amounts[i], m.amounts_x, m.rows[i], std::string("@") + m.amounts_picture), 30));
  }
  v.push_back(right(value_at("APCP:Remainder", m.remainder, "@s9"), 30));
  v.push_back(right(value_at("APCP:RemainderAmount", m.remainder_amount, m.remainder_picture), 30));
  const char* contract[3] = {"ORIGINAL CONTRACT:", "CHANGE ORDERS:", "CURRENT CONTRACT:"};
  const char* contract_values[3] = {"APCP:OriginalBudget", "APCP:ChangeOrders", "APCP:CurrentContract"};
  for (int i = 0; i < 3; ++i) {
    if (m.contract_label_box)
      v.push_back(right(text(contract[i], m.contract_labels_x[i], m.contract_rows[i], 1302, 208), 30));
    else
      v.push_back(text(contract[i], m.contract_labels_x[i], m.contract_rows[i]));
    const Long y = i == 0 && m.original_y >= 0 ? m.original_y : m.contract_rows[i];
    v.push_back(right(value(contract_values[i], m.contract_x, y, std::string("@") + m.contract_picture), 30));
  }
  for (const Rule& r : m.rules) v.push_back(line(r.x, r.y, r.length, 0));
  return b;
}

enum class FaceKind { Check, Void, Voucher };

BandDef design_face_band(const Face& f, FaceKind kind) {
  const char* name = kind == FaceKind::Check ? "CHECKARIAL" : kind == FaceKind::Void ? "VOIDCHECKARIAL" : "EFTCHECK";
  BandDef b = band(name, f.height, kFamilyNarrow12);
  auto& v = b.controls;
  if (kind == FaceKind::Voucher) {
    v.push_back(center(font(value("CoName", 0, 63, "@s50", 3844, 240), kNarrow12B)));
    const Long cy[4] = {260, 396, 531, 667};
    for (int n = 1; n <= 4; ++n)
      v.push_back(center(font(value(idx("CoLine", n), 271, cy[n - 1], "@s60", 3333, 167), kNarrow8)));
  }
  v.push_back(aligned(value_at("APCP:CheckNumber", f.number, "@s15"), f.number_align));
  switch (kind) {
    case FaceKind::Check: v.push_back(font(kept_whole(value_at("APCP:AmountInWords", f.words, f.words_picture)), kFamilyNarrow12)); break;
    case FaceKind::Void:
      v.push_back(tag(font(text("VOID**VOID**VOID**VOID**", f.words.x, f.words.y), {"Arial Narrow", 36}), "VOIDTEXT"));
      break;
    case FaceKind::Voucher:
      v.push_back(tag(font(text("Non-Negotiable Electronic Funds Transfer Voucher For:", f.words.x, f.words.y), kArial12),
                      "HEADING"));
      break;
  }
  v.push_back(value_at("APCP:CheckDate", f.date, f.date_picture));
  v.push_back(aligned(value_at("APCP:TotalNetAmount", f.amount, f.amount_picture), f.amount_align));
  v.push_back(value_at("APCP:VendorPrintName", f.payee, f.payee_picture));
  for (int n = 1; n <= 4; ++n)
    v.push_back(value(idx("APCP:Address", n), f.addr_x, f.addr_y[n - 1], f.addr_pictures[n - 1]));
  if (kind == FaceKind::Voucher)
    v.push_back(font(text("**** Non-Negotiable ****", 4979, 2167), {"Arial Narrow", 18, true}));
  v.push_back(value_at("APCP:AccountStringCheckFace", f.account, f.account_picture));
  return b;
}

LayoutDef build_design(const Design& d) {
  LayoutDef l = layout_frame(d.name, 250, 10, d.area_width, 7000, "Courier New", {8500, 7000});
  l.bands = {stub_band(d, false), stub_band(d, true), design_face_band(d.check, FaceKind::Check),
             design_face_band(d.void_face, FaceKind::Void), design_face_band(d.voucher, FaceKind::Voucher)};
  AddContinuedNote(l, "STUBARIAL", d.ys[static_cast<std::size_t>(d.stub.lines.count - 1)]);
  AddContinuedNote(l, "STUBSARIAL", d.ys[static_cast<std::size_t>(d.stubs.lines.count - 1)]);
  return l;
}

constexpr std::array<Long, 17> kYs9021{458, 615, 771, 927, 1083, 1240, 1396, 1552, 1708, 1865, 2021, 2177, 2333, 2490, 2646, 2802, 0};
constexpr std::array<Long, 17> kYs9022{313, 469, 625, 781, 938, 1094, 1250, 1406, 1563, 1719, 1875, 2031, 2188, 2344, 2500, 2656, 2813};

constexpr const char* S50 = "@s50";
constexpr const char* S40 = "@s40";

Design design9021() {
  Design d{};
  d.name = "PrintAP9021";
  d.area_width = 7500;
  d.stub_height = d.stubs_height = 3333;
  d.ys = kYs9021;
  d.account = {4031, 0};
  d.check_date = {-1};
  d.check_number = {6510, 0};
  d.ref_no = true;
  d.stub.lines = {16, 646, 1167, 1906, -1, {2573, 3969, 5240, 6271}, -1, -1, "n$-21.2B", "n$-21.2B"};
  d.stub.vendor = {0, 3104};
  d.stub.totals_y = d.stub.totals_gross_y = 3104;
  d.stub.totals[0] = {2573, "n$-21.2"};
  d.stub.totals[1] = {3969, "n$-21.2"};
  d.stub.totals[2] = {5240, "n$-21.2", RIGHT};
  d.stub.totals[3] = {6271, "n$-21.2", RIGHT};
  d.stubs.lines = {7, 646, 1167, 1906, -1, {2552, 3948, 5219, 6250}, -1, 469, "n$-21.2B", "n$-21.2B"};
  d.stubs.rule = {2760, 1594, 4740};
  d.stubs.totals_gross_y = 1646;
  d.stubs.totals_y = 1656;
  d.stubs.totals[0] = {2552, "n-15.2"};
  d.stubs.totals[1] = {3948, "n$-21.2"};
  d.stubs.totals[2] = {5219, "n-17.2"};
  d.stubs.totals[3] = {6250, "n-15.2"};
  SummaryBlock& m = d.summary;
  m.caption_y = 2010, m.caption_x = 0, m.description_x = 1552, m.description_picture = "@s60";
  m.description_w = D, m.job_caption_x = 5167, m.job_x = 5573;
  m.expiration1 = {146, 2188}, m.expiration2 = {146, 2354};
  const Long rows[5] = {2208, 2375, 2542, 2708, 2917};
  for (int i = 0; i < 5; ++i) m.rows[i] = rows[i], m.labels_x[i] = 3146;
  m.label_w = 1198, m.amounts_x = 4438, m.amounts_picture = "n$-21.2";
  m.remainder = {6615, 2740}, m.remainder_amount = {5969, 2917}, m.remainder_picture = "@n$-21.2B";
  const Long contract_rows[3] = {2542, 2708, 2917};
  for (int i = 0; i < 3; ++i) m.contract_rows[i] = contract_rows[i], m.contract_labels_x[i] = 0;
  m.contract_label_box = true, m.contract_x = 1427, m.contract_picture = "n$-21.2", m.original_y = -1;
  m.rules[0] = {1333, 2896, 1396}, m.rules[1] = {4354, 2896, 1354};
  m.totals_caption = true;
  d.check = {3333, {6167, 781}, R30, {854, 1521, 7396, 260}, "@s200", {4219, 1354}, "@d01b", {5427, 1344},
             "@n$-21.2", RIGHT, {854, 1927, 6927, 260}, "@s60", 854, {2104, 2281, 2448, 2615}, {S40, S40, S40, S40},
             {385, 2917, 4219}, "@s40"};
  d.void_face = {3333, {6167, 781}, R30, {500, 802}, "", {4188, 1344}, "@d01", {5427, 1344}, "@n$-21.2", RIGHT,
                 {854, 1927, 6281, 260}, "@s60", 854, {2104, 2281, 2448, 2615}, {S50, S50, S50, S50},
                 {385, 2917, 3958, 240}, "@s40"};
  d.voucher = {3333, {6167, 781}, R30, {854, 1521}, "", {4219, 1354}, "@d01", {5427, 1354}, "@n$-21.2", RIGHT,
               {688, 1927}, "@s60", 688, {2104, 2281, 2458, 2635}, {S40, S40, S40, S50}, {385, 2937, 3958, 240}, "@s40"};
  return d;
}

// A stub of the 9022 family: its lines, where its headings stand (the invoice heading's x
// and y, the date's and the net amount's x, the net heading's alignment), its rule, the y
// of its vendor and totals line and its totals.
struct FamilyStub {
  Lines lines;
  Long head_x, head_y, date_head_x, net_head_x;
  Al net_head_align;
  Rule rule;
  Long totals_y;
  Amount totals[4];
};

// The summary block of a 9022-family form: captions at one y, the labels of the right
// block at their own x.
struct FamilySummary {
  Long caption_y, caption_x;
  FormPoint expiration1, expiration2;
  std::array<Long, 5> rows;
  Long amounts_x;
  const char* amounts_picture;
  FormPoint remainder, remainder_amount;
  const char* remainder_picture;
  std::array<Long, 3> contract_rows, contract_labels_x;
  Long contract_x;
  const char* contract_picture;
  Rule rules[2];
  Long original_y = -1;  // -1: its row
};

// A form of the 9022 family: 9022, 9022W, 9024 and 9025 differ only in these places.
struct FamilyForm {
  const char* name;
  Long stub_height;  // both stubs
  Long account_x, check_date_x;
  Al check_date_align;
  Long check_number_x;
  const char* invoice_head;  // the itemised stub's invoice heading
  FamilyStub stub, stubs;
  FamilySummary summary;
  Face check, void_face, voucher;
};

const FamilyForm kFamily[] = {
    {"PrintAP9022", 3000, 3500, 6177, R30, 6740, "Invoice#",
     {{15, 0, 927, 938, 1646, {3615, 4750, 5813, 6906}, -1, -1, "n$-12.2", "n$-12.2B"}, 0, 167, 1125, 7125, R30,
      {0, 2677, 7700}, 2708, {{3333, "n$-17.2"}, {4646, "n$-14.2"}, {5719, "n$-14.2"}, {6625, "n$-17.2"}}},
     {{7, 0, 927, 938, 1646, {3615, 4750, 5813, 6906}, -1, -1, "n$-12.2", "n$-12.2B"}, 0, 167, 1125, 7125, R30,
      {0, 2698, 7700}, 2708, {{3333, "n$-17.2"}, {4656, "n$-14.2"}, {5719, "n$-14.2"}, {6625, "n$-17.2", RIGHT}}},
     {1583, 0, {167, 1760}, {167, 1927}, {1781, 1948, 2115, 2281, 2479}, 4604, "n$-17.2", {6458, 2281}, {6042, 2479},
      "@n$-17.2", {2115, 2281, 2479}, {10, 260, 0}, 1510, "n$-18.2", {{1333, 2469, 1281}, {4375, 2469, 1313}}},
     {3698, {6219, 458}, RIGHT, {750, 1219, 7396, 260}, "@s200", {4802, 1417}, "@d01", {6208, 1417}, "@n$-17.2",
      RIGHT, {750, 1781, 7063, 260}, "@s80", 750, {1958, 2135, 2302, 2469}, {S50, S50, S50, S50}, {406, 2771, 4333},
      "@s40"},
     {3698, {6219, 458}, R30, {750, 1031}, "", {4802, 875}, "@d01", {6208, 875}, "@n$-17.2", RIGHT,
      {750, 1781, 7083, 260}, "@s60", 750, {1958, 2135, 2302, 2469}, {S50, S50, S50, S50}, {406, 2771, 4448, 240},
      "@s40"},
     {3333, {6219, 458}, R30, {750, 1219}, "", {4802, 1417}, "@d01", {6208, 1417}, "@n$-17.2", RIGHT, {688, 1781},
      "@s40", 688, {1958, 2135, 2313, 2490}, {S40, S40, S40, S50}, {406, 2792, 4448, 240}, "@s40"}},
    {"PrintAP9022W", 3698, 3469, 6250, LEFT, 6760, "INVOICE#",
     {{14, 0, 958, 948, 1646, {3115, 4250, 5313, 6458}, -1, -1, "n$-21.2b", "n$-21.2b"}, 0, 167, 1125, 7177, R30,
      {0, 2542, 7813}, 2573, {{3115, "n$-21.2"}, {4250, "n$-21.2"}, {5313, "n$-21.2"}, {6458, "n$-21.2"}}},
     {{7, 0, 958, 948, 1646, {3115, 4250, 5313, 6458}, -1, -1, "n$-21.2b", "n$-21.2b"}, 0, 167, 1125, 7229, LEFT,
      {0, 2542, 7813}, 2563, {{3115, "n$-21.2"}, {4250, "n$-21.2"}, {5313, "n$-21.2"}, {6458, "n$-21.2", RIGHT}}},
     {1438, 0, {167, 1604}, {167, 1771}, {1635, 1802, 1969, 2135, 2333}, 4396, "n$-21.2", {6458, 2135}, {5833, 2333},
      "@n$-21.2", {1969, 2135, 2333}, {31, 240, 0}, 1333, "n$-21.2", {{1542, 2312, 1094}, {4635, 2312, 1063}}},
     {3302, {6615, 458}, LEFT, {750, 1031, 7396, 260}, "@s200", {5600, 458}, "@d01", {5729, 875}, "@n$-21.2", RIGHT,
      {750, 1781, 7063, 260}, "@s80", 750, {1958, 2135, 2302, 2469}, {S50, S50, S50, S50}, {385, 2771, 4354}, "@s40"},
     {3302, {6615, 458}, LEFT, {750, 1031}, "", {5604, 458}, "@d01", {5729, 875}, "@n$-21.2", RIGHT,
      {750, 1781, 7083, 260}, "@s80", 750, {1958, 2135, 2302, 2469}, {S50, S50, S50, S50}, {385, 2771, 4573, 240},
      "@s40"},
     {3302, {6615, 458}, R30, {750, 1031}, "", {5604, 458}, "@d01", {5729, 875}, "@n$-21.2", R30, {750, 1781},
      "@s40", 750, {1958, 2135, 2313, 2479}, {S40, S40, S40, S50}, {385, 2781, 4354, 240}, "@s40"}},
    {"PrintAP9024", 3333, 3438, 6250, LEFT, 6854, "INVOICE#",
     {{17, 208, 865, 1042, 1646, {3156, 4292, 5354, 6604}, 4281, -1, "n$-21.2B", "n$-21.2B"}, 208, 156, 1198, 7333,
      LEFT, {0, 3042, 7810}, 3073, {{3156, "n$-21.2B"}, {4281, "n$-21.2B"}, {5354, "n$-21.2B"}, {6604, "n$-21.2B"}}},
     {{9, 208, 865, 1042, 1646, {3115, 4250, 5313, 6563}, -1, -1, "n$-21.2b", "n$-21.2b"}, 208, 167, 1198, 7333, LEFT,
      {3333, 1729, 4521}, 1760,
      {{3115, "n$-21.2"}, {4250, "n$-21.2"}, {5313, "n$-21.2", RIGHT}, {6563, "n$-21.2", RIGHT}}},
     {2063, 208, {146, 2229}, {146, 2396}, {2260, 2427, 2594, 2760, 2969}, 4385, "n$-21.2", {6604, 2760},
      {5833, 2969}, "@n$-21.2", {2583, 2760, 2969}, {104, 313, 73}, 1188, "n$-21.2",
      {{1354, 2937, 1135}, {4583, 2937, 1094}}, 2594},
     {3333, {6167, 656}, R30, {490, 1188, 7396, 260}, "@s200", {4896, 1448}, "@d01", {5823, 1448}, "@n$-21.2", RIGHT,
      {490, 1875, 7240, 260}, "@s80", 490, {2052, 2229, 2396, 2563}, {S50, S50, S50, S50}, {312, 2865, 4115}, "@s50"},
     {3333, {6167, 646}, R30, {490, 833}, "", {4792, 1448}, "@d01", {5719, 1448}, "@n$-21.2", RIGHT,
      {490, 1875, 7115, 260}, "@s80", 490, {2052, 2229, 2396, 2563}, {S50, S50, S50, S50}, {312, 2865, 4156, 240},
      "@s50"},
     {3333, {6167, 656}, R30, {490, 1188}, "", {4896, 1448}, "@d01", {5823, 1448}, "@n$-21.2", RIGHT, {490, 1875},
      "@s40", 490, {2052, 2229, 2406, 2573}, {S40, S40, S40, S50}, {312, 2875, 4208, 240}, "@s50"}},
    {"PrintAP9025", 3000, 3479, 6250, LEFT, 6865, "INVOICE#",
     {{15, 0, 885, 885, 1646, {3115, 4250, 5313, 6563}, -1, -1, "n$-21.2b", "n$-21.2b"}, 0, 167, 1125, 7333, LEFT,
      {0, 2677, 7813}, 2708, {{3115, "n$-21.2"}, {4250, "n$-21.2"}, {5313, "n$-21.2"}, {6563, "n$-21.2"}}},
     {{7, 0, 885, 885, 1646, {3115, 4250, 5313, 6563}, -1, -1, "n$-21.2b", "n$-21.2b"}, 0, 167, 1125, 7333, LEFT,
      {3427, 1437, 4385}, 1448, {{3115, "n$-21.2"}, {4250, "n$-21.2"}, {5313, "n$-21.2"}, {6563, "n$-21.2", RIGHT}}},
     {1792, 0, {146, 1948}, {146, 2115}, {1990, 2156, 2323, 2490, 2688}, 4385, "n$-21.2", {6458, 2490}, {5823, 2688},
      "@n$-21.2", {2323, 2490, 2688}, {31, 240, 0}, 1167, "n$-21.2", {{1344, 2667, 1083}, {4542, 2667, 1104}}},
     {3698, {6167, 563}, R30, {750, 1063, 7396, 260}, "@s200", {5000, 1354}, "@d01", {5865, 1354}, "@n$-21.2", RIGHT,
      {750, 1625, 6969, 260}, "@s80", 750, {1802, 1979, 2146, 2313}, {S50, S50, S50, S50}, {271, 2615, 4250}, "@s50"},
     {3698, {6167, 563}, R30, {750, 708}, "", {5000, 1354}, "@d01", {5865, 1354}, "@n$-21.2", RIGHT,
      {750, 1625, 6604, 260}, "@s80", 750, {1802, 1979, 2146, 2313}, {S50, S50, S50, S50}, {365, 2615, 4156, 240},
      "@s50"},
     {3333, {6167, 563}, R30, {750, 1063}, "", {5000, 1354}, "@d01", {5865, 1354}, "@n$-21.2", RIGHT, {750, 1625},
      "@s40", 750, {1802, 1979, 2146, 2313}, {S40, S40, S40, S50}, {365, 2615, 4104, 240}, "@s50"}},
};

Stub family_stub(const FamilyStub& f, const char* invoice_head, bool summary) {
  Stub s{};
  s.lines = f.lines;
  const Head net{"NET AMT.", f.net_head_x, 167, f.net_head_align};
  if (summary)
    s.heads = {{"INVOICE#", f.head_x, f.head_y}, {"DATE", f.date_head_x, f.head_y}, {"DESCRIPTION", 1646, 167},
               {"GROSS", 4021, 167}, {"DISC/BKCHG", 4813, 167}, {"RETAINED", 6042, 167}, net};
  else
    s.heads = {{invoice_head, f.head_x, f.head_y}, {"DATE", f.date_head_x, f.head_y}, {"DESCRIPTION", 1646, 167},
               {"GROSS", 4021, 167}, {"NOT PAID", 5021, 167}, {"DISC / RET", 6031, 167}, net};
  s.rule = f.rule;
  s.vendor = {0, f.totals_y};
  s.totals_y = s.totals_gross_y = f.totals_y;
  for (int c = 0; c < 4; ++c) s.totals[c] = f.totals[c];
  return s;
}

SummaryBlock family_summary(const FamilySummary& f) {
  SummaryBlock m{};
  m.caption_y = f.caption_y, m.caption_x = f.caption_x, m.description_x = 1938, m.description_picture = "@s40";
  m.description_w = 2917, m.job_caption_x = 5000, m.job_x = 5417;
  m.expiration1 = f.expiration1, m.expiration2 = f.expiration2;
  const Long lx[5] = {3865, 3771, 3906, 3615, 4115};
  for (int i = 0; i < 5; ++i) m.rows[i] = f.rows[i], m.labels_x[i] = lx[i];
  m.label_w = D, m.amounts_x = f.amounts_x, m.amounts_picture = f.amounts_picture;
  m.remainder = f.remainder, m.remainder_amount = f.remainder_amount, m.remainder_picture = f.remainder_picture;
  for (int i = 0; i < 3; ++i) m.contract_rows[i] = f.contract_rows[i], m.contract_labels_x[i] = f.contract_labels_x[i];
  m.contract_label_box = false, m.contract_x = f.contract_x, m.contract_picture = f.contract_picture;
  m.original_y = f.original_y;
  m.rules[0] = f.rules[0], m.rules[1] = f.rules[1];
  return m;
}

Design family_design(const FamilyForm& f) {
  Design d{};
  d.name = f.name;
  d.area_width = 8000;
  d.stub_height = d.stubs_height = f.stub_height;
  d.ys = kYs9022;
  d.account = {f.account_x, 10};
  d.check_date = {f.check_date_x, 10};
  d.check_date_align = f.check_date_align;
  d.check_number = {f.check_number_x, 10};
  d.stub = family_stub(f.stub, f.invoice_head, false);
  d.stubs = family_stub(f.stubs, f.invoice_head, true);
  d.summary = family_summary(f.summary);
  d.check = f.check, d.void_face = f.void_face, d.voucher = f.voucher;
  return d;
}

// The currency-picture rows of a design: the 9021 column, or the column of 9022 to 9025.
std::vector<CurrencyRow> currency_rows(const LayoutDef& l, bool is9021) {
  CurrencyRow first{is9021 ? "n$-16.2" : "n$-12.2", {}}, rest{is9021 ? "n$-16.2B" : "n$-12.2B", {}};
  CurrencyRow gross_net{is9021 ? "n$-16.2" : "n$-17.2", {}}, others{is9021 ? "n$-16.2" : "n$-14.2", {}};
  CurrencyRow net17{"n$-17.2", {}}, contract{"n$-15.2", {}}, summary{is9021 ? "n$-16.2" : "n$-17.2", {}};
  CurrencyRow remainder{is9021 ? "n$-16.2B" : "n$-17.2", {}};
  CurrencyRow face{"n$-17.2", {}}, void_face{"n$-17.2", {}}, voucher{is9021 ? "n$-16.2" : "n$-17.2", {}};
  for (const char* band : {"STUBARIAL", "STUBSARIAL"}) {
    const bool summary_stub = std::string(band) == "STUBSARIAL";
    const BandDef& b = l.band(band);
    for (const auto& c : b.controls) {
      if (c.item != Item::Value || c.picture.rfind("@n", 0) != 0) continue;
      const std::string& n = c.name;
      std::pair<std::string, std::string> key{band, n};
      if (n.find("Total") != std::string::npos && n.find("Summary") == std::string::npos) {
        if (n == "APCP:TotalGross" || n == "APCP:TotalNetAmount")
          (is9021 && !summary_stub && n == "APCP:TotalNetAmount" ? net17 : gross_net).controls.push_back(key);
        else
          others.controls.push_back(key);
      } else if (n == "APCP:OriginalBudget" || n == "APCP:ChangeOrders" || n == "APCP:CurrentContract") {
        contract.controls.push_back(key);
      } else if (n == "APCP:RemainderAmount") {
        remainder.controls.push_back(key);
      } else if (n.find("Summary") != std::string::npos) {
        summary.controls.push_back(key);
      } else {
        (n.back() == '1' && !isdigit(static_cast<unsigned char>(n[n.size() - 2])) ? first : rest)
            .controls.push_back(key);
      }
    }
  }
  face.controls = {{"CHECKARIAL", "APCP:TotalNetAmount"}};
  void_face.controls = {{"VOIDCHECKARIAL", "APCP:TotalNetAmount"}};
  voucher.controls = {{"EFTCHECK", "APCP:TotalNetAmount"}};
  return {first, rest, gross_net, others, net17, contract, summary, remainder, face, void_face, voucher};
}

struct Built {
  LayoutDef layout;
  std::vector<CurrencyRow> rows;
};

const Built& built(const std::string& code) {
  static const std::map<std::string, Built> all = [] {
    std::map<std::string, Built> m;
    std::vector<Design> designs{design9021()};
    for (const FamilyForm& f : kFamily) designs.push_back(family_design(f));
    for (const Design& d : designs) {
      Built b{build_design(d), {}};
      b.rows = currency_rows(b.layout, d.ref_no);
      m.emplace(std::string(d.name).substr(7), std::move(b));
    }
    return m;
  }();
  return all.at(code);
}

}  // namespace

const LayoutDef& PreprintedLayout(const std::string& code) { return built(code).layout; }
const std::vector<CurrencyRow>& PreprintedCurrencyRows(const std::string& code) { return built(code).rows; }

}  // namespace klvap::checks
