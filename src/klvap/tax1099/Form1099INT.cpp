// Form 1099-INT: two forms a sheet on pre-printed stock, or on blank paper one self-mailer
// page a vendor (the drawn Copy B above, the recipient's instructions below). The
// vendor's amount goes into the box it names.
#include <algorithm>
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
using klv::rt::Dec;

// The layout's names in a namespace of their own: the library is compiled in batches.
namespace int_form {

// R, N and no keep the tables below short. N stands where a width or height is not given, and no
// (-1) fills the second x of a caption, because this form has no second copy beside the first.
const Align R = Align::Right;
const Long N = Natural, no = -1;

// The band carries values without captions or rules, as the stock already has them printed. A row
// gives x, then y, then width and height, so the company name stands at x 1125, y 354. Captions
// further down take y before x, which matters when a place is copied from one table to another.
// Box 7 prints from a string, because it holds a country and not an amount.
BandLayout IntDetail() {
  return DetailBand(4560, {
      {"SYS:CompanyName", 1125, 354, N, N, "@s40"},
      {"PayerOne", 1125, 521},
      {"PayerTwo", 1125, 687},
      {"PayerThree", 1125, 854},
      {"APH:Box1", 3698, 875, N, N, "@n19.2b", R},
      {"TwoDigitTaxYear", 6000, 875, 281, 198, "@s2"},
      {"SYS:Phone", 1125, 1021, N, N, "@s20"},
      {"APH:Box2", 5073, 1375, N, N, "@n19.2b", R},
      {"SYS:FedTaxID", 1125, 1875, N, N, "@s12"},
      {"APV:FederalID", 2781, 1875, N, N, "@s15"},
      {"APH:Box3", 5073, 1875, N, N, "@n19.2b", R},
      {"APV:VendorName", 1125, 2208},
      {"VendorDBA", 1125, 2385},
      {"APH:Box4", 3698, 2583, N, N, "@n19.2b", R},
      {"APH:Box5", 5073, 2583, N, N, "@n19.2b", R},
      {"APV:Address", 1125, 2698},
      {"APV:Address2", 1125, 2865},
      {"RecipientThree", 1125, 3198, N, N, "@s80"},
      {"APH:Box6", 3698, 3229, N, N, "@n19.2b", R},
      {"APH:Box7String", 5552, 3229, 1219, N, "@s20"},
      {"APH:Box8", 3698, 3885, N, N, "@n19.2b", R},
      {"APH:Box9", 5073, 3885, N, N, "@n19.2b", R},
      {"APL:ReportFormat", 5281, 4198, 542, 208, "@s2", R},
      {"APL:NameFrom", 5948, 4198, N, N, "@s20"},
      {"APV:CustomerAccount", 1354, 4271, 1896, 198, "@s20"},
  });
}

// A row is one printed line: a lead-in, then the text that follows it, which begins with a space
// so that the two don't run together. The lines are broken by hand to the column's width, so a
// longer sentence has to be broken again over the rows after it. A row of two empty strings keeps
// a blank line. The \x92 is the single-byte right quote of Windows-1252; the s after it is no hex
// digit, so the escape ends there.
constexpr InstructionLine IntLeft[] = {
    {"", "This may not be all taxable income. If you acquired a covered security at a"},
    {"", "premium, the payer may report the net amount of interest in box 1 or 8,"},
    {"", "or may report the gross amount and the premium in box 11."},
    {"", ""},
    {"", "If a payer reports a reduced amount of interest, it must tell you so. See"},
    {"", "the instructions for Schedule B (Form 1040) and Pub. 550 for how to"},
    {"", "report it."},
    {"", ""},
    {"", "Report interest from a personal account on Schedule B (Form 1040)."},
    {"", "Report interest from a trade or business on the schedule of that"},
    {"", "activity."},
    {"", ""},
    {"", ""},
    {"Recipient\x92s identification number.", " For your protection, this form"},
    {"", "may show only the last four digits of your taxpayer identification"},
    {"", "number. However, the payer has reported your complete number to"},
    {"", "the IRS."},
    {"", ""},
    {"", "FATCA filing requirement. If checked, the payer is reporting on this"},
    {"", "form to satisfy its chapter 4 account reporting requirement."},
    {"", ""},
    {"Box 1.", " Shows taxable interest paid to you during the calendar year by"},
    {"", "the payer. This does not include interest shown in box 3. May also"},
    {"", "show the total amount of the credits from clean renewable energy"},
    {"", "bonds, new clean renewable energy bonds, qualified energy"},
    {"", "conservation bonds, qualified zone academy bonds, qualified"},
    {"", "school construction bonds, and build America bonds that must be"},
    {"", "included in your interest income."},
    {"", ""},
    {"", "See the instructions above for a covered security acquired at a premium."},
    {"", ""},
    {"Box 2.", " Shows interest or principal forfeited because of early withdrawal"},
    {"", "of time savings. You may deduct this amount to figure your adjusted"},
    {"", "gross income on your income tax return."},
    {"", ""},
    {"Box 3.", " Shows interest on U.S. Savings Bonds, Treasury bills, Treasury"},
    {"", "bonds, and Treasury notes. This may or may not all be taxable. See"},
    {"", "Pub. 550. This interest is exempt from state and local income taxes."},
    {"", ""},
    {"Box 4.", " Shows backup withholding. Generally, a payer must backup"},
    {"", "withhold if you did not furnish your taxpayer identification number."},
    {"", "Include this amount on your income tax return as tax withheld."},
};

// The second column, with rows built like those of IntLeft. Its 37 rows begin at 5844 and stand
// 114 apart, so the last begins at 5844 + 36 * 114 = 9948, which leaves room above the page's end
// at 11000.
constexpr InstructionLine IntRight[] = {
    {"Box 5.", " Any amount shown is your share of investment expenses of a"},
    {"", "single-class REMIC. See Pub. 550."},
    {"", ""},
    {"", ""},
    {"Box 6.", " Shows foreign tax paid. You may be able to claim this tax as a"},
    {"", "deduction or a credit. See your tax return instructions."},
    {"Box 7.", " Shows the country or U.S. possession to which the foreign tax"},
    {"", "was paid."},
    {"Box 8.", " Shows tax-exempt interest paid to you during the calendar year"},
    {"", "by the payer. See how to report this amount in the instructions for"},
    {"", "Form 1040. This amount may be subject to backup withholding."},
    {"", ""},
    {"Box 9.", " Shows tax-exempt interest subject to the alternative minimum"},
    {"", "tax. This amount is included in box 8. See the Instructions for"},
    {"", "Form 6251."},
    {"Box 10.", " For a taxable or tax-exempt covered security, if you made"},
    {"", "an election to include market discount in income each year, shows"},
    {"", "the market discount that accrued on the debt instrument during"},
    {"", "the year while held by you. See Pub. 550 and the instructions for"},
    {"", "Schedule B (Form 1040)."},
    {"", ""},
    {"Box 11.", " For a taxable covered security (other than a U.S. Treasury"},
    {"", "obligation), shows the amount of premium amortization allocable"},
    {"", "to the interest payment(s), unless you notified the payer in writing"},
    {"", "that you did not want to amortize bond premium. If an amount is"},
    {"", "reported in this box, see the instructions for Schedule B (Form"},
    {"", "1040) to determine the net amount of interest includible in income."},
    {"", "See also the instructions above for a covered security acquired at"},
    {"", "a premium."},
    {"", ""},
    {"Box 12.", " Shows the CUSIP number of the bond for which tax-exempt"},
    {"", "interest is reported in box 8, if tax-exempt interest is reported in"},
    {"", "the aggregate for multiple bonds or accounts."},
    {"", ""},
    {"", ""},
    {"", ""},
    {"Box 13.", " State income tax withheld reporting boxes."},
};

// Builds the whole page as one band 11000 high: the values first, then the rules and captions that
// pre-printed stock would bring along, and last the instructions from 5635 down. Nothing here
// reads a record; the fields are named by strings, so the band can be built once and used for each
// vendor.
BandLayout IntSelfMailer() {
  BandLayout b;
  b.name = "SELFMAILER";
  b.height = 11000;
  // One picture for the amount boxes, so that a change of format reaches them together. It is a
  // string literal, so the pointer stays valid after this function returns.
  const char* amount = "@n-21.2b";
  b.fields = {
      {"SYS:CompanyName", 917, 646, N, N, "@s40"},
      {"APH:Year", 5542, 771, 979, N, "@n4", R, 24, 700},
      {"PayerOne", 917, 792},
      {"PayerTwo", 917, 937},
      {"PayerThree", 917, 1083},
      {"SYS:Phone", 917, 1229, N, N, "@s20"},
      {"APH:Box1", 4250, 1312, 1187, N, amount, R},
      {"APH:Box2", 5625, 1812, 1187, N, amount, R},
      {"SYS:FedTaxID", 917, 1990, N, N, "@s12"},
      {"APV:FederalID", 2615, 1990, N, N, "@s15"},
      {"APH:Box3", 5625, 2312, 1187, N, amount, R},
      {"APV:VendorName", 917, 2625},
      {"VendorDBA", 917, 2771},
      {"APH:Box4", 4250, 2812, 1187, N, amount, R},
      {"APH:Box5", 5625, 2812, 1187, N, amount, R},
      {"APV:Address", 917, 3104},
      {"APH:Box6", 4250, 3312, 1187, N, amount, R},
      {"APH:Box7String", 5646, 3312, 1167, N, "@s20"},
      {"RecipientThree", 917, 3625, N, N, "@s80"},
      {"APH:Box8", 4250, 3812, 1187, N, amount, R},
      {"APH:Box9", 5656, 3812, 1156, N, amount, R},
      {"APH:Box10", 4250, 4312, 1187, 198, amount, R},
      {"APH:Box11", 5656, 4312, 1156, 198, amount, R},
      {"APL:ReportFormat", 5594, 4646, 333, 208, "@s2"},
      {"APL:NameFrom", 5979, 4646, 896, 198, "@s20"},
      {"APV:CustomerAccount", 1354, 4729, 1896, N, "@s20"},
  };
  // A rule is x, y, width, height: {750, 500, 5750, 0} runs across from x 750 to 6500, and {750,
  // 500, 0, 4500} runs down from y 500 to 5000. The two rows with both sizes and a closing true
  // are frames. The small one is the check box left of CORRECTED, and the one at 4104, 2500
  // surrounds box 4, whose amount ends at 4250 + 1187 = 5437, inside the frame's right edge at
  // 5458.
  const RuleLine rules[] = {{750, 500, 5750, 0},  {4146, 1000, 1375, 0}, {4146, 1500, 3850, 0},
                            {750, 1802, 3400, 0}, {4146, 2000, 2750, 0}, {750, 2500, 6150, 0},
                            {4146, 3000, 2750, 0}, {4146, 3500, 2750, 0}, {4146, 4000, 2750, 0},
                            {750, 4500, 7250, 0}, {750, 5000, 7250, 0},  {750, 500, 0, 4500},
                            {4146, 500, 0, 4500}, {5500, 500, 0, 1000},  {6500, 500, 0, 1000},
                            {2396, 1802, 0, 700}, {5500, 2500, 0, 2500}, {6896, 1500, 0, 3500},
                            {5948, 4500, 0, 500},  {3406, 292, 170, 170, 6, true}, {4104, 2500, 1354, 490, 30, true}};
  // The array is local, so its rows are copied into the band before it goes out of scope.
  b.rules.assign(std::begin(rules), std::end(rules));
  // The captions: the titles in their sizes; the most of them 6-point (text, y, x); those
  // cut to a box (text, y, x, width; 135 high). All on Copy B alone, drawn from the top down.
  b.captions = {
      {"CORRECTED (if checked)", 312, 3656, no, 8, 400},
      {"Interest Income", 854, 6552, no, 14, 700},
      {"1099-INT", 1292, 5833, no, 10, 700},
      {"Copy B", 1552, 7021, no, 10, 700, R, 958, 208},
      {"For Recipient", 1896, 7021, no, 9, 700, R, 958, 208},
      {"1099-INT", 5010, 990, no, 10, 700},
      {"(keep for your records)", 5031, 2177, no, 8, 400},
      {"Instructions for Recipient", 5635, 510, no, 12, 700},
  };
  // Holds just what differs between the small captions. Size 6, weight 400 and the missing second
  // place are the same for the whole table and are added in the loop after it.
  const struct {
    const char* text;
    Long y, x;
  } lines[] = {
      {"Payer's RTN (optional)", 510, 4229},
      {"OMB No. 1545-0112", 510, 5594},
      {"PAYER'S name, street address, city, state, ZIP code, and telephone no.", 542, 812},
      {"1  Interest Income", 1031, 4208},
      {"Form", 1344, 5615},
      {"2  Early withdrawal penalty", 1531, 4208},
      {"PAYER'S federal identification number", 1854, 812},
      {"RECIPIENT'S identification number", 1854, 2500},
      {"3. Interest on U.S. Savings Bonds and Treas. obligations", 2031, 4208},
      {"RECIPIENT'S name", 2521, 812},
      {"4  Federal income tax withheld", 2521, 4208},
      {"5  Investment expenses", 2521, 5312},
      {"Street address (including apt. no.)", 3021, 812},
      {"6  Foreign tax paid", 3031, 4208},
      {"7  Foreign country or U.S.", 3031, 5573},
      {"City or town, state or province, country, and ZIP or foreign postal code", 3521, 812},
      {"10 Market discount", 3521, 4208},
      {"9  Specified private activity bond", 3521, 5573},
      {"interest", 3625, 5656},
      {"Account number (see instructions)", 4521, 802},
      {"Department of the Treasury - Internal Revenue Service", 5052, 5656},
      {"Form", 5062, 771},
  };
  // Passes y before x, as CaptionText expects; the table is laid out in the same order.
  for (const auto& c : lines) b.captions.push_back({c.text, c.y, c.x, no, 6, 400});
  // These captions also carry a width, because they stand in narrow boxes. "13 State", for
  // example, has 375 from x 5542 and so ends at 5917, before the rule at 5948.
  const struct {
    const char* text;
    Long y, x, w;
  } boxed[] = {
      {"possession", 3146, 5656, 448},
      {"12 Tax-exempt bond CUSIP no.", 4021, 4167, 760},
      {"11 Bond premium", 4021, 5542, 1333},
      {"12 Tax-exempt bond CUSIP no.", 4521, 4167, 1354},
      {"13 State", 4521, 5542, 375},
      {"14 State identification no.", 4521, 5687, 948},
      {"15 State tax withheld", 4521, 6948, 948},
  };
  // The width must be followed by the height, and the alignment must be spelled out before both,
  // since these members are filled by position.
  for (const auto& c : boxed) b.captions.push_back({c.text, c.y, c.x, no, 6, 400, Align::Left, c.w, 135});
  // Merges the three tables into one order, by row and then from left to right, so "Interest
  // Income" (854) comes between the payer caption (542) and the caption of box 1 (1031). Captions
  // at one and the same place would keep the order in which they were added. The dollar signs, the
  // notice and the instructions are added afterwards and stay behind the sorted part.
  std::stable_sort(b.captions.begin(), b.captions.end(), [](const CaptionText& p, const CaptionText& q) {
    return p.y != q.y ? p.y < q.y : p.xLeft < q.xLeft;
  });
  // The dollar signs at the left edge of the amount columns, one for each of the seven rows. A row
  // that moves in the field table needs its sign moved here too.
  for (const Long y : {1312, 1812, 2312, 2812, 3312, 3812, 4333}) b.captions.push_back({"$", y, 4198, no, 8, 400});
  // The signs of the right-hand boxes 5, 9 and 11. Box 7, at row 3312, gets none because it shows
  // a country. The pairs are x then y, the reverse of the caption's order, and the first one
  // spells out its type so that the bare braces after it can take the same type.
  for (const auto& [x, y] : {std::pair<Long, Long>{5542, 2812}, {5552, 3812}, {5542, 4333}})
    b.captions.push_back({"$", y, x, no, 8, 400});
  // One sentence broken by hand into fourteen lines, each with its own row, since the steps
  // between them are not even. A changed word may mean breaking the lines after it again.
  const std::pair<const char*, Long> notice[] = {
      {"This is important tax", 2448}, {"information and is", 2583}, {"being furnished to the", 2708},
      {"Internal Revenue", 2844},      {"Service. If you are", 2969}, {"required to file a", 3104},
      {" return, a negligence", 3219}, {" penalty or other", 3344},  {" sanction may be", 3458},
      {"imposed on you if", 3594},     {"this income is", 3719},     {"taxable and the IRS", 3833},
      {"determines that it has", 3958}, {"not been reported.", 4094}};
  // Right-aligned in a width of 1104 from x 6875, so the lines end at 7979, the same edge as "Copy
  // B" and "For Recipient" (7021 + 958) and just inside the rules that end at 8000.
  for (const auto& [text, y] : notice) b.captions.push_back({text, y, 6875, no, 7, 400, R, 1104, 146});
  // The 42 rows start at 5833, below the title at 5635, and stand 114 apart. The last begins at
  // 5833 + 41 * 114 = 10507, so only a few more would fit before the page ends at 11000.
  AddInstructionLines(b, IntLeft, 510, 5833, 114, 7);
  // The right column starts at x 4354 and 11 lower than the left one, so the rows of the two
  // columns do not line up exactly.
  AddInstructionLines(b, IntRight, 4354, 5844, 114, 7);
  return b;
}

// Turns a box number into a pointer to the history record's amount field, through which the
// allocation writes and the sum reads. The number 9 is not in the list, so code that needs box 9
// has to name APH.Box9 itself, as the sum below does.
klv::rt::Decimal<11, 2>* IntBox(int box) { return HistoryBox(box, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14}); }

