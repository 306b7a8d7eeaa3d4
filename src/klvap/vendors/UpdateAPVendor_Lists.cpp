// The vendor form's lists of rows that hang on the vendor: additional phone numbers and
// contacts, additional expirations, notes, remit-to addresses, attachments and the amounts
// paid per year.
#include <functional>
#include <initializer_list>
#include <string>

#include "klvap/linked.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/HistoryYearRows.hpp"
#include "klvap/vendors/UpdateAPVendor_Form.hpp"
#include "klvap/vendors/UpdateRemitTo.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/drag_out.hpp"
#include "siblings/klvmisc/UPDATECONTACT.hpp"
#include "siblings/klvmisc/UPDATEEXPIRE.hpp"
#include "siblings/klvmisc/UPDATEIMAGES.hpp"
#include "siblings/klvmisc/UPDATENOTES.hpp"
#include "siblings/klvmisc/UPDATEPHONE.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap::vendor_form {

using namespace klvap::window_names;
using klv::rt::Value;

namespace {

// A procedure of the lookup dispatch: the request in GLOBALREQUEST, the answer in
// GLOBALRESPONSE.
std::function<int(int)> procedure(void (*fn)()) {
  return [fn](int request) {
    GLOBALREQUEST = request;
    fn();
    return static_cast<int>(GLOBALRESPONSE);
  };
}

// Whether the remit-to address in the buffer is the vendor's default one. A blank
// default (the main address) matches none.
bool IsDefaultRemitTo() {
  const std::string id = clip(APV.DefaultRemitTo);
  return !id.empty() && klv::rt::to_number(id).to_double() == static_cast<double>(ARS.RecordID);
}

// The designed box of the attachment preview, in dialog units of a form laid out 250
// units high: the picture is fitted into it (see FitAttachmentPreview).
constexpr int PreviewBoxX = 232, PreviewBoxY = 36, PreviewBoxWidth = 184, PreviewBoxHeight = 176;

// The amounts paid list's delete of the year's row in the buffer: in a transaction of its
// own under the lock of the vendor's history rows, as the history form's save takes it, so
// that a posting or a recalculation at another station that read the rows and is about to
// write them finishes first (the row it changed is then not deleted: told, as any row
// changed since the list read it) or reads them after the delete.
int DeleteYearRow() {
  const bool own = klv::db::logout(5, APHIST) == 0;
  if (own) {
    if (const int rc = klvmisc::HoldVendorHistoryLock(static_cast<long>(APH.VendorID));
        rc != 0 && rc != klv::db::NoTransaction) {
      const std::string failed = klv::db::error() + " Locking APHist";
      klv::db::rollback();
      klv::ui::message(failed);
      return RequestCancelled;
    }
  }
  if (APHIST.remove() != 0) {
    const std::string failed = klv::db::error() + " Deleting APHist";
    if (own) klv::db::rollback();
    klv::ui::message(failed);
    return RequestCancelled;
  }
  if (own && klv::db::commit() != 0) {
    klv::ui::message(klv::db::error() + " Deleting APHist");
    return RequestCancelled;
  }
  return RequestCompleted;
}

// The amounts paid list's add or change of the year's row in the buffer, written as the
// 1099 history form's save writes it: a year on file refused before the write; in a
// transaction of its own, the vendor's history rows held, an added year that another
// station added meanwhile refused in the form's words, then the row written (one changed
// at another station since the list read it is told). A row another station wrote is shown
// as it stands, the clerk's edit put back; any other failure leaves the cell open.
klv::abc::EIPManager::Outcome WriteYearRow(int request) {
  using Outcome = klv::abc::EIPManager::Outcome;
  if (request == InsertRecord) {
    if (const std::string onFile = tax1099::RowAlreadyOnFile(); !onFile.empty()) {
      klv::ui::message(onFile, "Row Already on File", klv::ui::MessageIcon::Exclamation);
      return Outcome::KeepEditing;
    }
  }
  const klv::db::Position at = APHIST.position();
  const APHIST_Record values = APH;
  if (klv::db::logout(5, APHIST) != 0) {
    klv::ui::message(klv::db::error() + " Saving APHist");
    return Outcome::KeepEditing;
  }
  // The rollback forgets the file's current record: the edited row gets it back with the
  // clerk's values, for the cell left open.
  auto undo = [&](const std::string& told, bool shown) {
    if (klv::db::in_transaction()) klv::db::rollback();  // a failed commit is rolled back
    if (request == ChangeRecord && at.valid()) APHIST.get(at);
    APH = values;
    klv::ui::message(told);
    return shown ? Outcome::Dropped : Outcome::KeepEditing;
  };
  if (const std::string refused = request == InsertRecord ? tax1099::SecondRowMeanwhile()
                                                          : tax1099::HoldVendorRows(APH.VendorID);
      !refused.empty())
    return undo(refused, klv::db::errorcode() == 0);  // a row found, not a failure
  if ((request == InsertRecord ? APHIST.add() : APHIST.put()) != 0) {
    const int code = klv::db::errorcode();
    return undo(klv::db::error() + " Saving APHist",
                code == klv::db::RecordChanged || code == klv::db::RecordNotAvailable);
  }
  if (klv::db::commit() != 0) return undo(klv::db::error() + " Saving APHist", false);
  return Outcome::Written;
}

}  // namespace

