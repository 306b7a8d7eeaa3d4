// The vendor detail listing of a saved vendor-list format: per vendor a section like the
// vendor form (address, contact, accounting defaults and flags, 1099 setting, the ten
// newest years paid, customer account, DBA, terms, the four policies), then its further
// certificates, its user-defined fields when the format asks for them, its notes and its
// further remit-to addresses. Landscape stretches it by 1.3; a generic company's section
// leaves out what only a contractor uses. It exports nothing.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "klvap/reports/ReportFrame.hpp"
#include "klvap/reports/VendorLists.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/USERDEF.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

namespace reports {

namespace {

using namespace klvdata;
using klv::report::Band;
using klv::report::DEFAULT_SIZE;
using klv::rt::clip;
using klv::rt::Long;

// Amounts, dates and day counts come here as a runtime Value. The fields added through Str format
// themselves with it, because Str does not apply its picture to the text.
std::string detail_fmt(const klv::rt::Value& v, const std::string& picture) { return klv::rt::format(v, picture); }

// The values of one vendor's section that are not fields of its record.
struct DetailValues {
  // Section sets these before it prints DETAIL1. lineOne and lineTwo hold the second street line
  // and the town, or the town and nothing when there is no second street line.
  std::string lineOne, lineTwo, preferredType, payType;
  std::string email;  // the e-mail, whole (its box breaks it at its marks)
  // May hold fewer than ten entries; the rows past its end print blank.
  std::vector<std::pair<int, klv::rt::Dec>> years;  // the ten newest, newest first
  // Filled just before DETAIL2 prints, so they mean nothing for a format that leaves that band
  // out.
  std::array<std::string, 10> labels;
  // One row at a time: Section copies a certificate, note or remit-to address in here and prints
  // its band, and the band's callbacks read it from here. They are bound to these members, so a
  // new row must be assigned into them before the print.
  EXPIRE_Record expire;
  NOTES_Record note;
  ARSHIPTO_Record remit;
};

// Adds a text field whose content is asked of f when the band prints. The picture goes to the
// control, but the callback ignores the string it is handed, so f must return finished text; that
// is why amounts and dates name their picture twice. The control is returned so that a caller can
// add its cutting rule in the same statement.
klv::report::Control& Str(Band& b, const char* equate, Long x, Long y, Long width, const char* picture,
                          std::function<std::string()> f, bool right = false) {
  auto& c = b.add(klv::report::string_control(equate, x, y, width, DEFAULT_SIZE, picture,
                                              [f = std::move(f)](const std::string&) { return f(); }));
  if (right) c.right();
  return c;
}
// A caption without a name, so it cannot be looked up later. Captions that Layout may have to hide
// are added with text_control and a name instead.
void Label(Band& b, const char* text, Long x, Long y) {
  b.add(klv::report::text_control("", x, y, DEFAULT_SIZE, DEFAULT_SIZE, text));
}
// Turns a bool into the "1" or "0" the check control takes as its value.
void DetailCheck(Band& b, const char* equate, Long x, Long y, const char* caption, std::function<bool()> f) {
  b.add(klv::report::check_control(equate, x, y, DEFAULT_SIZE, DEFAULT_SIZE, caption,
                                   [f = std::move(f)](const std::string&) { return f() ? "1" : "0"; }));
}
// A titled frame. The box starts 60 below y and is 60 shorter, so its lower edge stays at y +
// height: the Expirations frame, at 2677 and 1448 high, ends at 4125. The title is added after the
// box with a white fill, so that it interrupts the top line instead of being struck through by it.
void Group(Band& b, const char* title, Long x, Long y, Long width, Long height) {
  b.add(klv::report::box_control("", x, y + 60, width, height - 60));
  b.add(klv::report::text_control("", x + 60, y, DEFAULT_SIZE, DEFAULT_SIZE, title)).with_fill(0xFFFFFF);
}
std::string DetailAmount(const klv::rt::Dec& d, const char* picture) { return detail_fmt(klv::rt::Value(d), picture); }
// A "b" at the end of a picture prints a zero as blank, so a date that was never entered leaves
// its field empty under "@d01b".
std::string Day(Long d, const char* picture) { return detail_fmt(klv::rt::Value(d), picture); }

// The controls a generic company's section leaves out.
const char* const ContractorOnly[] = {"?SPAccount:Prompt", "?APV:SPAccount",           "?RetentionRate:Prompt",
                                      "?APV:RetentionRate", "?APV:Type:Vendor",         "?APV:Type:Subcontractor",
                                      "?Preferred:Prompt",  "?LOC:PreferredInvoiceType", "?PayType:Prompt",
                                      "?LOC:DefaultInvoicePayType"};

// Builds the band once per run; nothing is read from the vendor here except through callbacks,
// which look at the APV buffer and at v when the band prints. Both must therefore hold the vendor
// before DETAIL1 is printed, and v must outlive the report.
void Detail1(Band& b, DetailValues& v) {
  Group(b, "Name and Address", 0, 0, 2052, 1740);
  // Names and streets are cut on a word; the town's line is kept whole (Section).
  Str(b, "?APV:VendorName", 52, 156, 1380, "@s50", [] { return APV.VendorName.str(); }).cut_on_word();
  Str(b, "?APV:VendorID", 1438, 156, 560, "@s10", [] { return std::to_string(APV.VendorID); }, true);
  Str(b, "?APV:Address", 52, 302, 1823, "@s50", [] { return APV.Address.str(); }).cut_on_word();
  // This line and the next are named because Section looks them up for each vendor, to move the
  // rule "kept whole" to whichever of them carries the town.
  Str(b, "?LineOne", 52, 448, 1823, "@s35", [&v] { return v.lineOne; }).cut_on_word();
  Str(b, "?LineTwo", 52, 594, 1823, "@s35", [&v] { return v.lineTwo; }).cut_on_word();
  Label(b, "Contact:", 52, 740);
  Str(b, "?APV:Contact", 479, 740, 1531, "@s40", [] { return APV.Contact.str(); }).cut_on_word();
  Label(b, "Phone:", 52, 885);
  Str(b, "?APV:Phone", 479, 885, 1050, "@s20", [] { return APV.Phone.str(); }).kept_whole();
  Str(b, "?APV:Extension", 1542, 885, 450, "@s5", [] { return APV.Extension.str(); });
  Label(b, "Fax:", 52, 1031);
  Str(b, "?APV:Fax", 479, 1031, 1050, "@s20", [] { return APV.Fax.str(); }).kept_whole();
  // The box for the address is 1740 - 20 - 1167 = 553 high, so it ends 20 above the frame's lower
  // edge.
  Label(b, "Email:", 52, 1167);
  // An address is never cut, nor broken inside its words: too wide for its box it takes the
  // lines below, down to the frame, broken only at its marks ("@", ".", "-"), smaller when
  // it needs more lines than the frame has.
  b.add(klv::report::text_box("?APV:Email", 479, 1167, 1521, 1740 - 20 - 1167, [&v](const std::string&) { return v.email; }))
      .kept_whole();

  Group(b, "Miscellaneous", 2115, 0, 4333, 1740);
  Label(b, "Classification:", 2219, 156);
  Str(b, "?APV:Category", 3219, 156, 802, "@s30", [] { return APV.Category.str(); }).cut_on_word();
  Label(b, "Federal ID Number:", 2219, 302);
  Str(b, "?APV:FederalID", 3219, 302, 802, "@s15", [] { return APV.FederalID.str(); });
  Label(b, "Credit Limit:", 2219, 448);
  Str(b, "?APV:CreditLimit", 3219, 448, 625, "@n-21.2b", [] { return DetailAmount(APV.CreditLimit.dec(), "@n-21.2b"); },
      true);
  Label(b, "Default Credit Card:", 2219, 594);
  Str(b, "?APV:DefaultCreditCard", 3219, 594, 802, "@s12", [] { return APV.DefaultCreditCard.str(); });
  Label(b, "Accounts Payable:", 2219, 740);
  Str(b, "?APV:APAccount", 3219, 740, 802, "@s12", [] { return APV.APAccount.str(); });
  // Named, unlike the captions made by Label, because a generic company's section hides it
  // together with its value. The retention, invoice type and pay type prompts below are named for
  // the same reason.
  b.add(klv::report::text_control("?SPAccount:Prompt", 2219, 885, DEFAULT_SIZE, DEFAULT_SIZE, "Subcontracts Payable:"));
  Str(b, "?APV:SPAccount", 3219, 885, 802, "@s12", [] { return APV.SPAccount.str(); });
  b.add(klv::report::text_control("?RetentionRate:Prompt", 2219, 1031, DEFAULT_SIZE, DEFAULT_SIZE, "Default Retention:"));
  Str(b, "?APV:RetentionRate", 3188, 1031, 500, "@n4~%~b", [] { return DetailAmount(APV.RetentionRate.dec(), "@n4~%~b"); },
      true);
  // Both buttons read the same stored type; each is paired with its own letter, "V" or "S", to
  // compare it with.
  b.add(klv::report::radio_control("?APV:Type:Vendor", 2219, 1167, 800, 177, "Vendor", "V",
                                   [](const std::string&) { return APV.Type.str(); }));
  b.add(klv::report::radio_control("?APV:Type:Subcontractor", 3019, 1167, 867, 177, "Subcontractor", "S",
                                   [](const std::string&) { return APV.Type.str(); }));
  // The flags count as set at exactly 1; another value leaves the box unticked.
  DetailCheck(b, "?APV:Active", 4146, 156, "Vendor is Active", [] { return APV.Active == 1; });
  DetailCheck(b, "?APV:CoPayeeRequired", 4146, 302, "Co Payee Required", [] { return APV.CoPayeeRequired == 1; });
  DetailCheck(b, "?APV:HoldPayment", 4146, 448, "Hold All Invoice Payments", [] { return APV.HoldPayment == 1; });
  DetailCheck(b, "?APV:MailingList", 4146, 594, "Mailing List", [] { return APV.MailingList == 1; });
  DetailCheck(b, "?APV:SeparateChecks", 4146, 740, "Print Separate Check for Each Invoice",
        [] { return APV.SeparateChecks == 1; });
  DetailCheck(b, "?APV:LineItemCheckStub", 4146, 885, "Print Trade Invoice Detail on Check Stub",
        [] { return APV.LineItemCheckStub == 1; });
  DetailCheck(b, "?APV:PrintLienWaiver", 4146, 1031, "Print Lien Waivers", [] { return APV.PrintLienWaiver == 1; });
  Label(b, "Default Sales Tax Rate:", 4146, 1167);
  // The rate is converted to double for the Value; it does not go through DetailAmount, which
  // takes a decimal.
  Str(b, "?APV:DefaultTax", 5219, 1167, 700, "@n10.2~%~b",
      [] { return detail_fmt(klv::rt::Value(static_cast<double>(APV.DefaultTax)), "@n10.2~%~b"); }, true);
  b.add(klv::report::text_control("?Preferred:Prompt", 4146, 1323, DEFAULT_SIZE, DEFAULT_SIZE, "Preferred Invoice Type:"));
  Str(b, "?LOC:PreferredInvoiceType", 5323, 1323, 1042, "@s20", [&v] { return v.preferredType; });
  b.add(klv::report::text_control("?PayType:Prompt", 4146, 1479, DEFAULT_SIZE, DEFAULT_SIZE, "Default Invoice Pay Type:"));
  Str(b, "?LOC:DefaultInvoicePayType", 5323, 1479, 1042, "@s25", [&v] { return v.payType; });

  Group(b, "1099 Settings", 6510, 0, 1219, 677);
  // The place in this list is the stored setting: button i is compared with Print1099 as text, so
  // 1 marks "Print 1099-MISC". Reordering the captions would change what a stored value says.
  const char* const forms[] = {"Don't Print 1099", "Print 1099-MISC", "Print 1099-INT"};
  const Long formY[] = {156, 302, 458};
  for (int i = 0; i < 3; ++i)
    b.add(klv::report::radio_control("?APV:Print1099:" + std::to_string(i), 6593, formY[i], 1100, 150, forms[i],
                                     std::to_string(i),
                                     [](const std::string&) { return std::to_string(APV.Print1099); }));

  Group(b, "Amount Paid by Year", 6510, 740, 1219, 1906);
  Label(b, "Year", 6677, 917);
  Label(b, "Amount", 7156, 917);
  // Ten fixed rows, whatever the vendor's history holds. The last, at 2469, still lies above the
  // frame's lower edge at 740 + 1906 = 2646.
  const Long rowY[] = {1063, 1219, 1375, 1532, 1688, 1844, 2000, 2157, 2313, 2469};
  for (std::size_t i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i + 1);
    // The index is captured by value, since the loop variable is gone when the band prints, while
    // v is captured by reference to see the current vendor's years.
    b.add(klv::report::string_control("?LOC:Year_" + n, 6614, rowY[i], 260, DEFAULT_SIZE, "@n_4b",
                                      [&v, i](const std::string& p) {
                                        // Here the callback uses the picture it is handed, unlike
                                        // the fields made by Str. With three years of history,
                                        // indexes 3 to 9 give an empty text instead of reading
                                        // past the list.
                                        return i < v.years.size() ? detail_fmt(klv::rt::Value(v.years[i].first), p) : "";
                                      }))
        .right();
    b.add(klv::report::string_control("?LOC:Amount_" + n, 6927, rowY[i], 625, DEFAULT_SIZE, "@n-21.2b",
                                      [&v, i](const std::string& p) {
                                        return i < v.years.size() ? DetailAmount(v.years[i].second, p.c_str()) : "";
                                      }))
        .right();
  }

