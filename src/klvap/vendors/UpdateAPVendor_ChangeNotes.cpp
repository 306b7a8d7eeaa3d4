// The vendor form's change note: a dated note on the vendor listing every compared field
// the user changed, old and new value side by side.
#include <span>
#include <string>
#include <string_view>

#include "klvap/vendors/FederalId.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::vendor_form {
namespace {

using namespace klvdata;
using klv::rt::clip;

// Both number pictures have a fixed width, so a short figure comes out with leading blanks.
// Whether those blanks reach the note is decided in formatted() by its `right` argument.
constexpr std::string_view Money = "n$-15.2";
constexpr std::string_view Rate = "n7.2~%~";
constexpr std::string_view ShortDate = "d01";

// A text of blanks alone gives an empty string; without that test, substr would be called with
// npos and throw.
std::string ltrim(std::string s) {
  const auto at = s.find_first_not_of(' ');
  return at == std::string::npos ? std::string() : s.substr(at);
}

// Takes unsigned values only: a negative argument would wrap and print as a huge number.
std::string num(unsigned long long v) { return std::to_string(v); }

// Collects the lines and counts them.
struct Note {
  // The lines without a header; ChangeNoteText() puts that in front once the number of changes is
  // known.
  std::string text;
  // Counts changes, not the lines that fit: it goes on rising after the text is full, and build()
  // raises it directly for a change it does not word. Zero means that no compared field differs.
  int count = 0;
  // Takes one finished line without its line end. The order of the calls is the order in the note,
  // and so decides which changes are lost when the text fills up.
  void line(std::string s) {
    ++count;
    // Each line is appended without trailing blanks; the text holds 1000 characters.
    text += clip(s);
    // The line end counts towards the limit too. With 990 characters held, a line of 30 makes
    // 1022, and the cut keeps its first 10 characters.
    text += "\r\n";
    if (text.size() > 1000) text.resize(1000);
  }

