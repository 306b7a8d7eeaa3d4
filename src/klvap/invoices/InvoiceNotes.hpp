#pragma once
// The Notes tab of the invoice forms (trade, subcontract, commitment, retention payment) and
// of the purchase order forms: the record's notes (NOTES rows of the list's file name,
// "APInvB" for an invoice, "POMaster" for a purchase order, whose entity id is the record's
// id as text), added, changed and deleted through the note form, printed, sent
// elsewhere, and tagged into TAGQUE2 (a tick in the first column; a click there tags the
// row). A form holds an InvoiceNoteList, builds the tab with BuildNoteControls, places it
// with PlaceNoteControls and registers the list with its browses; the list takes the tab's
// buttons itself.
#include <functional>
#include <string>

#include "platform/abc/browse.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"
#include "platform/ui/window.hpp"

namespace klv::ui {
class Control;
class Window;
}  // namespace klv::ui

namespace klvap::invoice_notes {

class InvoiceNoteList : public klv::abc::BrowseClass {
 public:
  // `file_name`: the NOTE:FileName of the record's notes; `print_name`: what the note
  // printing is told (JOBFIELD) the notes belong to ("APInvB" for an invoice, "PO" for a
  // purchase order).
  explicit InvoiceNoteList(klv::ui::WindowController& manager, std::string file_name = "APInvB",
                           std::string print_name = "APInvB");

  // The record whose notes are listed; the form sets it whenever its id changes
  // (SetInvoice with APIB:InvoiceID, or POM:POID), and the list follows at its next reset.
  void SetInvoice(klv::rt::ULong invoice);
  klv::rt::Text<20> OwnerID;
  const std::string FileName;
  const std::string PrintName;
  // The record's id as the note form and the note printing are told it (REPORTFILTER) and
  // the title of "Send List Contents To..."; unset: the invoice in APIB.
  std::function<std::string()> OwnerText;
  std::function<std::string()> SendToHeader;
  // The folder under the application-data folder where "Send List Contents to..." keeps
  // its settings ("\Brintacor\AP Subcontract Invoice Notes").
  std::string SendToFolder;
  // Copies the window's fields into the record buffer before a button's work.
  std::function<void()> UpdateBuffer;

  void SetQueueRecord(klv::abc::BrowseRow& row) override;
  // The tab's buttons (Print, Tag, tag All, Untag all), the owner of a new note, and a left
  // click in the tag column.
  klv::ui::Level TakeEvent() override;
};

// The list ("?LIST:2", its note form being update procedure `update_number`), "Send List
// Contents To..." ("?SENDTO:3"), Print, Add, Change, Delete (not in a view) and the three
// tag buttons.
void BuildNoteControls(InvoiceNoteList& list, klv::ui::Window& w, klv::ui::Control& tab, bool view,
                       int update_number, std::string send_to_folder);
// Places the tab's controls within the tab (`tab`) as the form placed it.
void PlaceNoteControls(klv::ui::Window& w, const std::string& tab = "?NOTESTAB");

// The note's tag: in TAGQUE2.
bool NoteTagged(klv::rt::Long record_id);
// The highlighted note tagged or untagged; every note of the list tagged; none.
void ToggleNoteTag(InvoiceNoteList& list);
void TagAllNotes(InvoiceNoteList& list);
void UntagAllNotes(InvoiceNoteList& list);

// Whether the invoice has notes; whether the record `owner` has notes of `file_name`.
bool InvoiceHasNotes(klv::rt::ULong invoice);

// The note form of an invoice form's Notes tab: a new note of the invoice in APIB is saved
// only when the invoice is still unposted, read again inside the note's save under its
// batch's lock (invoices::InvoiceStillUnposted); `saved` tells whether the form's invoice
// is one on file.
std::function<int(int request)> InvoiceNoteForm(std::function<bool()> saved);
bool HasNotes(const std::string& file_name, const std::string& owner);

// "Send List Contents To..." of a list of an invoice form, with its title and the folder of
// its settings.
void SendListContents(klv::abc::BrowseClass& list, klv::ui::Control& control, const std::string& header,
                      const std::string& folder);
// The list's "Send List Contents To..." button `button`, added on `tab`: it sends the rows of
// the list control `list_equate` under the title `header()` with the settings of `folder`.
// A list's "&Add", "&Change" and "&Delete" buttons `insert`, `change` and `remove`, added on
// `tab`: they insert, change and delete its rows unless the form only views (`view`), where
// they show only when `shown_in_view`.
void AddEditButtons(klv::abc::BrowseClass& list, klv::ui::Window& w, klv::ui::Control& tab, bool view,
                    bool shown_in_view, const char* insert, const char* change, const char* remove);
void AddSendToButton(klv::abc::BrowseClass& list, klv::ui::Window& w, const char* button, klv::ui::Control& tab,
                     const char* list_equate, std::function<std::string()> header, std::string folder);

}  // namespace klvap::invoice_notes
