// "Invoice Date Change": the settings kept while the library is loaded, the vendor limits
// with their lookup, the move of each tagged batch's unposted invoice dates by days, months
// or to one date, and the month arithmetic.
#include "klvap/invoices/DateChangeLimits.hpp"

#include <string>
#include <vector>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/requests.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"

namespace klvap {

namespace invoices {

// Rebuilds the date from its parts with the count added to the month, so November plus 3 asks
// klv::rt::date for month 14 of the same year. Carrying that into the next year, and settling a
// day the new month lacks (the 31st, say), is left to that call. A zero or negative date comes
// back unchanged, so a blank date stays blank.
klv::rt::Long AddMonths(klv::rt::Long date, int count) {
  if (date <= 0) return date;
  return klv::rt::date(klv::rt::month(date) + count, klv::rt::day(date), klv::rt::year(date));
}

}  // namespace invoices

namespace {

using namespace klvap::window_names;
using klv::rt::Long;

// The dialog's settings: what the user last entered, kept while the library is loaded.
klv::rt::Byte SELVEND = 0;
// The vendor limits are held as text and turned into numbers with atol where they are used; a
// blank limit counts as 0.
klv::rt::Text<10> FirstVendor{};
klv::rt::Text<10> LastVendor{};
klv::rt::Byte SELDATE = 0;
klv::rt::Date FIRSTDATE = 0;
klv::rt::Date LASTDATE = 0;
// A adds days, M adds months and C sets one date; the radio values, OpenControls and ShiftDates
// all depend on these letters.
klv::rt::Text<1> CHANGETYPE{"A"};
// One count serves both A and M: it is a number of days or of months according to CHANGETYPE.
klv::rt::Short DAYS = 30;
klv::rt::Date NEWDATE = 0;

}  // namespace

// Puts back the same values the declarations above start with, so a changed default has to be
// changed in both places.
void invoices::ResetDateChangeSettings() {
  SELVEND = 0;
  FirstVendor = std::string_view("");
  LastVendor = std::string_view("");
  SELDATE = 0;
  FIRSTDATE = 0;
  LASTDATE = 0;
  CHANGETYPE = std::string_view("A");
  DAYS = 30;
  NEWDATE = 0;
}

namespace {

// Enabled and disabled together by OpenControls. The names must match those given in Build, where
// DateSpin forms the date prompts by adding ":Prompt".
const char* const kVendorControls[] = {"?FirstVendor:Prompt", "?FirstVendor", "?LookupFirst",
                                       "?LastVendor:Prompt",  "?LastVendor",  "?LookupLast"};
const char* const kDateControls[] = {"?FIRSTDATE:Prompt", "?FIRSTDATE", "?CalendarFirst",
                                     "?LASTDATE:Prompt",  "?LASTDATE",  "?CalendarLast"};

// The controls are bound straight to the file-level settings, not to copies. What the user enters
// is therefore still there at the next opening, and Cancel closes the window without putting
// earlier values back.
struct DateChangeWindow : klv::ui::WindowController {
  klv::ui::Window win{"Invoice Date Change"};

  // Build has to come before OpenControls and the Register calls, because these refer to the
  // controls by name.
  Level Init() override {
    if (const Level l = WindowController::Init(); l != Level::Benign) return l;
    window = &win;
    ProcedureName = "DateChangeLimits";
    win.help = "DateChangeLimits";
    Build();
    OpenControls();
    EasyAutoEntry().Register(win, "?FirstVendor", "DateChangeLimits");
    EasyAutoEntry().Register(win, "?LastVendor", "DateChangeLimits");
    Open();
    return Level::Benign;
  }

