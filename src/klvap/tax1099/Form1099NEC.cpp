// Form 1099-NEC: three forms a sheet on pre-printed stock, or on blank paper the drawn
// form twice side by side (Copy B for the recipient, Copy 2 for the state return), two
// rows a page, optionally each followed by the recipient's instructions. Box 1 carries the
// vendor's amount for the year.
#include <string>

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

namespace {

// The agency's instructions to the recipient, in two columns (Windows-1252 text).
constexpr const char* NecInstructions1 =
    "Recipient\x92s taxpayer identification number (TIN). For your protection, this form may show only the last "
    "four digits of your TIN (social security number (SSN), individual taxpayer identification number (ITIN), "
    "adoption taxpayer identification number (ATIN), or employer identification number (EIN)). However, the "
    "payer has reported your complete TIN to the IRS.\r\n\r\n"
    "FATCA filing requirement. If the FATCA filing requirement box is checked, the payer is reporting on this "
    "Form 1099 to satisfy its account reporting requirement under chapter 4 of the Internal Revenue Code. You "
    "may also have a filing requirement. See the Instructions for Form 8938.\r\n\r\n"
    "Account number. May show an account or other unique number the payer assigned to distinguish your "
    "account.\r\n\r\n"
    "Box 1. Shows nonemployee compensation. If the amount in this box is self-employment (SE) income, report it "
    "on Schedule C or F (Form 1040) if a sole proprietor, or on Form 1065 and Schedule K-1 (Form 1065) if a "
    "partnership, and the recipient/partner completes Schedule SE (Form 1040). If you are not an employee of the "
    "payer and the amount in this box is not SE income (for example, it is income from a sporadic activity or a "
    "hobby), report this amount on the \x93Other income\x94 line of Schedule 1 (Form 1040). If you believe you "
    "are an employee and cannot get the payer to correct this form, report the amount shown in box 1 on the line "
    "for \x93Wages, salaries, tips, etc.\x94 of Form 1040.";

// The second column of the same text. In the Boxes 5 to 7 entry the literal is split right after
// the dash because a hex escape takes every hex digit that follows it: unsplit, the 7 would be
// read as part of the character code. Keep that split whenever a digit or a letter from a to f
// comes straight after an escape.
constexpr const char* NecInstructions2 =
    "You must also complete Form 8919 and attach it to your return. For more information, see Pub. 1779, "
    "Independent Contractor or Employee. If you are not an employee but the amount in this box is not SE income "
    "(for example, it is income from a sporadic activity or a hobby), report it as other income.\r\n\r\n"
    "Box 2. If checked, consumer products totaling $5,000 or more were sold to you for resale, on a buy-sell, a "
    "deposit-commission, or other basis. Generally, report any income from your sale of these products on "
    "Schedule C (Form 1040).\r\n\r\n"
    "Box 3. Reserved for future use.\r\n\r\n"
    "Box 4. Shows backup withholding. A payer must backup withhold on certain payments if you did not give your "
    "TIN to the payer. See Form W-9, Request for Taxpayer Identification Number and Certification, for "
    "information on backup withholding. Include this amount on your income tax return as tax withheld.\r\n\r\n"
    "Boxes 5\x96" "7. State income tax withheld reporting boxes.\r\n\r\n"
    "Future developments. For the latest information about developments related to Form 1099-NEC and its "
    "instructions, such as legislation enacted after they were published, go to www.irs.gov/Form1099NEC.";

// Each row gives the field, then x, y, width, height, picture and alignment. VendorName and
// VendorDBA have their own lines here and RecipientOne has none, so the recipient step fills just
// RecipientTwo and RecipientThree for this band.
BandLayout NecDetail() {
  return DetailBand(2932, {
      {"SYS:CompanyName", 865, 312, Natural, Natural, "@s40"},
      {"PayerOne", 865, 479},
      {"PayerTwo", 865, 646},
      {"PayerThree", 865, 812},
      {"TwoDigitTaxYear", 5800, 854, 281, 198, "@s2"},
      {"SYS:FedTaxID", 865, 1167, Natural, Natural, "@s12"},
      {"APV:FederalID", 2521, 1167, Natural, Natural, "@s15"},
      {"APH:Box1", 5302, 1167, 1021, Natural, "@n19.2b", Align::Right},
      {"APV:VendorName", 865, 1500},
      {"VendorDBA", 865, 1667},
      {"RecipientTwo", 865, 2000, Natural, Natural, "@s80"},
      {"APH:Box4", 5302, 2187, 1021, Natural, "@n19.2b", Align::Right},
      {"RecipientThree", 865, 2333, Natural, Natural, "@s80"},
      {"APH:Box16a", 3844, 2531, 1021, 198, "@n19.2b", Align::Right},
      {"APH:Box17a", 5135, 2531, 1021, Natural, "@s20"},
      {"APH:Box18a", 6656, 2531, 1021, 198, "@n19.2b", Align::Right},
      {"APV:CustomerAccount", 865, 2698, 2500, 198, "@s30"},
      {"APH:Box16b", 3844, 2698, 1021, 198, "@n19.2b", Align::Right},
      {"APH:Box17b", 5135, 2698, 1021, 198, "@s20"},
      {"APH:Box18b", 6656, 2698, 1021, 198, "@n19.2b", Align::Right},
  });
}

// Adds this form's boxes to the band from DrawnFormBand. Both copies are drawn in one pass: the
// right one repeats the left about 4063 further across, as with the frame edges at 302 and 4365.
// Moving anything on one copy means moving its twin as well.
BandLayout NecDrawn() {
  BandLayout b = DrawnFormBand(false);
  const Long N = Natural;
  // Here y comes first, then x on the left copy and x on the right, the reverse of the order in
  // NecDetail. Box1 prints at height 3198, at 417 and again at 4479. The fields named Box16, Box17
  // and Box18 land under the captions numbered 5, 6 and 7, with the a and b fields as two rows at
  // 3479 and 3635.
  const CopyField boxes[] = {
      {"APH:Box1", 3198, 417, 4479, "@n-19.2b", Align::Right},
      {"APH:Box4", 3198, 1719, 5750, "@n-19.2b", Align::Right},
      {"APH:Box16a", 3479, 417, 4479, "@n19.2b", Align::Right, N, N, 1052, 146},
      {"APH:Box17a", 3479, 1792, 5885, "@s20", Align::Left, 875, N, 875, 135},
      {"APH:Box18a", 3479, 2958, 7000, "@n19.2b", Align::Right, N, N, 1052, 146},
      {"APH:Box16b", 3635, 417, 4458, "@n19.2b", Align::Right, 1052, 146, 1052, 146},
      {"APH:Box17b", 3635, 1792, 5896, "@s20", Align::Left, 875, 146, 875, 146},
      {"APH:Box18b", 3635, 2958, 7000, "@n19.2b", Align::Right, 1052, 146, 1052, 146},
  };
  b.copyFields.insert(b.copyFields.end(), std::begin(boxes), std::end(boxes));
  // Horizontal rules are x, y, width and a zero height. The left frame runs from 302 for 3802,
  // ending at 4104, where its right-hand vertical stands.
  for (const Long y : {1000, 1177, 2000, 2333, 3000, 3344, 3854}) b.rules.push_back({302, y, 3802, 0});
  b.rules.push_back({302, 250, 3800, 0});
  for (const Long y : {250, 1000, 1177, 2000, 2333, 3000, 3344, 3854}) b.rules.push_back({4365, y, 3802, 0});
  // Verticals have zero width and a height that ends at a horizontal rule: the left edge starts at
  // 250 and runs 3604 to the bottom rule at 3854, and the divider at 2365 runs 750 to the rule at
  // 1000. If a horizontal rule moves, the heights of the verticals that meet it must change too.
  const RuleLine vertical[] = {{302, 250, 0, 3604},  {4104, 250, 0, 3604}, {2365, 250, 0, 750},
                               {3583, 250, 0, 750},  {3302, 1000, 0, 177}, {2219, 2000, 0, 333},
                               {1667, 3000, 0, 854}, {2948, 3000, 0, 854}, {4365, 250, 0, 3604},
                               {8167, 250, 0, 3600}, {6427, 250, 0, 750},  {7646, 250, 0, 750},
                               {7354, 1000, 0, 177}, {6281, 2000, 0, 333}, {5729, 3000, 0, 850},
                               {6958, 3000, 0, 850}};
  b.rules.insert(b.rules.end(), std::begin(vertical), std::end(vertical));
  // Given as the right-hand x, this leaves a caption off the second copy, so the line about
  // keeping for your records appears on the left one alone.
  const Long no = -1;
  const Align R = Align::Right;
  // This assigns the whole caption list, whereas fields and rules are appended, so it has to come
  // before the box captions are inserted or they would be lost.
  b.captions = DrawnHeadingCaptions(
      {"1099-NEC", "1545-0116", "No. 72590N", "Account number (optional)", "PAYER'S Federal identification number",
       "RECIPIENT's identification number", 700,
       {{{"Nonemployee", 469, 2417, 6479, 10}, "This is important tax information and is being"},
        {{"Compensation", 635, 2417, 6479, 10}, "are required to file a return, a negligence penalty"}}});
  const CaptionText boxCaptions[] = {
      {"1", 3031, 396, 4458, 6, 700, R},
      {"Nonemployee compensation", 3031, 490, 4552},
      {"4", 3031, 1698, 5823, 6, 700, R},
      {"Fed. inc. tax withheld", 3031, 1792, 5917},
      {"5", 3354, 396, 4458, 6, 700, R},
      {"State tax withheld", 3354, 490, 4552},
      {"6", 3354, 1698, 5823, 6, 700, R},
      {"State/Payer's state no.", 3354, 1792, 5917},
      {"7", 3354, 3000, 7062, 6, 700, R},
      {"State income", 3354, 3156, 7219},
      {"(keep for your records)", 3865, 2885, no, 6, 700, R, 1229, 135},
  };
  b.captions.insert(b.captions.end(), std::begin(boxCaptions), std::end(boxCaptions));
  return b;
}

// Two columns side by side: the first spans 490 to 3948 and the second starts at 4510. Both end at
// 5510, inside the band height of 5583, so longer text has little room to grow.
BandLayout NecInstructions() {
  BandLayout b;
  b.name = "INSTRUCTIONS";
  b.height = 5583;
  b.captions = {{"Instructions for Recipient", 365, 500, -1, 12, 700}};
  b.textBlocks = {{"LOC:Instructions1", 490, 625, 3458, 4885, "", Align::Left, 8},
                  {"LOC:Instructions2", 4510, 625, 3458, 4885, "", Align::Left, 8}};
  return b;
}

// The layout is built once, on the first call, and shared afterwards. Values that can change
// between runs or vendors are therefore read inside the lambdas, when they are called, and not
// while the layout is being built.
const FormLayout& NecForm() {
  static const FormLayout f = [] {
    auto& m = Module();
    FormLayout s;
    s.procedure = "Print1099NEC";
    s.title = "1099-NEC Forms";
    s.type = 3;
    s.payer = PayerBlock::Joined;
    s.detail = NecDetail();
    s.drawn = NecDrawn();
    s.instructions = NecInstructions();
    // The sheet count is given again to SheetLoadMessage below; change both together.
    s.perSheet = 3;
    s.spacesBefore = 8;
    s.spacesAfter = 0;
    s.printHeight = [] { return APL.LabelFormat.str(); };
    // The cast drops any fraction, so 12.75 becomes 12.
    s.spaceBetween = [] { return static_cast<Long>(APL.FPFrom.to_double()); };
    // Fills the locals that the text blocks in NecInstructions refer to by name.
    s.prepare = [](FormLocals& l) {
      l.Instructions1 = NecInstructions1;
      l.Instructions2 = NecInstructions2;
    };
    s.loadMessage = SheetLoadMessage("1099-NEC", 3);
    // Box1 is set here and read back by the amount step, so this must run first for the totals to
    // match the printed figure.
    s.allocate = [] { APH.Box1 = klv::rt::Dec(APH.Amount); };
    // Box1 and the company name are written to the shared records, because the bands print those
    // record fields directly; the other sample lines are form locals.
    s.sample = [](FormLocals& l) {
      APH.Box1 = 99999.99;
      SYS.CompanyName = "Company Name";
      l.PayerOne = "Company Address";
      l.PayerTwo = "Company City, ST  99999-9999";
      l.PayerThree = "(999) 999-9999";
      l.RecipientTwo = "Vendor Address";
      l.RecipientThree = "Vendor City, ST  99999-9999";
    };
    // A sample keeps the recipient lines already filled in above, hence the early return.
    s.recipient = [](FormLocals& l, bool blank, bool sample) {
      if (sample) return;
      const std::string a1 = clip(APV.Address.str()), a2 = clip(APV.Address2.str());
      // Pre-printed stock has one street line, so both address parts go into it, with a limit of
      // 80 to match the @s80 picture in NecDetail.
      if (!blank) {
        l.RecipientTwo = StreetOnPaper(a1, a2, "  ", 80);
        l.RecipientThree = RecipientCityLine(APV);
        return;
      }
      // The drawn form has three recipient lines. A DBA name takes the first, which leaves one for
      // the street, so both address parts share it.
      if (!clip(l.VendorDBA.str()).empty()) {
        l.RecipientOne = l.VendorDBA.str();
        // The 50 characters of the payer's line on Copy B: abbreviated as the payer's street is.
        l.RecipientTwo = StreetOnPaper(a1, a2, " ", 50);
      } else {
        // With no DBA name, each address part gets a line to itself: "12 Oak St" on the first and
        // "Suite 4" on the second.
        l.RecipientOne = APV.Address.str();
        l.RecipientTwo = APV.Address2.str();
      }
      l.RecipientThree = RecipientCityLine(APV);
    };
    s.amount = [] { return klv::rt::Dec(APH.Box1); };
    s.withheld = [] { return klv::rt::Dec(APH.Box4); };
    // Ties this form to its own four totals in the module, apart from the amount and withheld
    // readers above, which supply the figures for the current vendor.
    s.Tally(m.NecCount, m.NecTotal, m.NecWithheld, m.NecPrinted);
    return s;
  }();
  return f;
}

}  // namespace

// Supplies only the layout; the printing itself is done by PrintForm1099, which works through the
// steps set in NecForm.
void Print1099NEC() { PrintForm1099(NecForm()); }

}  // namespace klvap::tax1099
