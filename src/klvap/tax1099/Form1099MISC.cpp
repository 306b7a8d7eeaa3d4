// Form 1099-MISC: two forms a sheet on pre-printed stock, or on blank paper the drawn form
// twice side by side (Copy B for the recipient, Copy 2 for the state return), optionally
// followed by the recipient's instructions. The vendor's amount goes into the box the
// vendor names; a vendor whose boxes were divided by hand (99) prints them as stored. The
// pre-2020 layout, and Form 1099-DIV with the same spacing on pre-printed stock and its own
// drawn form on blank paper.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "klvap/shared/WindowNames.hpp"
#include "klvap/tax1099/Electronic1099.hpp"
#include "klvap/tax1099/Forms1099.hpp"
#include "klvap/tax1099/Module1099.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/SYSTEMS.hpp"

namespace klvap::tax1099 {

using namespace klvap::window_names;
using klv::rt::Dec;

namespace {

// The text is one string, joined by the compiler from its pieces, so a piece that ends inside a
// sentence needs its closing space or two words run together. Lines are not broken by hand here;
// the text block's width does that, and \r\n marks only the breaks that are wanted. The \x92, \x93
// and \x94 bytes are Windows-1252 quotes.
constexpr const char* MiscInstructions1 =
    "Recipient\x92s taxpayer identification number (TIN). For your protection, this form may show only the last "
    "four digits of your social security number (SSN), individual taxpayer identification number (ITIN), adoption "
    "taxpayer identification number (ATIN), or employer identification number (EIN). However, the issuer has "
    "reported your complete TIN to the IRS.\r\n\r\n"
    "Account number. \r\nMay show an account or other unique number the payer assigned to distinguish your "
    "account.\r\n\r\n"
    "FATCA filing requirement. \r\nIf the FATCA filing requirement box is checked, the payer is reporting on this "
    "Form 1099 to satisfy its chapter 4 account reporting requirement. You may also have a filing requirement. "
    "See the Instructions for Form 8938.\r\n\r\n"
    "Amounts shown may be subject to self-employment (SE) tax. \r\nIndividuals should see the Instructions for "
    "Schedule SE (Form 1040). Corporations, fiduciaries, or partnerships must report the amounts on the "
    "appropriate line of their tax returns.\r\n\r\n"
    "Form 1099-MISC incorrect? \r\nIf this form is incorrect or has been issued in error, contact the payer. If "
    "you cannot get this form corrected, attach an explanation to your tax return and report your information "
    "correctly.\r\n\r\n"
    "Box 1. \r\nReport rents from real estate on Schedule E (Form 1040). However, report rents on Schedule C "
    "(Form 1040) if you provided significant services to the tenant, sold real estate as a business, or rented "
    "personal property as a business.\r\n\r\n"
    "Box 2. \r\nReport royalties from oil, gas, or mineral properties; copyrights; and patents on Schedule E "
    "(Form 1040). However, report payments for a working interest as explained in the Schedule E (Form 1040) "
    "instructions. For royalties on timber, coal, and iron ore, see Pub. 544.\r\n\r\n"
    "Box 3. \r\nGenerally, report this amount on the \x93Other income\x94 line of Schedule 1 (Form 1040) and "
    "identify the payment. The amount shown may be payments received as the beneficiary of a deceased employee, "
    "prizes, awards, taxable damages, Indian gaming profits, or other taxable income. If it is trade or business "
    "income, report this amount on Schedule C or F (Form 1040).";

// Continues the first text in the right-hand column. In "15\x96" "17" the literal is split on
// purpose: a hex escape takes in as many hex digits as follow, so in one piece the 1 and the 7
// would become part of the escape instead of being printed after the dash.
constexpr const char* MiscInstructions2 =
    "Box 4. \r\nShows backup withholding or withholding on Indian gaming profits. Generally, a payer must backup "
    "withhold if you did not furnish your TIN. See Form W-9 and Pub. 505 for more information. Report this amount "
    "on your income tax return as tax withheld.\r\n\r\n"
    "Box 5. \r\nShows the amount paid to you as a fishing boat crew member by the operator, who considers you to "
    "be self-employed. Self-employed individuals must report this amount on Schedule C (Form 1040).\r\n\r\n"
    "Box 6. \r\nFor individuals, report on Schedule C (Form 1040).\r\n\r\n"
    "Box 7. \r\nIf checked, consumer products totaling $5,000 or more were sold to you for resale, on a buy-sell, "
    "a deposit-commission, or other basis. Generally, report any income from your sale of these products on "
    "Schedule C (Form 1040).\r\n\r\n"
    "Box 8. \r\nShows substitute payments in lieu of dividends or tax-exempt interest received by your broker on "
    "your behalf as a result of a loan of your securities. Report on the \x93Other income\x94 line of Schedule 1 "
    "(Form 1040).\r\n\r\n"
    "Box 9. \r\nReport this amount on Schedule F (Form 1040).\r\n\r\n"
    "Box 10. \r\nShows gross proceeds paid to an attorney in connection with legal services. Report only the "
    "taxable part as income on your return.\r\n\r\n"
    "Box 12. \r\nMay show current year deferrals as a nonemployee under a nonqualified deferred compensation "
    "(NQDC) plan that is subject to the requirements of section 409A plus any earnings on current and prior year "
    "deferrals.\r\n\r\n"
    "Box 13. \r\nShows your total compensation of excess golden parachute payments subject to a 20% excise tax. "
    "See your tax return instructions for where to report.\r\n\r\n"
    "Box 14. \r\nShows income as a nonemployee under an NQDC plan that does not meet the requirements of section "
    "409A. This amount is also included in box 1 of Form 1099-NEC. See the instructions for your tax return.\r\n\r\n"
    "Boxes 15\x96" "17. \r\nShow state or local income tax withheld from the payments. Future developments. For the "
    "latest information about developments related to Form 1099-MISC and its instructions, such as legislation "
    "enacted after they were published, go to www.irs.gov/Form1099MISC.";

// N stands where no size is given. The no (-1) has three uses below: a caption or rule that one of
// the two copies lacks, and a place that the pre-2020 form leaves unchanged.
const Align R = Align::Right, C = Align::Center;
const Long N = Natural, no = -1;

// The heading lines the forms' titles follow.
constexpr const char* NoticeLine = "This is important tax information and is being";
// Goes with the second title row of the 1099-MISC heading. The 1099-DIV shares NoticeLine but
// breaks the sentence differently after it, so it brings its own following lines.
constexpr const char* PenaltyLine = "are required to file a return, a negligence penalty";

// The band of the pre-printed stock: the payer's and recipient's names (the recipient's
// id `idWidth` wide) and the form's own boxes.
BandLayout StockDetail(Long height, Long idWidth, std::initializer_list<FieldAt> boxes) {
  // The name fields come first and the boxes after them. MiscDetail counts on this order when it
  // inserts a field by its position.
  BandLayout b = DetailBand(height, MiscStockNames(idWidth));
  b.fields.insert(b.fields.end(), boxes);
  return b;
}

// The stock supplies captions and rules, so there are just values here, each as x, then y.
// LOC:Box7 is a single character, the direct-sales mark, and comes from the form's locals instead
// of the history record.
BandLayout MiscDetail() {
  BandLayout b = StockDetail(4650, N, {
      {"APV:CustomerAccount", 865, 3875, 1687, N, "@s20"},
      {"APH:Box1", 3927, 354, 1021, N, "@n19.2b", R},
      {"APH:Box2", 3927, 865, 1021, N, "@n19.2b", R},
      {"APH:Box3", 3927, 1219, 1021, 198, "@n19.2b", R},
      {"APH:Box4", 5302, 1219, 1021, N, "@n19.2b", R},
      {"APH:Box5", 3927, 1875, 1021, N, "@n19.2b", R},
      {"APH:Box6", 5302, 1875, 1021, N, "@n19.2b", R},
      {"LOC:Box7", 4812, 2354, N, N, "@s1"},
      {"APH:Box8", 5302, 2354, 1021, N, "@n19.2b", R},
      {"APH:Box9", 3927, 2896, 1021, 198, "@n19.2b", R},
      {"APH:Box10", 5302, 2896, 1021, N, "@n19.2b", R},
      {"APH:Box12", 5302, 3365, 1021, 198, "@n19.2b", R},
      {"APH:Box13", 3927, 3875, 1021, N, "@n19.2b", R},
      {"APH:Box14", 5302, 3875, 1021, N, "@n19.2b", R},
      {"APH:Box17a", 5427, 4208, 1104, N, "@s20"},
  });
  // Puts the year in as the sixth field, which decides its turn in the list and not its place on
  // paper. The fifteen boxes added above guarantee that position 5 exists.
  b.fields.insert(b.fields.begin() + 5, {"TwoDigitTaxYear", 5750, 854, 312, N, "@s2", C, 10});
  return b;
}

// The band names its two texts instead of holding them, and the form's prepare hook fills them in.
// That is why the 1099-DIV can use the same band with other words. The left column ends at 490 +
// 3458 = 3948, well before the right one at 4510, and both end at 625 + 7854 = 8479, inside the
// height of 8531.
BandLayout MiscInstructions() {
  BandLayout b;
  b.name = "INSTRUCTIONS";
  b.height = 8531;
  b.captions = {{"Instructions for Recipient", 365, 500, no, 12, 700}};
  b.textBlocks = {{"LOC:Instructions1", 490, 625, 3458, 7854, "", Align::Left, 8},
                  {"LOC:Instructions2", 4510, 625, 3458, 7854, "", Align::Left, 8}};
  return b;
}

// Adds the 1099-MISC's boxes, rules and captions to the heading, payer and recipient fields of the
// shared band. Things that appear on both copies carry two x places, left for Copy B and right for
// Copy 2. The pre-2020 form starts from this band and changes it, so a change here reaches that
// form too.
BandLayout MiscDrawn() {
  BandLayout b = DrawnFormBand(true);
  // Used by the amount boxes; the state amounts further down have a picture of their own.
  const char* amount = "@n-19.2b";
  // A row is y, x on Copy B, x on Copy 2, here mostly 4062 apart (417 and 4479). Where sizes are
  // given, they are width and height for the left copy and then for the right one, so box 10 is
  // 583 wide on the left and 594 on the right.
  const CopyField boxes[] = {
      {"APH:Box1", 3198, 417, 4479, amount, R},
      {"APH:Box2", 3198, 1688, 5750, amount, R},
      {"APH:Box3", 3198, 2917, 6979, amount, R},
      {"APH:Box4", 3531, 417, 4479, amount, R},
      {"APH:Box5", 3531, 1688, 5750, amount, R},
      {"APH:Box6", 3531, 2917, 6979, amount, R},
      {"LOC:Box7", 3844, 1354, 5406, "@s1", Align::Left, 187, 198, 187, 198},
      {"APH:Box8", 3865, 1688, 5750, amount, R},
      {"APH:Box9", 3865, 2917, 6979, amount, R},
      {"APH:Box10", 4198, 865, 4917, amount, R, 583, N, 594, N},
      {"APH:Box13", 4531, 417, 4479, amount, R},
      {"APH:Box14", 4531, 1688, 5750, amount, R},
      {"APH:Box16a", 4844, 417, 4458, "@n19.2b", R, N, N, 1052, 146},
      {"APH:Box17a", 4844, 1708, 5750, "@s20", Align::Left, N, N, 1187, 146},
      {"APH:Box18a", 4844, 2917, 6958, "@n19.2b", R, N, N, 1052, 146},
      {"APH:Box16b", 4990, 417, 4458, "@n19.2b", R, N, N, 1052, 146},
      {"APH:Box17b", 4990, 1708, 5750, "@s20", Align::Left, 1187, 146, 1187, 146},
      {"APH:Box18b", 4990, 2917, 6958, "@n19.2b", R, N, N, 1052, 146},
  };
  // Appended, not assigned, because the band already holds the fields of the payer and recipient
  // blocks.
  b.copyFields.insert(b.copyFields.end(), std::begin(boxes), std::end(boxes));
  // Rules: (y, x on Copy B, x on Copy 2, horizontal, length).
  struct Rule {
    // Either place may be no, for a rule that stands on one copy alone.
    Long y, left, right;
    bool horizontal;
    Long length;
  };
  // A vertical rule left of the title's notice starts at 250 on Copy 2 but at 260 on Copy B, so it
  // takes two rows, each with no on the other side. The other rows draw the same rule on both
  // copies.
  const Rule rules[] = {{250, 302, 4365, true, 3802},   {250, 302, 4365, false, 4917},  {250, 3583, 7646, false, 750},
                        {250, 4104, 8167, false, 4917}, {250, no, 6427, false, 750},    {260, 2365, no, false, 750},
                        {1000, 302, 4365, true, 3802},  {1000, 3302, 7354, false, 177}, {1177, 302, 4365, true, 3802},
                        {2000, 302, 4365, true, 3802},  {2000, 2219, 6281, false, 333}, {2333, 302, 4365, true, 3802},
                        {3000, 302, 4365, true, 3802},  {3000, 1615, 5677, false, 2167},
                        {3000, 2896, 6958, false, 2167}, {3344, 302, 4365, true, 3802}, {3667, 302, 4365, true, 3802},
                        {4000, 302, 4365, true, 3802},  {4333, 302, 4365, true, 3802},  {4667, 302, 4365, true, 3802},
                        {5167, 302, 4365, true, 3802}};
  // Turns a row into one rule for each place that is not negative. {250, 302, 4365, true, 3802}
  // becomes two horizontal rules, from x 302 and from x 4365; a row marked false puts its length
  // into the height instead.
  for (const auto& r : rules)
    for (const Long x : {r.left, r.right})
      if (x >= 0) b.rules.push_back(r.horizontal ? RuleLine{x, r.y, r.length, 0} : RuleLine{x, r.y, 0, r.length});
  b.rules.push_back({313, 3354, 1302, 313, 30, true});  // box 4's frame, Copy B only
  // This assignment replaces the caption list, so it has to come before the box captions are added
  // below. The title rows pair a piece of the form's name with the line of the notice that prints
  // beside it.
  b.captions = DrawnHeadingCaptions({"1099-MISC", "1545-0008", "No. 14425J", "Account number (optional)",
                                     "PAYER'S Federal identification number", "RECIPIENT's identification number",
                                     400,
                                     {{{"Miscellaneous", 469, 2417, 6479, 10}, NoticeLine},
                                      {{"Income", 635, 2417, 6479, 10}, PenaltyLine}}});
  // MiscPre2020Drawn looks up many of these captions by exact text and row. Rewording one or
  // moving it to another row means changing its entry in Pre2020BoxCaptions too, or building that
  // form throws. The places are y, x on Copy B and x on Copy 2.
  const CaptionText boxCaptions[] = {
      {"1", 3031, 396, 4458, 6, 700, R},
      {"Rents", 3031, 490, 4552, 6, 400},
      {"2", 3031, 1688, 5750, 6, 700, R},
      {"Royalties", 3031, 1792, 5854, 6, 400},
      {"3", 3031, 3010, 7073, 6, 700, R},
      {"Other Income", 3031, 3115, 7177, 6, 400},
      {"6", 3354, 3010, 7073, 6, 700, R},
      {"Medical and health care", 3354, 3115, 7177, 6, 400},
      {"5", 3365, 1687, 5750, 6, 700, R},
      {"Fishing boat proceeds", 3365, 1792, 5854, 6, 400},
      {"Fed. inc. tax withheld", 3375, 490, 4552, 7, 700},
      {"4", 3385, 396, 4458, 6, 700, R},
      {"payments", 3448, 3115, 7177, 6, 400},
      {"7", 3667, 396, 4458, 6, 700, R},
      {"Payer made direct sales of", 3667, 490, 4552, 6, 400},
      {"8", 3667, 1688, 5750, 6, 700, R},
      {"Substitute payments in lieu", 3667, 1792, 5854, 6, 400},
      {"9", 3667, 3010, 7073, 6, 700, R},
      {"Crop Insurance proceeds", 3667, 3115, 7177, 6, 400, Align::Left, 1010, 135},
      {"$5,000 or more of consumer", 3746, 490, 4552, 6, 400},
      {"of dividends or interest", 3760, 1792, 5854, 6, 400},
      {"products to a buyer", 3825, 490, 4552, 6, 400},
      {"(recipient) for resale", 3904, 490, 4552, 6, 400},
      {"10", 4031, 354, 4417, 6, 700, R},
      {"Gross proceeds paid to an", 4031, 490, 4552, 6, 400},
      {"11", 4031, 1656, 5719, 6, 700, R},
      {"Fish purchased for resale", 4031, 1792, 5854, 6, 400, Align::Left, 1021, 135},
      {"12", 4031, 2969, 7031, 6, 700, R},
      {"Section 409A deferrals", 4031, 3115, 7177, 6, 400, Align::Left, 1021, 135},
      {"attorney", 4125, 500, 4573, 6, 400, Align::Left, 406, 135},
      {"13", 4344, 354, 4417, 6, 700, R},
      {"Excess golden parachute", 4344, 490, 4552, 6, 400},
      {"14", 4344, 1656, 5719, 6, 700, R},
      {"Nonqualified deferred", 4344, 1792, 5854, 6, 400},
      {"payments", 4438, 490, 4552, 6, 400},
      {"compensation", 4438, 1792, 5854, 6, 400},
      {"15", 4698, 354, 4417, 6, 700, R},
      {"State tax withheld", 4698, 490, 4552, 6, 400},
      {"16", 4698, 1656, 5719, 6, 700, R},
      {"State/Payer's state no.", 4698, 1792, 5854, 6, 400},
      {"17", 4698, 2958, 7021, 6, 700, R},
      {"State income", 4698, 3115, 7177, 6, 400},
      {"(keep for your records)", 5177, 2875, no, 6, 400, R, 1229, 135},
  };
  // The box captions follow the heading's, so the list is not in strict order from the top down.
  b.captions.insert(b.captions.end(), std::begin(boxCaptions), std::end(boxCaptions));
  return b;
}

// The twelve amount boxes the allocation clears and fills.
klv::rt::Decimal<11, 2>* MiscBox(int box) { return HistoryBox(box, {1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 13, 14}); }

// The allocation of the 1099-MISC family: unless the vendor's boxes were divided by hand
// (99), the boxes `box` names (and `alsoCleared`) are cleared and the year's amount goes
// into the vendor's box.
void AllocateToBox(klv::rt::Decimal<11, 2>* (*box)(int), klv::rt::Decimal<11, 2>* alsoCleared = nullptr) {
  // With code 99 nothing is touched, neither cleared nor filled, so the amounts entered by hand
  // reach the paper.
  if (APV.Print1099Box == 99) return;
  // Walks the possible numbers 1 to 14 and skips those for which `box` gives null, so one loop
  // serves forms with different boxes.
  for (int b = 1; b <= 14; ++b)
    if (auto* x = box(b)) *x = 0;
  // For a field that belongs to the form but has no number in `box`; the 1099-DIV passes one.
  if (alsoCleared) *alsoCleared = 0;
  // This has to follow the clearing, or the amount would be wiped again. With box 3 and an amount
  // of 1200, the listed boxes become 0 and box 3 then gets 1200. If `box` gives null for the
  // vendor's code, they stay at zero.
  if (auto* x = box(APV.Print1099Box)) *x = Dec(APH.Amount);
}

// The alignment sample: every box `box` names filled, the sample names.
void SampleBoxes(klv::rt::Decimal<11, 2>* (*box)(int), FormLocals& l) {
  // Writes into the APH record itself, so the amounts loaded there are gone after a sample. The
  // same function pointer that drives the allocation picks the boxes, so the two stay in step.
  for (int b = 1; b <= 14; ++b)
    if (auto* x = box(b)) *x = 99999.99;
  SampleNames(l);
}

// The street lines and the city line, on either paper.
void MiscRecipient(FormLocals& l, bool blank, bool sample) {
  // The drawn form has two lines between the name and the city. On pre-printed stock those two
  // locals are not set here.
  if (blank) {
    // The value is clipped first, so a name made up of blanks counts as none.
    if (!clip(l.VendorDBA.str()).empty()) {
      // The second name takes the first line, which leaves one line for both parts of the street
      // address; they are joined there with a space.
      l.RecipientOne = l.VendorDBA.str();
      // The 50 characters of the payer's line on Copy B: abbreviated as the payer's street is.
      l.RecipientTwo = StreetOnPaper(APV.Address.str(), APV.Address2.str(), " ", 50);
    } else {
      // Without a second name the two address lines fit as they stand, and no abbreviation is
      // needed.
      l.RecipientOne = APV.Address.str();
      l.RecipientTwo = APV.Address2.str();
    }
  }
  // A sample keeps whatever the line holds, since there is no real vendor whose city could be
  // shown.
  if (!sample)
    l.RecipientThree = RecipientCityLine(APV);
}

// What the forms of the 1099-MISC family share; the caller sets the layout's bands.
FormLayout MiscFamily(const char* procedure, const char* title) {
  // A reference, so that Tally gets the module's own counters.
  auto& m = Module();
  // A caller may overwrite what is set from here on. The pre-2020 form replaces the drawn band;
  // the 1099-DIV also replaces the type, the load message and the counters.
  FormLayout s = TwoUpForm(procedure, title, 1);
  s.drawn = MiscDrawn();
  // The family's print height is kept in APL.JobFrom and its spacing in APL.BarColor, whatever
  // those names suggest. All three forms built on this function share them, so adjusting one
  // form's alignment moves the others as well.
  s.printHeight = [] { return APL.JobFrom.str(); };
  s.spaceBetween = [] { return static_cast<Long>(APL.BarColor); };
  // The 2 is the number of forms on a sheet.
  s.loadMessage = SheetLoadMessage("1099-Misc", 2);
  s.recipient = MiscRecipient;
  s.Tally(m.MiscCount, m.MiscTotal, m.MiscWithheld, m.MiscPrinted);
  return s;
}

// Built once, at the first use. The hooks capture nothing and read the records when they run, so
// the stored layout suits the vendor that is current at that moment.
const FormLayout& MiscForm() {
  static const FormLayout f = [] {
    FormLayout s = MiscFamily("Print1099Misc", "1099-MISC Forms");
    s.detail = MiscDetail();
    s.instructions = MiscInstructions();
    // Supplies the two texts that the instruction band asks for by name. Without this hook the
    // band would print no instructions of this form.
    s.prepare = [](FormLocals& l) {
      l.Instructions1 = MiscInstructions1;
      l.Instructions2 = MiscInstructions2;
    };
    // The lambda binds the general allocation to this form's list of boxes; no further field needs
    // clearing.
    s.allocate = [] { AllocateToBox(MiscBox); };
    s.sample = [](FormLocals& l) { SampleBoxes(MiscBox, l); };
    // The reported amounts: every box but box 4 (withholding, summed apart) and box 7
    // (the direct-sales mark).
    s.amount = [] {
      // Box 4 is tax taken out of the payment and is already contained in the other amounts, so
      // adding it would count it twice. With 5000 in box 1 and 1200 in box 4 the form reports
      // 5000.
      return Dec(APH.Box1) + Dec(APH.Box2) + Dec(APH.Box3) + Dec(APH.Box5) + Dec(APH.Box6) + Dec(APH.Box8) +
             Dec(APH.Box9) + Dec(APH.Box10) + Dec(APH.Box11) + Dec(APH.Box12) + Dec(APH.Box13) + Dec(APH.Box14);
    };
    return s;
  }();
  return f;
}


// The pre-2020 layout (box 7 nonemployee compensation, box 9 the direct-sales mark, the
// state boxes 16 to 18).

BandLayout MiscPre2020Detail() {
  // The same name block as the current layout, but the boxes stand 490 further left (3437 and 4812
  // against 3927 and 5302) and the band is 90 lower in height. Box 7 is an amount from the history
  // record here, not a mark, and no year is inserted.
  return StockDetail(4560, N, {
      {"APV:CustomerAccount", 865, 3875, 1687, N, "@s20"},
      {"APH:Box1", 3437, 354, N, N, "@n19.2b", R},
      {"APH:Box2", 3437, 865, N, N, "@n19.2b", R},
      {"APH:Box3", 3437, 1219, N, N, "@n19.2b", R},
      {"APH:Box4", 4812, 1219, N, N, "@n19.2b", R},
      {"APH:Box5", 3437, 1875, N, N, "@n19.2b", R},
      {"APH:Box6", 4812, 1875, N, N, "@n19.2b", R},
      {"APH:Box7", 3437, 2531, N, N, "@n19.2b", R},
      {"APH:Box8", 4812, 2531, N, N, "@n19.2b", R},
      {"APH:Box10", 4812, 3083, N, N, "@n19.2b", R},
      {"APH:Box13", 3437, 3875, N, N, "@n19.2b", R},
      {"APH:Box14", 4812, 3875, N, N, "@n19.2b", R},
      {"APH:Box17a", 5333, 4198, N, N, "@s20"},
  });
}

// The pre-2020 box area's captions, in their order: a caption of the current form found by
// its text and row, as it stands or with its text (`now`), row or places changed, or a
// caption of the pre-2020 form alone.
struct FromCurrent {
  // Text and row together find the caption. The text alone would not do: "payments" stands at row
  // 3448 under box 6 and again at row 4438 under box 13.
  const char* text;
  Long y;
  const char* now = nullptr;  // null: the same text
  // A value of no keeps the place of the current form, so an entry states just what changes.
  Long toY = no, toX = no, toX2 = no;
};
using Pre2020Caption = std::variant<FromCurrent, CaptionText>;
// The members are filled by position, so nullptr and no hold the places before a later change.
// {"5", 3365, nullptr, 3385, 1688} finds the "5" at row 3365, keeps its text, moves it to row 3385
// and its left place from 1687 to 1688, and leaves the right place at 5750. Captions of the
// replaced area that are neither listed here nor kept by MiscPre2020Drawn disappear, such as "Fish
// purchased for resale".
const Pre2020Caption Pre2020BoxCaptions[] = {
    FromCurrent{"4", 3385},
    FromCurrent{"Fed. inc. tax withheld", 3375, nullptr, 3385},
    FromCurrent{"5", 3365, nullptr, 3385, 1688},
    FromCurrent{"Fishing boat proceeds", 3365, nullptr, 3385},
    FromCurrent{"7", 3667},
    CaptionText{"Nonemployee", 3667, 490, 4552, 6, 400},
    CaptionText{"compensation", 3760, 490, 4552, 6, 400},
    FromCurrent{"8", 3667},
    FromCurrent{"Substitute payments in lieu", 3667, "Substitute payments in lieu of"},
    FromCurrent{"of dividends or interest", 3760, "dividends or interest"},
    // Box 9 is the direct sales' mark, with the current form's box 7 caption.
    FromCurrent{"9", 3667},
    FromCurrent{"Payer made direct sales of", 3667, nullptr, no, 3115, 7177},
    FromCurrent{"$5,000 or more of consumer", 3746, nullptr, no, 3115, 7177},
    FromCurrent{"products to a buyer", 3825, nullptr, no, 3115, 7177},
    FromCurrent{"(recipient) for resale", 3904, nullptr, no, 3115, 7177},
    FromCurrent{"10", 4031},
    FromCurrent{"Gross proceeds paid to an", 4031, "Crop insurance payments"},
    FromCurrent{"11", 4031},
    FromCurrent{"12", 4031},
    FromCurrent{"14", 4344},
    FromCurrent{"Nonqualified deferred", 4344, "Gross proceeds paid to an"},
    FromCurrent{"compensation", 4438, "attorney"},
    CaptionText{"15", 4365, 2969, 7031, 6, 700, R},
    // The state boxes are numbered 16 to 18.
    FromCurrent{"15", 4698, "16"},
    FromCurrent{"State tax withheld", 4698},
    FromCurrent{"16", 4698, "17"},
    FromCurrent{"State/Payer's state no.", 4698},
    FromCurrent{"17", 4698, "18"},
    FromCurrent{"State income", 4698},
};

// The drawn form: that of the current layout with the pre-2020 box area.
BandLayout MiscPre2020Drawn() {
  // Works on its own copy of the current form's band, so that form is not affected.
  BandLayout b = MiscDrawn();
  // A snapshot from before the removal, for two reasons: the lookup needs captions that are erased
  // below, and a renumbered caption must not be found again. "15" becomes "16" and "16" becomes
  // "17"; searched in the changing list, the second lookup could hit the result of the first.
  const std::vector<CaptionText> current = b.captions;
  // Decides what stays of the current captions. The test by text matters just inside the box area,
  // where boxes 6 and 13 look the same on both forms.
  const auto kept = [](const CaptionText& c) {
    // Rows above 3300 are the heading and boxes 1 to 3, whose captions stand at 3031; the one
    // below 4800 is the footer at 5177. The second row of boxes starts at 3354 and the state row
    // is at 4698, so both fall inside the replaced range.
    if (c.y < 3300 || c.y > 4800) return true;
    const std::string t = c.text;
    if (t == "6" || t == "Medical and health care" || t == "13" || t == "Excess golden parachute") return true;
    return t == "payments";  // under boxes 6 and 13
  };
  // Must come before the loop below, which would otherwise have its new captions erased as well.
  std::erase_if(b.captions, [&](const CaptionText& c) { return !kept(c); });
  for (const auto& row : Pre2020BoxCaptions) {
    // A caption that belongs to the pre-2020 form alone is complete as written and needs no
    // lookup.
    if (const auto* own = std::get_if<CaptionText>(&row)) {
      b.captions.push_back(*own);
      continue;
    }
    // With two alternatives and the other one ruled out above, this get cannot fail.
    const auto& from = std::get<FromCurrent>(row);
    // The text is turned into a string so that characters are compared; comparing two const char
    // pointers would compare addresses.
    const auto found = std::find_if(current.begin(), current.end(), [&](const CaptionText& c) {
      return c.y == from.y && std::string(c.text) == from.text;
    });
    // A table entry that no longer matches stops the form when it is first built, naming the text,
    // so a caption cannot silently go missing from printed forms.
    if (found == current.end()) throw std::logic_error(std::string("no caption \"") + from.text + "\" on the form");
    // Starting from a copy carries over the size, weight, alignment and any width, which the table
    // does not repeat.
    CaptionText c = *found;
    // For example, "Gross proceeds paid to an" at 4031 keeps its place and reads "Crop insurance
    // payments", because box 10 has that meaning on this layout.
    if (from.now) c.text = from.now;
    if (from.toY != no) c.y = from.toY;
    if (from.toX != no) c.xLeft = from.toX;
    if (from.toX2 != no) c.xRight = from.toX2;
    b.captions.push_back(c);
  }
  // The fields whose place or meaning differs. Box 7's mark and box 9 are taken out for good; the
  // other seven come back below at new places. Leaving out a name that is added again would print
  // its value twice.
  const std::string dropped[] = {"LOC:Box7", "APH:Box9", "APH:Box10", "APH:Box16a", "APH:Box17a",
                                 "APH:Box18a", "APH:Box16b", "APH:Box17b", "APH:Box18b"};
  // The list holds strings, so find compares the field's name by its characters.
  std::erase_if(b.copyFields, [&](const CopyField& f) {
    return std::find(std::begin(dropped), std::end(dropped), f.value) != std::end(dropped);
  });
  const char* amount = "@n-19.2b";
  // Box 7 now takes an amount, in the first column of row 3865. Box 10 moves from x 865 to 417 on
  // Copy B, in line with the amounts above it. The state fields keep their rows, 4844 and 4990,
  // with small shifts in x or in their sizes.
  const CopyField fields[] = {
      {"APH:Box7", 3865, 417, 4479, amount, R},
      {"APH:Box10", 4198, 417, 4479, amount, R},
      {"APH:Box16a", 4844, 417, 4458, "@n19.2b", R, N, N, 1052, 146},
      {"APH:Box17a", 4844, 1792, 5833, "@s20", Align::Left, 1052, N, 1052, 146},
      {"APH:Box18a", 4844, 2896, 6937, "@n19.2b", R, N, N, 1052, 146},
      {"APH:Box16b", 4990, 406, 4458, "@n19.2b", R, 1052, 146, 1052, 146},
      {"APH:Box17b", 4990, 1781, 5833, "@s20", Align::Left, 1052, 146, 1052, 146},
      {"APH:Box18b", 4990, 2885, 6937, "@n19.2b", R, 1052, 146, 1052, 146},
  };
  // Appended after the fields that were kept, so the list no longer runs from the top down.
  b.copyFields.insert(b.copyFields.end(), std::begin(fields), std::end(fields));
  return b;
}

// Rows as in the 1099-INT's instructions: a lead-in and the text after it, broken by hand to the
// column's width. There are no blank rows, so the lead-ins alone separate the paragraphs. A row
// with an empty second part, as for self-employment tax, is a lead-in that fills its line.
constexpr InstructionLine Pre2020Left[] = {
    {"Account number.", " May show an account or other unique number the"},
    {"", "payer assigned to distinguish your account."},
    {"Amounts shown may be subject to self-employment (SE) tax.", ""},
    {"", "If your net income from self-employment is $400 or more, you must"},
    {"", "file a return and compute your SE tax on Schedule SE (Form 1040)."},
    {"", "See Pub. 334 for more information. If no income or social security"},
    {"", "and Medicare taxes were withheld and you are still receiving these"},
    {"", "payments, see Form 1040-ES. Individuals must report these amounts"},
    {"", "as explained in the box 7 instructions. Corporations, fiduciaries,"},
    {"", "or partnerships must report the amounts on the proper line of their"},
    {"", "tax returns."},
    {"Boxes 1 and 2.", " Report rents from real estate on Schedule E (Form"},
    {"", "1040). However, report rents on Schedule C (Form 1040) if you"},
    {"", "provided significant services to the tenant, sold real estate as a"},
    {"", "business, or rented personal property as a business. Report"},
    {"", "royalties from oil, gas, or mineral properties, copyrights, and"},
    {"", "patents on Schedule E (Form 1040). However, report payments for a"},
    {"", "working interest as explained in the box 7 instructions. For"},
    {"", "royalties on timber, coal, and iron ore, see Pub. 544."},
    {"Box 3.", " Generally, report this amount on the \x93Other income\x94 line of"},
    {"", "Schedule 1 (Form 1040) and identify the payment. The amount shown"},
    {"", "may be payments received as the beneficiary of a deceased employee,"},
    {"", "prizes, awards, taxable damages, Indian gaming profits, or other"},
    {"", "taxable income. If it is trade or business income, report this"},
    {"", "amount on Schedule C or F (Form 1040)."},
    {"Box 4.", " Shows backup withholding or withholding on Indian gaming"},
    {"", "profits. Generally, a payer must backup withhold if you did not"},
    {"", "furnish your taxpayer identification number. See Form W-9 and"},
    {"", "Pub. 505 for more information. Report this amount on your income"},
    {"", "tax return as tax withheld."},
    {"Box 5.", " An amount in this box means the fishing boat operator"},
    {"", "considers you self-employed. Report this amount on Schedule C"},
    {"", "(Form 1040). See Pub. 334."},
    {"Box 6.", " For individuals, report on Schedule C (Form 1040)."},
};

// The lead-in "16\x96" "18." is split in two because the digits after the dash would otherwise be
// read as part of the hex escape.
constexpr InstructionLine Pre2020Right[] = {
    {"Box 7.", " Shows nonemployee compensation. If you are not an employee"},
    {"", "of the payer, and the amount in this box is self-employment income,"},
    {"", "report it on Schedule C or F (Form 1040) and complete Schedule SE"},
    {"", "(Form 1040). If you are an employee and cannot get the payer to"},
    {"", "correct this form, report the amount on the line for \x93Wages,"},
    {"", "salaries, tips, etc.\x94 of Form 1040 and complete Form 8919."},
    {"Box 8.", " Shows substitute payments in lieu of dividends or tax-exempt"},
    {"", "interest received by your broker on your behalf as a result of a"},
    {"", "loan of your securities. Report on the \x93Other income\x94 line of"},
    {"", "Schedule 1 (Form 1040)."},
    {"Box 9.", " If checked, $5,000 or more of sales of consumer products was"},
    {"", "paid to you on a buy-sell, deposit-commission, or other basis. A"},
    {"", "dollar amount does not have to be shown. Generally, report any"},
    {"", "income from your sale of these products on Schedule C (Form 1040)."},
    {"Box 10.", " Report this amount on Schedule F (Form 1040)."},
    {"Box 13.", " Shows your total compensation of excess golden parachute"},
    {"", "payments subject to a 20% excise tax. See your tax return"},
    {"", "instructions for where to report."},
    {"Box 14.", " Shows gross proceeds paid to an attorney in connection"},
    {"", "with legal services. Report only the taxable part as income on"},
    {"", "your return."},
    {"Box 15a.", " May show current year deferrals as a nonemployee under a"},
    {"", "nonqualified deferred compensation (NQDC) plan that is subject to"},
    {"", "the requirements of section 409A, plus any earnings on current and"},
    {"", "prior year deferrals."},
    {"Box 15b.", " Shows income as a nonemployee under an NQDC plan that"},
    {"", "does not meet the requirements of section 409A. This amount is also"},
    {"", "included in box 7 as nonemployee compensation. Any amount included"},
    {"", "in box 15a that is currently taxable is also included in this box."},
    {"", "This income is also subject to a substantial additional tax to be"},
    {"", "reported on Form 1040. See the instructions for Form 1040."},
    {"Boxes 16\x96" "18.", " Show state or local income tax withheld from the"},
    {"", "payments."},
    {"", "Future developments. For the latest information about developments"},
    {"", "related to Form 1099-MISC and its instructions, such as legislation"},
    {"", "enacted after they were published, go to www.irs.gov/Form1099MISC."},
};

// Here the instructions are fixed captions, not named text blocks, so this form needs no prepare
// hook.
BandLayout MiscPre2020Instructions() {
  BandLayout b;
  b.name = "INSTRUCTIONS";
  b.height = 5500;
  b.captions = {{"Instructions for Recipients", 365, 677, no, 12, 700}};
  // The column starts at 563, below the title at 365. Its 34 rows, 115 apart, bring the last one
  // to 563 + 33 * 115 = 4358.
  AddInstructionLines(b, Pre2020Left, 677, 563, 115, 8);
  // There is no title above this column, so it starts level with it at 365. Its 36 rows end with
  // one at 365 + 35 * 115 = 4390, inside the band's height of 5500.
  AddInstructionLines(b, Pre2020Right, 4490, 365, 115, 8);
  return b;
}

// Takes what the family shares, including the 1099-MISC counters, and replaces the bands and hooks
// that differ. Both 1099-MISC layouts therefore count into the same totals.
const FormLayout& MiscPre2020Form() {
  static const FormLayout f = [] {
    FormLayout s = MiscFamily("Print1099MiscPre2020", "1099-MISC Forms");
    s.detail = MiscPre2020Detail();
    s.drawn = MiscPre2020Drawn();
    s.instructions = MiscPre2020Instructions();
    s.accountOption = false;  // the account number always prints on this layout
    s.allocate = [] {
      // Box 9 is a mark on this layout, so no amount is put there. The second test also covers 99,
      // the boxes divided by hand, and keeps the index below inside the array, which ends at 14.
      if (APV.Print1099Box == 9 || APV.Print1099Box > 14) return;
      // Indexed directly by box number, with null at 0 and 9 so that the positions agree with the
      // numbers. An entry added or removed would shift those after it.
      klv::rt::Decimal<11, 2>* boxes[] = {nullptr,    &APH.Box1,  &APH.Box2,  &APH.Box3,  &APH.Box4,
                                          &APH.Box5,  &APH.Box6,  &APH.Box7,  &APH.Box8,  nullptr,
                                          &APH.Box10, &APH.Box11, &APH.Box12, &APH.Box13, &APH.Box14};
      // A code of 0 meets the null entry and writes nothing. The other boxes keep their stored
      // amounts, since this layout does not clear them first.
      if (auto* box = boxes[APV.Print1099Box]) *box = Dec(APH.Amount);
    };
    // Lists the fields one by one, as this layout has no box function for SampleBoxes. The values
    // overwrite those in the APH record.
    s.sample = [](FormLocals& l) {
      for (auto* box : {&APH.Box1, &APH.Box2, &APH.Box3, &APH.Box4, &APH.Box5, &APH.Box6, &APH.Box7,
                        &APH.Box8, &APH.Box9, &APH.Box10, &APH.Box11, &APH.Box12, &APH.Box13, &APH.Box14})
        *box = 99999.99;
      SampleNames(l);
    };
    // The reported amounts: every box but box 4 (withholding, summed apart); box 7 is
    // nonemployee compensation on this layout.
    s.amount = [] {
      // Box 7 counts here, unlike on the current layout, where it is a mark. With 3000 in box 7
      // and 500 in box 1 the form reports 3500.
      return Dec(APH.Box1) + Dec(APH.Box2) + Dec(APH.Box3) + Dec(APH.Box5) + Dec(APH.Box6) + Dec(APH.Box7) +
             Dec(APH.Box8) + Dec(APH.Box9) + Dec(APH.Box10) + Dec(APH.Box11) + Dec(APH.Box12) + Dec(APH.Box13) +
             Dec(APH.Box14);
    };
    return s;
  }();
  return f;
}

// Form 1099-DIV: the 1099-MISC spacing and payer block, its own vendors (type 4), boxes,
// counts, drawn form and instructions.

BandLayout DivDetail() {
  // Differs from the 1099-MISC stock in its boxes and in the fixed width of 1167 for the
  // recipient's id. Boxes 1a and 2a are stored without their letter, as APH:Box1 and APH:Box2,
  // while 1b, 2e and 2f have fields with the letter.
  return StockDetail(4650, 1167, {
      {"APH:Box1", 3927, 354, 1021, N, "@n19.2b", R},
      {"APH:Box1b", 3927, 865, 1021, N, "@n19.2b", R},
      {"APH:Box2", 3927, 1177, 1021, 198, "@n19.2b", R},
      {"APH:Box2e", 3927, 1854, 1021, N, "@n19.2b", R},
      {"APH:Box2f", 5302, 1854, 1021, N, "@n19.2b", R},
      {"APH:Box6", 5302, 2448, 1021, N, "@n19.2b", R},
      {"APH:Box7", 3927, 2990, 1021, 198, "@n19.2b", R},
      {"APH:Box8", 5302, 2990, 1021, N, "@n19.2b", R},
      {"APH:Box10", 5302, 3333, 1021, 198, "@n19.2b", R},
      {"APH:Box12", 3927, 3854, 1021, N, "@n19.2b", R},
      {"APH:Box13", 5302, 3854, 1021, N, "@n19.2b", R},
  });
}

// Put together like the 1099-MISC text: pieces joined into one string, wrapped by the text block,
// with a blank line between paragraphs. Splitting a paragraph between this text and the next would
// break it across the two columns.
constexpr const char* DivInstructions1 =
    "Recipient\x92s taxpayer identification number (TIN). For your protection, this form may show only the last "
    "four digits of your TIN (social security number (SSN), individual taxpayer identification number (ITIN), "
    "adoption taxpayer identification number (ATIN), or employer identification number (EIN)). However, the "
    "issuer has reported your complete TIN to the IRS.\r\n\r\n"
    "Account number. May show an account or other unique number the payer assigned to distinguish your "
    "account.\r\n\r\n"
    "Box 1a. Shows total ordinary dividends that are taxable. Include this amount on the \x93Ordinary "
    "dividends\x94 line of Form 1040 or 1040-SR. Also report it on Schedule B (Form 1040), if required.\r\n\r\n"
    "Box 1b. Shows the portion of the amount in box 1a that may be eligible for reduced capital gains rates. See "
    "the Instructions for Form 1040 for how to determine this amount and where to report.\r\n\r\n"
    "The amount shown may be dividends a corporation paid directly to you as a participant (or beneficiary of a "
    "participant) in an employee stock ownership plan (ESOP). Report it as a dividend on your Form 1040 or "
    "1040-SR but treat it as a plan distribution, not as investment income, for any other purpose.\r\n\r\n"
    "Box 2a. Shows total capital gain distributions from a regulated investment company (RIC) or real estate "
    "investment trust (REIT). See How To Report in the Instructions for Schedule D (Form 1040). But, if no "
    "amount is shown in boxes 2b, 2c, 2d, and 2f and your only capital gains and losses are capital gain "
    "distributions, you may be able to report the amounts shown in box 2a on your Form 1040 or 1040-SR rather "
    "than Schedule D. See the Instructions for Form 1040.\r\n\r\n"
    "Box 2b. Shows the portion of the amount in box 2a that is unrecaptured section 1250 gain from certain "
    "depreciable real property. See the Unrecaptured Section 1250 Gain Worksheet in the Instructions for "
    "Schedule D (Form 1040).\r\n\r\n"
    "Box 2c. Shows the portion of the amount in box 2a that is section 1202 gain from certain small business "
    "stock that may be subject to an exclusion. See the Schedule D (Form 1040) instructions.\r\n\r\n"
    "Box 2d. Shows the portion of the amount in box 2a that is 28% rate gain from sales or exchanges of "
    "collectibles. If required, use this amount when completing the 28% Rate Gain Worksheet in the Instructions "
    "for Schedule D (Form 1040).\r\n\r\n"
    "Box 2e. Shows the portion of the amount in box 1a that is section 897 gain attributable to disposition of "
    "U.S. real property interests (USRPI).\r\n\r\n"
    "Box 2f. Shows the portion of the amount in box 2a that is section 897 gain attributable to disposition of "
    "USRPI.\r\n\r\n"
    "Note: Boxes 2e and 2f apply only to foreign persons and entities whose income maintains its character when "
    "passed through or distributed to its direct or indirect foreign owners or beneficiaries. It is generally "
    "treated as effectively connected to a trade or business within the United States. See the instructions for "
    "your tax return.";

// The right-hand column. The "14\x96" "16" is split so that the hex escape ends before the digits.
constexpr const char* DivInstructions2 =
    "Box 3. Shows a return of capital. To the extent of your cost (or other basis) in the stock, the distribution "
    "reduces your basis and is not taxable. Any amount received in excess of your basis is taxable to you as "
    "capital gain. See Pub. 550.\r\n\r\n"
    "Box 4. Shows backup withholding. A payer must backup withhold on certain payments if you did not give your "
    "TIN to the payer. See Form W-9 for information on backup withholding. Include this amount on your income "
    "tax return as tax withheld.\r\n\r\n"
    "Box 5. Shows the portion of the amount in box 1a that may be eligible for the 20% qualified business income "
    "deduction under section 199A. See the instructions for Form 8995 and Form 8995-A.\r\n\r\n"
    "Box 6. Shows your share of expenses of a nonpublicly offered RIC, generally a nonpublicly offered mutual "
    "fund. This amount is included in box 1a.\r\n\r\n"
    "Box 7. Shows the foreign tax that you may be able to claim as a deduction or a credit on Form 1040 or "
    "1040-SR. See the Instructions for Form 1040.\r\n\r\n"
    "Box 8. This box should be left blank if a RIC reported the foreign tax shown in box 7.\r\n\r\n"
    "Boxes 9 and 10. Show cash and noncash liquidation distributions.\r\n\r\n"
    "Box 11. If the FATCA filing requirement box is checked, the payer is reporting on this Form 1099 to satisfy "
    "its account reporting requirement under chapter 4 of the Internal Revenue Code. You may also have a filing "
    "requirement. See the Instructions for Form 8938.\r\n\r\n"
    "Box 12. Shows exempt-interest dividends from a mutual fund or other RIC paid to you during the calendar "
    "year. See the Instructions for Form 1040 for where to report. This amount may be subject to backup "
    "withholding. See Box 4 above.\r\n\r\n"
    "Box 13. Shows exempt-interest dividends subject to the alternative minimum tax. This amount is included in "
    "box 12. See the Instructions for Form 6251.\r\n\r\n"
    "Boxes 14\x96" "16. State income tax withheld reporting boxes.\r\n\r\n"
    "Nominees. If this form includes amounts belonging to another person, you are considered a nominee "
    "recipient. You must file Form 1099-DIV (with a Form 1096) with the IRS for each of the other owners to show "
    "their share of the income, and you must furnish a Form 1099-DIV to each. A spouse is not required to file a "
    "nominee return to show amounts owned by the other spouse. See the current General Instructions for Certain "
    "Information Returns.\r\n\r\n"
    "Future developments. For the latest information about developments related to Form 1099-DIV and its "
    "instructions, such as legislation enacted after they were published, go to www.irs.gov/Form1099DIV.";

// The drawn 1099-DIV form, twice side by side as the 1099-MISC form: the same heading,
// payer and recipient blocks, then seven rows of three boxes (1a to 13, box 13 over two)
// and the state row of two lines (14 to 16). The right copy stands 4062 to the right of the left one.
constexpr Long DivRowTop = 3000, DivRowHeight = 290, DivStateTop = DivRowTop + 7 * DivRowHeight, DivBottom = 5400;

// Places the boxes by row and column instead of by single coordinates. The seven rows of 290 run
// from 3000 to 3000 + 7 * 290 = 5030, where the state row starts; it ends at 5400. Changing the
// row height moves the boxes, rules and state row together, but the bottom is a fixed number and
// has to be checked by hand.
BandLayout DivDrawn() {
  BandLayout b = DrawnFormBand(true);
  // Added to each x of Copy B to get its place on Copy 2, so the two copies cannot drift apart.
  const Long copy = 4062;
  // The year stands right of "Distributions", the longer line of this form's name.
  for (auto& f : b.copyFields)
    if (std::string(f.value) == "APH:Year") {
      // The shared band has already placed the year, so the field is found by name and moved on
      // both copies. If no field had that name, the loop would change nothing.
      f.xLeft = 3150;
      f.xRight = 3150 + copy;
    }
  // Each box: its column's number and caption at the left, the amount at the foot.
  const Long numberX[] = {354, 1656, 2969}, captionX[] = {490, 1792, 3115}, amountX[] = {417, 1688, 2917};
  struct Box {
    // Both count from 0, so box 2f, in the third row and the middle column, is {2, 1}.
    int row, column;
    // The value may be null for a box that gets no amount in the loop. caption2 must not be null:
    // its first character is read to see whether there is a second line, so "" means none.
    const char *number, *caption, *caption2, *value;
  };
  // Boxes 11 and 13 have a null value for different reasons: box 11 is a check box, and the amount
  // of box 13 is placed separately below because it does not stand in its caption's column.
  const Box boxes[] = {
      {0, 0, "1a", "Total ordinary dividends", "", "APH:Box1"},
      {0, 1, "1b", "Qualified dividends", "", "APH:Box1b"},
      {0, 2, "2a", "Total capital gain distr.", "", "APH:Box2"},
      {1, 0, "2b", "Unrecap. Sec. 1250 gain", "", "APH:Box2b"},
      {1, 1, "2c", "Section 1202 gain", "", "APH:Box2c"},
      {1, 2, "2d", "Collectibles (28%) gain", "", "APH:Box2d"},
      {2, 0, "2e", "Section 897 ordinary", "dividends", "APH:Box2e"},
      {2, 1, "2f", "Section 897 capital gain", "", "APH:Box2f"},
      {2, 2, "3", "Nondividend distributions", "", "APH:Box3"},
      {3, 0, "4", "Federal income tax withheld", "", "APH:Box4"},
      {3, 1, "5", "Section 199A dividends", "", "APH:Box5"},
      {3, 2, "6", "Investment expenses", "", "APH:Box6"},
      {4, 0, "7", "Foreign tax paid", "", "APH:Box7"},
      {4, 1, "8", "Foreign country or U.S.", "possession", "APH:Box8"},
      {4, 2, "9", "Cash liquidation", "distributions", "APH:Box9"},
      {5, 0, "10", "Noncash liquidation", "distributions", "APH:Box10"},
      {5, 1, "11", "FATCA filing", "requirement", nullptr},
      {5, 2, "12", "Exempt-interest dividends", "", "APH:Box12"},
      {6, 0, "13", "Specified private activity bond interest dividends", "", nullptr},
  };
  // Adds a number and a caption, and where there is one a second line and an amount, each with its
  // place on both copies.
  for (const auto& x : boxes) {
    // The box's top edge, from which its parts are measured. For box 2f it is 3000 + 2 * 290 =
    // 3580, so the number and caption stand at 3611 and the amount at 3765.
    const Long top = DivRowTop + x.row * DivRowHeight;
    b.captions.push_back({x.number, top + 31, numberX[x.column], numberX[x.column] + copy, 6, 700});
    b.captions.push_back({x.caption, top + 31, captionX[x.column], captionX[x.column] + copy, 6, 400});
    // The second line stands 81 below the first, still above the amount. For box 8 that is 4272,
    // with the amount at 4345.
    if (*x.caption2)
      b.captions.push_back({x.caption2, top + 112, captionX[x.column], captionX[x.column] + copy, 6, 400});
    if (x.value)
      b.copyFields.push_back({x.value, top + 185, amountX[x.column], amountX[x.column] + copy, "@n-19.2b", R});
  }
  // Box 13 spans two columns, its amount in the second.
  b.copyFields.push_back({"APH:Box13", DivRowTop + 6 * DivRowHeight + 185, amountX[1], amountX[1] + copy, "@n-19.2b", R});
  // Box 11's check box, left empty: nothing is reported under the FATCA rules here.
  for (const Long x : {2700L, 2700L + copy})
    b.rules.push_back({x, DivRowTop + 5 * DivRowHeight + 110, 110, 110, 10, true});
  // The state row: the state, the payer's state number and the state tax withheld, two
  // lines each.
  const struct {
    // Number and caption of the three state boxes; the position in the array is the column.
    const char *number, *caption;
  } state[] = {{"14", "State"}, {"15", "State identification no."}, {"16", "State tax withheld"}};
  // The captions stand once at the top of the state row and serve both lines of values below them.
  for (int c = 0; c < 3; ++c) {
    b.captions.push_back({state[c].number, DivStateTop + 31, numberX[c], numberX[c] + copy, 6, 700});
    b.captions.push_back({state[c].caption, DivStateTop + 31, captionX[c], captionX[c] + copy, 6, 400});
  }
  // The lines start at 5030 + 130 = 5160 and 5030 + 250 = 5280. With a height of 120 the first
  // ends where the second begins, and the second ends at 5400, exactly on the bottom rule, so
  // neither can grow without moving that rule.
  for (const auto& [value, y] : {std::pair{"a", DivStateTop + 130}, std::pair{"b", DivStateTop + 250}}) {
    // Made a string so that the comparisons below look at the letter and not at an address.
    const std::string v(value);
    b.copyFields.push_back({v == "a" ? "APH:Box14aString" : "APH:Box14bString", y, 417, 417 + copy, "@s10",
                            Align::Left, 1150, 120, 1150, 120});
    b.copyFields.push_back({v == "a" ? "APH:Box15aString" : "APH:Box15bString", y, 1708, 1708 + copy, "@s10",
                            Align::Left, 1150, 120, 1150, 120});
    // Boxes 14 and 15 print strings; this one is an amount, so it has a numeric picture and is
    // right-aligned.
    b.copyFields.push_back({v == "a" ? "APH:Box16a" : "APH:Box16b", y, 2917, 2917 + copy, "@n19.2b", R});
  }
  // Rules: the copies' frames, the heading's columns, the payer, id and recipient rows,
  // the box rows and their columns.
  for (const Long left : {302L, 302L + copy}) {
    // A horizontal rule is 3802 wide, so the first copy reaches from 302 to 4104 and the second
    // begins at 4364, leaving a gap between them.
    for (const Long y : {250L, 1000L, 1177L, 2000L, 2333L}) b.rules.push_back({left, y, 3802, 0});
    // The loop includes 7 because seven rows need eight lines; the last one, at 5030, is also the
    // top of the state row.
    for (int row = 0; row <= 7; ++row) b.rules.push_back({left, DivRowTop + row * DivRowHeight, 3802, 0});
    b.rules.push_back({left, DivBottom, 3802, 0});
    // The frame's sides, 5150 long, from the top rule at 250 to the bottom one at 5400.
    b.rules.push_back({left, 250, 0, DivBottom - 250});
    b.rules.push_back({left + 3802, 250, 0, DivBottom - 250});
    b.rules.push_back({left + 3281, 250, 0, 750});   // the OMB column
    b.rules.push_back({left + 2063, 250, 0, 750});   // the form's name
    b.rules.push_back({left + 3000, 1000, 0, 177});  // CORRECTED
    b.rules.push_back({left + 1917, 2000, 0, 333});  // the two ids
    // Three columns down to box 12, box 13 over two, three in the state row.
    b.rules.push_back({left + 1313, DivRowTop, 0, 6 * DivRowHeight});
    // Runs through all seven rows, one more than the first column's rule, which stops after six at
    // 4740 so that box 13 can spread over two columns. The rule here closes box 13 on its right.
    b.rules.push_back({left + 2594, DivRowTop, 0, DivStateTop - DivRowTop});
    // The first column's rule starts again below box 13, as the state row has three columns.
    b.rules.push_back({left + 1313, DivStateTop, 0, DivBottom - DivStateTop});
    b.rules.push_back({left + 2594, DivStateTop, 0, DivBottom - DivStateTop});
  }
  // Four title rows, where the 1099-MISC has two. The revision and calendar-year rows are given
  // size 5 and weight 400 to set them off from the form's name.
  const auto heading = DrawnHeadingCaptions(
      {"1099-DIV", "1545-0110", "No. 14415N", "Account number (see instructions)", "PAYER'S TIN", "RECIPIENT'S TIN",
       400,
       {{{"(Rev. January 2022)", 438, 2417, 6479, 5, 400}, NoticeLine},
        {{"Dividends and", 500, 2417, 6479, 10}, "furnished to the Internal Revenue Service. If you"},
        {{"Distributions", 636, 2417, 6479, 10}, "Internal"},
        {{"For calendar year", 854, 2417, 6479, 5, 400}, "Service"}}});
  // Inserted behind the box captions, which are already in the list; an assignment as in MiscDrawn
  // would throw them away.
  b.captions.insert(b.captions.end(), heading.begin(), heading.end());
  // Measured from the bottom rule, at 5410, and placed on Copy B alone, because that is the
  // recipient's copy.
  b.captions.push_back({"(keep for your records)", DivBottom + 10, 2875, no, 6, 400, R, 1229, 90});
  return b;
}

// The 1099-DIV allocation: the box codes and the fields they fill.
klv::rt::Decimal<11, 2>* DivBox(int box) { return HistoryBox(box, {1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 13}); }

// Starts from the 1099-MISC family for the spacing, the recipient lines and the two-up printing,
// then replaces what belongs to the 1099-DIV. The replacements must come after the call to
// MiscFamily, which sets the same members.
const FormLayout& DivForm() {
  static const FormLayout f = [] {
    auto& m = Module();
    FormLayout s = MiscFamily("Print1099Div", "1099-DIV Forms");
    // Without this the form would keep the type that MiscFamily sets and would pick the 1099-MISC
    // vendors.
    s.type = 4;
    s.detail = DivDetail();
    s.drawn = DivDrawn();
    s.instructions = MiscInstructions();  // the same band, the 1099-DIV texts
    // Fills the same two locals as the 1099-MISC form does, which is what lets both share one
    // instruction band.
    s.prepare = [](FormLocals& l) {
      l.Instructions1 = DivInstructions1;
      l.Instructions2 = DivInstructions2;
    };
    s.loadMessage = SheetLoadMessage("1099-Div", 2);
    // APH.Box14 has no number in DivBox, so the loop does not reach it and it is passed along to
    // be cleared.
    s.allocate = [] { AllocateToBox(DivBox, &APH.Box14); };
    // Fills the boxes that DivBox lists. Lettered boxes such as 1b and 2e are not in that list and
    // keep their values.
    s.sample = [](FormLocals& l) { SampleBoxes(DivBox, l); };
    // The reported amounts: total ordinary dividends (1a), total capital gain
    // distributions (2a), nondividend distributions (3), cash and noncash liquidation
    // distributions (9, 10) and exempt-interest dividends (12); the other boxes are parts of
    // these, withholding (4, summed apart) or expenses.
    s.amount = [] {
      // With 1000 in box 1a, of which 800 also stands in box 1b, the form reports 1000; adding 1b
      // would count the 800 twice.
      return Dec(APH.Box1) + Dec(APH.Box2) + Dec(APH.Box3) + Dec(APH.Box9) + Dec(APH.Box10) + Dec(APH.Box12);
    };
    // MiscFamily has already named the 1099-MISC counters. Leaving this call out would leave the
    // 1099-DIV run with those.
    s.Tally(m.DivCount, m.DivTotal, m.DivWithheld, m.DivPrinted);
    return s;
  }();
  return f;
}

}  // namespace

// The three entry points differ just in the layout they pass on; the printing itself is shared. A
// layout is built when its function is first called, so a form that is not printed costs nothing.
void Print1099Misc() { PrintForm1099(MiscForm()); }
// If an entry of Pre2020BoxCaptions no longer matches the current form, the exception comes out of
// this call before anything is printed.
void Print1099MiscPre2020() { PrintForm1099(MiscPre2020Form()); }
// Shares its spacing settings with the two 1099-MISC calls but keeps its own counts and totals.
void Print1099Div() { PrintForm1099(DivForm()); }

}  // namespace klvap::tax1099