  // The four frames of this row end at 1802 + 844 = 2646, level with the frame of yearly amounts;
  // a change of height has to be made in all of them.
  Group(b, "Customer Account", 0, 1802, 2052, 844);
  Label(b, "Customer Account:", 83, 2010);
  Str(b, "?APV:CustomerAccount", 969, 2010, 1010, "@s30", [] { return APV.CustomerAccount.str(); }).kept_whole();
  Label(b, "Default GL Account:", 83, 2187);
  Str(b, "?APV:DefaultAccount", 969, 2187, 900, "@s12", [] { return APV.DefaultAccount.str(); });
  Group(b, "Doing Business As...", 2115, 1802, 2229, 844);
  DetailCheck(b, "?APV:DBA", 2219, 2010, "DBA Vendor", [] { return APV.DBA == 1; });
  Label(b, "Name:", 2219, 2187);
  Str(b, "?APV:DBAName", 2584, 2187, 1500, "@s30", [] { return APV.DBAName.str(); }).cut_on_word();
  Group(b, "Due Terms", 4406, 1802, 1021, 844);
  Str(b, "?APV:DueTerms", 4469, 1958, 781, "@s15", [] { return APV.DueTerms.str(); });
  Label(b, "Type:", 4469, 2115);
  Str(b, "?APV:DueType", 5031, 2115, 200, "@s1", [] { return APV.DueType.str(); }, true);
  Label(b, "Days:", 4469, 2271);
  // Without a "b" in the picture, zero days print as 0 and not as a blank; the discount's days and
  // percent do the same.
  Str(b, "?APV:DueDays", 5010, 2271, 250, "@n2", [] { return detail_fmt(klv::rt::Value(APV.DueDays), "@n2"); }, true);
  Group(b, "Discount Terms", 5490, 1802, 958, 844);
  Str(b, "?APV:DiscountTerms", 5583, 1958, 781, "@s15", [] { return APV.DiscountTerms.str(); });
  Label(b, "Type:", 5583, 2115);
  Str(b, "?APV:DiscountType", 6104, 2115, 200, "@s1", [] { return APV.DiscountType.str(); }, true);
  Label(b, "Days:", 5583, 2271);
  Str(b, "?APV:DiscountDays", 6083, 2271, 250, "@n2", [] { return detail_fmt(klv::rt::Value(APV.DiscountDays), "@n2"); }, true);
  Label(b, "Percent:", 5583, 2427);
  Str(b, "?APV:DiscountRate", 5948, 2427, 400, "@n5.2", [] { return DetailAmount(APV.DiscountRate.dec(), "@n5.2"); }, true);

