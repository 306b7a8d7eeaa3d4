// The purchase order forms' Attachments and Notes tabs: their controls and places, the
// attachment list over the order's "POMaster" rows with its buttons, the drop, the preview
// and its click, and the note list of the order's "POMaster" notes.
#include "klvap/purchasing/POAttachmentsNotes.hpp"

#include <tuple>
#include <utility>

#include "klvap/frame/AttachmentPreview.hpp"
#include "klvap/shared/AttachmentActions.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "siblings/klvmisc/UPDATEIMAGES.hpp"
#include "siblings/klvmisc/UPDATENOTES.hpp"
#include "siblings/klvmisc/write_locks.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/ui/drag_out.hpp"

namespace klvap::purchasing {

using namespace klvap::window_names;
using klv::rt::Value;

namespace {

// For an attachment or note added to the order `poid` (numbered `number`), inside the
// add's open transaction: takes the lock the order's delete takes and reads the order
// again. "" when it is on file, or new (`saved` false) and not on file; else a sentence that
// it was deleted at another station, `not_done` and what the clerk does now, or the lock's
// or read's failure. POM is kept.
std::string OrderStillOnFile(klv::rt::ULong poid, const std::string& number, bool saved, const std::string& not_done) {
  if (const int rc = klvmisc::HoldPurchaseOrderLock(static_cast<long>(poid)); rc != 0 && rc != klv::db::NoTransaction)
    return klv::db::error() + " Locking POMaster|" + not_done;
  const klv::abc::BufferGuard keep(POM);
  POMASTER.clear();
  POM.POID = static_cast<decltype(POM.POID)>(poid);
  if (POMASTER.get(POMASTER.KeyPOID) == 0) return {};
  if (klv::db::errorcode() != klv::db::RecordNotFound) return klv::db::error() + " Reading POMaster|" + not_done;
  if (!saved) return {};  // a new order, not saved yet
  return (number.empty() ? std::string("This purchase order") : "Purchase order " + number) +
         " was deleted at another station while it was open here.|" + not_done + "  Close the purchase order.";
}

}  // namespace

OrderAttachmentList::OrderAttachmentList(klv::ui::WindowController& manager, OrderTabs& tabs)
    : klv::abc::BrowseClass(manager, "?IMAGELIST", IMAGES), tabs_(tabs) {}

Level OrderAttachmentList::TakeEvent() {
  auto* wp = Manager().window;
  if (!wp) return klv::abc::BrowseClass::TakeEvent();
  auto& w = *wp;
  const auto e = w.event();
  const std::string f(w.field());
  if (e == Event::Accepted) {
    if (f == "?INSERTIMAGE") {
      if (!tabs_.View) tabs_.Add();
      return Level::Notify;
    }
    if (f == "?DELETEIMAGE") {
      if (!tabs_.View) tabs_.Delete();
      return Level::Notify;
    }
    if (f == "?OPENIMAGE" || f == "?ATTACHMENTCLICKREGION") {
      tabs_.Open();
      return Level::Notify;
    }
  }
  if ((e == Event::Accepted || e == Event::NewSelection) && f == "?CurrentTab") {
    // Files may be dropped on the form only while the Attachments tab is shown.
    w.drop_ids.clear();
    if (w.control("?CurrentTab").selected == 3) w.drop_ids.push_back("~FILE");
  }
  if ((f == "?ATTACHMENTCLICKREGION" || f == "?ATTACHMENTIMAGE") && e == Event::MouseDown &&
      klv::ui::Key::base(w.keycode()) == klv::ui::Key::MouseLeft) {
    w.post(Event::Accepted, "?OPENIMAGE");
    return Level::Notify;
  }
  if (e == Event::Drop && w.control("?CurrentTab").selected == 3 && !w.drop_text().empty() &&
      w.drop_text() != "~FILE") {
    tabs_.DroppedFiles = std::string(w.drop_text());
    w.post(Event::Accepted, "?INSERTIMAGE");
    return Level::Notify;
  }
  if ((e == Event::AlertKey) && (w.keycode() == klv::ui::Key::Insert || w.keycode() == klv::ui::Key::AltI) &&
      w.control("?CurrentTab").selected == 3) {
    w.post(Event::Accepted, "?INSERTIMAGE");
    return Level::Notify;
  }
  const Level l = klv::abc::BrowseClass::TakeEvent();
  if (e == Event::NewSelection && f == "?IMAGELIST") tabs_.ShowPreview();
  if (e == Event::OpenWindow && Records() > 0) tabs_.ShowPreview();
  if (e == Event::Resized && Selected() != 0 && tabs_.Preview.Width > 0) {
    tabs_.FitPreview();
    w.display();
  }
  return l;
}

OrderTabs::OrderTabs(klv::abc::BrowseWindow& form)
    : Attachments(form, *this), Notes(form, "POMaster", "PO"), form_(form) {}

void OrderTabs::Build(klv::ui::Window& w, klv::ui::Control& sheet, bool view, int image_form, int note_form) {
  w_ = &w;
  View = view;
  TAGQUE2.free();
  auto& at = w.add(ControlKind::Tab, "?Tab:Attachments", "Attachments", &sheet);
  w.add(ControlKind::Prompt, "?AttachPrompt", "Use the Insert button or Drag files from Explorer", &at);
  w.add(ControlKind::List, "?IMAGELIST", "", &at)
      .list_format("108L(2)|M*~Description~L(1)@s50@35R(2)|M*~Date~L(1)@d01b@40L(2)|M*~Type~L(1)@s10@");
  Attachments.AddSortOrder(IMAGES.KeyTypeNumericID);
  Attachments.AddRange("IMG:Type", Value("POMaster"));
  Attachments.AddRange("IMG:NumericID", klv::rt::ref(OrderID));
  Attachments.AddResetField(klv::rt::ref(OrderID));
  Attachments.SetFilter("(IMG:Type='POMaster')");
  for (const char* f : {"IMG:Caption", "IMG:FileDate", "IMG:ImageType"}) Attachments.AddField(f);
  Attachments.UpdateNumber = image_form;
  Attachments.GreenBarColour = GLO::ListBoxGreenBar;
  w.add(ControlKind::Button, "?INSERTIMAGE", "&Add", &at).disabled = view;
  w.add(ControlKind::Button, "?CHANGEIMAGE", "&Change", &at).disabled = view;
  w.add(ControlKind::Button, "?DELETEIMAGE", "&Delete", &at).disabled = view;
  w.add(ControlKind::Button, "?OPENIMAGE", "Open", &at);
  if (!view) Attachments.ChangeControl = "?CHANGEIMAGE";
  w.add(ControlKind::Image, "?ATTACHMENTIMAGE", "", &at).hidden = true;
  auto& region = w.add(ControlKind::Region, "?ATTACHMENTCLICKREGION", "", &at);
  region.hidden = true;
  klv::ui::extras(region).cursor = "hand2.cur";
  auto& nt = w.add(ControlKind::Tab, "?Tab:Notes", "Notes", &sheet);
  invoice_notes::BuildNoteControls(Notes, w, nt, view, note_form, "\\Brintacor\\Purchase Order Notes");
  Notes.OwnerText = [] { return std::to_string(POM.POID); };
  Notes.SendToHeader = [this] {
    return "Notes for PO " + clip(POM.PONumber) + " to Vendor (" + std::to_string(POM.VendorID) + ") " +
           (VendorName ? VendorName() : std::string());
  };
  Notes.UpdateBuffer = [this] {
    if (UpdateBuffer) UpdateBuffer();
  };
}

void OrderTabs::Place(klv::ui::Window& w) {
  // Tabs the form did not place take the sheet's place.
  const auto& sheet = w.control("?CurrentTab");
  for (const char* t : {"?Tab:Attachments", "?Tab:Notes"})
    if (w.control(t).width == 0) w.control(t).place(sheet.x, sheet.y, sheet.width, sheet.height);
  const auto& tab = w.control("?Tab:Attachments");
  const int x = tab.x, y = tab.y, width = tab.width, height = tab.height;
  const int list_width = width * 3 / 5;
  w.control("?AttachPrompt").place(x + 6, y + 18, list_width, 10);
  w.control("?IMAGELIST").place(x + 6, y + 30, list_width, height - 54);
  const char* buttons[] = {"?INSERTIMAGE", "?CHANGEIMAGE", "?DELETEIMAGE", "?OPENIMAGE"};
  for (int i = 0; i < 4; ++i) w.control(buttons[i]).place(x + 6 + 46 * i, y + height - 20, 42, 14);
  BoxX = x + list_width + 12;
  BoxY = y + 30;
  BoxWidth = width - list_width - 18;
  BoxHeight = height - 54;
  DesignedHeight = w.place.height;
  GLO::ImageX = BoxX;
  GLO::ImageY = BoxY;
  GLO::ImageWidth = BoxWidth;
  GLO::ImageHeight = BoxHeight;
  for (const char* c : {"?ATTACHMENTIMAGE", "?ATTACHMENTCLICKREGION"}) w.control(c).place(BoxX, BoxY, BoxWidth, BoxHeight);
  invoice_notes::PlaceNoteControls(w, "?Tab:Notes");
}

void OrderTabs::Register(int image_form, int note_form) {
  auto procedure = [](void (*fn)()) {
    return [fn](int request) {
      GLOBALREQUEST = request;
      fn();
      return static_cast<int>(GLOBALRESPONSE);
    };
  };
  form_.SetProcedure(image_form, procedure(&klvmisc::UPDATEIMAGES));
  // A new note of the order is saved only while the order is on file, read again inside
  // the note's save under the order's lock.
  form_.SetProcedure(note_form, [this](int request) {
    GLOBALREQUEST = request;
    if (request != InsertRecord) {
      klvmisc::UPDATENOTES();
      return static_cast<int>(GLOBALRESPONSE);
    }
    const klv::rt::ULong poid = OrderID;
    const std::string number = clip(POM.PONumber);
    const bool saved = Saved && Saved();
    klvmisc::UpdateNoteChecked([=] { return OrderStillOnFile(poid, number, saved, "The note was not saved."); });
    return static_cast<int>(GLOBALRESPONSE);
  });
  form_.AddBrowse(Attachments);
  form_.AddBrowse(Notes);
}

bool OrderTabs::HasAttachments() const {
  return OrderID != 0 && !klv::db::rows(IMAGES, IMAGES.KeyTypeNumericID, std::string("POMaster"), OrderID).empty();
}

bool OrderTabs::HasNotes() const {
  return OrderID != 0 && invoice_notes::HasNotes("POMaster", std::to_string(OrderID));
}

void OrderTabs::SetOrder(klv::rt::ULong id) {
  OrderID = id;
  Notes.SetInvoice(id);
}

void OrderTabs::ShowPreview() {
  if (w_) Preview.Show(*w_, Attachments, DesignedHeight);
}

void OrderTabs::FitPreview() {
  if (w_) Preview.Fit(*w_, DesignedHeight);
}

void OrderTabs::Add() {
  if (!w_) return;
  if (UpdateBuffer) UpdateBuffer();
  const auto files = attachments::ChooseAttachmentFiles(DroppedFiles, "to this Purchase Order");
  if (files.empty()) return;
  const bool by_name = attachments::CaptionsByFileName();
  const std::string number = clip(POM.PONumber);
  const std::string vendor = VendorName ? clip(VendorName()) : std::string();
  const std::string own = ("Purchase Order" + (number.empty() ? std::string() : " #" + number) + " from Vendor (" +
                           std::to_string(POM.VendorID) + ") " + vendor)
                              .substr(0, 50);
  const klv::rt::ULong poid = OrderID;
  const bool saved = Saved && Saved();
  // The order read again in the rows' transaction, under the lock its delete takes: an
  // order deleted at another station since the form showed it gets no attachment.
  attachments::AddAttachmentRows(
      Attachments, *w_, files, "POMaster", poid,
      [&](const std::string& path) { return by_name ? attachments::AttachmentFileName(path) : own; },
      [&] {
        return OrderStillOnFile(poid, number, saved,
                                files.size() == 1 ? "The file was not attached." : "The files were not attached.");
      });
  if (Changed) Changed();
}

void OrderTabs::Delete() {
  if (w_ && attachments::DeleteHighlightedAttachment(Attachments, *w_) && Changed) Changed();
}

void OrderTabs::Open() {
  if (w_) attachments::OpenHighlightedAttachment(Attachments, *w_);
}

}  // namespace klvap::purchasing
