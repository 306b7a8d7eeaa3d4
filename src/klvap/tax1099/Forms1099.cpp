// The body every 1099 form report shares: the values a layout names, the bands built from
// a form's tables, the vendor selection and order, the payer and recipient blocks, the
// sample run, the placing of forms on pre-printed sheets or blank paper, and the run's
// counts and totals.
#include "klvap/shared/WindowNames.hpp"
#include "klvap/tax1099/Forms1099.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "klvap/reports/ReportFrame.hpp"
#include "klvap/vendors/FederalId.hpp"
#include "klvap/tax1099/FileText.hpp"
#include "klvap/tax1099/Module1099.hpp"
#include "klvap/tax1099/PayeeSelection.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/report/bind.hpp"
#include "platform/report/report.hpp"
#include "platform/report/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::tax1099 {

using namespace klvap::window_names;
using klv::rt::Dec;

namespace {

// Strips leading blanks but not tabs; a string of nothing but blanks comes back empty.
std::string ltrim(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a);
}

Long size_of(Long v) { return v == Natural ? klv::report::DEFAULT_SIZE : v; }

// A size or weight of 0 means "as the band", so a layout entry states just what differs from its
// band.
klv::report::Font font_of(const BandLayout& band, int size, int weight) {
  klv::report::Font f;
  f.face = "Arial";
  f.size = size ? size : band.size;
  f.weight = weight ? weight : band.weight;
  return f;
}

void align(klv::report::Control& c, Align a) {
  if (a == Align::Right) c.right();
  if (a == Align::Center) c.center();
}

// The count of characters a text picture shows ("@s50": 50), 0 for any other picture.
std::size_t text_picture_length(const char* picture) {
  // A bare "@s" is too short to carry a count and gives 0, as does "@s" followed by something
  // other than digits. The caller takes 0 as "no limit to enforce".
  const std::string p = picture;
  if (p.size() < 3 || p[0] != '@' || (p[1] != 's' && p[1] != 'S')) return 0;
  return static_cast<std::size_t>(std::strtoul(p.c_str() + 2, nullptr, 10));
}

// Builds one control bound to the live value, not to its text at this moment: BuildBand calls this
// while the report is laid out, before the run has read a company or a vendor. The equate is the
// handle by which BandMoves and the account option find the control later.
klv::report::Control field(const std::string& equate, const BandLayout& band, const FieldAt& s, FormLocals& l) {
  auto c = klv::report::string_control(equate, s.x, s.y, size_of(s.w), size_of(s.h), s.picture,
                                       FormValue(s.value, l));
  // A name or a street longer than its picture ends on a whole word, as the file has it;
  // what fits prints as it stands. One that meets a rule or the next box is cut on a word.
  // A town's line with its state and ZIP code is never cut: it prints smaller where it must.
  if (const std::size_t n = text_picture_length(s.picture); n != 0 && s.align == Align::Left) {
    // The wrapper ignores the picture it is given and asks the original reader for 255 characters,
    // because text already cut to n could not show whether it had been too long. With "@s50" a
    // 50-character name stands, while a 51-character one is cut back to whole words unless it is a
    // town's line.
    c.use = [use = c.use, n](const std::string&) {
      const std::string text = clip(use("@s255"));
      return text.size() <= n || TownLine(text) ? text : WholeWords(text, n);
    };
    if (s.w == Natural) c.cut_on_word();
  }
  if (s.align == Align::Left) c.whole_if = [](const std::string& text) { return TownLine(text); };
  if (s.align == Align::Right && s.w != Natural) {
    // The picture's leading blanks would only narrow an amount fitted into its width (an
    // amount of natural width keeps them: its width is the picture's).
    c.use = [use = c.use](const std::string& picture) { return ltrim(use(picture)); };
  }
  align(c, s.align);
  if (s.size || s.weight) c.with_font(font_of(band, s.size, s.weight));
  return c;
}

// The vendor in APV has its history row of the year, now in APH, and gets a form by it
// (GetsReturn1099: the minimum reached, or federal income tax withheld).
bool HistoryRowQualifies(klv::rt::ULong vendor, int year) {
  // APV must already hold the vendor, as the test reads both records. On success the history row
  // stays in APH, and the amounts are then printed and totalled from there. SYS must have been
  // read too, since the minimum amount comes from it.
  APHIST.clear();
  APH.VendorID = vendor;
  APH.Year = static_cast<klv::rt::Short>(year);
  if (APHIST.get(APHIST.KeyVendorYear) != 0) return false;
  return GetsReturn1099(APV, APH, Dec(SYS.MinimumAmount1099));
}