  // The columns of this frame are used again by INSDETAIL, whose heading band has a title but no
  // column captions. A column moved here must be moved there too, or the further certificates no
  // longer line up with the policies.
  Group(b, "Expirations", 0, 2677, 7729, 1448);
  DetailCheck(b, "?APV:WarnInvoice", 52, 2844, "Warn When Invoice Date Exceeds Expiration Date",
        [] { return APV.WarnInvoice == 1; });
  DetailCheck(b, "?APV:WarnAdvance", 2635, 2844, "Warn 30 Days In Advance Of Expiration", [] { return APV.WarnAdvance == 1; });
  // "Effective" has no value in the four policy rows below; the further certificates fill that
  // column.
  const std::pair<const char*, Long> headings[] = {{"Type", 396},     {"Carrier", 3042},  {"Policy #", 4354},
                                                   {"Expires", 5094}, {"Coverage", 5583}, {"Surcharge", 6167},
                                                   {"Effective", 6687}};
  for (const auto& [text, x] : headings) Label(b, text, x, 3292);
  const char* const twoHeads[2][3] = {{"Additional", "Insured", "Endorsement"}, {"Waiver of", "Subrogation", "Endorsement"}};
  // The headings' lines 151 apart (they were 115 and 125): a 10-point face taller than the
  // layout's own (URW Bookman, URW Gothic) printed "Subrogation" over "Waiver of".
  const Long headY[] = {2990, 3141, 3292};
  // h picks the column and l the line. The third line stands at 3292, level with the one-line
  // headings beside it.
  for (int h = 0; h < 2; ++h)
    for (int l = 0; l < 3; ++l) Label(b, twoHeads[h][l], h == 0 ? 1208 : 1927, headY[l]);
  // One policy's caption, row and fields. The members are references into the vendor record, so
  // one loop can lay out four sets of differently named fields.
  struct Policy {
    const char* name;
    Long y;
    klv::rt::Byte &file, &additional, &waiver;
    klv::rt::Text<30>& carrier;
    klv::rt::Text<20>& policy;
    klv::rt::Long& expire;
    klv::rt::Decimal<15, 2>& coverage;
    klv::rt::Decimal<5, 2>& surcharge;
  };
  // The values are matched to the members by position. The first three are of the same type, so
  // two of them swapped would still compile and tick the wrong column.
  const Policy policies[] = {
      {"General Liability", 3448, APV.LiabFile, APV.LiabAdditionalInsured, APV.LiabWaiverOfSubrogation, APV.LiabCarrier,
       APV.LiabPolicy, APV.LiabExpire, APV.LiabCoverage, APV.LiabSurcharge},
      {"Auto Insurance", 3604, APV.AutoFile, APV.AutoAdditionalInsured, APV.AutoWaiverOfSubrogation, APV.AutoCarrier,
       APV.AutoPolicy, APV.AutoExpire, APV.AutoCoverage, APV.AutoSurcharge},
      {"Excess Liability", 3760, APV.ExLiabFile, APV.ExLiabAdditionalInsured, APV.ExLiabWaiverOfSubrogation,
       APV.ExLiabCarrier, APV.ExLiabPolicy, APV.ExLiabExpire, APV.ExLiabCoverage, APV.ExLiabSurcharge},
      {"Workers Comp", 3917, APV.WCompFile, APV.WCompAdditionalInsured, APV.WCompWaiverOfSubrogation, APV.WCompCarrier,
       APV.WCompPolicy, APV.WCompExpire, APV.WCompCoverage, APV.WCompSurcharge},
  };
  // The record buffer is the thread's: the fields are read through it when the band prints.
  for (const auto& p : policies) {
    // The captures bind to the record's own fields, not to the Policy entry: this array is gone
    // when the function returns, long before the band prints. Capturing p by reference instead
    // would leave the callbacks pointing at nothing.
    DetailCheck(b, "", 52, p.y, p.name, [&f = p.file] { return f == 1; });
    DetailCheck(b, "", 1458, p.y, "", [&f = p.additional] { return f == 1; });
    DetailCheck(b, "", 2135, p.y, "", [&f = p.waiver] { return f == 1; });
    Str(b, "", 2646, p.y, 1323, "@s30", [&f = p.carrier] { return f.str(); }).kept_whole();
    Str(b, "", 3990, p.y, 1000, "@s20", [&f = p.policy] { return f.str(); }).kept_whole();
    Str(b, "", 5042, p.y, 360, "@d01b", [&f = p.expire] { return Day(f, "@d01b"); }, true);
    Str(b, "", 5406, p.y, 700, "@n-15.2b", [&f = p.coverage] { return DetailAmount(f.dec(), "@n-15.2b"); }, true);
    Str(b, "", 6167, p.y, 450, "@n7.2~%~b", [&f = p.surcharge] { return DetailAmount(f.dec(), "@n7.2~%~b"); }, true);
  }
}

// Opens a block with a line across the page. The title starts at 31, above the line at 94, and its
// white fill breaks the line behind the words.
void Heading(klv::report::Report& r, const char* band, const char* title) {
  auto& b = r.add_band(band, 250);
  b.add(klv::report::line_control("", 0, 94, 7750, 0));
  b.add(klv::report::text_control("", 94, 31, DEFAULT_SIZE, DEFAULT_SIZE, title)).with_fill(0xFFFFFF);
}
// The line that ends a block; Section prints it after the block's last row.
void Closing(klv::report::Report& r, const char* band) {
  r.add_band(band, 208).add(klv::report::line_control("", 0, 62, 7750, 0));
}

// Builds the bands once, before any vendor is read. Bands are found by name when printed, so the
// order in which they are added here is not the order on paper: DETAIL2 is added last but printed
// before the notes.
void Layout(previewkit::ReportRun& run, DetailValues& v) {
  auto& r = run.report;
  run.title = "Vendor Detail Listing";
  // Must come first: the lines below change the sizes, header and footer that it sets up.
  previewkit::standard_layout(run, {});
  r.width = 7750;
  r.height = 8135;
  r.header().width = 7750;
  r.footer().width = 7750;
  // Goes by position: the box has to be the first control that standard_layout put in the header.
  r.header().controls.erase(r.header().controls.begin());  // no shading box
  // The frames end at 4125, so the band's 4167 leaves 42 below them.
  auto& d1 = r.add_band("DETAIL1", 4167);
  d1.fixed_height = true;
  Detail1(d1, v);
  // Needs Detail1 to have run, because the controls are looked up by name. GENERIC is read once
  // here, so the choice holds for the whole run and not per vendor.
  for (const char* c : ContractorOnly)
    if (GENERIC != 0) r.control(c).hidden = true;

  Heading(r, "INSHEADER", "Additional Expirations");
  auto& ins = r.add_band("INSDETAIL", 170);
  // The callbacks below reach v.expire itself, which lives as long as the run; each print of the
  // band shows the certificate that Section assigned last.
  const auto& e = v.expire;
  DetailCheck(ins, "?EXP:Certificate", 52, 0, "", [&e] { return e.Certificate == 1; });
  Str(ins, "?EXP:Document", 240, 0, 1200, "@s20", [&e] { return e.Document.str(); }).kept_whole();
  DetailCheck(ins, "?EXP:AdditionalInsured", 1458, 0, "", [&e] { return e.AdditionalInsured == 1; });
  DetailCheck(ins, "?EXP:WaiverOfSubrogation", 2135, 0, "", [&e] { return e.WaiverOfSubrogation == 1; });
  Str(ins, "?EXP:Carrier", 2646, 0, 1323, "@s30", [&e] { return e.Carrier.str(); }).kept_whole();
  Str(ins, "?EXP:PolicyNumber", 3990, 0, 1000, "@s20", [&e] { return e.PolicyNumber.str(); }).kept_whole();
  Str(ins, "?EXP:ExpireDate", 5042, 0, 360, "@d01b", [&e] { return Day(e.ExpireDate, "@d01b"); }, true);
  Str(ins, "?EXP:Coverage", 5406, 0, 700, "@n-15.2b", [&e] { return DetailAmount(e.Coverage.dec(), "@n-15.2b"); }, true);
  Str(ins, "?EXP:Surcharge", 6167, 0, 450, "@n7.2~%~b", [&e] { return DetailAmount(e.Surcharge.dec(), "@n7.2~%~b"); }, true);
  Str(ins, "?EXP:EffectiveDate", 6656, 0, 500, "@d01b", [&e] { return Day(e.EffectiveDate, "@d01b"); }, true);
  Closing(r, "INSFOOTER");

  Heading(r, "NOTEHEADER", "Notes");
  auto& notes = r.add_band("NOTEDETAIL", 320);
  // Bound like the certificate above: the band shows whichever note Section copied into v.note
  // last.
  const auto& n = v.note;
  Str(notes, "?NOTE:Date", 63, 0, 450, "@d01", [&n] { return Day(n.Date, "@d01"); }, true);
  Str(notes, "?NOTE:Heading", 552, 0, 1500, "@s20", [&n] { return n.Heading.str(); });
  notes.add(klv::report::text_box("?NOTE:Note", 313, 146, 7010, DEFAULT_SIZE,
                                  [&n](const std::string&) { return clip(n.Note.str()); }));
  Closing(r, "NOTEFOOTER");

  // Built by hand and not by Heading because it is higher, 330 against 250, to make room for the
  // column captions at 156 under the title.
  auto& rh = r.add_band("REMITTOHEADER", 330);
  rh.add(klv::report::line_control("", 0, 94, 7750, 0));
  rh.add(klv::report::text_control("", 94, 31, DEFAULT_SIZE, DEFAULT_SIZE, "Additional Remit-to Addresses"))
      .with_fill(0xFFFFFF);
  const std::pair<const char*, Long> columns[] = {{"Name", 94},   {"Address 1", 1719}, {"Address 2", 3396},
                                                  {"City", 5063}, {"State", 6417},     {"Zip Code", 6667}};
  for (const auto& [text, x] : columns) Label(rh, text, x, 156);
  // Its columns start at the same x as the captions in the heading band, so the two are changed
  // together.
  auto& remit = r.add_band("REMITTODETAIL", 170);
  const auto& a = v.remit;
  Str(remit, "?ARS:Name", 94, 0, 1600, "@s40", [&a] { return a.Name.str(); }).cut_on_word();
  Str(remit, "?ARS:Address1", 1719, 0, 1650, "@s40", [&a] { return a.Address1.str(); }).cut_on_word();
  Str(remit, "?ARS:Address2", 3396, 0, 1650, "@s40", [&a] { return a.Address2.str(); }).cut_on_word();
  // A town is never cut: a start of its name is often another place.
  Str(remit, "?ARS:City", 5063, 0, 1330, "@s25", [&a] { return a.City.str(); }).kept_whole().cut_on_word();
  Str(remit, "?ARS:State", 6417, 0, 240, "@s2", [&a] { return a.State.str(); });
  Str(remit, "?ARS:Zip", 6667, 0, 1000, "@s10", [&a] { return a.Zip.str(); });
  Closing(r, "REMITTOFOOTER");

  auto& ud = r.add_band("DETAIL2", 917);
  Group(ud, "User Defined", 0, 0, 7490, 771);
  struct Pos {
    Long labelX, valueX, y;
  };
  // Entry i is the place of user field i + 1: four in the first column, three in each of the
  // others. UD5 is entry 4, with its label at 2500, its value at 3625 and its y at 188, the top
  // row.
  const Pos pos[10] = {{83, 1208, 188},   {83, 1208, 323},   {83, 1208, 458},   {83, 1208, 594},   {2500, 3625, 188},
                       {2500, 3625, 323}, {2500, 3625, 458}, {4917, 6052, 188}, {4917, 6052, 323}, {4917, 6052, 458}};
  // Pointers into the vendor buffer, in the same order as the places above and the labels in
  // Section; the text is read when the band prints.
  klv::rt::Text<40>* const values[10] = {&APV.UD1, &APV.UD2, &APV.UD3, &APV.UD4, &APV.UD5,
                                         &APV.UD6, &APV.UD7, &APV.UD8, &APV.UD9, &APV.UD10};
  for (std::size_t i = 0; i < 10; ++i) {
    // A field's label is a caption: in a wider font it prints smaller, never cut ("Minority Owne").
    Str(ud, "", pos[i].labelX, pos[i].y, 1080, "@s20", [&v, i] { return v.labels[i]; }, true).kept_whole();
    // The fields hold up to 40 characters, and Str does not apply its picture, so the text is cut
    // to the 20 of "@s20" here. A shorter text passes unchanged.
    Str(ud, "", pos[i].valueX, pos[i].y, 1200, "@s20", [f = values[i]] { return f->str().substr(0, 20); });
  }
}

// Prints one vendor, who must already be in the APV buffer. What a band shows is put into v before
// that band is printed, and the sequence of the prints is the order on paper. The blocks of
// certificates, notes and remit-to addresses are skipped when they have no rows, so that no
// heading stands over nothing.
void Section(previewkit::ReportRun& run, DetailValues& v) {
  const std::string city = TownLine(APV.City.str(), APV.State.str(), APV.Zip.str(), " ");
  v.email = clip(APV.Email.str());
  // The town's line is never cut: narrower than it, its box prints it smaller.
  const bool two = !clip(APV.Address2.str()).empty();
  // Without a second street line the town moves up, so no gap is left between street and town.
  v.lineOne = two ? APV.Address2.str() : city;
  v.lineTwo = two ? city : std::string();
  // Both flags are set for each vendor, because the controls are shared by the whole run: a flag
  // left from the vendor before would keep the wrong line whole.
  run.report.control("?LineOne").whole = !two;
  run.report.control("?LineTwo").whole = two;
  // v serves one vendor after another; without this the years of the previous one would stay in
  // the list.
  v.years.clear();
  for (const auto& h : klv::db::rows(APHIST, APHIST.KeyVendorID, APV.VendorID)) v.years.emplace_back(h.Year, h.Amount.dec());
  // Must come before the cut to ten, which drops the end of the list: from 2001 to 2012 it keeps
  // 2012 down to 2003. Rows of the same year stay in the order they were read.
  std::stable_sort(v.years.begin(), v.years.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  if (v.years.size() > 10) v.years.resize(10);
  // The stored codes are the indexes of these two tables, so a new text can only be added at the
  // end, with the matching bound below raised.
  static const char* const Types[] = {"No Preference", "Trade Invoice", "Subcontract Invoice"};
  static const char* const Pays[] = {"No Preference", "Open", "Paid by Handwritten Check", "Paid by Credit Card"};
  // A code above the table gives a blank instead of reading past it: invoice type 2 prints
  // "Subcontract Invoice", 3 prints nothing.
  v.preferredType = APV.DefaultInvoiceType < 3 ? Types[APV.DefaultInvoiceType] : "";
  v.payType = APV.DefaultPayType < 4 ? Pays[APV.DefaultPayType] : "";
  run.print("DETAIL1");

  const auto certificates = klv::db::rows(EXPIRE, EXPIRE.KeyVendorID, static_cast<Long>(APV.VendorID));
  if (!certificates.empty()) {
    run.print("INSHEADER");
    for (const auto& e : certificates) {
      // The copy has to come before the print, since the band reads v.expire and not the loop's
      // row.
      v.expire = e;
      run.print("INSDETAIL");
    }
    run.print("INSFOOTER");
  }
  // This switch belongs to the format, not the vendor: either the band prints for each vendor of
  // the run, even one whose user fields are blank, or for none.
  if (APL.SelectedInvoices != 0) {
    // Clear first, then set the key: the other way round the file name would be wiped before the
    // lookup.
    USERDEF.clear();
    USD.File = "APVendor";
    (void)USERDEF.get(USERDEF.KeyFile);
    klv::rt::Text<40>* const labels[10] = {&USD.U1, &USD.U2, &USD.U3, &USD.U4, &USD.U5,
                                           &USD.U6, &USD.U7, &USD.U8, &USD.U9, &USD.U10};
    // Copied into v because the band's callbacks read the labels there. The colon is added after
    // the trailing blanks are taken off, so it follows the last letter.
    for (std::size_t i = 0; i < 10; ++i) v.labels[i] = clip(labels[i]->str()) + ":";
    run.print("DETAIL2");
  }
  const auto notes = klv::db::rows(NOTES, NOTES.KeyVendorID, APV.VendorID);
  if (!notes.empty()) {
    run.print("NOTEHEADER");
    for (const auto& n : notes) {
      v.note = n;
      run.print("NOTEDETAIL");
    }
    run.print("NOTEFOOTER");
  }
  const auto remits = klv::db::rows(ARSHIPTO, ARSHIPTO.KeyVendorID, APV.VendorID);
  if (!remits.empty()) {
    run.print("REMITTOHEADER");
    for (const auto& a : remits) {
      v.remit = a;
      run.print("REMITTODETAIL");
    }
    run.print("REMITTOFOOTER");
  }
}

// The footer's limit lines stand in three columns; a line reaches over the columns beside it
// on its row that are blank this run, so that a long one ("Report Title: ...") shows whole
// when it has the row to itself (it was cut at its column's width).
void LimitLinesRoom(previewkit::ReportRun& run) {
  // Needs run.limits filled for this run, because the widths depend on which lines are blank.
  auto& controls = run.report.footer().controls;
  // Gives the text behind a footer control, or null when it is not a limit line or its number has
  // no place in run.limits. "?LIMIT3" gives 3 and so limits[2]. The name must go on with digits
  // after "?LIMIT", since stoul throws when it finds none.
  const auto limit = [&run](const klv::report::Control& c) -> const std::string* {
    if (c.equate.rfind("?LIMIT", 0) != 0) return nullptr;
    const std::size_t n = std::stoul(c.equate.substr(6));
    return n >= 1 && n <= run.limits.size() ? &run.limits[n - 1] : nullptr;
  };
  for (auto& c : controls) {
    if (!limit(c)) continue;
    // Starts at the right edge and is pulled in to the nearest filled line further right on the
    // same row; blank neighbours do not stop it.
    klv::rt::Long end = run.report.area_width();
    for (const auto& o : controls)
      if (const std::string* text = limit(o); text && o.y == c.y && o.x > c.x && !klv::rt::clip(*text).empty())
        end = std::min(end, o.x);
    // Leaves a gap of 50 before the neighbour: a line at 100 with the next filled one at 2600
    // becomes 2450 wide.
    c.width = end - c.x - 50;
    // A line is never cut: one that meets the next column prints smaller ("Accounts Payable >
    // Reports > Ven").
    c.kept_whole();
  }
}

// v is handed to the layout and record callbacks by reference and stays on this stack frame, which
// is sound because RunReport is called before the function returns.
void RunDetailListing() {
  DetailValues v;
  previewkit::ReportDefinition d = VendorFormatDefinition("PrintAPVDetail", "Vendor List.pdf");
  d.export_button = false;
  d.footer = previewkit::Footer::Own;
  d.landscape = true;
  // Creates the bands and ties them to v; the record callback below then prints them by name.
  d.layout = [&v](previewkit::ReportRun& run) { Layout(run, v); };
  d.record = [&v](previewkit::ReportRun& run) {
    MM::ToAddress = "";
    MM::ToName = "";
    const auto& lines = VendorListModule().RptLimitQueue;
    // The number of places is fixed by run.limits: places without a line are blanked, and lines
    // beyond the last place are not shown.
    for (std::size_t i = 0; i < run.limits.size(); ++i) run.limits[i] = i < lines.size() ? lines[i] : std::string();
    // After the limits are filled and before the vendors print, so that the footer has its widths
    // in time.
    LimitLinesRoom(run);
    // Section takes the vendor from the APV buffer and not as an argument, so it relies on this
    // loop to have the record there at each call.
    ForEachListedVendor(true, [&] { Section(run, v); });
  };
  RunReport(d);
}

}  // namespace

}  // namespace reports

// The way in from outside; the functions above have internal linkage and cannot be called from
// other sources.
void PrintAPVDetail() { reports::RunDetailListing(); }

}  // namespace klvap
