#pragma once
// The 1099 form reports: one body shared by every form, driven by a table per form (its
// bands, the fields at their official positions, the drawn blank-paper form's rules and
// captions, the box allocation and the load messages). The body selects the tagged vendors
// of the form's type with a history row of the tax year that gets a form (something to
// report, and at or above the minimum or with federal income tax withheld:
// GetsReturn1099), sorts them, tells what paper to load, and prints one form per vendor on
// pre-printed stock (the data only, moved down by SPACE bands by the print height) or on
// blank paper (the form drawn with its data, then the recipient's instructions). It adds each form to the run's count and
// totals that Form 1096 prints afterwards.
//
// Values are named as the layouts name them ("SYS:CompanyName", "APH:Box1", "PayerOne",
// "VendorDBA" ...) and read from the record buffers and the run's locals when a band
// prints; the buffers are changed while printing (masking, name order, allocation, sample
// values) and put back when the run ends, never written.
#include <functional>
#include <string>
#include <initializer_list>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"
#include "platform/rt/value.hpp"

namespace klv::report {
class Report;
}
namespace previewkit {
class ReportRun;
}

namespace klvap::tax1099 {

using klv::rt::Long;

inline constexpr Long Natural = -2147483647 - 1;  // the control's natural size

enum class Align { Left, Right, Center };

// A value printed through a picture ("@s40", "@n19.2b").
struct FieldAt {
  const char* value;
  Long x, y, w = Natural, h = Natural;
  const char* picture = "@s50";
  Align align = Align::Left;
  int size = 0;    // points; 0: the band's font
  int weight = 0;  // 0: the band's weight
};

// A field on both copies of a drawn two-copy form (x < 0: not on that copy).
struct CopyField {
  const char* value;
  Long y, xLeft, xRight;
  const char* picture;
  Align align = Align::Left;
  Long wLeft = Natural, hLeft = Natural, wRight = Natural, hRight = Natural;
  int size = 0;
  int weight = 0;
  const char* pictureRight = nullptr;  // the right copy's picture when it differs
};

// A fixed text (x < 0: not on that copy).
struct CaptionText {
  const char* text;
  Long y, xLeft, xRight;
  int size = 6;
  int weight = 700;
  Align align = Align::Left;
  Long w = Natural, h = Natural;
};

// A rule or an outline box: (x, y, w, h), a width or height of 0 for a line.
struct RuleLine {
  Long x, y, w, h;
  Long thickness = 10;
  bool box = false;
};

struct BandLayout {
  std::string name;
  Long height = 0;
  int size = 10;
  int weight = 400;
  std::vector<FieldAt> fields;
  std::vector<CopyField> copyFields;
  std::vector<CaptionText> captions;
  std::vector<RuleLine> rules;
  // Word-wrapped text blocks: value name, (x, y, w, h), size.
  std::vector<FieldAt> textBlocks;
};

enum class PayerBlock { Joined, Stacked };

// The locals a form's values come from besides the record buffers.
struct FormLocals {
  klv::rt::Text<60> PayerOne, PayerTwo, PayerThree;  // a city of 40, its state and ZIP+4
  klv::rt::Text<50> RecipientOne;
  klv::rt::Text<80> RecipientTwo;
  klv::rt::Text<80> RecipientThree;  // the city line, with a foreign address's country
  klv::rt::Text<2> TwoDigitTaxYear;
  klv::rt::Text<50> VendorDBA;
  klv::rt::Text<1> Box7;
  klv::rt::Text<3000> Instructions1, Instructions2;
  // Form 1096.
  klv::rt::Short Count1099 = 0;
  klv::rt::Decimal<15, 2> Total1099;
  klv::rt::Text<20> Withheld1099;  // box 4 as written: "0.00", "1,234.50"
  klv::rt::Text<1> NecPrinted, MiscPrinted, IntPrinted, DivPrinted, FinalReturn;
};

// One form report.
struct FormLayout {
  std::string procedure;      // the error manager's procedure name ("Print1099NEC")
  std::string title;          // the preview's, print job's and PDF's title ("1099-NEC Forms")
  int type = 0;               // APV:Print1099 of its vendors
  PayerBlock payer = PayerBlock::Joined;
  BandLayout detail;            // pre-printed paper: data only
  BandLayout drawn;             // blank paper: the drawn form and its data (name empty: none)
  BandLayout instructions;      // blank paper with instructions (name empty: none)
  Long space = 94;            // SPACE's height
  int perSheet = 3;           // forms per pre-printed sheet
  int spacesBefore = 8;       // SPACE bands before a form that is not the first of its sheet
  int spacesAfter = 0;        // SPACE bands after a form that is not the last of its sheet
  bool accountOption = true;  // the options may hide the account number
  std::function<std::string()> printHeight;  // the setting naming the print height
  std::function<Long()> spaceBetween;        // the setting of the space between forms
  // Before the forms: instruction texts and other per-run settings of the bands.
  std::function<void(FormLocals&)> prepare;
  // The load message (title, text) for n vendors on pre-printed or blank paper.
  std::function<std::pair<std::string, std::string>(long n, bool blank)> loadMessage;
  // A real vendor's boxes from its history row (APH in the buffer).
  std::function<void()> allocate;
  // The sample form's placeholders (after the common ones).
  std::function<void(FormLocals&)> sample;
  // The recipient lines (of a real vendor, or of a sample form: `sample`).
  std::function<void(FormLocals&, bool blank, bool sample)> recipient;
  // Per form, before its band prints (line moves).
  std::function<void(FormLocals&, class FormRun&)> beforePrint;
  // What the form adds to the run's total and to its withholding total.
  std::function<klv::rt::Dec()> amount;
  std::function<klv::rt::Dec()> withheld;
  // The run's count, total, withholding total and mark.
  klv::rt::ULong* count = nullptr;
  klv::rt::Decimal<15, 2>* total = nullptr;
  klv::rt::Decimal<15, 2>* withheldTotal = nullptr;
  klv::rt::Text<1>* mark = nullptr;
  // The four of them at once.
  void Tally(klv::rt::ULong& c, klv::rt::Decimal<15, 2>& t, klv::rt::Decimal<15, 2>& w, klv::rt::Text<1>& m) {
    count = &c;
    total = &t;
    withheldTotal = &w;
    mark = &m;
  }
};

// The band a form prints, open to the form's own moves.
class FormRun {
 public:
  virtual ~FormRun() = default;
  // Moves every control of the band showing `value` to y.
  virtual void move(const std::string& band, const std::string& value, Long y) = 0;
};

// The variable a layout's value name stands for (throws std::logic_error when unknown).
klv::rt::Ref FormValue(const std::string& name, FormLocals& locals);

// Adds the band to the report: its fields, copy fields, captions, rules and text blocks.
void BuildBand(klv::report::Report& report, const BandLayout& band, FormLocals& locals);

// A form report's run in the report frame: driven by GLLIMITS (all forms print while the
// frame handles its first record; without one nothing prints), Arial 10 pt on a letter
// page with the report area (x, y, w, h), the bands `layout` adds, and `body` once. `title`
// names the preview, the print job and the PDF.
void RunFormReport(const std::string& procedure, const std::string& title, const std::string& pdfName, Long x, Long y, Long w, Long h,
                   const std::function<void(klv::report::Report&)>& layout,
                   const std::function<void(previewkit::ReportRun&)>& body);

// Instructions printed as fixed lines: a heading in bold with its text going on after it
// on the same line, or a line of text alone (heading "").
struct InstructionLine {
  const char* heading;
  const char* text;
};
template <std::size_t N>
void AddInstructionLines(BandLayout& band, const InstructionLine (&lines)[N], Long x, Long top, Long pitch, int size) {
  AddInstructionLines(band, lines, N, x, top, pitch, size);
}
void AddInstructionLines(BandLayout& band, const InstructionLine* lines, std::size_t n, Long x, Long top, Long pitch,
                         int size);

// Runs a form report in the report frame (driven by GLLIMITS, as every form report is).
void PrintForm1099(const FormLayout& form);

// The vendors that get a form of `type` for the module's year: the tagged vendors of that
// type with a history row of the year that gets a form by GetsReturn1099 (at or above
// SYS:MinimumAmount1099 when it is not zero, or with federal income tax withheld), sorted
// by id ("N") or by name. SYS and APL in their buffers.
struct QueuedVendor {
  klv::rt::ULong id = 0;
  std::string name;
};
std::vector<QueuedVendor> SelectVendors1099(int type, const std::string& printOrder);

// A street and its suite on one line of `width` characters, `gap` between them: as typed
// while they fit, else with the post office's usual abbreviations as the 1099 file has
// them, else the whole words of that which fit.
std::string StreetOnPaper(const std::string& street, const std::string& suite, const std::string& gap,
                          std::size_t width);

// "Smith;John" gives "John Smith"; a name without ";" or starting with it is unchanged.
std::string NameInOrder(const std::string& name);

// SPACE bands before the first form of a sheet: "Highest" 3 ... "Lowest" 7, else 0.
int PrintHeightSpaces(const std::string& setting);

// The payer's and the recipient's names on the pre-printed 1099-MISC stock (the 1099-DIV
// stock keeps its spacing): payer name, address lines and phone, the two ids (the
// recipient's `recipientIdWidth` wide) and the recipient's name, trade name and address.
std::vector<FieldAt> MiscStockNames(Long recipientIdWidth);

// The data band of a form on pre-printed stock ("DETAILBAND", `height` high) and its fields.
BandLayout DetailBand(Long height, std::vector<FieldAt> fields);

// The top of a drawn two-copy form (1099-MISC, 1099-NEC): year, account number, payer
// name and address (with the phone where the form has its line), the two ids and the
// recipient's lines.
std::vector<CopyField> DrawnFormNames(bool phone);
// The band of a drawn two-copy form ("PREFORMATTEDDETAIL", 5500 high, its texts 7-point
// bold) with those names.
BandLayout DrawnFormBand(bool phone);

// The heading of a drawn two-copy form (1099-MISC, 1099-NEC, 1099-DIV): the copy lines,
// the form's name and numbers, the notice to the recipient and the captions of the payer's
// and recipient's blocks, with what differs between the forms. The small captions print
// in `weight`; each title line is drawn after the heading line whose text `after` names.
struct HeadingLine {
  CaptionText caption;
  const char* after;
};
struct DrawnHeading {
  const char* form;         // "1099-MISC"
  const char* omb;          // the OMB number under "OMB No."
  const char* catalog;      // "No. 14425J"
  const char* account;      // the account number's caption
  const char* payerId;      // the payer's id caption
  const char* recipientId;  // the recipient's id caption
  int weight;
  std::vector<HeadingLine> title;  // the form's title lines beside its name
};
std::vector<CaptionText> DrawnHeadingCaptions(const DrawnHeading& h);

// The "load the forms" question of a form printed `perSheet` (2 or 3) a sheet on
// pre-printed stock, or 4-up on blank paper; `form` as the text names it ("1099-Misc").
std::function<std::pair<std::string, std::string>(long n, bool blank)> SheetLoadMessage(const char* form,
                                                                                         int perSheet);

// History box `n` (1 to 14) when `used` lists it, else nullptr: the boxes a form's
// allocation clears and fills.
klv::rt::Decimal<11, 2>* HistoryBox(int n, std::initializer_list<int> used);

// A form printed two a sheet on pre-printed stock under the stacked payer block (1099-MISC
// and its family, 1099-INT): two SPACE bands before a form that is not the first of its
// sheet, eight after one that is not the last, the recipient's name a line lower without a
// trade name and the street a line lower without a second street line, box 4 its
// withholding. The caller sets the bands, settings, messages and figures of its own.
FormLayout TwoUpForm(const char* procedure, const char* title, int type);

// The alignment sample's payer and recipient address lines.
void SampleNames(FormLocals& l);

// "1 vendor", "2 vendors".
std::string Counted(long n, const char* one, const char* many);

// The form reports (the frame's GLOBALRESPONSE answers). Each needs MOD:Year, DummyPrint,
// REPORTFILTER (the 1099 options row's id) and, for a real run, the vendors in TAGQUE.
void Print1099NEC();
void Print1099Misc();
void Print1099MiscPre2020();
void Print1099IntLaser();
void Print1099Div();
// Form 1096 for the letters of Module().Form1096Types, from the counts and totals left.
void Print1096();

}  // namespace klvap::tax1099