// The recipient's name lines, as the electronic file has them: the name that goes with
// the TIN on the first ("Smith;John" as "John Smith"), the business name under it as
// "dba " and the DBA name (none without a DBA name).
void RecipientNames(FormLocals& l) {
  // The name is turned round in the APV buffer itself because the layouts print APV:VendorName
  // from there. It must therefore run after the vendor is read and before the band is printed.
  APV.VendorName = NameInOrder(APV.VendorName.str());
  const std::string dba = clip(APV.DBAName.str());
  l.VendorDBA = APV.DBA != 0 && !dba.empty() ? "dba " + dba : std::string();
}

// One queue lives for the whole program; PrintForm1099 replaces its contents at the start of a run
// that gets past its options row.
std::vector<QueuedVendor>& Vendor1099Queue() {
  static std::vector<QueuedVendor> q;
  return q;
}

class BandMoves : public FormRun {
 public:
  explicit BandMoves(klv::report::Report& r) : r_(r) {}
  // Matches the exact equate, so the right-hand copy of a field (its equate ends in ":2") is not
  // moved, and a value the band lacks is passed over silently. A move stays in force for the forms
  // that follow, so a caller has to set the position in both of its cases.
  void move(const std::string& band, const std::string& value, Long y) override {
    const std::string equate = "?" + value;
    for (auto& c : r_.band(band).controls)
      if (c.equate == equate) c.y = y;
  }

 private:
  klv::report::Report& r_;
};

}  // namespace

// Tries three steps in turn: the two parts joined, then the line StreetOnOneLine makes of them,
// then that line cut on a whole word. The gap goes in only when both parts have text: "12 Main St"
// and "Apt 4" with a gap of two blanks take 10 + 2 + 5 = 17 characters.
std::string StreetOnPaper(const std::string& street, const std::string& suite, const std::string& gap,
                          std::size_t width) {
  const std::string a1 = clip(ltrim(street)), a2 = clip(ltrim(suite));
  const std::string joined = a1.empty() ? a2 : (a2.empty() ? a1 : a1 + gap + a2);
  if (joined.size() <= width) return joined;
  StreetLines lines;
  StreetOnOneLine(a1, a2, width, lines);
  return lines.line.size() <= width ? lines.line : WholeWords(lines.line, width);
}

