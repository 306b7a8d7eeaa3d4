// The built-in lien waiver print run: dates and places in the waivers' wordings, the four
// paragraphs of each form composed from the merge fields, and one page per tagged waiver in
// every chosen type whose form style is built in.
#include "klvap/liens/PrintAPLienRelease.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "klvap/liens/LienModule.hpp"
#include "klvap/liens/LienTexts.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/EDITCURRENCY.hpp"

namespace klvap {

namespace {

using klv::rt::Long;
using T = LienTextId;

constexpr std::string_view kTabs = "\t\t\t\t\t";

// Drops the padding blanks at the end and keeps those at the front; the paragraphs use it where a
// text goes in as it was typed.
std::string lien_clipped(std::string_view s) { return klv::rt::clip(s); }
// Drops blanks at both ends. A text of nothing but blanks comes back empty, which is what the
// address and place helpers test to leave a part out.
std::string lien_trimmed(std::string_view s) {
  const auto a = s.find_first_not_of(' ');
  return a == std::string_view::npos ? std::string() : klv::rt::clip(s.substr(a));
}
std::string lien_text(T id) { return std::string(LienText(id)); }

// The size must equal the number of rows. A larger one would leave pairs of null pointers at the
// end, and LookupStateName would compare a code with null; a smaller one does not compile.
constexpr std::array<std::pair<const char*, const char*>, 66> kStates{{
    {"AL", "Alabama"},        {"AK", "Alaska"},         {"AZ", "Arizona"},
    {"AR", "Arkansas"},       {"CA", "California"},     {"CO", "Colorado"},
    {"CT", "Connecticut"},    {"DE", "Delaware"},       {"DC", "District of Columbia"},
    {"FL", "Florida"},        {"GA", "Georgia"},        {"HI", "Hawaii"},
    {"ID", "Idaho"},          {"IL", "Illinois"},       {"IN", "Indiana"},
    {"IA", "Iowa"},           {"KS", "Kansas"},         {"KY", "Kentucky"},
    {"LA", "Louisiana"},      {"ME", "Maine"},          {"MD", "Maryland"},
    {"MA", "Massachusetts"},  {"MI", "Michigan"},       {"MN", "Minnesota"},
    {"MS", "Mississippi"},    {"MO", "Missouri"},       {"MT", "Montana"},
    {"NE", "Nebraska"},       {"NV", "Nevada"},         {"NH", "New Hampshire"},
    {"NJ", "New Jersey"},     {"NM", "New Mexico"},     {"NY", "New York"},
    {"NC", "North Carolina"}, {"ND", "North Dakota"},   {"OH", "Ohio"},
    {"OK", "Oklahoma"},       {"OR", "Oregon"},         {"PA", "Pennsylvania"},
    {"PR", "Puerto Rico"},    {"RI", "Rhode Island"},   {"SC", "South Carolina"},
    {"SD", "South Dakota"},   {"TN", "Tennessee"},      {"TX", "Texas"},
    {"UT", "Utah"},           {"VT", "Vermont"},        {"VA", "Virginia"},
    {"WA", "Washington"},     {"WV", "West Virginia"},  {"WI", "Wisconsin"},
    {"WY", "Wyoming"},        {"OS", "Overseas"},       {"AB", "Alberta"},
    {"BC", "British Columbia"}, {"MB", "Manitoba"},     {"NB", "New Brunswick"},
    {"NL", "Newfoundland"},   {"NT", "Northwest Terr."}, {"NS", "Nova Scotia"},
    {"NU", "Nunavut"},        {"ON", "Ontario"},        {"PE", "Prince Edward Island"},
    {"QC", "Quebec"},         {"SK", "Saskatchewan"},   {"YT", "Yukon"},
}};

// The last two digits of a number, with a leading zero: 7 gives "07", and a year such as 2005
// gives "05". The date helpers below use it for day, month and the short year.
std::string two(Long n) {
  std::string s = std::to_string(n % 100);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

// Goes through the table from the top and compares exactly, so "nv" or a code with blanks around
// it finds nothing. An unknown code gives an empty name, which LienLocationPhrase answers by
// printing the code itself.
std::string LookupStateName(std::string_view code) {
  for (const auto& [c, name] : kStates)
    if (code == c) return name;
  return {};
}

// 5 March 2024 becomes "03/05/24". A date of zero or less stands for no date and gives an empty
// text, so the field on the form stays blank.
std::string LienDateShort(Long date) {
  if (date <= 0) return {};
  return two(klv::rt::month(date)) + "/" + two(klv::rt::day(date)) + "/" + two(klv::rt::year(date));
}

// As LienDateShort, but with the full year: "03/05/2024".
std::string LienDateLong(Long date) {
  if (date <= 0) return {};
  return two(klv::rt::month(date)) + "/" + two(klv::rt::day(date)) + "/" + std::to_string(klv::rt::year(date));
}

// Day first, with the month as a word: "05 Mar 2024". The test for an empty date has to come
// before the month is used, since the month less one is the index into the twelve names.
std::string LienDateWords(Long date) {
  static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (date <= 0) return {};
  return two(klv::rt::day(date)) + " " + kMonths[static_cast<std::size_t>(klv::rt::month(date) - 1)] + " " +
         std::to_string(klv::rt::year(date));
}

// The phrase begins with its own blank, so it can be put straight after the job name and adds
// nothing when city and state are both empty. "Reno", "NV", "Nevada" gives " located in Reno,
// Nevada"; without a state name it gives " located in Reno, NV"; without a city, " located in
// Nevada".
std::string LienLocationPhrase(std::string_view city, std::string_view state, std::string_view stateName) {
  const std::string c = lien_trimmed(city), s = lien_trimmed(state);
  if (c.empty() && s.empty()) return {};
  // The code stands in for a missing name. A name passed without a state code is not printed: with
  // a city the state part is skipped, and without one the phrase has already come back empty.
  const std::string name = lien_trimmed(stateName).empty() ? s : lien_trimmed(stateName);
  std::string phrase = " located in ";
  if (!c.empty()) {
    phrase += c;
    if (!s.empty()) phrase += ", " + name;
  } else {
    phrase += name;
  }
  return phrase;
}

// Gives three lines with the empty ones moved to the end, so an address without a second line
// leaves no gap in the middle of the form. With only address2 and a city, the result is address2,
// the city line, and an empty line.
std::array<std::string, 3> CompactLienAddress(std::string_view address1, std::string_view address2,
                                              std::string_view city, std::string_view state, std::string_view zip) {
  const std::string a1 = lien_clipped(address1), a2 = lien_clipped(address2);
  // The city decides whether this line exists: with a blank city, state and zip are left out too.
  // Otherwise it reads like "Reno, NV  89501", with two blanks before the zip.
  const std::string cityLine =
      lien_trimmed(city).empty() ? std::string() : lien_trimmed(city) + ", " + lien_trimmed(state) + "  " + lien_trimmed(zip);
  if (!a1.empty() && !a2.empty()) return {a1, a2, cityLine};
  if (!a1.empty()) return {a1, cityLine, ""};
  if (!a2.empty()) return {a2, cityLine, ""};
  return {cityLine, "", ""};
}

namespace {

// A sentence's close after a text: its full stop, unless the text ends with one of its own
// ("Harbor Ridge Builders, Inc.").
std::string closed(const std::string& text) { return !text.empty() && text.back() == '.' ? text : text + "."; }

}  // namespace

// Builds the texts that Para prints by index, so the index of a paragraph is tied to its place in
// the layout of the same form. The function reads nothing but its arguments and the fixed texts.
// Paragraphs a form does not set stay empty, as the last one of UnconditionalProgress1 does.
std::array<std::string, 4> ComposeLienParagraphs(LienForm form, const LienMerge& m) {
  const std::string payer = lien_clipped(m.payer);
  const std::string tabs(kTabs);
  std::array<std::string, 4> p{};
  switch (form) {
    case LienForm::ConditionalProgress1:
    case LienForm::ConditionalProgress2: {
      // The two progress forms share their second and fourth paragraphs and differ in the release
      // and coverage texts. The cut-off date is not part of these paragraphs; the layout prints it
      // on a line of its own between the second and the third.
      const bool one = form == LienForm::ConditionalProgress1;
      p[0] = lien_text(one ? T::ConditionalRelease : T::ConditionalReleaseJob) + tabs;
      p[1] = "To the following extent:  This release covers a progress payment for all labor, services, equipment or "
             "material furnished to the jobsite or to " +
             payer + tabs;
      p[2] = lien_text(one ? T::ConditionalCoverage : T::ConditionalCoverageCapital) + (one ? tabs : "");
      p[3] = lien_text(T::ProgressWarranty) + tabs;
      break;
    }
    // The disputed amount is not composed here: Conditional prints it as a field between the
    // second and third paragraphs. The two final forms differ here only in the tabs after the
    // third.
    case LienForm::ConditionalFinal1:
    case LienForm::ConditionalFinal2:
      p[0] = lien_text(T::ConditionalReleaseJob) + tabs;
      p[1] = "This release covers the final payment for all labor, services, equipment or material furnished to the "
             "jobsite or to " +
             closed(payer) + tabs;
      p[2] = "Before any recipient of this document relies on it, that person should verify evidence of payment to "
             "the undersigned.";
      if (form == LienForm::ConditionalFinal2) p[2] += tabs;
      p[3] = lien_text(T::FinalWarranty) + tabs;
      break;
    case LienForm::UnconditionalProgress1:
      // The amount is inside the sentence on this form, so its layout has no separate amount
      // field. The paragraph stops at "furnished to" because the payer's name and address lines
      // are printed right below it.
      p[0] = "The undersigned has been paid and has received a payment in the sum of " + lien_clipped(m.amount) +
             " for labor, services, " + "equipment or material furnished to" + tabs;
      p[1] = lien_text(T::UnconditionalProgressRelease) + LienDateShort(m.cutoff) +
             " only and does not cover any retentions retained before " +
             "or after release date or items furnished after release date." + std::string(67, ' ') + ".";
      p[2] = lien_text(T::UnconditionalProgressNote);
      break;
    // The amount, payer and address are printed by the layout above these paragraphs, and all four
    // follow the job's address. The cut-off date has the four-digit year here, where
    // UnconditionalProgress1 uses two digits.
    case LienForm::UnconditionalProgress2:
      p[0] = lien_text(T::UnconditionalProgressRelease2) + tabs;
      p[1] = "This release covers a progress payment for all labor, services, equipment or materials furnished to the "
             "job site or to " +
             payer + " through " + LienDateLong(m.cutoff) + " only and does not cover any " +
             "retention pending, modifications and changes or items furnished after that date." + tabs;
      p[2] = lien_text(T::UnconditionalProgressWarranty) + tabs;
      p[3] = "NOTICE:  THIS DOCUMENT WAIVES RIGHTS UNCONDITIONALLY AND STATES THAT YOU HAVE BEEN PAID FOR GIVING UP "
             "THOSE RIGHTS.  THIS DOCUMENT IS ENFORCEABLE AGAINST YOU IF YOU SIGN IT, EVEN IF YOU HAVE NOT BEEN PAID.  "
             "IF YOU HAVE NOT BEEN PAID, USE A CONDITIONAL RELEASE FORM." +
             tabs;
      break;
    case LienForm::UnconditionalFinal1: {
      // The job name is trimmed at both ends because it is placed in the middle of a sentence,
      // directly before the location phrase.
      const std::string job = lien_trimmed(m.job_name);
      std::string first =
          "Acknowledges receipt of payment in the amount of IN FULL for labor, services, equipment and/or material "
          "furnished to the property known and described as: " +
          job + LienLocationPhrase(m.job_city, m.job_state, m.state_name) + " and does hereby release " + payer;
      // Address, second address, city, state and zip follow the payer's name, each with a comma in
      // front; blank parts are passed over so that no doubled commas appear.
      for (const std::string& part : m.payer_parts)
        if (!lien_trimmed(part).empty()) first += ", " + lien_clipped(part);
      first += " pro tanto any mechanic's lien, stop notice, claims ";
      first += "and/or demands for or on account of labor, services, equipment and/or materials furnished ";
      first += "by the undersigned up to and including " + LienDateWords(m.cutoff) + " purchased by " + payer +
               " for use in, or on the " + job + " property." + std::string(7, '\t');
      p[0] = std::move(first);
      p[1] = lien_text(T::UnconditionalFinalBond) + lien_clipped(m.job_name) + " project." + tabs;
      break;
    }
    // The first paragraph is printed above the payer's lines and the other three below the job's
    // address, unlike UnconditionalProgress2. The disputed amount is part of the second paragraph,
    // and closed() keeps its sentence from ending in two full stops.
    case LienForm::UnconditionalFinal2:
      p[0] = "The undersigned has been paid in full for all labor, services, equipment or material furnished to the "
             "job site or to:" +
             tabs;
      p[1] = lien_text(T::UnconditionalFinalRelease) + closed(lien_clipped(m.disputed)) + tabs;
      p[2] = lien_text(T::UnconditionalFinalWarranty);
      p[3] = "NOTICE:  THIS DOCUMENT WAIVES RIGHTS UNCONDITIONALLY AND STATES THAT YOU HAVE BEEN PAID FOR GIVING UP "
             "THOSE RIGHTS.  THIS DOCUMENT IS ENFORCEABLE AGAINST YOU IF YOU SIGN IT, EVEN IF YOU HAVE NOT BEEN PAID.  "
             "IF YOU HAVE NOT BEEN PAID, USE A CONDITIONAL RELEASE FORM." +
             tabs;
      break;
  }
  // Each paragraph is held to 2000 characters. The cut takes the end, so the closing tabs go
  // before any of the wording does.
  for (auto& s : p)
    if (s.size() > 2000) s.resize(2000);
  return p;
}

namespace {

using namespace klvdata;
using klv::report::DEFAULT_SIZE;
using klv::report::Font;

const Font kLienTitle{"Arial", 12, 700};
const Font kLienBold{"Arial", 10, 700};
const Font kItalic{"Arial", 10, 400, true};

}  // namespace

namespace detail {

using namespace klvdata;
using klv::report::DEFAULT_SIZE;
using klv::report::Font;

// Holds the merged values of one waiver at a time. Layout builds the bands once, with callbacks
// that read these members when a band is printed; Start reads the company, and Load refills the
// members before each print. The object therefore has to outlive the report it laid out, and must
// not be moved or copied once Layout has run, as the callbacks hold its address.
class LienRelease {
  // LienReleaseForms calls Layout, Start and Load directly, without Run and its print job.
  friend class klvap::LienReleaseForms;

 public:
  // Describes the print job to RunReport: the records of APLIMITS drive it, and the tagged waivers
  // are read inside Pass rather than as the report's own records.
  void Run() {
    previewkit::ReportDefinition d;
    d.procedure = "PrintAPLienRelease";
    d.primary = &APLIMITS;
    d.primary_name = "APLimits";
    d.drive = previewkit::Drive::EachRecord;
    // Only rows with this report name count as records. Each one makes Pass print the whole set of
    // tagged waivers, so two such rows would print it twice.
    d.valid = [] { return APL.Report.clipped() == "Lien Waivers"; };
    d.pdf = previewkit::PdfStyle::Asking;
    d.pdf_name = "Lien Release.pdf";
    d.export_button = false;
    d.notice = previewkit::Notice::CountedPreview;
    d.counted = &APLIEN;
    d.user_font = false;
    d.colours = false;
    d.layout = [this](previewkit::ReportRun& run) { Layout(run.report); };
    d.start = [this](previewkit::ReportRun& run) { Start(run.run_date); };
    d.record = [this](previewkit::ReportRun& run) { Pass(run); };
    klvap::RunReport(d);
  }

 private:
  // The merge fields of the waiver loaded last. Some are printed as fields by themselves; the rest
  // reach the page through the paragraphs.
  LienMerge m_;
  std::array<std::string, 4> para_{};
  // The payer's address and the job's address, each already closed up by CompactLienAddress.
  std::array<std::string, 3> line_{}, job_{};
  std::string jobName_, jobId_, waiverDate_;
  Long cutoff_ = 0, runDate_ = 0;
  // The company's own name and address, read once by Start. Load takes them as the payer of a
  // vendor waiver and the name as the payee of a customer waiver.
  std::string company_, address1_, address2_, city_, state_, zip_;

  using Use = std::function<std::string()>;
  // For wording that is the same on each waiver: the text is fixed when the band is built. Values
  // that change go through Field or Para.
  static void Text(klv::report::Band& b, Long x, Long y, std::string t, const Font* f = nullptr) {
    auto& c = b.add(klv::report::text_control("", x, y, DEFAULT_SIZE, DEFAULT_SIZE, std::move(t)));
    if (f) c.with_font(*f);
  }
  // The value is asked for when the band is printed, not when it is laid out; the text handed to
  // the callback is ignored.
  static void Field(klv::report::Band& b, Long x, Long y, Long width, Use use) {
    b.add(klv::report::string_control("", x, y, width, DEFAULT_SIZE, "",
                                      [use = std::move(use)](const std::string&) { return use(); }));
  }
  // n is the index into the four composed paragraphs, from 0 to 3. The text is fetched at print
  // time, so one laid-out box serves waiver after waiver.
  void Para(klv::report::Band& b, Long y, int n, Long height, Long width = 5990) {
    b.add(klv::report::text_box("", 0, y, width, height, [this, n](const std::string&) { return para_[n]; }));
  }
  // Widens and centres the control that Text has just added, found as the last one in the band;
  // nothing may be added between the two steps.
  void Title(klv::report::Band& b, Long y, std::string t) {
    Text(b, 0, y, std::move(t), &kLienTitle);
    b.controls.back().width = 6000;
    b.controls.back().center();
  }
  klv::report::Band& NewBand(klv::report::Report& r, const std::string& name, Long height) {
    auto& b = r.add_band(name, height);
    b.width = 6000;
    b.fixed_height = true;
    return b;
  }
  // Keeps a pointer to the string, not its value, so that the current waiver is printed. The
  // string must be a member of this object, never a local. With n at 40, a name of 45 characters
  // loses its last five.
  Use Cut(const std::string* s, std::size_t n) const {
    return [s, n] { return s->substr(0, std::min(n, s->size())); };
  }
  void JobLines(klv::report::Band& b, Long y, Long step) {
    for (int i = 0; i < 3; ++i) Field(b, 1100, y + i * step, 4900, [this, i] { return job_[static_cast<std::size_t>(i)]; });
  }
  // `y` places the payer's name, and `ys` the three address lines as positions in the band, not as
  // distances from the name.
  void PayerLines(klv::report::Band& b, Long x, Long y, const std::array<Long, 3>& ys) {
    Field(b, x, y, 4000, Cut(&m_.payer, 40));
    for (int i = 0; i < 3; ++i)
      Field(b, x, ys[static_cast<std::size_t>(i)], 4900, [this, i] { return line_[static_cast<std::size_t>(i)]; });
  }
  // The signature block at `at` (+ `y`): date, company (a line to fill, or the payee at
  // `payeeX` after `company`), name, signature (`signature`) and title.
  void Signatures(klv::report::Band& b, Long y, const std::array<Long, 5>& at, bool companyLine, Long payeeX,
                  const char* company = "COMPANY:",
                  const char* signature = "SIGNATURE: __________________________________") {
    // `at` runs from top to bottom: date, company, name, signature, title. `y` moves the whole
    // block.
    Text(b, 0, at[0] + y, "DATE: _______________________________________");
    if (companyLine) {
      Text(b, 0, at[1] + y, "COMPANY:   __________________________________");
    } else {
      Text(b, 0, at[1] + y, company);
      Field(b, payeeX, at[1] + y, 5000, Cut(&m_.payee, 50));
    }
    Text(b, 0, at[2] + y, "NAME:  ______________________________________");
    Text(b, 0, at[3] + y, signature);
    Text(b, 0, at[4] + y, "TITLE: _______________________________________");
  }

  // Lays out four of the eight forms: `final` chooses the final or progress wording and `form` the
  // style, 1 or 2. The conditions on the positions keep each form's own spacing, so a shift for
  // one form should not be made in a number the others share.
  void Conditional(klv::report::Report& r, const std::string& name, bool final, int form) {
    auto& b = NewBand(r, name, 7750);
    Title(b, 10, final ? "CONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT" : "CONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT");
    Text(b, 0, 590, "PROJECT:", &kLienBold);
    Field(b, 1100, 590, 4900, [this] { return jobName_; });
    Text(b, 0, 820, "JOB NUMBER:", &kLienBold);
    Field(b, 1100, 820, 1000, [this] { return jobId_; });
    Text(b, 0, 1160, "On receipt by the undersigned of a check from");
    // The name starts where the sentence before it ends and takes the rest of the 6000 wide band:
    // 3130 on the final forms, 3030 on the progress forms.
    const Long payerX = final ? 2870 : 2970;
    Field(b, payerX, 1160, 6000 - payerX, Cut(&m_.payer, final || form == 2 ? 40 : 50));
    Text(b, 0, 1440, "In the sum of:");
    Field(b, 1100, 1440, 2500, [this] { return m_.amount; });
    Text(b, 0, 1670, "Payable to:");
    Field(b, 1100, 1670, 4900, Cut(&m_.payee, 200));
    Para(b, 1960, 0, form == 1 && !final ? 930 : 820);
    // The job name, the words "located at:" and the job's address hang on this one position. For
    // the first progress form it is 2870, which puts the address lines at 3030, 3200 and 3370.
    const Long jobY = final ? 2950 : (form == 1 ? 2870 : 2910);
    Field(b, 1100, jobY, 4900, [this] { return jobName_; });
    Text(b, 0, jobY + 160, "located at:");
    JobLines(b, jobY + 160, 170);
    // On a progress form the second paragraph ends at the payer's name, and the cut-off date on
    // the next line completes its sentence.
    if (!final) {
      Para(b, 3590, 1, 450);
      Text(b, 0, form == 1 ? 4060 : 4120, form == 1 ? "through the date of:" : "Through the date of:");
      Field(b, form == 1 ? 1520 : 1420, form == 1 ? 4060 : 4120, 1000, [this] { return LienDateShort(cutoff_); });
      Para(b, form == 1 ? 4370 : 4430, 2, 520);
      Para(b, form == 1 ? 4850 : 4990, 3, 790);
      // The first style prints a company line to be filled in by hand; the second prints the payee
      // there, and for that one alone the position 970 matters.
      Signatures(b, 0, {form == 1 ? 5890 : 5900, 6260, 6620, 6970, 7320}, form == 1, 970);
    } else {
      Para(b, form == 1 ? 3730 : 3590, 1, 450);
      Text(b, 0, form == 1 ? 4220 : 4120,
           form == 1 ? "Except for disputed claims in the amount of:" : "Except for disputed claims in the amount of: ");
      Field(b, form == 1 ? 2810 : 2970, form == 1 ? 4220 : 4120, 2500, [this] { return m_.disputed; });
      Para(b, form == 1 ? 4510 : 4430, 2, 450);
      Para(b, form == 1 ? 5010 : 4900, 3, 790);
      Signatures(b, 0, {5910, 6260, 6620, 6970, 7320}, form == 1, 870);
    }
  }

  // Lays out the second style of both unconditional types. The paragraph indexes differ by type:
  // on the progress form paragraphs 0 to 3 follow the job's address, while on the final form
  // paragraph 0 stands above the payer and 1 to 3 below the address.
  void UnconditionalTwo(klv::report::Report& r, const std::string& name, bool final) {
    auto& b = NewBand(r, name, 7750);
    Title(b, 10, final ? "UNCONDITIONAL WAIVER AND RELEASE ON FINAL PAYMENT" : "UNCONDITIONAL WAIVER AND RELEASE ON PROGRESS PAYMENT");
    Text(b, 0, 590, "PROJECT:", &kLienBold);
    Field(b, 1100, 590, 4900, [this] { return jobName_; });
    Text(b, 0, 820, "JOB NUMBER:", &kLienBold);
    Field(b, 1100, 820, 1000, [this] { return jobId_; });
    if (!final) {
      Text(b, 0, 1160, "The undersigned has been paid and received Progress Payment in the sum of ");
      // The amount takes what is left of the line, 4890 plus 1110 making the full 6000.
      Field(b, 4890, 1160, 1110, [this] { return m_.amount; });
      Text(b, 0, 1320, "for all labor, services, equipment or material furnished to the job site or to:");
    } else {
      Para(b, 1150, 0, 330);
    }
    PayerLines(b, 1100, 1590, {1760, 1930, 2080});
    Text(b, 0, 2500, "on the job site of:");
    Field(b, 1100, 2500, 4900, [this] { return jobName_; });
    Text(b, 0, 2670, "located at:");
    JobLines(b, 2670, 165);
    if (!final) {
      Para(b, 3320, 0, 780);
      Para(b, 4040, 1, 650);
      Para(b, 4620, 2, 710);
      Signatures(b, 0, {5460, 5780, 6100, 6430, 6750}, false, 920, "COMPANY: ",
                 "SIGNATURE: _________________________________");
      Para(b, 7040, 3, 660);
    } else {
      Para(b, 3320, 1, 830);
      Para(b, 4210, 2, 970);
      Signatures(b, 0, {5150, 5460, 5720, 6030, 6340}, false, 840, "COMPANY: ");
      Text(b, 0, 6660, "FINAL PAYMENT AMOUNT:", &kLienTitle);
      Field(b, 2280, 6660, 2500, [this] { return m_.amount; });
      Para(b, 7080, 3, 660);
    }
  }

  // Adds the eight waiver bands and the notary band. Nothing is read from the files here; the
  // callbacks wait for Load. The band names are a contract with Pass, which puts them together
  // from a family name and the style number, so a renamed band must be renamed there as well.
  void Layout(klv::report::Report& r) {
    r.x = 1250;
    r.y = 500;
    r.width = 6000;
    r.height = 10000;
    r.font = Font{"Arial", 10, 400};
    r.title = "Lien Waivers";
    Conditional(r, "ConditionalProgress1", false, 1);
    Conditional(r, "ConditionalProgress2", false, 2);
    Conditional(r, "ConditionalFinal1", true, 1);
    Conditional(r, "ConditionalFinal2", true, 2);

    // The first style of each unconditional type is laid out by itself, since its order of parts
    // is shared with no other form. This one has a waiver date at the top and uses paragraphs 0 to
    // 2.
    auto& up = NewBand(r, "UnconditionalProgress1", 7750);
    Title(up, 0, "UNCONDITIONAL WAIVER AND RELEASE UPON PAYMENT");
    Text(up, 0, 510, "Date:");
    Field(up, 430, 510, 1000, [this] { return waiverDate_; });
    Text(up, 0, 800, "To:");
    Field(up, 430, 800, 5570, Cut(&m_.payee, 200));
    Para(up, 1170, 0, 650);
    PayerLines(up, 430, 1810, {1990, 2170, 2340});
    Text(up, 0, 2760, "For job located at:");
    Field(up, 430, 3020, 5570, [this] { return jobName_; });
    for (int i = 0; i < 3; ++i)
      Field(up, 430, 3200 + i * 175, 5570, [this, i] { return job_[static_cast<std::size_t>(i)]; });
    Para(up, 3950, 1, 1430, 6000);
    Text(up, 0, 5370, "Dated this _________ day of ____________________,  ______________");
    Field(up, 0, 5660, 6000, Cut(&m_.payee, 50));
    Text(up, 0, 5950, "By:___________________________________  Name:________________________");
    Text(up, 0, 6340, "**Lien Waivers need to be returned before next payment will be processed.");
    Para(up, 6710, 2, 1030);

    UnconditionalTwo(r, "UnconditionalProgress2", false);

    // Uses paragraphs 0 and 1 only. The payer, the job's place and the cut-off date are all inside
    // paragraph 0, so there are no payer or job lines on this form.
    auto& uf = NewBand(r, "UnconditionalFinal1", 7750);
    Title(uf, 0, "FINAL AND UNCONDITIONAL RELEASE OF LABOR, SERVICES,");
    Title(uf, 210, "EQUIPMENT AND/OR MATERIAL");
    Text(uf, 0, 730, "Date:");
    Field(uf, 440, 730, 1000, [this] { return waiverDate_; });
    Field(uf, 0, 1040, 6000, Cut(&m_.payee, 50));
    Text(uf, 0, 1280, "(Material Vendor or Equipment Supplier)");
    Para(uf, 1670, 0, 1190, 6000);
    Para(uf, 2850, 1, 940, 6000);
    Field(uf, 0, 4000, 6000, Cut(&m_.payee, 50));
    Text(uf, 0, 4230, "(Material Vendor or Equipment Supplier of subcontractor)");
    Text(uf, 0, 4720, "Name:__________________________________", &kLienBold);
    Text(uf, 0, 5090, "Signature:_____________________________", &kLienBold);
    Text(uf, 0, 5460, "Title:___________________________________", &kLienBold);
    Text(uf, 0, 5820, "Dated:___________________________________", &kLienBold);

    UnconditionalTwo(r, "UnconditionalFinal2", true);

    // Printed after a waiver when the notary option is on. The two heights, 7750 and 2125, add up
    // to 9875, which fits the report height of 10000; a taller band here or above would no longer
    // leave room for both.
    auto& n = NewBand(r, "Notary", 2125);
    n.x = 10;
    Text(n, 0, 30, "Notary Public Acknowledgment", &kLienTitle);
    Text(n, 0, 590, "____________________");
    Text(n, 1690, 590, "____________________");
    Text(n, 0, 760, "State of", &kItalic);
    Text(n, 1690, 760, "County of", &kItalic);
    Text(n, 0, 1010, "I hereby certify that _______________________________ (Name) appeared before me on");
    Text(n, 0, 1260, "this __________ day of ____________________, 20______, and signed this form in my presence.");
    Text(n, 0, 1700, "_________________________________________________");
    Text(n, 3800, 1700, "__________________________");
    Text(n, 0, 1870, "Notary Public Signature", &kItalic);
    Text(n, 3800, 1870, "My Commission Expires (Date)", &kItalic);
  }

  // Has to run before the first Load, which copies the company's name and address from these
  // members.
  void Start(Long runDate) {
    SYSTEMS.clear();
    // Takes the first record of SYSTEMS. When there is none, the buffer is cleared so that the
    // company fields come out blank instead of holding something read earlier.
    if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) SYSTEMS.clear();
    company_ = SYS.CompanyName.clipped();
    address1_ = SYS.Address1.clipped();
    address2_ = SYS.Address2.clipped();
    city_ = SYS.City.clipped().substr(0, 20);
    state_ = SYS.State.clipped();
    zip_ = SYS.Zip.clipped();
    // A run date of zero or less means none was given, and today's date is used.
    runDate_ = runDate > 0 ? runDate : klv::rt::today();
  }

  // One pass per "Lien Waivers" row: the chosen types in the order CP, CF, UP, UF.
  void Pass(previewkit::ReportRun& run) {
    // Indexed by the number of the LienType, so the order of the names must follow that of the
    // type's values.
    static constexpr std::array<const char*, 4> kFamily{"ConditionalProgress", "ConditionalFinal",
                                                        "UnconditionalProgress", "UnconditionalFinal"};
    const std::string types = LienModule().LienTypes.clipped();
    // The type is the outer loop: with waivers A and B tagged and two types chosen, the pages come
    // as A and B in the first type, then A and B in the second.
    for (LienType type : kLienTypes) {
      if (types.find(CodeOf(type)) == std::string::npos) continue;
      const int style = FormStyle(type);
      if (style != 1 && style != 2) continue;
      const std::string band = std::string(kFamily[static_cast<std::size_t>(type)]) + std::to_string(style);
      // Relies on LienForm listing the two styles of each type side by side, in the order of the
      // types. Type 2 with style 1 gives 2 * 2 + 1 - 1 = 4, and style 2 gives 5. A form inserted
      // into the enum would shift this without any compile error.
      const LienForm form = static_cast<LienForm>(static_cast<int>(type) * 2 + style - 1);
      // Queue rows count from 1, and get(i) brings the row into the buffer from which the tag's
      // record number is read.
      for (Long i = 1; i <= TAGQUE.records(); ++i) {
        TAGQUE.get(i);
        // Load comes before the print because the band's callbacks read what it leaves in the
        // members. A waiver it turns down prints neither its page nor the notary block.
        if (!Load(static_cast<klv::rt::ULong>(TAGQUE.buf.TAGID), form)) continue;
        run.print(band);
        if (LienModule().Notary) run.print("Notary");
      }
    }
  }

  // Reads the waiver with its job and payee and fills the merge fields; false for a vendor
  // waiver of the other run.
  bool Load(klv::rt::ULong id, LienForm form) {
    APLIEN.clear();
    APLW.RecordID = id;
    if (APLIEN.get(APLIEN.KeyRecordID) != 0) APLIEN.clear();
    // Each file buffer is cleared before its key is set and again when the read fails, so a job,
    // vendor or customer that is not on file prints blank rather than with the previous waiver's
    // data.
    JCHEADER.clear();
    JCH.JobID = APLW.JobID.clipped();
    if (JCHEADER.get(JCHEADER.KeyJobID) != 0) JCHEADER.clear();
    LienModuleValues& mod = LienModule();
    if (APLW.VendorID != 0) {
      // The run wanted is held in DECIMALVARIABLE and must equal the waiver's own CurrentRun,
      // where 0 marks a waiver of an earlier run, as LookupAPLien writes it. Customer waivers are
      // not tested for their run.
      if (static_cast<double>(APLW.CurrentRun) != DECIMALVARIABLE.to_double()) return false;
      APVENDOR.clear();
      APV.VendorID = APLW.VendorID;
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
      std::string payee = APV.VendorName.clipped();
      // A co-payee of "0" counts as none. Otherwise the payee becomes the vendor's name, " AND "
      // and the co-payee's.
      const std::string co = APLW.CoPayee.clipped();
      if (!co.empty() && co != "0") payee += " AND " + co;
      mod.PayeeString = payee;
      mod.PayerString = company_;
    } else if (APLW.CustomerID != 0) {
      // The roles turn round for a customer waiver: the company is the one paid and signs, and the
      // customer is the payer.
      ARCUST.clear();
      ARC.CustomerID = APLW.CustomerID;
      if (ARCUST.get(ARCUST.KeyCustomerID) != 0) ARCUST.clear();
      mod.PayeeString = company_;
      mod.PayerString = ARC.CustomerName.clipped();
    }
    m_.payee = mod.PayeeString.clipped();
    m_.payer = mod.PayerString.clipped();
    // The sums are turned into text here, once, and both the separate fields and the paragraphs
    // print that same text.
    m_.amount = klv::rt::clip(klvmisc::EDITCURRENCY(klv::rt::Value(APLW.Amount), "Amount", ""));
    m_.disputed = klv::rt::clip(klvmisc::EDITCURRENCY(klv::rt::Value(APLW.Disputed), "Amount", ""));
    if (APLW.CustomerID != 0) {
      mod.PayerAddress1 = ARC.Address.clipped();
      mod.PayerAddress2 = ARC.Address2.clipped();
      mod.PayerCity = ARC.City.clipped();
      mod.PayerState = ARC.State.clipped();
      mod.PayerZip = ARC.Zip.clipped();
    } else {
      mod.PayerAddress1 = address1_;
      mod.PayerAddress2 = address2_;
      mod.PayerCity = city_;
      mod.PayerState = state_;
      mod.PayerZip = zip_;
    }
    // The parts go into paragraph 0 of UnconditionalFinal1 one after the other; the other forms
    // that show the payer's address use the three lines made from them next.
    m_.payer_parts = {mod.PayerAddress1.clipped(), mod.PayerAddress2.clipped(), mod.PayerCity.clipped(),
                      mod.PayerState.clipped(), mod.PayerZip.clipped()};
    line_ = CompactLienAddress(m_.payer_parts[0], m_.payer_parts[1], m_.payer_parts[2], m_.payer_parts[3],
                               m_.payer_parts[4]);
    job_ = CompactLienAddress(JCH.Address.clipped(), JCH.Address2.clipped(), JCH.City.clipped(), JCH.State.clipped(),
                              JCH.Zip.clipped());
    jobName_ = JCH.JobName.clipped();
    jobId_ = JCH.JobID.clipped();
    m_.job_name = jobName_;
    m_.job_city = JCH.City.clipped();
    m_.job_state = JCH.State.clipped();
    // The full state name is looked up just for the form whose wording has the location phrase;
    // for the rest it is left empty.
    m_.state_name = form == LienForm::UnconditionalFinal1 ? LookupStateName(m_.job_state) : std::string();
    cutoff_ = APLW.CutoffDate;
    m_.cutoff = cutoff_;
    // The date at the top of the first-style unconditional forms: the waiver's cut-off date when
    // the option is set, else the date of the run.
    waiverDate_ = LienDateShort(mod.ReplaceAPLienDate ? APLW.CutoffDate : runDate_);
    // Comes last, since the wording draws on the merge fields set above. A field changed after
    // this would show in its own place on the form but not in the paragraphs.
    para_ = ComposeLienParagraphs(form, m_);
    return true;
  }
};

}  // namespace detail

// The object lives on the stack for the whole of Run, which keeps the callbacks' address good
// while the report is made.
void PrintAPLienRelease() {
  detail::LienRelease run;
  run.Run();
}

// Constructor and destructor are defined here, where LienRelease is a complete type; the
// unique_ptr could not delete it from a place that knows only its declaration.
LienReleaseForms::LienReleaseForms() : impl_(std::make_unique<detail::LienRelease>()) {}
LienReleaseForms::~LienReleaseForms() = default;
// The caller keeps the order itself: Layout once, Start for the company and run date, then Load
// before each band is printed. The report's callbacks point into impl_, so this object must live
// until printing is done.
void LienReleaseForms::Layout(klv::report::Report& report) { impl_->Layout(report); }
void LienReleaseForms::Start(klv::rt::Long runDate) { impl_->Start(runDate); }
// False means the waiver belongs to the other run and its band should not be printed: the members
// may then still hold the waiver loaded before.
bool LienReleaseForms::Load(klv::rt::ULong id, LienForm form) { return impl_->Load(id, form); }

}  // namespace klvap
