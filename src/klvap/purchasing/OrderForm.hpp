#pragma once
// The window manager both order forms are built on (the purchase order form and the
// subcontract commitment form): the window, the vendor entries, the lines listed, the
// reconciliation rows, the Attachments and Notes tabs, and the steps they take alike: the opening's head, OK, "&Print Purchase Order"
// and Help, the vendor list, the line buttons, the save's booking steps, the print after a
// save and the closing of an order left unsaved.
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "klvap/purchasing/POAttachmentsNotes.hpp"
#include "klvap/purchasing/POCommitments.hpp"
#include "klvap/shared/DateEntries.hpp"
#include "platform/abc/browse.hpp"
#include "platform/db/file.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/list_source.hpp"
#include "platform/ui/window.hpp"

namespace klvap::purchasing {

class OrderForm : public klv::abc::BrowseWindow {
 public:
  using Level = klv::ui::Level;

  klv::ui::Window w;
  klv::rt::Text<10> EnteredVendor{};
  klv::rt::Text<50> LocalVendorName{};
  klv::rt::Byte LOC_RecordSaved = 0;
  bool PrintAfterSave = false;  // "&Print Purchase Order": print once the save succeeded
  bool PrintPressed = false;    // the OK under way was posted by that button
  bool Ready = false;           // the form opened on its order (Cancel has something to close)
  // The number the order was given (the automatic one, or one typed) when no other order
  // had it; "" when it stood on another order then (a duplicate the clerk kept). The save
  // refuses it when another station has saved an order under it since.
  std::string NumberSeenFree;

  // The lines listed: their ids in list order (the list's rows are built beside).
  std::vector<klv::rt::Long> LineIDs;
  std::shared_ptr<klv::ui::RowsSource> LineRows = std::make_shared<klv::ui::RowsSource>();
  std::shared_ptr<klv::ui::RowsSource> ReconRows = std::make_shared<klv::ui::RowsSource>();
  std::shared_ptr<klv::ui::RowsSource> AgentRows = std::make_shared<klv::ui::RowsSource>();
  OrderTabs Tabs{*this};

  Level Kill() override;
  void TakeCompleted() override;
  // OK's questions and the save's steps, before the framework's OK.
  virtual Level TakeOK() = 0;
  // The vendor in POM.VendorID checked and taken into the form.
  virtual Level ValidateVendor() = 0;
  // The tab captions bold where their lists have rows.
  virtual void BoldTabs() = 0;
  // Cancel: a new order's rows go (a changed order's lines were booked as each was written).
  void CloseUnsaved();
  long SelectedLine() const;

 protected:
  // The opening's head: the request taken, the window with its icon and help page.
  Level OpenOrderWindow(const char* procedure);
  // The Attachments and Notes tabs registered with update procedures `image_form` and
  // `note_form`, the order file updated, and the OK and Cancel buttons named.
  void RegisterTabs(int image_form, int note_form);
  // The order's related files and `files` opened; the view, batch insert and confirm
  // cancel modes taken from the request and the settings.
  void OpenOrderFiles(std::initializer_list<klv::db::File*> files);
  // A saved order opened: the vendor's name shown; to change it, the vendor is locked on
  // a reconciled order, the number on a clerk without the right, OK when viewing only.
  void ShowSavedOrder();
  // The case menus of `caseFields` (entry, preference key), F2 on the date entries and on
  // `lookupEntries`, and Insert and Alt+I on the window.
  void SetEntryKeys(std::span<const std::pair<const char*, const char*>> caseFields,
                    std::span<const DateEntryButton> dates, std::initializer_list<const char*> lookupEntries);
  // An entry's alert key: what TakeOrderEntryKey takes with the form's case fields, dates,
  // lookups (entry, button) and dates' fields; then Insert and Alt+I: a new line on the
  // first two tabs, a new attachment on the Attachments tab, neither when only viewing.
  // `everyInsert`: Insert and Alt+I are taken on the other tabs too (nothing happens).
  Level TakeEntryKeys(std::span<const std::pair<const char*, const char*>> caseFields,
                      std::span<const DateEntryButton> dates,
                      std::span<const std::pair<const char*, const char*>> lookups, const DateOf& dateOf,
                      bool everyInsert);
  // The window's title by the request: `adding` and `changing` name the order's kind.
  void SetTitle(const char* adding, const char* changing);
  // OK, "&Print Purchase Order" and Help; nothing for another control.
  std::optional<Level> TakeOrderButton(const std::string& field);
  // The vendor lookup button: the vendor list on the form's vendor; the vendor chosen is
  // validated (Notify when the list was left without a choice).
  Level TakeVendorLookup();
  // A vendor typed as digits (or nothing) is an id: true, with POM.VendorID set.
  bool VendorIdTyped();
  // The vendor list over every vendor, for a typed name no vendor's starts with; left
  // without a choice, the entry is emptied and selected (Notify).
  Level VendorFromWholeList();
  // The line list's selection kept within its rows, and Add, Change and Delete enabled.
  void ShowLineButtons();
  // The line at `row` of the line list opened in its form `procedure` (`what` names it where
  // it cannot open) with `request`, the line buffer kept; false, told, where the line cannot
  // be read.
  bool OpenListedLine(long row, int request, const char* procedure, const char* what);
  // The order's invoices with what they reconciled (the quantity too when `quantities`).
  void ReadReconciliation(bool quantities);
  // The number in POM:PONumber as given now: NumberSeenFree is it when no other order has it.
  void NoteNumberGiven();
  // The save's steps: the number looked for again, a new order's lines booked, `between`
  // (when given), the activity line.
  void AddBookingSteps(std::function<std::string()> between = {});
  // What a form does besides when a vendor is chosen from the list, before its checks.
  virtual void VendorPicked() {}
  // What a closing form puts back of its own before an unsaved order is closed.
  virtual void PutBackUnsaved(bool unsaved_new) { (void)unsaved_new; }
};

}  // namespace klvap::purchasing
