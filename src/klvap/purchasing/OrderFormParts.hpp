#pragma once
// What the purchase order form and the subcontract commitment form do alike, and what the
// windows that take a typed purchase order number share: the clerk's right to type
// numbers, the default job's entry and checks, the vendor id's check with its list and
// the inactive vendor's question, the purchasing agent chosen from its list, the print
// button's menu and the print after a save, and the questions OK asks first.
#include <span>
#include <string>
#include <utility>

#include "klvap/shared/DateEntries.hpp"

#include "platform/ui/list_source.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"

namespace klvap::purchasing {

// Whether the signed-in user may type purchase order numbers: only a user record that
// says otherwise takes the right away.
bool MayChangePONumber();

// A typed vendor: digits (blanks aside) with at least one digit; and the digits alone.
bool AllDigits(const std::string& text);
std::string Digits(const std::string& text);

// The default job (POM.DefaultJob) taken from its entry: the job list for `lookup`, else
// the typed id completed by TakeJobEntry. Notify (the entry selected) when not taken.
klv::ui::Level EnterOrderJob(klv::ui::WindowController& form, klv::ui::Window& w, bool lookup);

// The default job checked as an order takes it: a closed job is refused, an inactive one
// asked about; refused, the job is emptied, its entry selected, and the answer is Notify.
// A job with its own tax rate makes the order taxable at that rate.
struct OrderJob {
  bool found = false;  // the job is on file
  bool taxed = false;  // the job's tax rate was taken
  std::string name;
};
klv::ui::Level CheckOrderJob(klv::ui::Window& w, OrderJob& job);

// The important notes of the default job (those reminded in place 'D').
void ShowJobNotes();

// The vendor id in POM: an id not on file opens the vendor list; Notify (the vendor entry
// selected) when it was left without a choice. APV then holds the vendor (none for 0).
klv::ui::Level LookUpOrderVendor(klv::ui::Window& w);

// The vendor in APV taken when active, or when the clerk answers Yes to taking an
// inactive one.
bool KeepInactiveVendor();

// The vendor chosen in the vendor name list: true, with POM.VendorID set, for a row that
// stands for a vendor.
bool VendorFromNameList(klv::ui::Window& w);

// The purchasing agent chosen from its list into POM.PreparedBy.
void TakeAgentChoice(klv::ui::Window& w, const klv::ui::RowsSource& agents);

// The print button's menu (right mouse button): preview, or print straight to the
// default printer; either presses the button. True when the key was taken.
bool TakePrintMenu(klv::ui::Window& w, const std::string& field, int key, bool view);

// The keys the order forms' entries take alike: the right mouse button's case menu on
// `caseFields` (entry, field) and the print button's menu; F2 opening the calendar of a
// date entry or pressing the lookup button of an entry of `lookups` (entry, button); the
// date keys in a date entry. True when the key was taken.
bool TakeOrderEntryKey(klv::ui::Window& w, const std::string& field, int key, bool view,
                       std::span<const std::pair<const char*, const char*>> caseFields,
                       std::span<const DateEntryButton> dates,
                       std::span<const std::pair<const char*, const char*>> lookups, const DateOf& dateOf);

// The order just saved printed, the preview switched back on after a direct print.
void PrintSavedOrder();

// OK's first questions: a number is needed; an order without a vendor, or with a vendor
// and no lines, is saved only when the clerk says so. Notify keeps the form open.
klv::ui::Level AskBeforeSave(klv::ui::Window& w, bool noLines);

}  // namespace klvap::purchasing