// The notes list keeps its tags in TAGQUE2 (the notes printout reads them there).
void Form::TagNote() {
  if (Notes.Selected() == 0) return;
  Notes.ToggleTag();
  // The note stays highlighted, also where a sort by the tag column moves it.
  Notes.ResetQueue(true);
}

void Form::TagAllNotes() {
  Notes.UntagAll();
  Notes.TagAll();
  const long row = Notes.Selected();
  Notes.ResetSort(true);
  if (row) Notes.SelectRow(row);
}

void Form::UntagAllNotes() {
  klv::ui::WaitCursor busy;
  Notes.UntagAll();
  const long row = Notes.Selected();
  Notes.ResetSort(true);
  if (row) Notes.SelectRow(row);
}

void Form::SetupLists() {
  auto& w = w_;
  auto tab = [&](int n) -> klv::ui::Control* { return &w.control("?TAB:" + std::to_string(n)); };
  auto buttons = [&](klv::abc::BrowseClass& b, klv::ui::Control* at, const std::string& n, const char* add,
                     const char* change, const char* del) {
    if (add) {
      w.add(ControlKind::Button, "?INSERT:" + n, add, at);
      b.InsertControl = "?INSERT:" + n;
    }
    if (change) {
      w.add(ControlKind::Button, "?CHANGE:" + n, change, at);
      b.ChangeControl = "?CHANGE:" + n;
    }
    if (del) {
      w.add(ControlKind::Button, "?DELETE:" + n, del, at);
      b.DeleteControl = "?DELETE:" + n;
    }
  };

  // Additional phone numbers (General).
  w.add(ControlKind::Prompt, "?PROMPT:LIST:1", "Additional Phone Numbers", tab(1));
  w.add(ControlKind::List, "?LIST:1", "", tab(1)).list_format("40L(2)|M*~Type~@s10@56L(2)|M*~Number~@s14@");
  Phones.AddSortOrder(PHONE.KeyVendorID);
  // Each list follows the vendor id, which a new vendor may change while the form is open
  // and which the buffer may hold from an earlier vendor before the form primes it.
  Phones.AddRange("PHO:VendorID", klv::rt::ref(APV.VendorID));
  Phones.AddResetField(klv::rt::ref(APV.VendorID));
  Phones.AddField("PHO:Type");
  Phones.AddField("PHO:Number");
  buttons(Phones, tab(1), "1", "Add", "Change", "Delete");
  Phones.UpdateNumber = 8;

  // Additional contacts (General).
  w.add(ControlKind::Prompt, "?PROMPT:LIST:2", "Additional Contacts", tab(1));
  w.add(ControlKind::List, "?LIST:2", "", tab(1))
      .list_format("120L(2)|M*~Full Name~@s50@120L(2)|M*~Email~@s60@56L(2)|M*~Phone~@s14@");
  Contacts.AddSortOrder(CONTACT.KeyVendorID);
  Contacts.AppendOrder("CON:LastName");
  Contacts.AddRange("CON:VendorID", klv::rt::ref(APV.VendorID));
  Contacts.AddResetField(klv::rt::ref(APV.VendorID));
  Contacts.AddField([] {
    std::string name = clip(CON.FirstName) + " ";
    if (!clip(CON.MiddleInitial).empty()) name += clip(CON.MiddleInitial) + ". ";
    return Value(name + clip(CON.LastName));
  });
  Contacts.SetColumnOrder(1, "UPPER(CON:LastName)");
  Contacts.AddField("CON:Email");
  Contacts.AddField("CON:Phone");
  buttons(Contacts, tab(1), "2", "Add", "Change", "Delete");
  Contacts.UpdateNumber = 7;

  // Additional expirations (Expirations): certificate, additional insured and waiver of
  // subrogation as check icons.
  w.add(ControlKind::Prompt, "?PROMPT:LIST:3", "Additional Expirations", tab(4));
  auto& expirations = w.add(ControlKind::List, "?LIST:3", "", tab(4));
  expirations.list_format("80L(2)|M*~Document~@s20@12C|M*J~C~@s1@12C|M*J~AI~@s1@12C|M*J~WS~@s1@"
                          "120L(2)|M*~Carrier~@s30@80L(2)|M*~Policy Number~@s20@"
                          "40R(2)|M*~Effective~C(0)@d1b@40R(2)|M*~Expires~C(0)@d1b@60R(2)|M*~Coverage~C(0)@n-15.2@"
                          "40R(2)|M*~Surcharge~C(0)@n-7.2~%~@");
  expirations.icons = {"~checkoff.ico", "~checkon.ico"};
  Expirations.AddSortOrder(EXPIRE.KeyVendorID);
  Expirations.AddRange("EXP:VendorID", klv::rt::ref(APV.VendorID));
  Expirations.AddResetField(klv::rt::ref(APV.VendorID));
  Expirations.AddField("EXP:Document");
  const char* const checks[] = {"EXP:Certificate", "EXP:AdditionalInsured", "EXP:WaiverOfSubrogation"};
  for (int i = 0; i < 3; ++i) {
    Expirations.AddField([] { return Value(std::string()); });
    Expirations.SetColumnOrder(2 + i, checks[i]);
  }
  for (const char* f : {"EXP:Carrier", "EXP:PolicyNumber", "EXP:EffectiveDate", "EXP:ExpireDate", "EXP:Coverage",
                        "EXP:Surcharge"})
    Expirations.AddField(f);
  Expirations.RowIcons = [](klv::abc::BrowseRow& row) {
    const klv::rt::Byte flags[] = {EXP.Certificate, EXP.AdditionalInsured, EXP.WaiverOfSubrogation};
    for (std::size_t i = 0; i < 3 && 1 + i < row.icons.size(); ++i) row.icons[1 + i] = flags[i] == 1 ? 2 : 1;
  };
  buttons(Expirations, tab(4), "3", "&Add", "&Change", "&Delete");
  Expirations.UpdateNumber = 9;

  // The amounts paid per year (Miscellaneous), latest year first, edited in place.
  auto& paid = w.add(ControlKind::Group, "?AMOUNTSPAIDGROUP", "Amounts Paid && 1099 Settings", tab(2));
  w.add(ControlKind::Prompt, "?PROMPT:LIST:6", "Amounts Paid", &paid);
  w.add(ControlKind::List, "?LIST:6", "", &paid)
      .list_format("24R(2)|M*~Year~C(0)@n4@60R(2)|M*~Amount Paid~C(0)@n-15.2@");
  AmountsPaid.AddSortOrder(APHIST.KeyVendorID);
  AmountsPaid.AppendOrder("-APH:Year");
  AmountsPaid.AddRange("APH:VendorID", klv::rt::ref(APV.VendorID));
  AmountsPaid.AddResetField(klv::rt::ref(APV.VendorID));
  AmountsPaid.AddField("APH:Year");
  AmountsPaid.AddField("APH:Amount");
  AmountsPaid.SetColumnOrder(1, "");  // no header sort on this list
  AmountsPaid.SetColumnOrder(2, "");
  AmountsPaid.FileLoaded = true;
  buttons(AmountsPaid, &paid, "7", "Add", "Change", "Delete");
  AmountsPaid.DeleteQuestion = "Are you sure you want to delete |the highlighted record?";
  AmountsPaid.UpdateProcedure = [](int request) { return request == DeleteRecord ? DeleteYearRow() : RequestCancelled; };
  w.add(ControlKind::Button, "?CHANGE:APHIST", "&Preview 1099", &paid);
  AmountsPaidEdit = std::make_unique<klv::abc::EIPManager>(AmountsPaid);
  AmountsPaidEdit->AddColumn(1, "APH:Year");
  AmountsPaidEdit->AddColumn(2, "APH:Amount");
  AmountsPaidEdit->Write = WriteYearRow;
  // A double click (or Enter) on a year previews its 1099.
  AmountsPaid.BeforeEvent = [this] {
    if (window->event() != klv::ui::Event::Accepted || window->field() != "?LIST:6") return Level::Benign;
    window->post(klv::ui::Event::Accepted, "?CHANGE:APHIST");
    return Level::Notify;
  };

  // Notes: the tag and reminder icons.
  auto& notes = w.add(ControlKind::List, "?LIST:4", "", tab(10));
  notes.list_format("12C|M*J@s1@12C|M*J@s1@40R(2)|M*~Date~C(0)@d1b@80L(2)|M*~Subject~@s20@"
                    "200L(2)|M*~Note~@s255@");
  notes.icons = {"~Checkoff.ico", "~Checkon.ico", "~bell.ico", "~checkoff.ico"};
  notes.alert(klv::ui::Key::MouseLeft);
  Notes.AddSortOrder(NOTES.KeyVendorID);
  Notes.AddRange("NOTE:VendorID", klv::rt::ref(APV.VendorID));
  Notes.AddResetField(klv::rt::ref(APV.VendorID));
  // Tags by note id, kept in TAGQUE2; the tag column's icons and clicks are the form's own.
  Notes.SetTagging("NOTE:RecordID", NOTES.KeyRecordID, 0, 0, 0);
  Notes.SetTagQueue(TAGQUE2, &TagRow::TAGID);
  Notes.AddField([this] { return Value(Notes.IsTagged(Value(NOTE.RecordID)) ? "*" : ""); });
  Notes.AddField([] { return Value(std::string()); });
  Notes.AddField("NOTE:Date");
  Notes.AddField("NOTE:Heading");
  Notes.AddField([] { return Value(NOTE.Note.str().substr(0, 255)); });
  // A click in a row of the tag column tags; its header sorts the tagged notes together.
  Notes.SetColumnOrder(1, [this] { return Value(Notes.IsTagged(Value(NOTE.RecordID)) ? "*" : ""); });
  Notes.SetColumnOrder(2, "NOTE:RemindType");
  Notes.SetColumnOrder(5, "UPPER(NOTE:Note)");
  Notes.RowIcons = [this](klv::abc::BrowseRow& row) {
    if (row.icons.size() < 2) return;
    row.icons[0] = Notes.IsTagged(Value(NOTE.RecordID)) ? 2 : 1;
    row.icons[1] = NOTE.RemindType != 0 ? 3 : 4;
  };
  Notes.BeforeEvent = [this] { return TakeNoteClick(); };
  buttons(Notes, tab(10), "4", "&Add", "&Change", "&Delete");
  w.add(ControlKind::Button, "?DASTAG", "&Tag", tab(10));
  w.add(ControlKind::Button, "?DASTAGALL", "Tag &all", tab(10));
  w.add(ControlKind::Button, "?DASUNTAGALL", "&Untag all", tab(10));
  w.control("?INSERT:4").tip = "Add a Vendor Note";
  w.control("?CHANGE:4").tip = "Make Changes to Highlighted Vendor Note";
  w.control("?DELETE:4").tip = "Delete Highlighted Vendor Note";
  Notes.UpdateNumber = 10;

  // Remit-to addresses: the default one with the full icon.
  auto& remit = w.add(ControlKind::List, "?LIST:5", "", tab(8));
  remit.list_format("28C|M*J~Default~@s1@120L(2)|M*~Name~@s40@120L(2)|M*~Address~@s40@80L(2)|M*~City~@s25@"
                    "16L(2)|M*~St~@s2@40L(2)|M*~Zip~@s10@");
  remit.icons = {"~FULL.ICO", "~checkoff.ico"};
  RemitTo.AddSortOrder(ARSHIPTO.KeyVendorID);
  RemitTo.AddRange("ARS:VendorID", klv::rt::ref(APV.VendorID));
  RemitTo.AddResetField(klv::rt::ref(APV.VendorID));
  RemitTo.AddField([] { return Value(IsDefaultRemitTo() ? "*" : ""); });
  RemitTo.SetColumnOrder(1, [] { return Value(IsDefaultRemitTo() ? "*" : ""); });
  for (const char* f : {"ARS:Name", "ARS:Address1", "ARS:City", "ARS:State", "ARS:Zip"}) RemitTo.AddField(f);
  RemitTo.RowIcons = [](klv::abc::BrowseRow& row) {
    if (!row.icons.empty()) row.icons[0] = IsDefaultRemitTo() ? 1 : 2;
  };
  buttons(RemitTo, tab(8), "5", "&Add", "&Change", "&Delete");
  RemitTo.UpdateNumber = 11;

  // Attachments: their rows are changed here; adding and removing them are the tab's own
  // buttons. The highlighted one's picture stands beside the list, a click on it opens it.
  w.add(ControlKind::List, "?IMAGELIST", "", tab(9))
      .list_format("160L(2)|M*~Caption~@s50@40R(2)|M*~Date~C(0)@d1b@40L(2)|M*~Type~@s10@");
  Attachments.AddSortOrder(IMAGES.KeyTypeNumericID);
  Attachments.AddRange("IMG:Type", Value("APVendor"));
  Attachments.AddRange("IMG:NumericID", klv::rt::ref(APV.VendorID));
  Attachments.AddResetField(klv::rt::ref(APV.VendorID));
  Attachments.SetFilter("(IMG:Type='APVendor')");
  for (const char* f : {"IMG:Caption", "IMG:FileDate", "IMG:ImageType"}) Attachments.AddField(f);
  buttons(Attachments, tab(9), "IMAGE", nullptr, "&Change", nullptr);
  w.add(ControlKind::Button, "?INSERTIMAGE", "&Add", tab(9));
  w.add(ControlKind::Button, "?DELETEIMAGE", "&Delete", tab(9));
  w.add(ControlKind::Button, "?OPENIMAGE", "Open", tab(9));
  w.add(ControlKind::Image, "?ATTACHMENTIMAGE", "", tab(9)).hidden = true;
  auto& region = w.add(ControlKind::Region, "?ATTACHMENTCLICKREGION", "", tab(9));
  region.hidden = true;
  klv::ui::extras(region).cursor = "hand2.cur";
  GLO::ImageX = PreviewBoxX;
  GLO::ImageY = PreviewBoxY;
  GLO::ImageWidth = PreviewBoxWidth;
  GLO::ImageHeight = PreviewBoxHeight;
  Attachments.AfterEvent = [this] {
    if (window->event() == klv::ui::Event::NewSelection && window->field() == "?IMAGELIST") ShowAttachmentPreview();
  };
  Attachments.BeforeEvent = [this] {
    // A click on the preview opens the attachment.
    const std::string_view f = window->field();
    if ((f == "?ATTACHMENTCLICKREGION" || f == "?ATTACHMENTIMAGE") && window->event() == klv::ui::Event::MouseDown &&
        klv::ui::Key::base(window->keycode()) == klv::ui::Key::MouseLeft) {
      window->post(klv::ui::Event::Accepted, "?OPENIMAGE");
      return Level::Notify;
    }
    return Level::Benign;
  };
  Attachments.UpdateNumber = 12;

  for (auto* b : std::initializer_list<klv::abc::BrowseClass*>{&Phones, &Contacts, &Expirations, &Notes, &RemitTo,
                                                               &Attachments, &AmountsPaid}) {
    b->GreenBarColour = GLO::ListBoxGreenBar;
    AddBrowse(*b);
  }

  // A new contact, phone number, expiration, note or remit-to address of the vendor is
  // saved only while the vendor is on file, read again inside the row's save under the lock
  // the vendor's delete takes: the delete and the save run one after the other, and a row
  // saved after the delete is not written but told.
  using Checked = void (*)(const std::function<std::string()>&);
  auto checked = [this](Checked form, void (*plain)(), const char* not_done) {
    return [this, form, plain, not_done](int request) {
      GLOBALREQUEST = request;
      if (request != InsertRecord) {
        plain();
        return static_cast<int>(GLOBALRESPONSE);
      }
      const klv::rt::ULong vendor = APV.VendorID;
      const bool saved = Request == ChangeRecord;
      form([=] { return VendorStillOnFile(vendor, saved, not_done); });
      return static_cast<int>(GLOBALRESPONSE);
    };
  };
  SetProcedure(7, checked(&klvmisc::UpdateContactChecked, &klvmisc::UPDATECONTACT, "The contact was not saved."));
  SetProcedure(8, checked(&klvmisc::UpdatePhoneChecked, &klvmisc::UPDATEPHONE, "The phone number was not saved."));
  SetProcedure(9, checked(&klvmisc::UpdateExpireChecked, &klvmisc::UPDATEEXPIRE, "The expiration was not saved."));
  SetProcedure(10, checked(&klvmisc::UpdateNoteChecked, &klvmisc::UPDATENOTES, "The note was not saved."));
  SetProcedure(11, [remit_to = checked(&UpdateRemitToChecked, &UpdateRemitTo, "The remit-to address was not saved.")](
                       int request) {
    REPORTFILTER = "AP";
    if (request == InsertRecord) GLOBALREPORTLIMIT = static_cast<klv::rt::Long>(APV.VendorID);
    return remit_to(request);
  });
  SetProcedure(12, procedure(&klvmisc::UPDATEIMAGES));
}

