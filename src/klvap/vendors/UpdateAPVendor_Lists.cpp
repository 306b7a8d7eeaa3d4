// The vendor form's lists of rows that hang on the vendor: additional phone numbers and
// contacts, additional expirations, notes, remit-to addresses and attachments.
#include <string>

#include "klvap/vendors/UpdateAPVendor_Form.hpp"
#include "klvap/vendors/UpdateRemitTo.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/value.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/UPDATECONTACT.hpp"
#include "siblings/klvmisc/UPDATEEXPIRE.hpp"
#include "siblings/klvmisc/UPDATEIMAGES.hpp"
#include "siblings/klvmisc/UPDATENOTES.hpp"
#include "siblings/klvmisc/UPDATEPHONE.hpp"

namespace klvap::vendor_form {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Value;
using klv::ui::ControlKind;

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

}  // namespace

// Whether a note is among the tagged notes (TAGQUE2, in id order).
bool NoteTagged(klv::rt::Long id) {
  TAGQUE2.buf.TAGID = id;
  return TAGQUE2.get(klv::rt::by(&TagRow::TAGID)) == 0;
}

void Form::TagNote() {
  const long row = Notes.Selected();
  if (row == 0) return;
  Notes.SelectRow(row);
  if (NoteTagged(NOTE.RecordID)) {
    TAGQUE2.del();
  } else {
    TAGQUE2.buf.TAGID = NOTE.RecordID;
    TAGQUE2.add(klv::rt::by(&TagRow::TAGID));
  }
  Notes.ResetSort(true);
  Notes.SelectRow(row);
}

void Form::TagAllNotes() {
  klv::ui::WaitCursor busy;
  TAGQUE2.free();
  const auto keep = NOTE;
  NOTES.clear();
  NOTE.VendorID = APV.VendorID;
  if (NOTES.set(NOTES.KeyVendorID, NOTES.KeyVendorID) == 0)
    while (NOTES.next() == 0 && NOTE.VendorID == APV.VendorID) {
      TAGQUE2.buf.TAGID = NOTE.RecordID;
      TAGQUE2.add(klv::rt::by(&TagRow::TAGID));
    }
  NOTE = keep;
  const long row = Notes.Selected();
  Notes.ResetSort(true);
  if (row) Notes.SelectRow(row);
}

void Form::UntagAllNotes() {
  klv::ui::WaitCursor busy;
  TAGQUE2.free();
  const long row = Notes.Selected();
  Notes.ResetSort(true);
  if (row) Notes.SelectRow(row);
}