// Returns a reference into the global record buffers or into l, so l must outlive the report built
// from it, and a field prints whatever the buffer holds when its band is printed. Names are
// matched exactly, case included. A new value needs a line here before a layout can name it.
klv::rt::Ref FormValue(const std::string& n, FormLocals& l) {
  // Company and settings.
  if (n == "SYS:CompanyName") return ref(SYS.CompanyName);
  if (n == "SYS:Address1") return ref(SYS.Address1);
  if (n == "SYS:Address2") return ref(SYS.Address2);
  if (n == "SYS:Phone") return ref(SYS.Phone);
  if (n == "SYS:Fax") return ref(SYS.Fax);
  if (n == "SYS:FedTaxID") return ref(SYS.FedTaxID);
  if (n == "APL:ReportFormat") return ref(APL.ReportFormat);
  if (n == "APL:NameFrom") return ref(APL.NameFrom);
  if (n == "APL:LienCPFilename") return ref(APL.LienCPFilename);
  if (n == "APL:LienUPFilename") return ref(APL.LienUPFilename);
  // Vendor.
  if (n == "APV:VendorName") return ref(APV.VendorName);
  if (n == "APV:Address") return ref(APV.Address);
  if (n == "APV:Address2") return ref(APV.Address2);
  if (n == "APV:FederalID") return ref(APV.FederalID);
  if (n == "APV:CustomerAccount") return ref(APV.CustomerAccount);
  // History.
  if (n == "APH:Year") return ref(APH.Year);
  if (n == "APH:Box1") return ref(APH.Box1);
  if (n == "APH:Box1b") return ref(APH.Box1b);
  if (n == "APH:Box2") return ref(APH.Box2);
  if (n == "APH:Box2b") return ref(APH.Box2b);
  if (n == "APH:Box2c") return ref(APH.Box2c);
  if (n == "APH:Box2d") return ref(APH.Box2d);
  if (n == "APH:Box2e") return ref(APH.Box2e);
  if (n == "APH:Box2f") return ref(APH.Box2f);
  if (n == "APH:Box3") return ref(APH.Box3);
  if (n == "APH:Box4") return ref(APH.Box4);
  if (n == "APH:Box5") return ref(APH.Box5);
  if (n == "APH:Box6") return ref(APH.Box6);
  if (n == "APH:Box7") return ref(APH.Box7);
  if (n == "APH:Box7String") return ref(APH.Box7String);
  if (n == "APH:Box8") return ref(APH.Box8);
  if (n == "APH:Box9") return ref(APH.Box9);
  if (n == "APH:Box10") return ref(APH.Box10);
  if (n == "APH:Box11") return ref(APH.Box11);
  if (n == "APH:Box12") return ref(APH.Box12);
  if (n == "APH:Box13") return ref(APH.Box13);
  if (n == "APH:Box14") return ref(APH.Box14);
  if (n == "APH:Box14aString") return ref(APH.Box14aString);
  if (n == "APH:Box14bString") return ref(APH.Box14bString);
  if (n == "APH:Box15aString") return ref(APH.Box15aString);
  if (n == "APH:Box15bString") return ref(APH.Box15bString);
  if (n == "APH:Box16a") return ref(APH.Box16a);
  if (n == "APH:Box16b") return ref(APH.Box16b);
  if (n == "APH:Box17a") return ref(APH.Box17a);
  if (n == "APH:Box17b") return ref(APH.Box17b);
  if (n == "APH:Box18a") return ref(APH.Box18a);
  if (n == "APH:Box18b") return ref(APH.Box18b);
  // Locals.
  if (n == "PayerOne") return ref(l.PayerOne);
  if (n == "PayerTwo") return ref(l.PayerTwo);
  if (n == "PayerThree") return ref(l.PayerThree);
  if (n == "RecipientOne") return ref(l.RecipientOne);
  if (n == "RecipientTwo") return ref(l.RecipientTwo);
  if (n == "RecipientThree") return ref(l.RecipientThree);
  if (n == "TwoDigitTaxYear") return ref(l.TwoDigitTaxYear);
  if (n == "VendorDBA") return ref(l.VendorDBA);
  if (n == "LOC:Box7") return ref(l.Box7);
  if (n == "LOC:Instructions1") return ref(l.Instructions1);
  if (n == "LOC:Instructions2") return ref(l.Instructions2);
  if (n == "Count1099") return ref(l.Count1099);
  if (n == "Total1099") return ref(l.Total1099);
  if (n == "Withheld1099") return ref(l.Withheld1099);
  if (n == "NecPrinted") return ref(l.NecPrinted);
  if (n == "MiscPrinted") return ref(l.MiscPrinted);
  if (n == "IntPrinted") return ref(l.IntPrinted);
  if (n == "DivPrinted") return ref(l.DivPrinted);
  if (n == "FinalReturn") return ref(l.FinalReturn);
  // BuildBand resolves the names while laying out the bands, so a misspelt one stops the run
  // before a form is printed.
  throw std::logic_error("1099 form layout names an unknown value: " + n);
}

// Turns one layout table into a band. The height is fixed because a form's position on the sheet
// is the sum of the band heights printed above it.
void BuildBand(klv::report::Report& r, const BandLayout& s, FormLocals& l) {
  auto& b = r.add_band(s.name, s.height);
  b.fixed_height = true;
  b.font = font_of(s, s.size, s.weight);
  for (const auto& f : s.fields) b.add(field("?" + std::string(f.value), s, f, l));
  for (const auto& f : s.copyFields) {
    // A negative x means the field is absent from that copy.
    if (f.xLeft >= 0)
      b.add(field("?" + std::string(f.value), s,
                  FieldAt{f.value, f.xLeft, f.y, f.wLeft, f.hLeft, f.picture, f.align, f.size, f.weight}, l));
    // The right-hand copy gets its own equate, "?APH:Year:2" beside "?APH:Year", and falls back to
    // the left copy's picture when it has none of its own.
    if (f.xRight >= 0)
      b.add(field("?" + std::string(f.value) + ":2", s,
                  FieldAt{f.value, f.xRight, f.y, f.wRight, f.hRight, f.pictureRight ? f.pictureRight : f.picture,
                            f.align, f.size, f.weight},
                  l));
  }
  for (const auto& c : s.captions)
    for (const Long x : {c.xLeft, c.xRight}) {
      if (x < 0) continue;
      auto& t = b.add(klv::report::text_control("", x, c.y, size_of(c.w), size_of(c.h), c.text));
      t.with_font(font_of(s, c.size, c.weight));
      align(t, c.align);
    }
  for (const auto& rule : s.rules) {
    if (rule.box)
      b.add(klv::report::box_control("", rule.x, rule.y, rule.w, rule.h, klv::report::COLOR_NONE,
                                     klv::report::COLOR_BLACK, rule.thickness));
    else
      // A vertical rule's width is "none": a control of width 0 is one that does not print.
      b.add(klv::report::line_control("", rule.x, rule.y, rule.w == 0 ? klv::report::DEFAULT_SIZE : rule.w,
                                      rule.h, rule.thickness));
  }
  // The closure keeps the reference and fetches the text when the band prints, so values set after
  // the layout was built still appear.
  for (const auto& t : s.textBlocks) {
    const auto v = FormValue(t.value, l);
    auto& c = b.add(klv::report::text_box("?" + std::string(t.value), t.x, t.y, size_of(t.w), size_of(t.h),
                                          [v](const std::string&) { return clip(v.text()); }));
    if (t.size || t.weight) c.with_font(font_of(s, t.size, t.weight));
  }
}