// The layout is built at the first call and kept for the program's life. The hooks in it capture
// nothing and read APV, APH and APL when they are called, so the one stored layout serves
// whichever vendor and settings are current.
const FormLayout& IntForm() {
  static const FormLayout f = [] {
    // Taken by reference so that Tally below is handed the module's own counters and not those of
    // a copy.
    auto& m = Module();
    FormLayout s = TwoUpForm("Print1099IntLaser", "1099-INT Forms", 2);
    s.detail = IntDetail();
    s.drawn = IntSelfMailer();
    // The print height of this form is kept in APL.JobTo, while the 1099-MISC family uses
    // APL.JobFrom, so the two can be adjusted apart. The member's name says nothing of this use.
    s.printHeight = [] { return APL.JobTo.str(); };
    // The spacing is read from APL.RefTo, and the cast cuts off a fraction: 12.7 gives 12.
    s.spaceBetween = [] { return static_cast<Long>(APL.RefTo.to_double()); };
    // The n passed in counts vendors. Blank paper takes a page for each, so that message needs no
    // sheet count.
    s.loadMessage = [](long n, bool blank) -> std::pair<std::string, std::string> {
      if (blank)
        return {"Load Blank Paper", "The program will now 1099-Int Copy B forms for " +
                                        Counted(n, " vendor.", " vendors.") +
                                        "|Please load the printer with blank paper for this operation"};
      // Two vendors share a sheet, so the count is halved and rounded up: 5 vendors give (5 + 1) /
      // 2 = 3 forms, and 4 give 5 / 2 = 2 in whole numbers.
      return {"Load 1099-Int Forms", "The program will now print 1099-Int forms for " +
                                         Counted(n, " vendor.", " vendors.") +
                                         "|At two forms per page, this will require " +
                                         Counted((n + 1) / 2, " form.", " forms.")};
    };
    // Writes the amount into the named box and leaves the others as they are stored; unlike the
    // 1099-MISC allocation, nothing is cleared first. When IntBox gives null for the vendor's
    // code, the record stays as it was.
    s.allocate = [] {
      if (auto* box = IntBox(APV.Print1099Box)) *box = Dec(APH.Amount);
    };
    // The sample values go into the APH record's own fields, overwriting what was loaded there, so
    // a real vendor's amounts must be loaded again after a sample.
    s.sample = [](FormLocals& l) {
      for (auto* box : {&APH.Box1, &APH.Box2, &APH.Box3, &APH.Box4, &APH.Box5, &APH.Box6, &APH.Box7, &APH.Box8,
                        &APH.Box9})
        *box = 99999.99;
      SampleNames(l);
    };
    // The unnamed flag is the one for blank paper; both layouts take the same recipient lines, so
    // it is not needed here. For a sample the city line is left alone, as no real vendor is being
    // printed.
    s.recipient = [](FormLocals& l, bool, bool sample) {
      if (!sample) l.RecipientThree = RecipientCityLine(APV);
    };
    // The reported amounts: the fourteen amount boxes but box 4 (withholding, summed apart).
    s.amount = [] {
      // Box 4 is skipped, and box 9 is added after the loop because IntBox does not list it and
      // its result is dereferenced here without a test. Taking another number out of IntBox's list
      // therefore means a change here as well. With 100 in box 1, 24 in box 4 and 10 in box 9, the
      // sum is 110.
      Dec sum(0);
      for (int b = 1; b <= 14; ++b)
        if (b != 4 && b != 9) sum = sum + Dec(b == 7 ? APH.Box7 : *IntBox(b));
      return sum + Dec(APH.Box9);
    };
    // Names the module's counters for this form: vendors counted, amount reported, tax withheld
    // and forms printed.
    s.Tally(m.IntCount, m.IntTotal, m.IntWithheld, m.IntPrinted);
    return s;
  }();
  return f;
}

}  // namespace int_form

// The first call builds the layout; later calls in the same run reuse it.
void Print1099IntLaser() { PrintForm1099(int_form::IntForm()); }

}  // namespace klvap::tax1099