  // Quoted text: "... of 'x' was added." / "... changed from 'a' to 'b'.'"
  template <class T>
  void quoted(const T& old, const T& now, std::string_view of, std::string_view changed) {
    // Both sides are compared without trailing blanks, so a value that differs in its padding
    // alone is no change.
    if (clip(old) == clip(now)) return;
    quoted_line(clip(old), clip(now), of, changed);
  }
  // The line of a quoted change, the texts as they are to show.
  void quoted_line(const std::string& o, const std::string& n, std::string_view of, std::string_view changed) {
    // The caller must already know that the values differ: two empty texts would be told as a
    // removal. `of` and `changed` end in the opening quote that is closed here, as in "> City
    // changed from 'Troy' to 'Utica.'", with the full stop inside the quote.
    if (!o.empty() && !n.empty()) line(std::string(changed) + o + "' to '" + n + ".'");
    else if (n.empty()) line(std::string(of) + o + "' was removed.");
    else line(std::string(of) + n + "' was added.");
  }
  void quoted_id(unsigned long old, unsigned long now, std::string_view of, std::string_view changed) {
    // An id of 0 stands for none. From 0 to 12 gives "> CoPayee VendorID of '12' was added."; from
    // 12 to 0 gives the same line with "removed".
    if (old == now) return;
    if (old != 0 && now != 0) line(std::string(changed) + num(old) + "' to '" + num(now) + ".'");
    else if (now == 0) line(std::string(of) + num(old) + "' was removed.");
    else line(std::string(of) + num(now) + "' was added.");
  }
  template <class T>
  void plain(const T& old, const T& now, std::string_view prefix) {
    // There is no added or removed form here: a blank side is left empty between the fixed words,
    // so blank to "Net 30" reads "changed from", two blanks, "to Net 30".
    if (clip(old) == clip(now)) return;
    line(std::string(prefix) + clip(old) + " to " + clip(now));
  }
  // A formatted number or date; `right` keeps the picture's leading blanks in the
  // changed form.
  void formatted(const klv::rt::Value& old, const klv::rt::Value& now, bool old_blank, bool new_blank,
                 std::string_view picture, std::string_view of, std::string_view changed, bool right) {
    // Whether a side is blank comes from the caller's flags, because a zero may still format to
    // visible text. Callers return early on equal values, so both flags are not set together; if
    // they were, the line would tell a removal.
    std::string o = klv::rt::format(old, picture), n = klv::rt::format(now, picture);
    if (!old_blank && !new_blank) {
      // Trimming applies to both sides or to neither. The added and removed forms below trim in
      // either case, since there the figure stands alone in the sentence.
      if (!right) o = ltrim(o), n = ltrim(n);
      line(std::string(changed) + o + " to " + n);
    } else if (new_blank) {
      line(std::string(of) + ltrim(o) + " was removed.");
    } else {
      line(std::string(of) + ltrim(n) + " was added.");
    }
  }
  template <int N, int P>
  void decimal(const klv::rt::Decimal<N, P>& old, const klv::rt::Decimal<N, P>& now, std::string_view picture,
               std::string_view of, std::string_view changed, bool right = false) {
    // Zero counts as blank: 0 to 5 is told as added, 5 to 0 as removed, and 5 to 6 as changed from
    // one to the other.
    if (old == now) return;
    formatted(old, now, old.is_zero(), now.is_zero(), picture, of, changed, right);
  }
  void date(long old, long now, std::string_view of, std::string_view changed) {
    // A date is held as a number, with 0 for no date, so filling in an empty expiration date is
    // told as added.
    if (old == now) return;
    formatted(klv::rt::Value(old), klv::rt::Value(now), old == 0, now == 0, ShortDate, of, changed, false);
  }
  void check(unsigned old, unsigned now, std::string_view on, std::string_view off) {
    // The raw values are compared, but the wording depends on `now` alone: nonzero is checked,
    // zero is unchecked.
    if (old == now) return;
    line(std::string(now != 0 ? on : off));
  }
};

// A field's note: how the field is compared and told (`write`, made for the field by one
// of the templates below), the texts its lines start with, the picture of a figure.
struct FieldNote {
  // The function receives its own table row as `f`, so a plain function pointer is enough and the
  // tables can be constexpr. A row must pair its function with the texts and picture that function
  // reads.
  void (*write)(Note& t, const APVENDOR_Record& old, const APVENDOR_Record& now, const FieldNote& f);
  std::string_view first;    // "... of" (a value added or removed); a box checked
  std::string_view changed;  // "... changed from"; a box unchecked
  std::string_view picture = {};
};

// `Field` is a pointer to a member of the vendor record, fixed at compile time, so each field gets
// its own function with the signature FieldNote::write expects. This one ignores `first`, which
// its row may leave empty.
template <auto Field>
void Plain(Note& t, const APVENDOR_Record& o, const APVENDOR_Record& n, const FieldNote& f) {
  t.plain(o.*Field, n.*Field, f.changed);
}
// For text fields: both texts in the row must end with an opening quote, which Note::quoted_line()
// closes.
template <auto Field>
void Quoted(Note& t, const APVENDOR_Record& o, const APVENDOR_Record& n, const FieldNote& f) {
  t.quoted(o.*Field, n.*Field, f.first, f.changed);
}
// For date fields, shown with ShortDate; the row's picture is not read.
template <auto Field>
void Dated(Note& t, const APVENDOR_Record& o, const APVENDOR_Record& n, const FieldNote& f) {
  t.date(o.*Field, n.*Field, f.first, f.changed);
}
// The one template that reads the row's picture, so its rows must give one. It leaves `right` at
// false, which trims the leading blanks; a figure that should keep them has to call
// Note::decimal() directly, as build() does for the credit limit.
template <auto Field>
void Figure(Note& t, const APVENDOR_Record& o, const APVENDOR_Record& n, const FieldNote& f) {
  t.decimal(o.*Field, n.*Field, f.picture, f.first, f.changed);
}
// For check boxes: `first` is the whole line for checked and `changed` the whole line for
// unchecked, with nothing appended to either.
template <auto Field>
void Box(Note& t, const APVENDOR_Record& o, const APVENDOR_Record& n, const FieldNote& f) {
  t.check(o.*Field, n.*Field, f.first, f.changed);
}

// Rows are taken in table order, so moving a row moves its line in the note. A new field of one of
// these kinds needs just a row in a table.
void WriteNotes(Note& t, const APVENDOR_Record& o, const APVENDOR_Record& n, std::span<const FieldNote> notes) {
  for (const FieldNote& f : notes) f.write(t, o, n, f);
}

using R = APVENDOR_Record;

// The name and the addresses, in the note's order.
constexpr FieldNote kContactNotes[] = {
    {Plain<&R::VendorName>, {}, "> Vendor Name changed from "},
    {Quoted<&R::Address>, "> Address of '", "> Address changed from '"},
    {Quoted<&R::Address2>, "> Address 2 of '", "> Address 2 changed from '"},
    {Quoted<&R::City>, "> City of '", "> City changed from '"},
    {Quoted<&R::State>, "> State of '", "> State changed from '"},
    {Quoted<&R::Zip>, "> Zip of '", "> Zip changed from '"},
    {Quoted<&R::Phone>, "> Phone of '", "> Phone changed from '"},
    {Quoted<&R::Fax>, "> Fax of '", "> Fax changed from '"},
    {Quoted<&R::Email>, "> Email of '", "> Email changed from '"},
    {Quoted<&R::WebSite>, "> Web Address of '", "> Web Address changed from '"},
    {Quoted<&R::Contact>, "> Contact of '", "> Contact changed from '"},
    {Quoted<&R::Category>, "> Category of '", "> Category changed from '"},
};

// The insurance certificates, each from its on-file box to its coverage; their texts as
// they have always been written (the spacing of the excess liability lines included).
constexpr FieldNote kCertificateNotes[] = {
    {Box<&R::WCompFile>, "> The 'Workers Comp Certificate On File' box was checked",
     "> The 'Workers Comp Certificate On File' box was unchecked"},
    {Dated<&R::WCompExpire>, "> Workers Comp Expiration Date of ", "> Workers Comp Expiration Date changed from "},
    {Quoted<&R::WCompCarrier>, "> Workers Comp Insurance Carrier of '", "> Workers Comp Insurance Carrier changed from '"},
    {Quoted<&R::WCompPolicy>, "> Workers Comp Policy Number of '", "> Workers Comp Policy Number changed from '"},
    {Figure<&R::WCompSurcharge>, "> Workers Comp Surcharge of ", "> Workers Comp Surcharge changed from ", Rate},
    {Figure<&R::WCompCoverage>, "> Workers Comp Coverage Amount of ", "> Workers Comp Coverage Amount changed from ",
     Money},

    {Box<&R::LiabFile>, "> The 'Liability Insurance Certificate On File' box was checked",
     "> The 'Liability Insurance Certificate On File' box was unchecked"},
    {Dated<&R::LiabExpire>, "> Liability Insurance Expiration Date of ",
     "> Liability Insurance Expiration Date changed from "},
    {Quoted<&R::LiabCarrier>, "> Liability Insurance Carrier of '", "> Liability Insurance Carrier changed from '"},
    {Quoted<&R::LiabPolicy>, "> Liability Insurance Policy Number of '",
     "> Liability Insurance Policy Number changed from '"},
    {Figure<&R::LiabSurcharge>, "> Liability Insurance Surcharge of ", "> Liability Insurance Surcharge changed from ",
     Rate},
    {Figure<&R::LiabCoverage>, "> Liability Insurance Coverage Amount of ",
     "> Liability Insurance Coverage Amount changed from ", Money},

    {Box<&R::ExLiabFile>, "> The 'Excess Liability  Insurance Certificate On File' box was checked",
     "> The 'Excess Liability Insurance Certificate On File' box was unchecked"},
    {Dated<&R::ExLiabExpire>, "> Excess Liability  Insurance Expiration Date of ",
     "> Excess Liability  Insurance Expiration Date changed from "},
    {Quoted<&R::ExLiabCarrier>, "> Excess Liability  Insurance Carrier of '",
     "> ExLiability Insurance Carrier changed from '"},
    {Quoted<&R::ExLiabPolicy>, "> Excess Liability  Insurance Policy Number of '",
     "> Excess Liability  Insurance Policy Number changed from '"},
    {Figure<&R::ExLiabSurcharge>, "> Excess Liability  Insurance Surcharge of ",
     "> Excess Liability  Insurance Surcharge changed from ", Rate},
    {Figure<&R::ExLiabCoverage>, "> Excess Liability Insurance Coverage Amount of ",
     "> Excess Liability Insurance Coverage Amount changed from ", Money},

    {Box<&R::AutoFile>, "> The 'Auto Insurance Certificate On File' box was checked",
     "> The 'Auto Insurance Certificate On File' box was unchecked"},
    {Dated<&R::AutoExpire>, "> Auto Insurance Expiration Date of ", "> Auto Insurance Expiration Date changed from "},
    {Quoted<&R::AutoCarrier>, "> Auto Insurance Carrier of '", "> Auto Insurance Carrier changed from '"},
    {Quoted<&R::AutoPolicy>, "> Auto Insurance Policy Number of '", "> Auto Insurance Policy Number changed from '"},
    {Figure<&R::AutoSurcharge>, "> Auto Insurance Surcharge of ", "> Auto Insurance Surcharge changed from ", Rate},
    {Figure<&R::AutoCoverage>, "> Auto Insurance Coverage Amount of ", "> Auto Insurance Coverage Amount changed from ",
     Money},
};

// The name of a default remit-to address: its ARSHIPTO name, or the vendor's name when
// the address is the vendor's own or is gone.
std::string remit_name(std::string_view remit, const APVENDOR_Record& now) {
  // The field holds an ARSHIPTO RecordID written as text; the form stores an empty text there when
  // the main address is chosen.
  const auto id = static_cast<unsigned long>(klv::rt::to_number(remit).to_double());
  std::string name;
  if (id != 0) {
    {
      // The form works with the same ARS buffer, so its row is kept during this read. The name is
      // copied into `name` before the guard's scope ends.
      const klv::abc::BufferGuard keep(ARS);
      klv::abc::access(ARSHIPTO).UseFile();
      ARS.RecordID = id;
      // Any failure to read, not just a missing row, leaves the name empty and falls through to
      // the vendor's name.
      if (ARSHIPTO.get(ARSHIPTO.KeyRecordID) == 0) name = ARS.Name.str();
    }
    // Each name is cut to 32 characters, because the line carries two of them and shares the
    // note's limited space.
    if (!name.empty()) return clip(name.substr(0, 32));
  }
  // The name comes from the record as it is now, for the old address as well as for the new one.
  return clip(now.VendorName.str().substr(0, 32));
}

// Tells the new type alone. A blank or unlisted code reads as 'Not Set', so a code added elsewhere
// needs its own line here.
const char* type_text(std::string_view t) {
  if (t == "V") return "> Type changed to 'Vendor'";
  if (t == "S") return "> Type changed to 'Subcontractor'";
  if (t == "E") return "> Type changed to 'Employee'";
  return "> Type changed to 'Not Set'";
}

// The field is both the switch and the form type, so 0 is worded as turning the printing off. The
// default keeps an unlisted value from going untold.
const char* print1099_text(unsigned v) {
  switch (v) {
    case 0: return "> 1099 Printing turned off";
    case 1: return "> 1099 Type switched to 1099-MISC";
    case 2: return "> 1099 Type switched to 1099-INT";
    case 3: return "> 1099 Type switched to 1099-NEC";
    case 4: return "> 1099 Type switched to 1099-DIV";
    default: return "> 1099 Type switched to an unknown type";
  }
}

// An unlisted value still gets a line, without naming the value, so the count stays right. The pay
// type below works the same way.
const char* invoice_type_text(unsigned v) {
  switch (v) {
    case 0: return "> Default Invoice Type set to 'No Preference'";
    case 1: return "> Default Invoice Type set to 'Trade Invoice'";
    case 2: return "> Default Invoice Type set to 'Subcontract Invoice'";
    default: return "> Default Invoice Type changed";
  }
}

const char* pay_type_text(unsigned v) {
  switch (v) {
    case 0: return "> Default Invoice Pay Type set to 'No Preference'";
    case 1: return "> Default Invoice Pay Type set to 'Open'";
    case 2: return "> Default Invoice Pay Type set to 'Paid by Handwritten Check'";
    case 3: return "> Default Invoice Pay Type set to 'Paid by Credit Card'";
    default: return "> Default Invoice Pay Type changed";
  }
}

// Builds the lines; with `labels` null only counts (no file is read).
Note build(const APVENDOR_Record& o, const APVENDOR_Record& n, const USERDEF_Record* labels) {
  // The comparisons run in a fixed order, each adding at most one line per field. A field not
  // compared here, such as CurrentBalance, neither causes a note nor appears in one. The count has
  // to come out the same with and without labels, since the first pass decides whether there is a
  // second.
  Note t;
  WriteNotes(t, o, n, kContactNotes);
  // A note is read by everyone with the vendor's notes: the id keeps only its last four
  // digits (a change is still told when only hidden digits changed).
  if (clip(o.FederalID) != clip(n.FederalID))
    t.quoted_line(tax1099::MaskFederalId(o.FederalID.str()), tax1099::MaskFederalId(n.FederalID.str()), "> FederalID of '",
                  "> FederalID changed from '");
  // The closing `true` keeps the picture's leading blanks when both amounts are nonzero; the
  // retention rate below does the same.
  t.decimal(o.CreditLimit, n.CreditLimit, Money, "> Credit Limit of ", "> Credit Limit changed from ", true);
  t.quoted(o.DefaultCreditCard, n.DefaultCreditCard, "> Default Credit Card of '", "> Default Credit Card changed from '");
  t.decimal(o.RetentionRate, n.RetentionRate, Rate, "> Retention Rate of ", "> Retention Rate changed from ", true);
  if (clip(o.Type) != clip(n.Type)) t.line(type_text(n.Type));
  t.quoted(o.DefaultAccount, n.DefaultAccount, "> Default GL Account of '", "> Default GL Account changed from '");
  t.quoted(o.CustomerAccount, n.CustomerAccount, "> Customer Account of '", "> Customer Account changed from '");
  if (o.Print1099 != n.Print1099) t.line(print1099_text(n.Print1099));
  if (o.Print1099Box != n.Print1099Box)
    t.line("> 1099 Box changed from " + num(o.Print1099Box) + " to " + num(n.Print1099Box));
  if (o.Active != n.Active) t.line(n.Active != 0 ? "> Vendor marked Active" : "> Vendor marked Inactive");
  t.check(o.CoPayeeRequired, n.CoPayeeRequired, "> Co-Payee Required box was checked",
          "> Co-Payee Required box was unchecked");
  t.quoted_id(o.CoPayeeVendorID, n.CoPayeeVendorID, "> CoPayee VendorID of '", "> CoPayee VendorID changed from '");
  if (o.HoldPayment != n.HoldPayment)
    t.line(n.HoldPayment != 0 ? "> Vendor placed on Payment Hold" : "> Vendor Payment Hold removed");
  if (o.MailingList != n.MailingList)
    t.line(n.MailingList != 0 ? "> Vendor added to Mailing List" : "> Vendor removed from Mailing List");
  t.check(o.SeparateChecks, n.SeparateChecks, "> 'Print Separate Checks for Each Invoice' box was checked",
          "> 'Print Separate Checks for Each Invoice' box was unchecked");
  t.check(o.LineItemCheckStub, n.LineItemCheckStub, "> 'Print Trade Invoice Detail on Check Stubs' box was checked",
          "> 'Print Trade Invoice Detail on Check Stubs' box was unchecked");
  t.check(o.PrintLienWaiver, n.PrintLienWaiver, "> 'Print Lien Waivers' box was checked",
          "> 'Print Lien Waivers' box was unchecked");
  if (o.DefaultInvoiceType != n.DefaultInvoiceType) t.line(invoice_type_text(n.DefaultInvoiceType));
  t.check(o.DBA, n.DBA, "> The 'DBA' box was checked", "> The 'DBA' box was unchecked");
  t.plain(o.DBAName, n.DBAName, "> The DBA Name was changed from ");
  t.plain(o.DueTerms, n.DueTerms, "> Due Terms changed from ");
  // Only the new type is worded: N counts days from the invoice date, and any other value is told
  // as a day of the month.
  if (clip(o.DueType) != clip(n.DueType))
    t.line(n.DueType == "N" ? "> Due Type changed to 'Number of Days from Invoice Date'"
                            : "> Due Type changed to 'Day of Month'");
  // The new type decides how the days are named: 30 with type N is "> Number of Days until Due
  // changed to 30", while 10 with another type is "> Due Day of Month changed to 10". Changing the
  // type alone does not write this line.
  if (o.DueDays != n.DueDays)
    t.line((n.DueType == "N" ? "> Number of Days until Due changed to " : "> Due Day of Month changed to ") +
           num(n.DueDays));
  t.plain(o.DiscountTerms, n.DiscountTerms, "> Discount Terms changed from ");
  if (clip(o.DiscountType) != clip(n.DiscountType))
    t.line(n.DiscountType == "N" ? "> Discount Type changed to 'Number of Days from Invoice Date'"
                                 : "> Discount Type changed to 'Day of Month'");
  if (o.DiscountDays != n.DiscountDays)
    t.line((n.DiscountType == "N" ? "> Number of Days until Discount Expires changed to "
                                  : "> Discount Expires Day of Month changed to ") +
           num(n.DiscountDays));
  // Worded here rather than through Note::decimal(), so a rate of zero is shown as a figure
  // instead of as added or removed, and the leading blanks stay.
  if (o.DiscountRate != n.DiscountRate)
    t.line("> Discount Rate changed from " + klv::rt::format(o.DiscountRate, Rate) + " to " +
           klv::rt::format(n.DiscountRate, Rate));
  if (o.FloatDays != n.FloatDays)
    t.line("> The number of Float Days was changed from " + num(o.FloatDays) + " to " + num(n.FloatDays));

  // The certificates come late in the note, so in a long one their lines are cut before those of
  // the name and addresses.
  WriteNotes(t, o, n, kCertificateNotes);

  t.check(o.WarnInvoice, n.WarnInvoice, "> The 'Warn When Invoice Date Exceeds Expiration Date' box was checked",
          "> The 'Warn When Invoice Date Exceeds Expiration Date' box was unchecked");
  t.check(o.WarnAdvance, n.WarnAdvance, "> The 'Warn 30 Days in Advance of Expiration' box was checked",
          "> The 'Warn 30 Days in Advance of Expiration' box was unchecked");
  // Naming the addresses reads ARSHIPTO, so the counting pass just adds one. Without that, an edit
  // that changed nothing but the remit-to address would count as no change.
  if (clip(o.DefaultRemitTo) != clip(n.DefaultRemitTo)) {
    if (labels)
      t.line(std::string("> ") + "Default Remit-To Address was changed from " + remit_name(o.DefaultRemitTo, n) +
             " to " + remit_name(n.DefaultRemitTo, n));
    else
      ++t.count;
  }
  if (o.DefaultPayType != n.DefaultPayType) t.line(pay_type_text(n.DefaultPayType));

  // The user-defined fields are separate members, so pointers line them up for one loop. Position
  // i must mean the same field in all three arrays: UD7 of both records goes with label U7.
  const klv::rt::Text<40>* old_ud[] = {&o.UD1, &o.UD2,  &o.UD3,  &o.UD4,  &o.UD5,  &o.UD6,  &o.UD7, &o.UD8,
                                       &o.UD9, &o.UD10, &o.UD11, &o.UD12, &o.UD13, &o.UD14, &o.UD15};
  const klv::rt::Text<40>* new_ud[] = {&n.UD1, &n.UD2,  &n.UD3,  &n.UD4,  &n.UD5,  &n.UD6,  &n.UD7, &n.UD8,
                                       &n.UD9, &n.UD10, &n.UD11, &n.UD12, &n.UD13, &n.UD14, &n.UD15};
  // Stands in for the labels in the counting pass, so the loop needs no null test; the text built
  // from it is thrown away, as ChangeNoteFieldsDiffer() uses the count alone.
  static const USERDEF_Record no_labels{};
  const USERDEF_Record& l = labels ? *labels : no_labels;
  const klv::rt::Text<40>* label[] = {&l.U1, &l.U2,  &l.U3,  &l.U4,  &l.U5,  &l.U6,  &l.U7, &l.U8,
                                      &l.U9, &l.U10, &l.U11, &l.U12, &l.U13, &l.U14, &l.U15};
  // The bound must match the length of the three arrays above.
  for (int i = 0; i < 15; ++i)
    if (clip(*old_ud[i]) != clip(*new_ud[i]))
      t.line("> " + clip(*label[i]) + " changed from " + clip(*old_ud[i]) + " to " + clip(*new_ud[i]));
  return t;
}

}  // namespace