  void Build() {
    auto& vendors = win.add(ControlKind::Group, "?VendorGroup", "Vendors");
    win.add(ControlKind::Check, "?SELVEND", "Select Vendors", &vendors).bind(klv::rt::ref(SELVEND));
    win.add(ControlKind::Prompt, "?FirstVendor:Prompt", "from", &vendors);
    win.add(ControlKind::Entry, "?FirstVendor", "", &vendors).bind(klv::rt::ref(FirstVendor)).pict("@s10").alert(Key::F2);
    win.add(ControlKind::Button, "?LookupFirst", "", &vendors).tip_text("Select a Vendor").icon = "lookup.ico";
    win.add(ControlKind::Prompt, "?LastVendor:Prompt", "to", &vendors);
    win.add(ControlKind::Entry, "?LastVendor", "", &vendors).bind(klv::rt::ref(LastVendor)).pict("@s10").alert(Key::F2);
    win.add(ControlKind::Button, "?LookupLast", "", &vendors).tip_text("Select a Vendor").icon = "lookup.ico";

    auto& dates = win.add(ControlKind::Group, "?DateGroup", "Invoice Dates");
    win.add(ControlKind::Check, "?SELDATE", "Select Dates", &dates).bind(klv::rt::ref(SELDATE));
    DateSpin("?FIRSTDATE", "from", FIRSTDATE, "?CalendarFirst", &dates);
    DateSpin("?LASTDATE", "to", LASTDATE, "?CalendarLast", &dates);

    auto& type = win.add(ControlKind::Option, "?CHANGETYPE", "Type of Date Change").bind(klv::rt::ref(CHANGETYPE));
    win.add(ControlKind::Radio, "?TypeAdd", "Add a number of days to each invoice date", &type)
        .radio_value(klv::rt::Value("A"));
    win.add(ControlKind::Radio, "?TypeMonths", "Add a number of months to each invoice date", &type)
        .radio_value(klv::rt::Value("M"));
    win.add(ControlKind::Radio, "?TypeChange", "Change to a specific date", &type).radio_value(klv::rt::Value("C"));
    win.add(ControlKind::Prompt, "?DAYS:Prompt", "Number of Days to add");
    // The range admits negative counts, which move dates back: -30 with type A makes each date 30
    // days earlier.
    auto& days = win.add(ControlKind::Spin, "?DAYS").bind(klv::rt::ref(DAYS)).pict("@n-7b");
    days.range_low = klv::rt::Value(-9999);
    days.range_high = klv::rt::Value(9999);
    DateSpin("?NEWDATE", "Change all invoice dates to", NEWDATE, "?CalendarNew", nullptr);
    win.add(ControlKind::Button, "?OK", "OK").hot_key(Key::F10).make_default();
    win.add(ControlKind::Button, "?Cancel", "Cancel").cancels = true;
  }

  // Adds a prompt, a spin and a calendar button for one date. The spin alerts the keys of DateKeys
  // and F2, which TakeFieldEvent then handles.
  void DateSpin(const char* equate, const char* prompt, klv::rt::Date& value, const char* calendar,
                klv::ui::Control* parent) {
    win.add(ControlKind::Prompt, std::string(equate) + ":Prompt", prompt, parent);
    auto& spin = win.add(ControlKind::Spin, equate, "", parent).bind(klv::rt::ref(value)).pict("@d1b");
    // Zero is allowed because it stands for a blank date.
    spin.range_low = klv::rt::Value(0);
    spin.range_high = klv::rt::Value(2147483647);
    for (int k : klvmisc::DateKeys()) spin.alert(k);
    spin.alert(Key::F2);
    win.add(ControlKind::Button, calendar, "", parent).tip_text("Select a Date").icon = "calendar.ico";
  }

  // Works out the state of the controls from the settings alone, so it can be run again after each
  // change. Days and months share the ?DAYS spin and differ only in its prompt; type C hides it
  // and shows the new date instead.
  void OpenControls() {
    for (const char* c : kVendorControls) win.control(c).disabled = SELVEND == 0;
    for (const char* c : kDateControls) win.control(c).disabled = SELDATE == 0;
    const std::string t = clip(CHANGETYPE);
    const bool specific = t == "C";
    win.control("?DAYS:Prompt").hidden = specific;
    win.control("?DAYS").hidden = specific;
    win.control("?NEWDATE:Prompt").hidden = !specific;
    win.control("?NEWDATE").hidden = !specific;
    win.control("?CalendarNew").hidden = !specific;
    if (!specific) win.set_text("?DAYS:Prompt", t == "M" ? "Number of Months to add" : "Number of Days to add");
    win.display();
  }

  // Takes the name of a spin or of its calendar button. Any other name falls through to NEWDATE,
  // so call it only for date controls.
  klv::rt::Date& DateOf(const std::string& f) {
    return f == "?FIRSTDATE" || f == "?CalendarFirst" ? FIRSTDATE
           : f == "?LASTDATE" || f == "?CalendarLast" ? LASTDATE
                                                      : NEWDATE;
  }

  // The vendor lookup on the entry's value; a chosen vendor's id replaces it.
  void LookupVendor(const char* entry) {
    auto& text = std::string(entry) == "?FirstVendor" ? FirstVendor : LastVendor;
    APVENDOR.clear();
    // The typed id is put in the APV buffer before the browse opens; blank or non-numeric text
    // gives 0.
    APV.VendorID = static_cast<klv::rt::ULong>(std::atol(clip(text).c_str()));
    GLOBALREQUEST = klv::ui::SelectRecord;
    BrowseAPVendor();
    // Without a completed selection the entry keeps its text and gets the focus back.
    if (GLOBALRESPONSE == klv::ui::RequestCompleted) {
      text = std::to_string(APV.VendorID);
      win.display(entry);
    } else {
      win.select(entry);
    }
  }