// Line i sits at top + i * pitch: with top 100 and pitch 120 the third line is at 340. An entry
// with neither heading nor text adds no caption but still uses up its line, which leaves a gap
// between paragraphs. Heading and text are dereferenced, so an absent one must be "" and not null.
void AddInstructionLines(BandLayout& b, const InstructionLine* lines, std::size_t n, Long x, Long top, Long pitch,
                         int size) {
  klv::report::TextMeasure measure;
  klv::report::Font bold;
  bold.size = size;
  bold.weight = 700;
  for (std::size_t i = 0; i < n; ++i) {
    const Long y = top + static_cast<Long>(i) * pitch;
    Long after = x;
    // The text starts where the bold heading ends, so the heading is measured in the size and
    // weight it is printed in. Without a heading the text starts at x.
    if (*lines[i].heading) {
      b.captions.push_back({lines[i].heading, y, x, -1, size, 700});
      after = x + measure.width(lines[i].heading, bold);
    }
    if (*lines[i].text) b.captions.push_back({lines[i].text, y, after, -1, size, 400});
  }
}

// "Smith;John" splits at position 5 into "John" and "Smith". A name without a semicolon, or with
// one in first place, is returned unchanged, so a second call on a turned name does no harm. Only
// the first semicolon splits: "Smith;John;Jr" gives "John;Jr Smith".
std::string NameInOrder(const std::string& name) {
  const auto p = name.find(';');
  if (p == std::string::npos || p == 0) return name;
  return clip(ltrim(clip(ltrim(name.substr(p + 1))) + " " + name.substr(0, p)));
}

// Gives the number of SPACE bands printed above the first form of a sheet; a higher position means
// fewer of them. An unknown or blank setting gives 0, which places the form higher than "Highest"
// does.
int PrintHeightSpaces(const std::string& setting) {
  const std::string s = clip(setting);
  if (s == "Highest") return 3;
  if (s == "Higher") return 4;
  if (s == "Normal") return 5;
  if (s == "Lower") return 6;
  if (s == "Lowest") return 7;
  return 0;
}

// Returns null for a box the form does not use, so callers must test the result. The pointer leads
// into the APH buffer and shows whichever history row is loaded at the time. The range check also
// covers a number above 14 in the used list, which would otherwise run past the table.
klv::rt::Decimal<11, 2>* HistoryBox(int n, std::initializer_list<int> used) {
  if (std::find(used.begin(), used.end(), n) == used.end()) return nullptr;
  klv::rt::Decimal<11, 2>* const boxes[] = {&APH.Box1, &APH.Box2,  &APH.Box3,  &APH.Box4,  &APH.Box5,
                                            &APH.Box6, &APH.Box7,  &APH.Box8,  &APH.Box9,  &APH.Box10,
                                            &APH.Box11, &APH.Box12, &APH.Box13, &APH.Box14};
  return n >= 1 && n <= 14 ? boxes[n - 1] : nullptr;
}

// PrintForm1099 fills in the sample federal ids, vendor name and DBA name itself; this adds the
// remaining lines. It writes into SYS as well, which PrintForm1099 sets back from its copy at the
// start of each row.
void SampleNames(FormLocals& l) {
  SYS.CompanyName = "Company Name";
  SYS.Phone = "(999) 999-9999";
  l.PayerOne = "Company Address 1";
  l.PayerTwo = "Company Address 2";
  l.PayerThree = "Company City, ST  99999-9999";
  APV.Address = "Vendor Address 1";
  APV.Address2 = "Vendor Address 2";
  l.RecipientThree = "Vendor City, ST  99999-9999";
}

// TwoUpForm moves the vendor name to the y of VendorDBA (2385) and the address to the y of
// Address2 (2865) when those lines are empty. Keep the positions here and there in step.
std::vector<FieldAt> MiscStockNames(Long recipientIdWidth) {
  const Long N = Natural;
  return {
      {"SYS:CompanyName", 865, 354, N, N, "@s40"},
      {"PayerOne", 865, 521},
      {"PayerTwo", 865, 687},
      {"PayerThree", 865, 854},
      {"SYS:Phone", 865, 1021, N, N, "@s20"},
      {"SYS:FedTaxID", 865, 1875, N, N, "@s12"},
      {"APV:FederalID", 2521, 1875, recipientIdWidth, N, "@s15"},
      {"APV:VendorName", 865, 2208},
      {"VendorDBA", 865, 2385},
      {"APV:Address", 865, 2698},
      {"APV:Address2", 865, 2865},
      {"RecipientThree", 865, 3198, N, N, "@s80"},
  };
}