void Form::SetupLists() {
  auto& w = w_;
  auto tab = [&](int n) -> klv::ui::Control* { return &w.control("?TAB:" + std::to_string(n)); };
  auto buttons = [&](klv::abc::BrowseClass& b, int t, const std::string& n, const char* add, const char* change,
                     const char* del) {
    if (add) {
      w.add(ControlKind::Button, "?INSERT:" + n, add, tab(t));
      b.InsertControl = "?INSERT:" + n;
    }
    if (change) {
      w.add(ControlKind::Button, "?CHANGE:" + n, change, tab(t));
      b.ChangeControl = "?CHANGE:" + n;
    }
    if (del) {
      w.add(ControlKind::Button, "?DELETE:" + n, del, tab(t));
      b.DeleteControl = "?DELETE:" + n;
    }
  };

  // Additional phone numbers (General).
  w.add(ControlKind::Prompt, "?PROMPT:LIST:1", "Additional Phone Numbers", tab(1));
  w.add(ControlKind::List, "?LIST:1", "", tab(1)).list_format("40L(2)|M~Type~@s10@56L(2)|M~Number~@s14@");
  Phones.AddSortOrder(PHONE.KeyVendorID);
  Phones.AddRange("PHO:VendorID", klv::rt::ref(APV.VendorID));
  Phones.AddField("PHO:Type");
  Phones.AddField("PHO:Number");
  buttons(Phones, 1, "1", "Add", "Change", "Delete");
  Phones.UpdateNumber = 8;

  // Additional contacts (General).
  w.add(ControlKind::Prompt, "?PROMPT:LIST:2", "Additional Contacts", tab(1));
  w.add(ControlKind::List, "?LIST:2", "", tab(1))
      .list_format("120L(2)|M~Full Name~@s50@120L(2)|M~Email~@s60@56L(2)|M~Phone~@s14@");
  Contacts.AddSortOrder(CONTACT.KeyVendorID);
  Contacts.AppendOrder("CON:LastName");
  Contacts.AddRange("CON:VendorID", klv::rt::ref(APV.VendorID));
  Contacts.AddField([] {
    std::string name = clip(CON.FirstName) + " ";
    if (!clip(CON.MiddleInitial).empty()) name += clip(CON.MiddleInitial) + ". ";
    return Value(name + clip(CON.LastName));
  });
  Contacts.AddField("CON:Email");
  Contacts.AddField("CON:Phone");
  buttons(Contacts, 1, "2", "Add", "Change", "Delete");
  Contacts.UpdateNumber = 7;

  // Additional expirations (Expirations).
  w.add(ControlKind::Prompt, "?PROMPT:LIST:3", "Additional Expirations", tab(4));
  w.add(ControlKind::List, "?LIST:3", "", tab(4))
      .list_format("80L(2)|M~Document~@s20@120L(2)|M~Carrier~@s30@80L(2)|M~Policy Number~@s20@"
                   "40R(2)|M~Effective~C(0)@d1b@40R(2)|M~Expires~C(0)@d1b@60R(2)|M~Coverage~C(0)@n-15.2@"
                   "40R(2)|M~Surcharge~C(0)@n-7.2~%~@");
  Expirations.AddSortOrder(EXPIRE.KeyVendorID);
  Expirations.AddRange("EXP:VendorID", klv::rt::ref(APV.VendorID));
  for (const char* f : {"EXP:Document", "EXP:Carrier", "EXP:PolicyNumber", "EXP:EffectiveDate", "EXP:ExpireDate",
                        "EXP:Coverage", "EXP:Surcharge"})
    Expirations.AddField(f);
  buttons(Expirations, 4, "3", "&Add", "&Change", "&Delete");
  Expirations.UpdateNumber = 9;

  // Notes.
  auto& notes = w.add(ControlKind::List, "?LIST:4", "", tab(10));
  notes.list_format("12C|M@s1@12C|M@s1@40R(2)|M~Date~C(0)@d1b@80L(2)|M~Subject~@s20@200L(2)|M~Note~@s255@");
  Notes.AddSortOrder(NOTES.KeyVendorID);
  Notes.AddRange("NOTE:VendorID", klv::rt::ref(APV.VendorID));
  // The tag and reminder marks.
  Notes.AddField([] { return Value(NoteTagged(NOTE.RecordID) ? "*" : ""); });
  Notes.AddField([] { return Value(NOTE.RemindType != 0 ? "R" : ""); });
  Notes.AddField("NOTE:Date");
  Notes.AddField("NOTE:Heading");
  Notes.AddField([] { return Value(NOTE.Note.str().substr(0, 255)); });
  buttons(Notes, 10, "4", "&Add", "&Change", "&Delete");
  w.add(ControlKind::Button, "?DASTAG", "&Tag", tab(10));
  w.add(ControlKind::Button, "?DASTAGALL", "Tag &all", tab(10));
  w.add(ControlKind::Button, "?DASUNTAGALL", "&Untag all", tab(10));
  w.control("?INSERT:4").tip = "Add a Vendor Note";
  w.control("?CHANGE:4").tip = "Make Changes to Highlighted Vendor Note";
  w.control("?DELETE:4").tip = "Delete Highlighted Vendor Note";
  Notes.UpdateNumber = 10;

  // Remit-to addresses.
  w.add(ControlKind::List, "?LIST:5", "", tab(8))
      .list_format("28C|M~Default~@s1@120L(2)|M~Name~@s40@120L(2)|M~Address~@s40@80L(2)|M~City~@s25@"
                   "16L(2)|M~St~@s2@40L(2)|M~Zip~@s10@");
  RemitTo.AddSortOrder(ARSHIPTO.KeyVendorID);
  RemitTo.AddRange("ARS:VendorID", klv::rt::ref(APV.VendorID));
  RemitTo.AddField([] {
    const bool is_default = !clip(APV.DefaultRemitTo).empty() &&
                            klv::rt::to_number(APV.DefaultRemitTo).to_double() == static_cast<double>(ARS.RecordID);
    return Value(is_default ? "*" : "");
  });
  for (const char* f : {"ARS:Name", "ARS:Address1", "ARS:City", "ARS:State", "ARS:Zip"}) RemitTo.AddField(f);
  buttons(RemitTo, 8, "5", "&Add", "&Change", "&Delete");
  RemitTo.UpdateNumber = 11;

  // Attachments: their rows are changed here; adding and removing them are the tab's own
  // buttons.
  w.add(ControlKind::List, "?IMAGELIST", "", tab(9))
      .list_format("160L(2)|M~Caption~@s50@40R(2)|M~Date~C(0)@d1b@40L(2)|M~Type~@s10@");
  Attachments.AddSortOrder(IMAGES.KeyTypeNumericID);
  Attachments.AddRange("IMG:Type", Value("APVendor"));
  Attachments.AddRange("IMG:NumericID", klv::rt::ref(APV.VendorID));
  Attachments.SetFilter("(IMG:Type='APVendor')");
  for (const char* f : {"IMG:Caption", "IMG:FileDate", "IMG:ImageType"}) Attachments.AddField(f);
  buttons(Attachments, 9, "IMAGE", nullptr, "&Change", nullptr);
  w.add(ControlKind::Button, "?INSERTIMAGE", "&Add", tab(9));
  w.add(ControlKind::Button, "?DELETEIMAGE", "&Delete", tab(9));
  w.add(ControlKind::Button, "?OPENIMAGE", "Open", tab(9));
  Attachments.UpdateNumber = 12;

  for (auto* b : {&Phones, &Contacts, &Expirations, &Notes, &RemitTo, &Attachments}) AddBrowse(*b);

  SetProcedure(7, procedure(&klvmisc::UPDATECONTACT));
  SetProcedure(8, procedure(&klvmisc::UPDATEPHONE));
  SetProcedure(9, procedure(&klvmisc::UPDATEEXPIRE));
  SetProcedure(10, procedure(&klvmisc::UPDATENOTES));
  SetProcedure(11, [](int request) {
    REPORTFILTER = "AP";
    if (request == InsertRecord) GLOBALREPORTLIMIT = static_cast<klv::rt::Long>(APV.VendorID);
    GLOBALREQUEST = request;
    UpdateRemitTo();
    return static_cast<int>(GLOBALRESPONSE);
  });
  SetProcedure(12, procedure(&klvmisc::UPDATEIMAGES));
}

Level Form::TakeListAccepted(const std::string&) { return Level::Benign; }

Level Form::TakeListAcceptedAfter(const std::string&) { return Level::Benign; }

Level Form::TakeListWindowEvent() { return Level::Benign; }

}  // namespace klvap::vendor_form