  Level TakeSelected() override {
    const std::string f(win.field());
    if (f == "?LastVendor") {
      LastVendor = FirstVendor;
    } else if (f == "?FIRSTDATE" && FIRSTDATE == 0) {
      // Only a blank date is filled in, so one entered earlier survives a return to the field.
      FIRSTDATE = klv::rt::today();
    } else if (f == "?LASTDATE" && LASTDATE == 0) {
      // Starts the range as a single day, the first date; if that is still blank, this one stays
      // blank too.
      LASTDATE = FIRSTDATE;
    } else if (f == "?NEWDATE" && NEWDATE == 0) {
      NEWDATE = klv::rt::today();
    }
    win.display(f);
    return WindowController::TakeSelected();
  }

  Level TakeFieldEvent() override {
    const std::string f(win.field());
    const Event e = win.event();
    const bool date = f == "?FIRSTDATE" || f == "?LASTDATE" || f == "?NEWDATE";
    if ((date || f == "?FirstVendor" || f == "?LastVendor") && e == Event::PreAlertKey) {
      win.cycle();
      return Level::Notify;
    }
    if (e == Event::AlertKey && (f == "?FirstVendor" || f == "?LastVendor") && win.keycode() == Key::F2) {
      // F2 is passed on as a press of the lookup button, so key and button share the one path in
      // TakeAccepted.
      win.post(Event::Accepted, f == "?FirstVendor" ? "?LookupFirst" : "?LookupLast");
      return Level::Notify;
    }
    if (e == Event::AlertKey && date) {
      if (win.keycode() == Key::F2) {
        win.post(Event::Accepted, f == "?FIRSTDATE" ? "?CalendarFirst" : f == "?LASTDATE" ? "?CalendarLast" : "?CalendarNew");
      } else {
        // The text on screen is taken into the setting first, so that EDITDATE works from what the
        // user sees and not from an older value.
        win.update(f);
        DateOf(f) = klvmisc::EDITDATE(DateOf(f), win.keycode());
        win.display(f);
      }
      return Level::Notify;
    }
    if (f == "?CHANGETYPE" && (e == Event::NewSelection || e == Event::Accepted)) {
      // The new choice must reach CHANGETYPE before OpenControls reads it.
      win.update(f);
      OpenControls();
    }
    return WindowController::TakeFieldEvent();
  }

  Level TakeAccepted() override {
    const std::string f(win.field());
    if (f == "?SELVEND" || f == "?SELDATE") {
      OpenControls();
    } else if (f == "?FirstVendor" || f == "?LastVendor") {
      const auto& text = f == "?FirstVendor" ? FirstVendor : LastVendor;
      if (!clip(text).empty()) {
        APVENDOR.clear();
        APV.VendorID = static_cast<klv::rt::ULong>(std::atol(clip(text).c_str()));
        // An id that is not on file opens the lookup at once; a blank entry is accepted without
        // one.
        if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) LookupVendor(f.c_str());
      }
    } else if (f == "?LookupFirst" || f == "?LookupLast") {
      LookupVendor(f == "?LookupFirst" ? "?FirstVendor" : "?LastVendor");
    } else if (f == "?CalendarFirst" || f == "?CalendarLast" || f == "?CalendarNew") {
      // The calendar works on a copy, so the setting changes only when a date is chosen.
      klv::rt::Date chosen = DateOf(f);
      if (klv::ui::calendar(chosen, "Select a Date")) DateOf(f) = chosen;
      win.display();
    } else if (f == "?OK") {
      win.update();
      // A blank new date must not get through: ShiftDates would set the invoice date to 0 and pull
      // the due and discount dates back by the whole invoice date.
      if (clip(CHANGETYPE) == "C" && NEWDATE == 0) {
        klv::ui::message("Please enter the date to change the invoice dates to.", "Date Required",
                         MessageIcon::Exclamation);
        win.select("?NEWDATE");
        return Level::Notify;
      }
      // The dates are changed while the window is still open; the close is only posted afterwards.
      ChangeDates();
      Response = klv::ui::RequestCompleted;
      win.post(Event::CloseWindow);
    } else if (f == "?Cancel") {
      Response = klv::ui::RequestCancelled;
      win.post(Event::CloseWindow);
    } else {
      return WindowController::TakeAccepted();
    }
    return Level::Notify;
  }

