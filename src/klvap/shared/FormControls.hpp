#pragma once
// What the invoice entry forms (trade, subcontract, retention) build their windows from:
// the run of a lookup procedure by number, the table of where each control stands, and the
// controls drawn alike on every form (prompts, entries, read-only figures, buttons, the
// lookup and calendar buttons, the hidden "*" of a required field).
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

#include "platform/rt/types.hpp"
#include "platform/ui/window.hpp"

namespace klv::abc {
class WindowManager;
}
namespace klv::db {
class File;
}

namespace klvap::form_controls {

// A procedure run by the form's Run(number, request): the request in GLOBALREQUEST, the
// answer its GLOBALRESPONSE.
std::function<int(int)> procedure(void (*fn)());

// Where a control stands, in dialog units of the window's client area.
struct Spot {
  const char* equate;
  int x, y, w, h;
};
void Place(klv::ui::Window& w, std::span<const Spot> spots);
// The same, and the window's designed size in dialog units.
void Place(klv::ui::Window& w, std::span<const Spot> spots, int width, int height);

// The form's procedures by number, each run through `procedure`, set in the table's order
// (a number set again takes the later procedure).
struct NumberedProcedure {
  int number;
  void (*fn)();
};
void SetProcedures(klv::abc::WindowManager& form, std::initializer_list<NumberedProcedure> table);

// The controls of a form's window, added in the order they are asked for.
struct Controls {
  klv::ui::Window& w;
  klv::ui::Control& prompt(const std::string& equate, const char* text, klv::ui::Control* in);
  klv::ui::Control& entry(const std::string& equate, klv::rt::Ref r, const char* pict, klv::ui::Control* in);
  // An entry that shows a figure and takes no typing.
  klv::ui::Control& shown(const std::string& equate, klv::rt::Ref r, const char* pict, klv::ui::Control* in);
  klv::ui::Control& button(const std::string& equate, const char* text, klv::ui::Control* in);
  // A button that shows an icon and its tip in place of a caption.
  klv::ui::Control& icon(const std::string& equate, const char* icon_file, const char* tip, klv::ui::Control* in);
  klv::ui::Control& lookup(const std::string& equate, const char* tip, klv::ui::Control* in);
  klv::ui::Control& calendar(const std::string& equate, klv::ui::Control* in);
  // The vendor group ("?VENDORGROUP", "Vendor Information").
  klv::ui::Control* VendorGroup();
  // The vendor group's "Remit To Location" and "Envelope / Label" (see PressAddressButton,
  // invoices/ChangeRemitToLocation.hpp).
  void AddressButtons(klv::ui::Control* vendor_group);
  // The header group ("?HEADERGROUP", "Invoice Header Information"), opened with the
  // purchase order number's prompt and entry.
  klv::ui::Control* HeaderGroup();
  // The "*" beside a required field, shown by the entry wizard.
  void mark(const std::string& equate, klv::ui::Control* in);
  // The invoice's pay type (open, paid by hand check or debit card, paid by credit card)
  // and its dates: the invoice date with its required mark `mark_equate`, the due date, and the
  // paid date and check number with its lookup button `check_lookup`, hidden until the
  // invoice is paid.
  void PayTypeAndDates(klv::ui::Control* in, const char* mark_equate, const char* check_lookup);
  // The discount tab's entries: the amount not discountable (prompted `not_discountable`),
  // the rate `rate`, the discount and the date it expires, with the calendar button
  // `calendar` where the form offers one.
  void Discounts(klv::ui::Control* tab, const char* not_discountable, klv::rt::Ref rate, const char* rate_pict,
                 const char* amount_pict, const char* calendar = nullptr);
  // The bottom row: the entry wizard's check box on `wizard`, the "* Required Entry"
  // legend, Back and Next (hidden until the wizard shows), OK (the default button, which
  // is answered), Cancel (captioned `cancel`) and Help.
  klv::ui::Control& BottomRow(klv::rt::Ref wizard, const char* cancel);
};
// The discount tab's places: its four rows from `top`, the entries of amounts
// `amount_width` wide and the rate's `rate_width`, the calendar button (when the form has
// one) beside the date.
void PlaceDiscounts(klv::ui::Window& w, int top, int amount_width, int rate_width, const char* calendar = nullptr);
// The bottom row's places: the wizard's check box and the legend at the left, the five
// buttons side by side from `back_x`, on the row at `y`.
void PlaceBottomRow(klv::ui::Window& w, int back_x, int y);

// The form's window titled `title`, with its help page `help`, and its controls to add.
Controls TitledWindow(klv::ui::Window& w, const char* title, const char* help);

// The invoice header form's set-up for its request: view only, or OK with a batch that
// adds one invoice after another; Cancel asks as the user chose.
void TakeRequest(klv::abc::WindowManager& form);

// The invoice header's field history (the batch's invoice file): each of `fields` the
// window shows as "?APIB:FIELD", then the `more` entries of a field shown twice.
void AddInvoiceHistory(klv::abc::WindowManager& form, klv::ui::Window& w, std::initializer_list<const char*> fields,
                       std::initializer_list<std::pair<const char*, const char*>> more = {});

// The header form's opening after its manager's own Init: both globals cleared, the window
// built by `build` and made the form's window.
void StartHeaderWindow(klv::abc::WindowManager& form, klv::ui::Window& w, const std::function<void()>& build);

// The header form's files: the batch's invoice file updated, "?CANCEL" cancelling, and the
// `related` files opened with it.
void OpenHeaderFiles(klv::abc::WindowManager& form, std::initializer_list<klv::db::File*> related);

// The header group's caption with the proof reference (the invoice's number in its batch).
void ShowProofReference(klv::ui::Window& w);

// The warning sound of a refused entry or answer, when the user wants audible beeps.
void Beep(klv::ui::Sound s = klv::ui::Sound::Exclamation);

// The window's caption: `caption` with the batch the invoice is entered in.
std::string InBatch(const std::string& caption);

}  // namespace klvap::form_controls