bool ChangeNoteFieldsDiffer(const APVENDOR_Record& loaded, const APVENDOR_Record& now) {
  // Runs the same comparisons as the note itself, so the two cannot disagree about whether
  // something changed.
  return build(loaded, now, nullptr).count > 0;
}

std::string ChangeNoteText(const APVENDOR_Record& loaded, const APVENDOR_Record& now, const USERDEF_Record& labels) {
  Note t = build(loaded, now, &labels);
  // An empty result means that there is nothing to write, and AddVendorChangeNote() accepts it as
  // such.
  if (t.count == 0) return {};
  // The header gives the full count, even when some of the lines did not fit.
  const std::string header = t.count == 1 ? std::string("The following change was made to this Vendor record:")
                                          : "The following " + num(static_cast<unsigned>(t.count)) +
                                                " changes were made to this Vendor record:";
  std::string text = header + "\r\n" + t.text;
  // The lines alone may already fill 1000 characters, so the header pushes their end out. With 12
  // changes, the header and its line end take 59 characters, which leaves 941 for the lines.
  if (text.size() > 1000) text.resize(1000);
  return text;
}

// Compares `loaded` with the global APV buffer, so it must run while APV still holds the edited
// vendor. Empty means no note, whether by the setting, for lack of changes or by the user's
// answer.
std::string VendorChangeNoteToWrite(const APVENDOR_Record& loaded, const USERDEF_Record& labels) {
  SYSTEMS.set();
  // If no settings row can be read, the buffer is cleared so that a row left from earlier does not
  // decide; the setting is then 0 and no note is made.
  if (SYSTEMS.next() != 0) SYSTEMS.clear();
  if (SYS.VendorChangeNotes == 0) return {};
  // Checked before the question, so the user is not asked about a note that would have no lines.
  if (!ChangeNoteFieldsDiffer(loaded, APV)) return {};
  if (!ChangeNoteWanted(SYS.VendorChangeNotes)) return {};
  return ChangeNoteText(loaded, APV, labels);
}

