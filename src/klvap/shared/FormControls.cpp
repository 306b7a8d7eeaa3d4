// The invoice entry forms' window pieces: see FormControls.hpp.
#include "klvap/shared/FormControls.hpp"

#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::form_controls {

using klv::ui::Control;
using klv::ui::ControlKind;

// The closure keeps only the function pointer, so a table of these can outlive the code that set
// it up. Request and answer travel through the two globals alone: `fn` has to leave its answer in
// GLOBALRESPONSE, because nothing here resets it before the call.
std::function<int(int)> procedure(void (*fn)()) {
  return [fn](int request) {
    klvdata::GLOBALREQUEST = request;
    fn();
    return static_cast<int>(klvdata::GLOBALRESPONSE);
  };
}

// Controls are found by equate, so the window must already have been built when its places are
// set.
void Place(klv::ui::Window& w, std::span<const Spot> spots) {
  for (const Spot& s : spots) w.control(s.equate).place(s.x, s.y, s.w, s.h);
}

void SetProcedures(klv::abc::WindowManager& form, std::initializer_list<NumberedProcedure> table) {
  for (const NumberedProcedure& p : table) form.SetProcedure(p.number, procedure(p.fn));
}

// Only the width and height of the window change here; where it stands on the screen is left as it
// was.
void Place(klv::ui::Window& w, std::span<const Spot> spots, int width, int height) {
  Place(w, spots);
  w.place.width = width;
  w.place.height = height;
}

Control& Controls::prompt(const std::string& equate, const char* text, Control* in) {
  return w.add(ControlKind::Prompt, equate, text, in);
}

Control& Controls::entry(const std::string& equate, klv::rt::Ref r, const char* pict, Control* in) {
  return w.add(ControlKind::Entry, equate, "", in).bind(r).pict(pict);
}

// It stays bound like any other entry, so the figure follows its variable; only typing is shut
// off.
Control& Controls::shown(const std::string& equate, klv::rt::Ref r, const char* pict, Control* in) {
  auto& c = entry(equate, r, pict, in);
  c.read_only = true;
  return c;
}

Control& Controls::button(const std::string& equate, const char* text, Control* in) {
  return w.add(ControlKind::Button, equate, text, in);
}

Control& Controls::icon(const std::string& equate, const char* icon_file, const char* tip, Control* in) {
  auto& b = button(equate, "", in);
  b.icon = icon_file;
  b.tip = tip;
  return b;
}

Control& Controls::lookup(const std::string& equate, const char* tip, Control* in) {
  return icon(equate, "Lookup.ico", tip, in);
}

Control& Controls::calendar(const std::string& equate, Control* in) {
  return icon(equate, "calendar.ico", "Select a Date", in);
}

// The answer is the parent to hand on as `in` for the controls inside the group, AddressButtons
// among them.
Control* Controls::VendorGroup() { return &w.add(ControlKind::Group, "?VENDORGROUP", "Vendor Information"); }

void Controls::AddressButtons(Control* vendor_group) {
  button("?REMITTO", "Remit To Location", vendor_group);
  button("?ENVELOPE", "Envelope / Label", vendor_group);
}

Control* Controls::HeaderGroup() {
  auto* hg = &w.add(ControlKind::Group, "?HEADERGROUP", "Invoice Header Information");
  prompt("?APIB:PURCHASEORDERID:PROMPT", "PO Number", hg);
  entry("?APIB:PURCHASEORDERID", klv::rt::ref(klvdata::APIB.PurchaseOrderID), "@s15", hg);
  return hg;
}

void Controls::mark(const std::string& equate, Control* in) { w.add(ControlKind::String, equate, "*", in).hidden = true; }

