#pragma once
// The Attachments tab of the invoice forms (trade, subcontract, retention payment): files
// added through the file dialog or dropped on the form, a preview of the highlighted one (a
// click on it opens it), opened with their program and deleted. The rows are IMAGES rows of
// type "APInvB" owned by the invoice id in APIB; the files themselves are kept by the
// attachment store (STOREIMAGEFILE). A form takes part through AttachmentHost; the list's
// actions are those every attachment list shares (klvap/shared/AttachmentActions.hpp).
#include <string>

#include "klvap/dragdrop/OleInitializer.hpp"
#include "klvap/invoices/AttachmentDragSource.hpp"
#include "klvap/shared/AttachmentActions.hpp"
#include "platform/rt/types.hpp"
#include "platform/ui/requests.hpp"

namespace klv::ui {
class Control;
class Window;
}  // namespace klv::ui
namespace klv::abc {
class BrowseClass;
}

namespace klvap::attachments {

// What the tab keeps while the form is open.
struct AttachmentState {
  std::string DroppedFiles;  // the drop text of files dropped on the Attachments tab
  int PreviewWidth = 0;      // the natural size of the preview picture, in dialog units
  int PreviewHeight = 0;
  // The preview box and the window's designed height, as PlaceAttachmentControls set them
  // from the tab (GLO:ImageX... take them when the form opens).
  int BoxX = 242, BoxY = 158, BoxWidth = 136, BoxHeight = 132, DesignedHeight = 346;
  // Dragging an attachment out of the list (owned by the form, set up when the tab is
  // built, its list properties removed when the form ends).
  OleInitializer Ole;
  invoice_form::AttachmentDragSource DragSource;
  invoice_form::AttachmentDataObject DataObject;
};

// What an invoice form lends the tab: its window (with the sheet "?SHEET1" whose
// Attachments tab is "?ATTACHMENTSTAB"), its attachment list ("?IMAGELIST"), the tab's
// state, whether the form only shows the invoice, and what follows a change of the list.
class AttachmentHost {
 public:
  virtual ~AttachmentHost() = default;
  virtual klv::ui::Window& AttachmentWindow() = 0;
  virtual klv::abc::BrowseClass& AttachmentList() = 0;
  virtual AttachmentState& AttachmentTabState() = 0;
  virtual bool AttachmentsViewOnly() = 0;
  // The window's fields into the record buffer (before an attachment is opened).
  virtual void AttachmentsUpdate() = 0;
  // After an attachment was added or deleted (the tabs' emphasis).
  virtual void AttachmentsChanged() = 0;
  // The invoice is one on file (not a new one still being entered).
  virtual bool AttachmentsOwnerSaved() = 0;
};

// The host as the invoice header forms are it: the form (`Form`, a browse window deriving
// from this) keeps its window in `w_`, its attachment list in `Attachments` and the tab's
// state in `AttachState`, shows only on a view request and takes its window's fields with
// its own Update; each form says what follows a change of the list.
template <class Form>
class FormAttachmentHost : public AttachmentHost {
 public:
  klv::ui::Window& AttachmentWindow() override { return form().w_; }
  klv::abc::BrowseClass& AttachmentList() override { return form().Attachments; }
  AttachmentState& AttachmentTabState() override { return form().AttachState; }
  bool AttachmentsViewOnly() override { return form().Request == klv::ui::ViewRecord; }
  void AttachmentsUpdate() override { form().Update(); }
  bool AttachmentsOwnerSaved() override { return form().Request != klv::ui::InsertRecord; }

 private:
  Form& form() { return static_cast<Form&>(*this); }
};

// The tab's list (the form's browse on IMAGES, its "&Change" button running update
// procedure `update_number`), prompt, preview, click region and buttons.
void BuildAttachmentControls(AttachmentHost& form, klv::ui::Control& tab, bool view, int update_number);
// Places the tab's controls within the tab as the form placed it, and takes the preview box
// from there (call it once the window has its designed size).
void PlaceAttachmentControls(AttachmentHost& form);
// Removes the drag-out properties from the list (the form's end).
void EndAttachmentControls(AttachmentHost& form);
// The form's events for the tab: the buttons, a click on the preview, the list's new
// selection, the tab change (files may be dropped only on the Attachments tab) and the
// drop; a press on the list, which may drag the attachment out. True when the event was
// taken.
bool TakeAttachmentEvent(AttachmentHost& form);

// Whether the invoice has attachments.
bool InvoiceHasAttachments(klv::rt::ULong invoice);
// The attachments of an invoice go with their stored files (a new invoice never saved).
// Answers the text to report when a row could not be deleted, else an empty text.
std::string DeleteInvoiceAttachments(klv::rt::ULong invoice);

// The caption of a new attachment: its file name, or with `by_name` false the invoice and
// vendor ("Invoice #A-17 from Vendor (125) Acme Supply", at most 50 characters).
std::string AttachmentCaption(const std::string& path, bool by_name, const std::string& invoice_no,
                              unsigned long vendor_id, const std::string& vendor_name);

}  // namespace klvap::attachments