bool ChangeNoteWanted(int setting) {
  // The setting has three outcomes: 0 makes no note, 1 makes it without asking, and any other
  // value asks. The first button, Yes, answers 1.
  if (setting == 0) return false;
  return setting == 1 || klv::ui::message("Add a note describing changes to this Vendor?", "Add Note?",
                                          klv::ui::MessageIcon::Question, "&Yes|&No") == 1;
}

// Takes the id from the APV buffer, which must still hold the vendor the text is about. When it
// may hold another one, pass the id to the overload below.
std::string AddVendorChangeNote(const std::string& text) { return AddVendorChangeNote(text, APV.VendorID); }

std::string AddVendorChangeNote(const std::string& text, klv::rt::ULong vendorId) {
  // No text counts as success, so the result of VendorChangeNoteToWrite() can be passed straight
  // in.
  if (text.empty()) return {};
  auto& notes = klv::abc::access(NOTES);
  notes.UseFile();
  // Clearing first keeps values of the row last read out of the new note. The NOTE buffer is not
  // restored afterwards, so a caller that needs its former row must keep it.
  NOTES.clear();
  NOTE.VendorID = vendorId;
  NOTE.CustomerID = 999999999;
  NOTE.EntityID = "999999999";
  NOTE.JobID = "NoJob";
  NOTE.EquipID = "NoEquip";
  NOTE.UserID = USERID;
  NOTE.Date = klv::rt::today();
  NOTE.Heading = "Changes to Vendor";
  NOTE.Note = text;
  std::string failed;
  // The failure is returned as text and not shown here, so the caller has to report it; empty
  // means the note was added or none was needed.
  if (NOTES.add() != 0) failed = klv::db::error() + " Adding Note";
  return failed;
}

ContactNames SplitContact(std::string_view contact) {
  // Trailing blanks go first, or the search for the last blank would find one of them and leave
  // the last name empty.
  const std::string c = clip(contact);
  ContactNames out;
  const auto f = c.find(' ');
  // A single word is taken as the first name, leaving the middle and last names empty.
  if (f == std::string::npos) {
    out.first = c.substr(0, 20);
    return out;
  }
  const auto s = c.rfind(' ');
  out.first = c.substr(0, f).substr(0, 20);
  // The first and last blank being the same one means exactly two words, hence no middle name.
  if (s == f) {
    out.last = c.substr(f + 1).substr(0, 20);
  } else {
    // Only the first letter after the first blank is kept as the middle name, and the last name
    // starts after the last blank: "John Q Public" gives John, Q and Public. With four words the
    // third is dropped: "Mary Ann van Dyke" gives Mary, A and Dyke.
    out.middle = c.substr(f + 1, 1);
    out.last = c.substr(s + 1).substr(0, 20);
  }
  return out;
}

}  // namespace klvap::vendor_form
