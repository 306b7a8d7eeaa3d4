// The invoice forms' Attachments tab: its controls built and placed, files added by the
// dialog or dropped, the highlighted one previewed, opened or deleted, and an invoice's
// attachments counted or deleted with it.
#include "klvap/invoices/InvoiceAttachments.hpp"

#include <algorithm>
#include <tuple>
#include <vector>

#include "klvap/frame/AttachmentPreview.hpp"
#include "klvap/invoices/BatchRules.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/ui/drag_out.hpp"
#include "siblings/klvmisc/REMOVEIMAGEFILE.hpp"

namespace klvap::attachments {

using namespace klvap::window_names;

namespace {

constexpr std::pair<int, int> NamedPicturePixels{48, 48};

// The sheet's selection counts from 1, so selection 3 reads tabs[2]. The range test comes first
// because 0 or a number past the last tab has no child to read. The tab is recognised by its
// equate, not its position.
bool on_attachments_tab(klv::ui::Window& w) {
  const auto& sheet = w.control("?SHEET1");
  const auto& tabs = sheet.children();
  return sheet.selected >= 1 && static_cast<std::size_t>(sheet.selected) <= tabs.size() &&
         tabs[static_cast<std::size_t>(sheet.selected - 1)]->equate() == "?ATTACHMENTSTAB";
}

// Starts from a hidden picture and a zero size, so the early return for an empty list leaves
// nothing of the previous attachment behind. The picture and its click region are then shown again
// together.
void ShowPreview(AttachmentHost& form) {
  auto& w = form.AttachmentWindow();
  auto& image = w.control("?IMAGE");
  auto& region = w.control("?ATTACHMENTCLICKREGION");
  image.hidden = true;
  form.AttachmentTabState().PreviewWidth = form.AttachmentTabState().PreviewHeight = 0;
  // The tests run left to right: TakeNewSelection is called only when the list has rows and one is
  // selected. AttachmentPreviewPicture takes no argument, so it must come after this has
  // succeeded.
  if (form.AttachmentList().Records() == 0 || form.AttachmentList().Selected() == 0 || !form.AttachmentList().TakeNewSelection()) {
    image.icon.clear();
    region.hidden = true;
    w.display("?IMAGE");
    return;
  }
  const std::string picture = AttachmentPreviewPicture();
  image.icon = picture;
  std::tie(form.AttachmentTabState().PreviewWidth, form.AttachmentTabState().PreviewHeight) =
      AttachmentPictureUnits(picture, NamedPicturePixels);
  auto& st = form.AttachmentTabState();
  // The box of this form (another form may have set the globals since it opened).
  GLO::ImageX = st.BoxX;
  GLO::ImageY = st.BoxY;
  GLO::ImageWidth = st.BoxWidth;
  GLO::ImageHeight = st.BoxHeight;
  // A window height of 0 or less is replaced by the designed height, so the fit then sees both
  // heights equal, for example 346 and 346.
  const PreviewPlace p = FitAttachmentPreview(st.PreviewWidth, st.PreviewHeight,
                                              w.place.height > 0 ? w.place.height : st.DesignedHeight, st.DesignedHeight);
  // The region gets the same rectangle as the picture, so a click anywhere on the picture counts.
  for (const char* c : {"?IMAGE", "?ATTACHMENTCLICKREGION"}) w.control(c).place(p.x, p.y, p.width, p.height);
  image.hidden = false;
  region.hidden = false;
  w.display("?IMAGE");
}

void AddAttachments(AttachmentHost& form) {
  const auto files = ChooseAttachmentFiles(form.AttachmentTabState().DroppedFiles, "to this invoice");
  if (files.empty()) return;
  const bool by_name = CaptionsByFileName();
  std::string vendor_name;
  {
    // The vendor lookup overwrites the APV buffer. The guard puts it back at the end of this
    // block, before any row is added. A vendor not on file leaves the name empty, and the caption
    // then ends after the vendor id.
    klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorID = APIB.VendorID;
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) vendor_name = clip(APV.VendorName);
  }
  // Copies of the invoice's keys as the form shows them, taken before the rows' transaction, so
  // that the later check and the captions do not depend on what APIB holds by then.
  const std::string invoice_no = clip(APIB.InvoiceNo);
  const auto vendor = static_cast<unsigned long>(APIB.VendorID);
  const klv::rt::ULong invoice = APIB.InvoiceID;
  const std::string batch_no = APIB.BatchNo.str();
  const bool saved = form.AttachmentsOwnerSaved();
  // The invoice read again in the rows' transaction, under its batch's lock: an invoice
  // posted or deleted at another station since the form showed it gets no attachment that
  // no invoice would show.
  AddAttachmentRows(
      form.AttachmentList(), form.AttachmentWindow(), files, "APInvB", invoice,
      [&](const std::string& path) { return AttachmentCaption(path, by_name, invoice_no, vendor, vendor_name); },
      [&] {
        return invoices::InvoiceStillUnposted(invoice, batch_no, invoice_no, saved,
                                              files.size() == 1 ? "The file was not attached." : "The files were not attached.");
      });
  form.AttachmentsChanged();
}

void DeleteAttachment(AttachmentHost& form) {
  if (DeleteHighlightedAttachment(form.AttachmentList(), form.AttachmentWindow())) form.AttachmentsChanged();
}

void OpenAttachment(AttachmentHost& form) {
  form.AttachmentsUpdate();
  OpenHighlightedAttachment(form.AttachmentList(), form.AttachmentWindow());
}

}  // namespace