  void ChangeDates();
};

// The new dates of the invoice in APIB.
void ShiftDates() {
  const std::string type = clip(CHANGETYPE);
  auto shift_days = [](Long& d, Long n) {
    // A blank date stays blank instead of turning into a small day number.
    if (d > 0) d += n;
  };
  if (type == "A") {
    shift_days(APIB.InvoiceDate, DAYS);
    shift_days(APIB.DueDate, DAYS);
    shift_days(APIB.DiscountExpires, DAYS);
  } else if (type == "M") {
    APIB.InvoiceDate = invoices::AddMonths(APIB.InvoiceDate, DAYS);
    APIB.DueDate = invoices::AddMonths(APIB.DueDate, DAYS);
    APIB.DiscountExpires = invoices::AddMonths(APIB.DiscountExpires, DAYS);
  } else if (type == "C") {
    // The shift must be taken before InvoiceDate is overwritten, or it would be 0. It keeps the
    // payment terms: an invoice dated 80000 and due 80030, changed to 80010, gives a shift of 10
    // and a due date of 80040.
    const Long d = NEWDATE - APIB.InvoiceDate;
    shift_days(APIB.DueDate, d);
    shift_days(APIB.DiscountExpires, d);
    APIB.InvoiceDate = NEWDATE;
  }
}

// Goes through the tagged batches in one transaction and collects the reasons for those left out.
// The inner block ends before the closing messages, so the wait cursor, the buffer guards and the
// transaction are gone by the time the user has to answer.
void DateChangeWindow::ChangeDates() {
  std::vector<std::string> skipped;
  {
    klv::ui::WaitCursor wait;
    // The loops below read other batches and invoices into APB and APIB, which the rest of the
    // program shares.
    klv::abc::BufferGuard keep_batch(APB);
    klv::abc::BufferGuard keep_invoice(APIB);
    klv::db::Transaction tx;
    (void)tx.begin(5, {&APINVB});
    const long first_vendor = std::atol(clip(FirstVendor).c_str());
    const long last_vendor = std::atol(clip(LastVendor).c_str());
    // TAGQUE is counted from 1, so the last entry is at records() itself.
    for (long i = 1; i <= TAGQUE.records(); ++i) {
      const auto batch = static_cast<unsigned>(TAGQUE.at(i).TAGID);
      // A batch secured by another user, or claimed by another signed-in user, is left alone.
      if (invoices::ReadBatch(batch)) {
        // The secure test comes first and each test ends the batch, so a batch is listed with one
        // reason at most.
        if (invoices::SecuredFromMe()) {
          skipped.push_back("Batch " + std::to_string(batch) + " is a secure batch belonging to user " +
                            clip(APB.UserID) + ".");
          continue;
        }
        // A claim alone does not hold the batch back; its user must also be signed in.
        if (invoices::ClaimedByOther() && invoices::SignedIn(clip(APB.InUseBy))) {
          skipped.push_back("Batch " + std::to_string(batch) + " is in use by user " + clip(APB.InUseBy) + ".");
          continue;
        }
      }
      // APINVB is read from start to end for each tagged batch, so the time taken grows with the
      // number of tags.
      APINVB.clear();
      APINVB.set();
      while (APINVB.next() == 0) {
        // Batch numbers are compared as numbers, so leading zeros in the text make no difference:
        // "00012" matches batch 12.
        if (std::atol(clip(APIB.BatchNo).c_str()) != static_cast<long>(batch)) continue;
        // Both limits are inclusive: from 100 to 200 takes vendors 100 and 200 and passes over
        // 201.
        if (SELVEND && (static_cast<long>(APIB.VendorID) < first_vendor || static_cast<long>(APIB.VendorID) > last_vendor))
          continue;
        // Tests the invoice date as it stands before the shift, both ends included; the due and
        // discount dates play no part.
        if (SELDATE && (APIB.InvoiceDate < FIRSTDATE || APIB.InvoiceDate > LASTDATE)) continue;
        ShiftDates();
        // A failed write is reported and the loop goes on with the next invoice.
        if (APINVB.put() != 0) klv::ui::message(APINVB.error());
      }
    }
    // Commits only a transaction that this object owns.
    if (tx.owns() && tx.commit() != 0) klv::ui::message(klv::db::error());
  }
  if (!skipped.empty()) {
    std::string text = "The invoice dates of these batches were not changed:";
    for (const auto& s : skipped) text += "|" + s;
    klv::ui::message(text, "Batches Skipped", MessageIcon::Exclamation);
  }
  klv::ui::message("The invoice dates in the tagged batches have been modified.", "Process Complete",
                   MessageIcon::Tick);
}

}  // namespace

// The window object lasts for one call, while the settings outlive it; the caller learns how the
// dialog ended from GLOBALRESPONSE.
void DateChangeLimits() {
  DateChangeWindow thisWindow;
  GLOBALRESPONSE = thisWindow.Run();
}

}  // namespace klvap