// The band name is fixed because TwoUpForm's beforePrint looks its fields up under "DETAILBAND".
BandLayout DetailBand(Long height, std::vector<FieldAt> fields) {
  BandLayout b;
  b.name = "DETAILBAND";
  b.height = height;
  b.fields = std::move(fields);
  return b;
}

// A height of 5500 is half of the 11000 the report page has, so two of these bands fill a sheet,
// each holding two copies side by side.
BandLayout DrawnFormBand(bool phone) {
  BandLayout b;
  b.name = "PREFORMATTEDDETAIL";
  b.height = 5500;
  b.size = 7;
  b.weight = 700;
  b.copyFields = DrawnFormNames(phone);
  return b;
}

// The right-hand copy repeats the left one about 4062 units further on (615 and 4677, 2417 and
// 6479), the same offset DrawnHeadingCaptions uses. A field moved on one copy has to be moved on
// both.
std::vector<CopyField> DrawnFormNames(bool phone) {
  const Long N = Natural;
  std::vector<CopyField> f = {
      {"APH:Year", 781, 3052, 7115, "@n4", Align::Right, N, N, N, N, 12, 700},
      {"APV:CustomerAccount", 1042, 1833, 5896, "@s20", Align::Left, 1156, 146, 1156, 146, 7},
      {"SYS:CompanyName", 1333, 615, 4677, "@s40"},
  };
  // The payer's and the recipient's lines at the left of each copy, 50 characters.
  const auto line = [&f](const char* value, Long y) { f.push_back({value, y, 615, 4677, "@s50"}); };
  line("PayerOne", 1448);
  line("PayerTwo", 1563);
  line("PayerThree", 1677);
  // Without the phone its line stays empty; the lines below have fixed positions and do not move
  // up.
  if (phone) f.push_back({"SYS:Phone", 1833, 615, 4677, "@s20"});
  f.push_back({"SYS:FedTaxID", 2167, 615, 4677, "@s12"});
  f.push_back({"APV:FederalID", 2167, 2417, 6479, "@s15"});
  line("APV:VendorName", 2500);
  line("RecipientOne", 2615);
  f.push_back({"RecipientTwo", 2729, 615, 4677, "@s50", Align::Left, N, N, N, N, 0, 0, "@s80"});  // 80 on Copy 2
  f.push_back({"RecipientThree", 2844, 615, 4677, "@s80"});  // the country after a foreign postal code
  return f;
}

// Both words carry their own leading blank: 1 gives "1 vendor", while 0 and 5 give "0 vendors" and
// "5 vendors".
std::string Counted(long n, const char* one, const char* many) { return std::to_string(n) + (n == 1 ? one : many); }

std::vector<CaptionText> DrawnHeadingCaptions(const DrawnHeading& h) {
  const Long no = -1;
  const int w = h.weight;
  const Align C = Align::Center;
  std::vector<CaptionText> c = {
      {"Copy B For Recipient", 271, 344, no, 8},
      {"Form", 302, 2417, 6479, 10, w},
      {h.form, 302, 2833, 6896, 10},
      {"CORRECTED", 1010, 3344, 7406, 6, w},
      {h.account, 1052, 344, 4406, 6, w},
      {"(if checked)", 1083, 3406, 7469, 6, w},
      {"PAYER'S name, street address, city, state, ZIP code, and telephone no.", 1208, 344, 4406, 6, w},
      {h.payerId, 2031, 344, 4406, 6, w},
      {h.recipientId, 2031, 2281, 6344, 6, w},
      {"RECIPIENT'S name, street address (including apartment no.), city, state, ZIP code", 2365, 344, 4406, 6, w},
  };
  // The three columns of lines: the notice on Copy B, the department's beside the form's
  // name on both copies and the filing note on Copy 2; each line is (text, y).
  using Line = std::pair<const char*, Long>;
  for (const auto& [text, y] : {Line{"This is important tax information and is being", 427},
                                Line{"furnished to the Internal Revenue Service. If you", 521},
                                Line{"are required to file a return, a negligence penalty", 615},
                                Line{"or other sanction may be imposed on you if this", 708},
                                Line{"income is taxable and the IRS determines that it", 802},
                                Line{"has not been reported.", 896}})
    c.push_back({text, y, 344, no, 6, w});
  c.push_back({"OMB No.", 281, 3625, 7688, 6, w, C});
  c.push_back({h.omb, 375, 3625, 7688, 6, w, C});
  for (const auto& [text, y] : {Line{"Dept. of the", 479}, Line{"Treasury --", 563}, Line{"Internal", 646},
                                Line{"Revenue", 729}, Line{"Service", 813}, Line{h.catalog, 896}})
    c.push_back({text, y, 3625, 7688, 6, w});
  for (const auto& [text, y] : {Line{"Copy 2", 271}, Line{"To be filed with recipient's", 500},
                                Line{"state income tax return,", 635}, Line{"when required.", 771}})
    c.push_back({text, y, no, 4406, 8});
  // Drawn from the top down.
  std::stable_sort(c.begin(), c.end(), [](const CaptionText& a, const CaptionText& b) { return a.y < b.y; });
  // Titles go in after the sort so that each stays directly behind the caption it names, whatever
  // its y. The search runs over the growing list, so a title may follow one inserted before it. A
  // title whose caption is not found goes to the end.
  for (const auto& t : h.title) {
    const auto at =
        std::find_if(c.begin(), c.end(), [&](const CaptionText& x) { return std::string(x.text) == t.after; });
    c.insert(at == c.end() ? at : at + 1, t.caption);
  }
  return c;
}