void Form::SmallList::SetQueueRecord(klv::abc::BrowseRow& row) {
  klv::abc::BrowseClass::SetQueueRecord(row);
  if (RowIcons) RowIcons(row);
}

Level Form::SmallList::TakeEvent() {
  if (BeforeEvent && BeforeEvent() == Level::Notify) return Level::Notify;
  const Level l = klv::abc::BrowseClass::TakeEvent();
  if (AfterEvent) AfterEvent();
  return l;
}

Level Form::TakeNoteClick() {
  auto& w = *window;
  const auto e = w.event();
  if (w.field() != "?LIST:4" || w.keycode() != klv::ui::Key::MouseLeft) return Level::Benign;
  if (e == klv::ui::Event::PreAlertKey) return Level::Notify;  // the click is taken below
  if (e != klv::ui::Event::AlertKey) return Level::Benign;
  const long row = w.mouse_row();
  if (row == 0) {  // on a header: sorts by that column
    Notes.TakeHeaderPress(w.mouse_column());
    return Level::Notify;
  }
  if (row < 1 || row > Notes.Records()) return Level::Notify;
  if (row != Notes.Selected()) {
    Notes.SelectRow(row);
    w.post(klv::ui::Event::NewSelection, "?LIST:4");
  }
  if (w.mouse_column() == 1) w.post(klv::ui::Event::Accepted, "?DASTAG");
  return Level::Notify;
}