std::string AttachmentCaption(const std::string& path, bool by_name, const std::string& invoice_no,
                              unsigned long vendor_id, const std::string& vendor_name) {
  // Both kinds of caption are cut to 50 characters, the width of the list's Caption column (@s50).
  if (by_name) return AttachmentFileName(path).substr(0, 50);
  std::string c = "Invoice";
  if (!invoice_no.empty()) c += " #" + invoice_no;
  c += " from Vendor (" + std::to_string(vendor_id) + ") " + vendor_name;
  // The cut falls on the end, so the vendor name is shortened first. With invoice A-17 and vendor
  // 125 the text before the name takes 32 characters, which leaves 18 for the name.
  return c.substr(0, 50);
}

void BuildAttachmentControls(AttachmentHost& form, klv::ui::Control& tab, bool view, int update_number) {
  auto& w = form.AttachmentWindow();
  auto& list = form.AttachmentList();
  w.add(ControlKind::List, "?IMAGELIST", "", &tab)
      .list_format("120L(2)|M~Caption~@s50@50R(2)|M~Date~C(0)@d1b@50L(2)|M~Type~@s10@");
  list.AddSortOrder(IMAGES.KeyTypeNumericID);
  list.AddRange("IMG:Type", klv::rt::Value("APInvB"));
  // Bound by reference, not by value: the list follows whatever invoice id is in APIB, and the
  // reset field below watches the same id.
  list.AddRange("IMG:NumericID", klv::rt::ref(APIB.InvoiceID));
  list.AddResetField(klv::rt::ref(APIB.InvoiceID));
  list.SetFilter("(IMG:Type='APInvB')");
  for (const char* f : {"IMG:Caption", "IMG:FileDate", "IMG:ImageType"}) list.AddField(f);
  list.SecondClickRestores = true;
  list.UpdateNumber = update_number;
  // For a view request the editing buttons are created hidden instead of being left out, because
  // PlaceAttachmentControls looks each of them up by name.
  w.add(ControlKind::Button, "?CHANGE:2", "&Change", &tab).hidden = view;
  if (!view) list.ChangeControl = "?CHANGE:2";
  w.add(ControlKind::Prompt, "?PROMPT30", "Use the Add button or Drag files from File Explorer", &tab);
  w.add(ControlKind::Image, "?IMAGE", "", &tab).hidden = true;
  auto& region = w.add(ControlKind::Region, "?ATTACHMENTCLICKREGION", "", &tab);
  region.hidden = true;
  klv::ui::extras(region).cursor = "hand2.cur";
  w.add(ControlKind::Button, "?OPENIMAGE", "Open", &tab);
  w.add(ControlKind::Button, "?INSERTIMAGE", "&Add", &tab).hidden = view;
  w.add(ControlKind::Button, "?DELETEIMAGE", "&Delete", &tab).hidden = view;
  auto& state = form.AttachmentTabState();
  state.DataObject.SetDebug();
  // The drag source is tied to the list before it is handed to the drag-out setup.
  // EndAttachmentControls undoes that setup.
  state.DragSource.Attach(form.AttachmentList());
  invoice_form::SetupAttachmentDragOut(w.control("?IMAGELIST"), state.DragSource, state.DataObject);
}