// The equates of the fields are fixed, so a window can take this set once; only the mark and the
// check lookup are named by the form. The paid date and check number controls are created hidden,
// and nothing here shows them: the form has to unhide each with its prompt and button when the pay
// type calls for it.
void Controls::PayTypeAndDates(Control* in, const char* mark_equate, const char* check_lookup) {
  using klvdata::APIB;
  using klv::rt::ref;
  // The radios are children of the option, and their values are what APIB.Prepaid stores: 0 for
  // open, 1 for hand check or debit card, 2 for credit card.
  auto& pay = w.add(ControlKind::Option, "?APIB:PREPAID", "Pay Type", in).bind(ref(APIB.Prepaid));
  w.add(ControlKind::Radio, "?APIB:PREPAID:RADIO1", "Open", &pay).radio_value(0);
  w.add(ControlKind::Radio, "?APIB:PREPAID:RADIO2", "Paid by Handcheck / Debit Card", &pay).radio_value(1);
  w.add(ControlKind::Radio, "?APIB:PREPAID:RADIO3", "Paid by Credit Card", &pay).radio_value(2);
  prompt("?APIB:INVOICEDATE:PROMPT", "Invoice Date", in);
  mark(mark_equate, in);
  entry("?APIB:INVOICEDATE", ref(APIB.InvoiceDate), "@d1b", in);
  calendar("?POPCALENDAR", in);
  prompt("?APIB:DUEDATE:PROMPT", "Due Date", in);
  entry("?APIB:DUEDATE", ref(APIB.DueDate), "@d1b", in);
  calendar("?POPCALENDAR:2", in);
  prompt("?APIB:PAIDDATE:PROMPT", "Paid Date", in).hidden = true;
  entry("?APIB:PAIDDATE", ref(APIB.PaidDate), "@d1b", in).hidden = true;
  calendar("?POPCALENDAR:3", in).hidden = true;
  prompt("?APIB:CHECKNO:PROMPT", "Check No.", in).hidden = true;
  entry("?APIB:CHECKNO", ref(APIB.CheckNo), "@s15", in).hidden = true;
  lookup(check_lookup, "Assign the next check number", in).hidden = true;
}

// Prompts are named as the entry's equate plus ":PROMPT", which PlaceDiscounts relies on to find
// them. A null `calendar_equate` adds no button, and PlaceDiscounts must then be given null as
// well.
void Controls::Discounts(Control* tab, const char* not_discountable, klv::rt::Ref rate, const char* rate_pict,
                         const char* amount_pict, const char* calendar_equate) {
  using klvdata::APIB;
  using klv::rt::ref;
  prompt("?APIB:NONDISCOUNTABLE:PROMPT", not_discountable, tab);
  entry("?APIB:NONDISCOUNTABLE", ref(APIB.NonDiscountable), amount_pict, tab);
  prompt("?DISCOUNTRATE:PROMPT", "Rate", tab);
  entry("?DISCOUNTRATE", rate, rate_pict, tab);
  prompt("?APIB:DISCOUNT:PROMPT", "Amount", tab);
  entry("?APIB:DISCOUNT", ref(APIB.Discount), amount_pict, tab);
  prompt("?APIB:DISCOUNTEXPIRES:PROMPT", "Expires", tab);
  entry("?APIB:DISCOUNTEXPIRES", ref(APIB.DiscountExpires), "@d1b", tab);
  if (calendar_equate) calendar(calendar_equate, tab);
}

// PlaceBottomRow looks up each of these equates, the hidden ones included, so none can be dropped
// here alone.
Control& Controls::BottomRow(klv::rt::Ref wizard, const char* cancel) {
  w.add(ControlKind::Check, "?ENTRYWIZARD", "Wizard").bind(wizard);
  w.add(ControlKind::String, "?REQUIREDFIELDLEGEND", "* Required Entry").hidden = true;
  button("?BACK", "< &Back", nullptr).hidden = true;
  button("?NEXT", "&Next >>", nullptr).hidden = true;
  auto& ok = button("?OK", "&OK", nullptr).make_default();
  button("?CANCEL", cancel, nullptr);
  button("?HELP", "&Help", nullptr);
  return ok;
}

// Rows stand 16 units apart, with each prompt 2 units below the top of its entry. With `top` 20
// the entries stand at 20, 36, 52 and 68.
void PlaceDiscounts(klv::ui::Window& w, int top, int amount_width, int rate_width, const char* calendar) {
  // The date's width is fixed at 56 because the calendar button stands at 178: the entry ends at
  // 120 + 56 = 176, leaving a gap of 2.
  const std::pair<const char*, int> rows[] = {{"?APIB:NONDISCOUNTABLE", amount_width},
                                              {"?DISCOUNTRATE", rate_width},
                                              {"?APIB:DISCOUNT", amount_width},
                                              {"?APIB:DISCOUNTEXPIRES", 56}};
  int y = top;
  for (const auto& [equate, width] : rows) {
    w.control(std::string(equate) + ":PROMPT").place(14, y + 2, 100, 10);
    w.control(equate).place(120, y, width, 12);
    y += 16;
  }
  // The loop leaves `y` one row past the date, so y - 17 is 1 unit above the date entry: with
  // `top` 20, `y` is 84 and the button stands at 67. A row added after the date would need this
  // changed.
  if (calendar) w.control(calendar).place(178, y - 17, 14, 14);
}