void Form::Preview1099() {
  auto& w = *window;
  w.update();
  static const char* const Previews[] = {"Preview1099Misc", "Preview1099Int", "Preview1099Nec", "Preview1099Div"};
  if (APV.Print1099 < 1 || APV.Print1099 > 4) {
    klv::ui::message("You have selected not to print 1099s for this|vendor. If you wish to preview 1099 "
                     "information,|you must first specify the type of 1099 above.",
                     "Select 1099 Type", klv::ui::MessageIcon::Information);
    return;
  }
  const long row = AmountsPaid.Selected();
  if (row == 0) {
    klv::ui::beep();
    return;
  }
  AmountsPaid.SelectRow(row);  // the highlighted year in the buffer
  GLOBALREQUEST = ChangeRecord;
  if (!OpenLinked(Previews[APV.Print1099 - 1], "The 1099 preview", "Preview 1099")) {
    GLOBALREQUEST = 0;
    return;
  }
  if (GLOBALRESPONSE == RequestCompleted) AmountsPaid.ResetSort(true);
  w.display();
}

Level Form::TakeListAccepted(const std::string& equate) {
  if (equate == "?ATTACHMENTCLICKREGION") {
    window->post(klv::ui::Event::Accepted, "?OPENIMAGE");
    return Level::Notify;
  }
  return Level::Benign;
}

Level Form::TakeListAcceptedAfter(const std::string& equate) {
  if (equate == "?CHANGE:APHIST") {
    Preview1099();
  }
  return Level::Benign;
}

Level Form::TakeListWindowEvent() {
  switch (window->event()) {
    case klv::ui::Event::OpenWindow:
      if (Attachments.Records() > 0) ShowAttachmentPreview();
      break;
    case klv::ui::Event::Resized:
      if (Attachments.Selected() != 0 && Preview.Width > 0) {
        FitAttachmentPreview();
        window->display();
      }
      break;
    default:
      break;
  }
  return Level::Benign;
}

}  // namespace klvap::vendor_form