// Sets what the two-to-a-sheet forms have in common. The caller still has to supply count, total,
// mark, amount, printHeight and loadMessage, which PrintForm1099 uses without testing for them.
// Withheld tax is added up only if withheldTotal is set as well.
FormLayout TwoUpForm(const char* procedure, const char* title, int type) {
  FormLayout f;
  f.procedure = procedure;
  f.title = title;
  f.type = type;
  f.payer = PayerBlock::Stacked;
  f.perSheet = 2;
  f.spacesBefore = 2;
  f.spacesAfter = 8;
  f.beforePrint = [](FormLocals& l, FormRun& run) {
    // Both cases give a position because a move outlasts the form it was made for. Without a DBA
    // name the vendor name drops to the DBA line, and without a second address line the street
    // drops to that one, so no gap shows inside the block.
    run.move("DETAILBAND", "APV:VendorName", clip(l.VendorDBA.str()).empty() ? 2385 : 2208);
    run.move("DETAILBAND", "APV:Address", clip(APV.Address2.str()).empty() ? 2865 : 2698);
  };
  f.withheld = [] { return Dec(APH.Box4); };
  return f;
}

// The returned function yields the title first and the text second. It keeps the form pointer, not
// a copy, so pass a string literal or something that lives as long.
std::function<std::pair<std::string, std::string>(long n, bool blank)> SheetLoadMessage(const char* form,
                                                                                         int perSheet) {
  return [form, perSheet](long n, bool blank) -> std::pair<std::string, std::string> {
    const std::string name(form);
    if (blank)
      return {"Load Blank Paper", "The program will now print 4-up " + name + " forms for " +
                                      Counted(n, " vendor", " vendors") +
                                      ".|Please load the printer with blank paper for this operation"};
    // The division rounds up, as a part-filled sheet is still a sheet: 5 vendors need (5 + 1) / 2
    // = 3 forms at two per page and (5 + 2) / 3 = 2 at three.
    return {"Load " + name + " Forms", "The program will now print " + name + " forms for " +
                                           Counted(n, " vendor", " vendors") + ".|At " +
                                           (perSheet == 3 ? "three" : "two") +
                                           " vendors per page, this will require " +
                                           Counted((n + perSheet - 1) / perSheet, " form", " forms") + "."};
  };
}