// Buttons are 44 wide and 46 apart: from `back_x` 100 they stand at 100, 146, 192, 238 and 284.
// Back and Next keep their places while hidden, so OK does not move when the wizard shows them.
void PlaceBottomRow(klv::ui::Window& w, int back_x, int y) {
  w.control("?ENTRYWIZARD").place(4, y + 2, 44, 10);
  w.control("?REQUIREDFIELDLEGEND").place(50, y + 2, 70, 10);
  int x = back_x;
  for (const char* button : {"?BACK", "?NEXT", "?OK", "?CANCEL", "?HELP"}) {
    w.control(button).place(x, y, 44, 14);
    x += 46;
  }
}

// The Controls returned holds a reference to `w`, so the window must outlive it.
Controls TitledWindow(klv::ui::Window& w, const char* title, const char* help) {
  w.title = title;
  w.help = help;
  return Controls{w};
}

// Reads form.Request and, unless the form only views, the batch in APB, so both must be set before
// this is called.
void TakeRequest(klv::abc::WindowManager& form) {
  if (form.Request == klv::ui::ViewRecord) {
    form.SetViewOnly();
  } else {
    form.OkControl = "?OK";
    // Only a batch whose Reinsert is 1 changes the insert action; otherwise the form keeps the one
    // it had.
    if (klvdata::APB.Reinsert == 1) form.InsertAction = klv::abc::InsertMode::Batch;
  }
  form.ConfirmCancel = klvdata::GLO::ConfirmCancel != 0;
}

// The window must be built first: a name in `fields` without a control on it is skipped, which
// lets forms with different controls share one list. The `more` pairs are added without that
// check.
void AddInvoiceHistory(klv::abc::WindowManager& form, klv::ui::Window& w, std::initializer_list<const char*> fields,
                       std::initializer_list<std::pair<const char*, const char*>> more) {
  form.HistoryKey = 704;
  form.AddHistoryFile(klvdata::APINVB);
  for (const char* f : fields) {
    // Equates are in capitals while field names are mixed: "InvoiceDate" is looked for as
    // "?APIB:INVOICEDATE", and the history keeps the name as given.
    const std::string equate = "?APIB:" + klv::rt::upper(f);
    if (w.find(equate)) form.AddHistoryField(equate, f);
  }
  for (const auto& [equate, field] : more) form.AddHistoryField(equate, field);
}

// GLOBALREQUEST is 0 from here on, so the form must have taken its request before this call. The
// globals are cleared ahead of `build`, so the build cannot see the caller's request either.
void StartHeaderWindow(klv::abc::WindowManager& form, klv::ui::Window& w, const std::function<void()>& build) {
  klvdata::GLOBALREQUEST = 0;
  klvdata::GLOBALRESPONSE = 0;
  build();
  form.window = &w;
}

// Each pointer in `related` is dereferenced, so none may be null.
void OpenHeaderFiles(klv::abc::WindowManager& form, std::initializer_list<klv::db::File*> related) {
  form.AddUpdateFile(klvdata::APINVB);
  form.CancelControl = "?CANCEL";
  for (klv::db::File* f : related) form.OpenRelated(*f);
}

// The whole caption is written anew, so calling it again replaces the number instead of adding a
// second one. APIB.InvoiceID must already hold the invoice's number.
void ShowProofReference(klv::ui::Window& w) {
  w.control("?HEADERGROUP").text =
      "Invoice Header Information     (Proof Reference #" + std::to_string(klvdata::APIB.InvoiceID) + ")";
}

void Beep(klv::ui::Sound s) {
  if (klvdata::GLO::AudibleBeeps) klv::ui::beep(s);
}

// Batch 12 described "March" turns "Invoice" into "Invoice in Batch (12) March". The batch must be
// in APB's buffer.
std::string InBatch(const std::string& caption) {
  return caption + " in Batch (" + std::to_string(klvdata::APB.BatchID) + ") " +
         klv::rt::clip(klvdata::APB.Description);
}

}  // namespace klvap::form_controls