// The offsets keep the list and the preview box side by side with a common bottom edge. For a tab
// at y 140 with height 172, the box runs from 158 to 290, the list from 170 to 290 and the buttons
// from 294 to 308. Change one offset and the others must follow.
void PlaceAttachmentControls(AttachmentHost& form) {
  auto& w = form.AttachmentWindow();
  const auto& tab = w.control("?ATTACHMENTSTAB");
  const int x = tab.x, y = tab.y, width = tab.width, height = tab.height;
  auto& st = form.AttachmentTabState();
  st.BoxX = x + width - 142;
  st.BoxY = y + 18;
  st.BoxWidth = 136;
  st.BoxHeight = height - 40;
  // ShowPreview later compares the window's current height with this one, so it has to be taken
  // before the window is resized.
  st.DesignedHeight = w.place.height;
  w.control("?PROMPT30").place(x + 6, y + 18, width - 150, 10);
  w.control("?IMAGELIST").place(x + 6, y + 30, width - 150, height - 52);
  for (const char* c : {"?IMAGE", "?ATTACHMENTCLICKREGION"}) w.control(c).place(st.BoxX, st.BoxY, st.BoxWidth, st.BoxHeight);
  w.control("?OPENIMAGE").place(x + 6, y + height - 18, 48, 14);
  // The three buttons are 48 wide and 50 apart, and the last one ends 6 units before the tab's
  // right edge, in line with the preview box.
  w.control("?INSERTIMAGE").place(x + width - 154, y + height - 18, 48, 14);
  w.control("?CHANGE:2").place(x + width - 104, y + height - 18, 48, 14);
  w.control("?DELETEIMAGE").place(x + width - 54, y + height - 18, 48, 14);
  GLO::ImageX = st.BoxX;
  GLO::ImageY = st.BoxY;
  GLO::ImageWidth = st.BoxWidth;
  GLO::ImageHeight = st.BoxHeight;
}

bool InvoiceHasAttachments(klv::rt::ULong invoice) {
  const klv::abc::BufferGuard keep(IMG);
  IMAGES.clear();
  IMG.Type = "APInvB";
  IMG.NumericID = invoice;
  // Positions on the key and reads a single row. The type and id are compared afterwards because,
  // for an invoice without attachments, the next row in key order belongs to something else.
  return IMAGES.set(IMAGES.KeyTypeNumericID, IMAGES.KeyTypeNumericID) == 0 && IMAGES.next() == 0 &&
         clip(IMG.Type) == "APInvB" && IMG.NumericID == invoice;
}