// Goes through the tagged vendors, counted from 1, and drops those that are gone, are set to
// another form type or do not qualify for the year. APV and APH are used as work buffers and are
// left holding the last records read.
std::vector<QueuedVendor> SelectVendors1099(int type, const std::string& printOrder) {
  std::vector<QueuedVendor> q;
  const int year = Module().Year;
  for (long i = 1; i <= TAGQUE.records(); ++i) {
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(TAGQUE.at(i).TAGID);
    if (APVENDOR.get(APVENDOR.KeyVendorID) != 0 || APV.Print1099 != type) continue;
    if (!HistoryRowQualifies(APV.VendorID, year)) continue;
    // The name is queued as stored, before RecipientNames turns it round, so "Smith;John" sorts
    // under Smith.
    q.push_back({APV.VendorID, APV.VendorName.str()});
  }
  // "N" sorts by vendor number and anything else, blank included, by name. Vendors with equal
  // names keep the order in which they were tagged.
  if (clip(printOrder) == "N")
    std::stable_sort(q.begin(), q.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  else
    std::stable_sort(q.begin(), q.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return q;
}

void RunFormReport(const std::string& procedure, const std::string& title, const std::string& pdfName, Long x, Long y, Long w, Long h,
                   const std::function<void(klv::report::Report&)>& layout,
                   const std::function<void(previewkit::ReportRun&)>& body) {
  previewkit::ReportDefinition d;
  d.procedure = procedure;
  d.primary = &GLLIMITS;
  d.primary_name = "GLLimits";
  // The body is called once and loops over the vendors itself, so the primary file does not decide
  // how many forms come out.
  d.drive = previewkit::Drive::Once;
  d.pdf_name = pdfName;
  d.notice = previewkit::Notice::Counted;
  d.counted = &APVENDOR;
  d.export_button = false;
  d.user_font = false;  // official positions: the forms keep their own fonts
  d.colours = false;
  // Measurements are thousandths of an inch: letter paper, 8.5 by 11 inches, is the 8500 by 11000
  // that PrintForm1099 passes. The lambda refers to this call's arguments, so it must have run
  // before RunFormReport returns.
  d.layout = [&](previewkit::ReportRun& run) {
    auto& r = run.report;
    run.title = title;
    r.title = title;
    r.paper = klv::report::Paper::letter();
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    r.font.face = "Arial";
    r.font.size = 10;
    layout(r);
  };
  d.record = body;
  RunReport(d);
}

// Works in two stages: layout builds the bands with their controls bound to buffers, then body
// fills those buffers vendor by vendor and prints the bands. The count, total and mark go out
// through the pointers in f.
void PrintForm1099(const FormLayout& f) {
  // The run overwrites these buffers with sample text, turned names and masked ids. The guards
  // stand before everything else so that they are released last, after the report is done.
  const klv::abc::BufferGuard keepVendor(APV);
  const klv::abc::BufferGuard keepHistory(APH);
  const klv::abc::BufferGuard keepCompany(SYS);
  const klv::abc::BufferGuard keepLimits(APL);
  // Controls hold references into locals, so it has to live until RunFormReport returns.
  FormLocals locals;
  auto& m = Module();
  const auto layout = [&f, &locals](klv::report::Report& r) {
    BuildBand(r, f.detail, locals);
    if (!f.instructions.name.empty()) BuildBand(r, f.instructions, locals);
    if (!f.drawn.name.empty()) BuildBand(r, f.drawn, locals);
    r.add_band("SPACE", f.space).fixed_height = true;
    r.add_band("PAGEBREAK", 0).break_after = true;
  };
  const auto body = [&f, &locals, &m](previewkit::ReportRun& run) {
    auto& r = run.report;
    const bool dummy = m.DummyPrint != 0;
    const std::string year = std::to_string(m.Year);
    // 2024 gives "24"; a year of fewer than four digits is used whole.
    locals.TwoDigitTaxYear = year.size() >= 4 ? year.substr(2, 2) : year;
    APLIMITS.clear();
    // The filter text carries the number of the options row; text that is not a number becomes 0.
    APL.LimitID = static_cast<klv::rt::ULong>(std::strtoul(clip(REPORTFILTER.str()).c_str(), nullptr, 10));
    // Without its options row the run prints nothing (the frame then says so).
    if (APLIMITS.get(APLIMITS.KeyLimitID) != 0) return;
    // Each unit of the setting changes the form's height by 20, or 0.02 inch: 3 adds 60 and -3
    // takes 60 away. The sum starts from the layout's own height and is held at 0 or above.
    if (const Long space = f.spaceBetween ? f.spaceBetween() : 0; space != 0)
      r.band(f.detail.name).height = std::max<Long>(0, f.detail.height + 20 * space);
    if (f.accountOption && APL.NonJob == 0)
      r.for_each_control([](klv::report::Band&, klv::report::Control& c) {
        // Matching the start of the equate catches the right-hand copy, "?APV:CustomerAccount:2",
        // along with the left.
        if (c.equate.rfind("?APV:CustomerAccount", 0) == 0) c.hidden = true;
      });
    if (f.prepare) f.prepare(locals);
    SYSTEMS.set();
    // Without a company row the run goes on with a cleared record. This read must come before
    // SelectVendors1099, whose test uses the minimum amount in SYS.
    if (SYSTEMS.next() != 0) SYSTEMS.clear();
    const std::string city = clip(SYS.City.str()), state = clip(SYS.State.str()), zip = clip(SYS.Zip.str());
    if (f.payer == PayerBlock::Joined) {
      locals.PayerOne = StreetOnPaper(SYS.Address1.str(), SYS.Address2.str(), "  ", 50);
      locals.PayerTwo = city.empty() ? ltrim(state + " " + zip) : city + ", " + state + " " + zip;
      locals.PayerThree = SYS.Phone.str();
    } else {
      std::vector<std::string> lines;
      for (const auto& a : {SYS.Address1.str(), SYS.Address2.str()})
        if (!clip(a).empty()) lines.push_back(a);
      lines.push_back(city + ", " + state + " " + zip);
      // At most two streets and the town line were added, so this can lengthen the list but not
      // cut it. A company with one street gets the town on the second line and an empty third.
      lines.resize(3);
      locals.PayerOne = lines[0];
      locals.PayerTwo = lines[1];
      locals.PayerThree = lines[2];
    }
    auto& queue = Vendor1099Queue();
    // A sample run uses two empty rows and reads no vendors; the loop below fills in the sample
    // text.
    queue = dummy ? std::vector<QueuedVendor>(2) : SelectVendors1099(f.type, APL.InvoicePrintOrder.str());
    if (queue.empty()) return;
    // This options field chooses the paper: 1 prints the drawn form on blank sheets, other values
    // fill in pre-printed ones.
    const bool blank = APL.Overpayments == 1;
    if (!dummy) {
      const auto [title, text] = f.loadMessage(static_cast<long>(queue.size()), blank);
      klv::ui::message(text, title, klv::ui::MessageIcon::Information, "&OK");
    }
    *f.count = 0;
    BandMoves moves(r);
    const SYSTEMS_Record company = SYS;
    for (const auto& row : queue) {
      // The sample branch writes into SYS, so each row starts again from the company as read. The
      // recipient lines are emptied for the same reason: a line the next vendor lacks must not
      // show the last one's text.
      SYS = company;
      locals.VendorDBA = "";
      locals.RecipientOne = "";
      locals.RecipientTwo = "";
      locals.RecipientThree = "";
      if (dummy) {
        APVENDOR.clear();
        APHIST.clear();
        SYS.FedTaxID = "99-9999999";
        APV.FederalID = "99-9999999";
        APV.VendorName = "Vendor Name";
        locals.VendorDBA = "Vendor DBA Name";
        if (f.sample) f.sample(locals);
      } else {
        APVENDOR.clear();
        APV.VendorID = row.id;
        // The queue holds just number and name, so vendor and history are read again here. One
        // that has since gone or no longer qualifies is skipped before the count goes up, and
        // leaves no empty place on the sheet.
        if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) continue;
        if (!HistoryRowQualifies(row.id, m.Year)) continue;
        // The id is masked in the buffer after the qualifying test, which is given the whole
        // vendor record, and before anything is printed. A blank id stays blank.
        if (APL.PayStatusUnposted == 1 && !clip(APV.FederalID.str()).empty())
          APV.FederalID = MaskFederalId(APV.FederalID.str());
        if (f.allocate) f.allocate();
      }
      // Counted before printing, because the place on the sheet is worked out from the count.
      ++*f.count;
      // Skipped for the sample, where it would replace the DBA name just set with one made from
      // the cleared vendor.
      if (!dummy) RecipientNames(locals);
      if (f.recipient) f.recipient(locals, blank, dummy);
      // Comes after the recipient lines are settled, since TwoUpForm's version chooses positions
      // by whether the DBA name and second address line are empty.
      if (f.beforePrint) f.beforePrint(locals, moves);
      if (blank) {
        run.print(f.drawn.name);
        if (!f.instructions.name.empty() && APL.SelectedRef == 1) run.print(f.instructions.name);
      } else {
        // With two per sheet the counts 1, 2, 3 give positions 1, 2, 1. perSheet must not be 0.
        const int position = static_cast<int>((*f.count - 1) % static_cast<klv::rt::ULong>(f.perSheet)) + 1;
        // The user's height setting shifts the first form of a sheet; forms further down keep the
        // fixed spacing of the stock.
        const int before = position == 1 ? PrintHeightSpaces(f.printHeight()) : f.spacesBefore;
        for (int i = 0; i < before; ++i) run.print("SPACE");
        run.print(f.detail.name);
        // The break follows the last place on a sheet, so a run that ends part-way down one prints
        // the closing spaces instead.
        if (position == f.perSheet)
          run.print("PAGEBREAK");
        else
          for (int i = 0; i < f.spacesAfter; ++i) run.print("SPACE");
      }
      *f.total = Dec(*f.total) + f.amount();
      if (f.withheld && f.withheldTotal) *f.withheldTotal = Dec(*f.withheldTotal) + f.withheld();
      *f.mark = "X";
    }
  };
  RunFormReport(f.procedure, f.title, "1099.pdf", 0, 0, 8500, 11000, layout, body);
}

}  // namespace klvap::tax1099
