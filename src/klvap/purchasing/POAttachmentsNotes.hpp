#pragma once
// The "Attachments" and "Notes" tabs of the purchase order and subcontract commitment forms.
// Attachments are IMAGES rows of type "POMaster" under the order's id: added from the file
// dialog or dropped on the form while the tab is shown, changed through the attachment form,
// deleted with their stored files, opened with their program and previewed beside the list
// (a click on the preview opens it). Notes are NOTES rows of "POMaster" under the order's id
// as text, listed, tagged into TAGQUE2 and printed by the invoice forms' note list. A form
// holds an OrderTabs, builds and places it, registers its two lists and its two update
// procedures, and tells it the order's id whenever POM:POID changes.
#include <functional>
#include <string>

#include "klvap/invoices/InvoiceNotes.hpp"
#include "klvap/shared/AttachmentActions.hpp"
#include "platform/abc/browse.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/types.hpp"

namespace klv::ui {
class Control;
class Window;
}  // namespace klv::ui

namespace klvap::purchasing {

class OrderTabs;

// The attachment list; it takes the tab's buttons, the drop and the preview's events.
class OrderAttachmentList : public klv::abc::BrowseClass {
 public:
  OrderAttachmentList(klv::ui::WindowController& manager, OrderTabs& tabs);
  klv::ui::Level TakeEvent() override;

 private:
  OrderTabs& tabs_;
};

class OrderTabs {
 public:
  explicit OrderTabs(klv::abc::BrowseWindow& form);

  klv::rt::ULong OrderID = 0;   // the order whose rows are listed
  std::string DroppedFiles;     // the drop text of files dropped on the Attachments tab
  // The text of the note list's "Send List Contents To..." title and the attachment caption's
  // vendor (the form's vendor name).
  std::function<std::string()> VendorName;
  // The window's fields into the record buffer, and what follows a change of either list.
  std::function<void()> UpdateBuffer;
  std::function<void()> Changed;
  // Whether the form's order is one on file (not a new one still being entered): an
  // attachment or note added to it is refused when another station has deleted it.
  std::function<bool()> Saved;

  OrderAttachmentList Attachments;
  invoice_notes::InvoiceNoteList Notes;

  // The tabs' controls on the sheet `sheet` (tabs "?Tab:Attachments" and "?Tab:Notes"),
  // their lists run update procedures `image_form` and `note_form` of the form (which the
  // form links to UPDATEIMAGES and UPDATENOTES); TAGQUE2 is emptied.
  void Build(klv::ui::Window& w, klv::ui::Control& sheet, bool view, int image_form, int note_form);
  // Registers both lists with the form and links its update procedures `image_form` and
  // `note_form` to the attachment form and the note form.
  void Register(int image_form, int note_form);
  // Whether the order has attachments; notes.
  bool HasAttachments() const;
  bool HasNotes() const;
  // Places the controls within the tabs as the form placed them (the window's designed size).
  void Place(klv::ui::Window& w);
  // The order's id in POM has changed: both lists follow it.
  void SetOrder(klv::rt::ULong id);

  // The tab's actions.
  void Add();
  void Delete();
  void Open();
  void ShowPreview();
  void FitPreview();

  bool View = false;
  attachments::AttachmentPreview Preview;
  int BoxX = 0, BoxY = 0, BoxWidth = 0, BoxHeight = 0, DesignedHeight = 0;

 private:
  klv::abc::BrowseWindow& form_;
  klv::ui::Window* w_ = nullptr;
};

}  // namespace klvap::purchasing