// Works in two passes: the record ids are collected first and the rows deleted afterwards, so that
// the deletes and their reads by record id do not disturb the keyed reading.
std::string DeleteInvoiceAttachments(klv::rt::ULong invoice) {
  const klv::abc::BufferGuard keep(IMG);
  std::vector<klv::rt::ULong> ids;
  IMAGES.clear();
  IMG.Type = "APInvB";
  IMG.NumericID = invoice;
  if (IMAGES.set(IMAGES.KeyTypeNumericID, IMAGES.KeyTypeNumericID) == 0)
    while (IMAGES.next() == 0 && clip(IMG.Type) == "APInvB" && IMG.NumericID == invoice) ids.push_back(IMG.RecordID);
  std::string failed;
  for (auto id : ids) {
    IMAGES.clear();
    IMG.RecordID = id;
    // A row that can no longer be read is passed over and not reported as a failure.
    if (IMAGES.get(IMAGES.KeyRecordID) != 0) continue;
    // This call takes no argument, so the row's own record must be in the IMG buffer, which the
    // read just above ensures.
    klvmisc::REMOVEIMAGEFILE();
    // Only the first error text is kept, and the loop still goes on to the remaining rows.
    if (IMAGES.remove() != 0 && failed.empty()) failed = klv::db::error() + " Deleting Images";
  }
  return failed;
}

void EndAttachmentControls(AttachmentHost& form) {
  // The list is looked up with find so that a form ending without this control simply has nothing
  // to remove.
  if (auto* list = form.AttachmentWindow().find("?IMAGELIST")) invoice_form::RemoveAttachmentDragOut(*list);
}

// Clicks on the preview and dropped files are not handled on the spot but posted as Accepted to
// the Open and Add buttons, so each action has one path. Selection changes answer false even after
// the preview is refreshed, which leaves them to the form's other handling.
bool TakeAttachmentEvent(AttachmentHost& form) {
  auto& w = form.AttachmentWindow();
  const std::string f(w.field());
  const Event e = w.event();
  if (e == Event::Accepted) {
    if (f == "?INSERTIMAGE") {
      AddAttachments(form);
      return true;
    }
    if (f == "?DELETEIMAGE") {
      DeleteAttachment(form);
      return true;
    }
    if (f == "?OPENIMAGE" || f == "?ATTACHMENTCLICKREGION") {
      OpenAttachment(form);
      return true;
    }
    // A press on the list (its own procedure posts it); a double-click goes on to the list.
    if (f == "?IMAGELIST" && klv::ui::Key::base(w.keycode()) == klv::ui::Key::MouseLeft) {
      form.AttachmentTabState().DragSource.DragOut(w.control("?IMAGELIST"));
      return true;
    }
    return false;
  }
  if (e == Event::MouseDown && (f == "?ATTACHMENTCLICKREGION" || f == "?IMAGE") &&
      klv::ui::Key::base(w.keycode()) == klv::ui::Key::MouseLeft) {
    w.post(Event::Accepted, "?OPENIMAGE");
    return true;
  }
  if (e == Event::NewSelection && f == "?IMAGELIST") {
    ShowPreview(form);
    return false;
  }
  if (e == Event::NewSelection && f == "?SHEET1") {
    // Files from the file explorer are taken only on the Attachments tab.
    auto& ids = w.drop_ids;
    // The old entry is removed before a new one may be added, so switching tabs repeatedly never
    // leaves two, and other drop ids in the list stay untouched.
    ids.erase(std::remove(ids.begin(), ids.end(), "~FILE"), ids.end());
    if (on_attachments_tab(w) && !form.AttachmentsViewOnly()) ids.push_back("~FILE");
    // The highlighted row may not have changed while another tab was in front, so the preview is
    // drawn here too.
    if (on_attachments_tab(w)) ShowPreview(form);
    return false;
  }
  // A drop text that is just the id "~FILE" carries no file names and is not taken.
  if (e == Event::Drop && on_attachments_tab(w) && !form.AttachmentsViewOnly() && !w.drop_text().empty() &&
      w.drop_text() != "~FILE") {
    // Stored before the post, because AddAttachments reads the names from here once the posted
    // event arrives.
    form.AttachmentTabState().DroppedFiles = std::string(w.drop_text());
    w.post(Event::Accepted, "?INSERTIMAGE");
    return true;
  }
  return false;
}

}  // namespace klvap::attachments
