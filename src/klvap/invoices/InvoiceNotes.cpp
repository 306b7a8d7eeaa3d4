// The Notes tab of the invoice and purchase order forms: the list of the record's notes with the author's name, its
// events (the send-to only when it has rows), tags on notes, the controls placed, and
// whether an invoice has notes.
#include "klvap/invoices/InvoiceNotes.hpp"

#include <string>
#include <utility>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"
#include "siblings/klvmisc/LIMITPRINTNOTES.hpp"
#include "siblings/klvmisc/UPDATENOTES.hpp"

namespace klvap::invoice_notes {

using namespace klvap::window_names;
using klv::rt::Value;

namespace {

// BuildNoteControls, PlaceNoteControls and TakeEvent all find the list by this name, so it has to
// stay one value for the three.
constexpr const char* kList = "?LIST:2";

// The notes of the invoice in the list's range, in key order: each calls `fn`.
template <class Fn>
void ForEachNote(const std::string& file_name, const std::string& owner, Fn fn) {
  // The scan overwrites NOTE, which the browse also uses. The guard keeps the caller's record, and
  // `fn` may read NOTE only while the scan is running.
  const klv::abc::BufferGuard keep(NOTE);
  NOTES.clear();
  NOTE.FileName = file_name;
  NOTE.EntityID = owner;
  // Positions on the first key entry of this file name and owner, the rest of the key being clear,
  // then reads forward. The first row of another owner, a failed read or a false from `fn` ends
  // the walk, so an owner without notes makes no call at all.
  if (NOTES.set(NOTES.KeyEntityID, NOTES.KeyEntityID) == 0)
    while (NOTES.next() == 0 && clip(NOTE.FileName) == file_name && clip(NOTE.EntityID) == owner)
      if (!fn()) break;
}

std::string VendorName(klv::rt::ULong id) {
  const klv::abc::BufferGuard keep(APV);
  APVENDOR.clear();
  APV.VendorID = id;
  // Id 0 gives an empty name without a read, and so does a vendor that is not found. The name is
  // copied out before the guard puts the caller's vendor back.
  return id != 0 && APVENDOR.get(APVENDOR.KeyVendorID) == 0 ? clip(APV.VendorName) : std::string();
}

}  // namespace

InvoiceNoteList::InvoiceNoteList(klv::ui::WindowController& manager, std::string file_name, std::string print_name)
    : klv::abc::BrowseClass(manager, kList, NOTES), FileName(std::move(file_name)), PrintName(std::move(print_name)) {
  // Both defaults read APIB when they are called, not when the list is built, so they follow
  // whichever invoice is then in the buffer. A form of another record has to replace them.
  OwnerText = [] { return std::to_string(APIB.InvoiceID); };
  SendToHeader = [] {
    return "Notes for Invoice " + clip(APIB.InvoiceNo) + " from Vendor (" + std::to_string(APIB.VendorID) + ") " +
           VendorName(APIB.VendorID);
  };
}

// Only the text id changes here. BuildNoteControls registers OwnerID by reference as range limit
// and reset field, which is how the list notices the new owner.
void InvoiceNoteList::SetInvoice(klv::rt::ULong invoice) { OwnerID = std::to_string(invoice); }

void InvoiceNoteList::SetQueueRecord(klv::abc::BrowseRow& row) {
  klv::abc::BrowseClass::SetQueueRecord(row);
  // The number is a position, counted from 1, in the icons BuildNoteControls sets: 1 is the empty
  // box, 2 the ticked one. The base call comes first because it fills the row.
  if (!row.icons.empty()) row.icons[0] = NoteTagged(NOTE.RecordID) ? 2 : 1;
}

Level InvoiceNoteList::TakeEvent() {
  auto* wp = Manager().window;
  if (!wp) return klv::abc::BrowseClass::TakeEvent();
  auto& w = *wp;
  const auto e = w.event();
  const std::string f(w.field());
  if (f == kList && w.keycode() == klv::ui::Key::MouseLeft) {
    if (e == Event::PreAlertKey) return Level::Notify;
    if (e == Event::AlertKey) {
      const long row = w.mouse_row();
      // Row 0 is the heading line, so the click goes to the header handling with its column and
      // selects nothing.
      if (row == 0) {
        TakeHeaderPress(w.mouse_column());
        return Level::Notify;
      }
      if (row < 1 || row > Records()) return Level::Notify;
      // The clicked row is selected before any tagging is posted, because ToggleNoteTag works on
      // the highlighted row. With row 2 highlighted, a click in column 1 of row 4 selects row 4,
      // posts NewSelection and then tags row 4; a click in column 3 only moves the highlight.
      if (row != Selected()) {
        SelectRow(row);
        w.post(Event::NewSelection, kList);
      }
      // Posting the Tag button's event sends a click and the button down the same path, including
      // the UpdateBuffer call.
      if (w.mouse_column() == 1) w.post(Event::Accepted, "?DASTAG");
      return Level::Notify;
    }
  }
  if (e == Event::Accepted) {
    const bool button = f == "?PRINTNOTES" || f == "?DASTAG" || f == "?DASTAGALL" || f == "?DASUNTAGALL";
    if (button && UpdateBuffer) UpdateBuffer();
    if (f == "?PRINTNOTES") {
      // The printing takes no arguments and is told its record through these two globals, so both
      // are set before the call. It gets PrintName, while a new note below gets FileName; for a
      // purchase order the two differ ("PO" and "POMaster").
      JOBFIELD = PrintName;
      REPORTFILTER = OwnerText();
      klvmisc::LIMITPRINTNOTES();
      return Level::Notify;
    }
    if (f == "?DASTAG") {
      ToggleNoteTag(*this);
      return Level::Notify;
    }
    if (f == "?DASTAGALL") {
      TagAllNotes(*this);
      return Level::Notify;
    }
    if (f == "?DASUNTAGALL") {
      UntagAllNotes(*this);
      return Level::Notify;
    }
    // InsertControl stays empty in a view, so nothing is prepared there. This branch does not
    // return: the base class below carries out the insert and needs the owner already set.
    if (!InsertControl.empty() && f == InsertControl) {
      // A new note belongs to this record.
      if (UpdateBuffer) UpdateBuffer();
      JOBFIELD = FileName;
      REPORTFILTER = OwnerText();
    }
  }
  // Runs before the row count is read, since handling the event can add or remove rows.
  const Level l = klv::abc::BrowseClass::TakeEvent();
  // "Send List Contents To..." only while the list has rows.
  if (auto* c = w.find("?SENDTO:3")) c->disabled = Records() == 0;
  return l;
}

void BuildNoteControls(InvoiceNoteList& list, klv::ui::Window& w, klv::ui::Control& tab, bool view,
                       int update_number, std::string send_to_folder) {
  auto& notes = w.add(ControlKind::List, kList, "", &tab);
  // The four columns here and the four AddField calls below must keep the same order: tag, date,
  // heading, note.
  notes.list_format("12C|M*J@s1@50R(2)|M~Date~C(0)@d1b@84L(2)|M~Heading~@s20@400L(2)|M~Note~@s255@");
  notes.icons = {"~Checkoff.ico", "~Checkon.ico"};
  notes.alert(klv::ui::Key::MouseLeft);
  // Only an invoice's owner can be taken from APIB. Any other form has to call SetInvoice itself,
  // or the range looks for an empty id.
  if (list.FileName == "APInvB") list.SetInvoice(APIB.InvoiceID);
  list.AddSortOrder(NOTES.KeyEntityID);
  list.AddRange("NOTE:FileName", Value(list.FileName));
  // Passed by reference so that a later SetInvoice moves the range; the file name above is const
  // and can go in as a value.
  list.AddRange("NOTE:EntityID", klv::rt::ref(list.OwnerID));
  list.AddResetField(klv::rt::ref(list.OwnerID));
  list.AddField([] { return Value(NoteTagged(NOTE.RecordID) ? "*" : ""); });
  list.AddField("NOTE:Date");
  list.AddField("NOTE:Heading");
  // Cut to the 255 characters that the column's picture shows.
  list.AddField([] { return Value(NOTE.Note.str().substr(0, 255)); });
  list.GreenBarColour = GLO::ListBoxGreenBar;
  list.UpdateNumber = update_number;
  list.SendToFolder = send_to_folder;
  // The folder is moved away here, so the copy into SendToFolder has to come before. The title is
  // built when the button is pressed, and the captured list must outlive the window's use of it.
  AddSendToButton(list, w, "?SENDTO:3", tab, kList, [&list] { return list.SendToHeader(); }, std::move(send_to_folder));
  w.add(ControlKind::Button, "?PRINTNOTES", "Print", &tab);
  AddEditButtons(list, w, tab, view, false, "?INSERT", "?CHANGE:4", "?DELETE");
  w.add(ControlKind::Button, "?DASTAG", "&Tag", &tab);
  w.add(ControlKind::Button, "?DASTAGALL", "Tag &all", &tab);
  w.add(ControlKind::Button, "?DASUNTAGALL", "&Untag all", &tab);
}

void PlaceNoteControls(klv::ui::Window& w, const std::string& tab_equate) {
  const auto& tab = w.control(tab_equate);
  const int x = tab.x, y = tab.y, width = tab.width, height = tab.height;
  // In a tab at 0,0 of 400 by 200 the list covers y 18 to 162, the first button row 166 to 180 and
  // the second 182 to 196. The button columns start at x 246, 296 and 346, the last ending 6 short
  // of the right edge.
  w.control(kList).place(x + 6, y + 18, width - 12, height - 56);
  w.control("?SENDTO:3").place(x + 6, y + height - 34, 96, 14);
  w.control("?PRINTNOTES").place(x + width - 206, y + height - 34, 48, 14);
  const char* row1[] = {"?INSERT", "?CHANGE:4", "?DELETE"};
  const char* row2[] = {"?DASTAG", "?DASTAGALL", "?DASUNTAGALL"};
  for (int i = 0; i < 3; ++i) {
    w.control(row1[i]).place(x + width - 154 + 50 * i, y + height - 34, 48, 14);
    w.control(row2[i]).place(x + width - 154 + 50 * i, y + height - 18, 48, 14);
  }
}

bool NoteTagged(klv::rt::Long record_id) {
  TAGQUE2.buf.TAGID = record_id;
  // A hit also leaves the queue on the entry found, which ToggleNoteTag relies on for its delete.
  return TAGQUE2.get(klv::rt::by(&TagRow::TAGID)) == 0;
}

void ToggleNoteTag(InvoiceNoteList& list) {
  const long row = list.Selected();
  if (row == 0) return;
  list.SelectRow(row);
  if (NoteTagged(NOTE.RecordID)) {
    // Deletes the entry NoteTagged has just found, so no other access to TAGQUE2 may come between
    // the two.
    TAGQUE2.del();
  } else {
    TAGQUE2.buf.TAGID = NOTE.RecordID;
    TAGQUE2.add(klv::rt::by(&TagRow::TAGID));
  }
  // The tick is set while rows are filled, so the list is refilled to show the change.
  list.ResetQueue(true);
}

void TagAllNotes(InvoiceNoteList& list) {
  klv::ui::WaitCursor busy;
  // Empties the whole queue, including tags set on another record's notes. It also keeps a note
  // that was already tagged from being entered twice.
  TAGQUE2.free();
  ForEachNote(list.FileName, clip(list.OwnerID), [] {
    TAGQUE2.buf.TAGID = NOTE.RecordID;
    TAGQUE2.add(klv::rt::by(&TagRow::TAGID));
    return true;
  });
  // The highlight is remembered across the reset and put back; 0 means no row was highlighted.
  const long row = list.Selected();
  list.ResetSort(true);
  if (row) list.SelectRow(row);
}

void UntagAllNotes(InvoiceNoteList& list) {
  klv::ui::WaitCursor busy;
  TAGQUE2.free();
  const long row = list.Selected();
  list.ResetSort(true);
  if (row) list.SelectRow(row);
}

std::function<int(int request)> InvoiceNoteForm(std::function<bool()> saved) {
  return [saved = std::move(saved)](int request) {
    GLOBALREQUEST = request;
    // Change and delete go straight to the note form; the check that the invoice is unposted
    // applies to new notes only.
    if (request != InsertRecord) {
      klvmisc::UPDATENOTES();
      return static_cast<int>(GLOBALRESPONSE);
    }
    // Taken before the form opens and captured by value, so the check inside the save concerns
    // this invoice even if APIB has changed meanwhile.
    const klv::rt::ULong invoice = APIB.InvoiceID;
    const std::string batch_no = APIB.BatchNo.str(), invoice_no = clip(APIB.InvoiceNo);
    const bool on_file = saved();
    klvmisc::UpdateNoteChecked([=] {
      return invoices::InvoiceStillUnposted(invoice, batch_no, invoice_no, on_file, "The note was not saved.");
    });
    return static_cast<int>(GLOBALRESPONSE);
  };
}

bool InvoiceHasNotes(klv::rt::ULong invoice) { return HasNotes("APInvB", std::to_string(invoice)); }

bool HasNotes(const std::string& file_name, const std::string& owner) {
  bool found = false;
  ForEachNote(file_name, owner, [&found] {
    found = true;
    // One row is enough, so the scan stops at the first.
    return false;
  });
  return found;
}

void SendListContents(klv::abc::BrowseClass& list, klv::ui::Control& control, const std::string& header,
                      const std::string& folder) {
  list.SetFileLoaded();
  if (list.Records() == 0) return;
  klvdata_lib::SendToParameters p;
  p.Version = 3;
  p.List = &control;
  // The rows are exported only when the window asks for them, from the list held by reference.
  p.Rows = [&list] { return list.ExportRows(true); };
  p.HeaderText = header;
  p.Module = "KLVAP";
  p.TotalColours.assign(control.format.columns.size(), -1);
  p.SubtotalColours.assign(control.format.columns.size(), -1);
  p.SortOrder = list.CurrentOrder();
  p.SettingsFolder = folder;
  klvdata_lib::SENDTO_WINDOW(p);
}

void AddEditButtons(klv::abc::BrowseClass& list, klv::ui::Window& w, klv::ui::Control& tab, bool view,
                    bool shown_in_view, const char* insert, const char* change, const char* remove) {
  for (auto [equate, caption] : {std::pair{insert, "&Add"}, std::pair{change, "&Change"}, std::pair{remove, "&Delete"}}) {
    auto& button = w.add(ControlKind::Button, equate, caption, &tab);
    if (!shown_in_view) button.hidden = view;
  }
  // In a view the list gets no control names, so buttons shown through `shown_in_view` are visible
  // but not connected to it here.
  if (!view) {
    list.InsertControl = insert;
    list.ChangeControl = change;
    list.DeleteControl = remove;
  }
}

void AddSendToButton(klv::abc::BrowseClass& list, klv::ui::Window& w, const char* button, klv::ui::Control& tab,
                     const char* list_equate, std::function<std::string()> header, std::string folder) {
  w.add(ControlKind::Button, button, "Send List Contents To...", &tab);
  list.SendToControl = button;
  // `list_equate` is kept as a bare pointer and the list and window as references, so all three
  // must live as long as the button can be pressed; a string literal suits the first.
  list.SendToProcedure = [&list, &w, list_equate, header = std::move(header), folder = std::move(folder)] {
    SendListContents(list, w.control(list_equate), header(), folder);
  };
}

}  // namespace klvap::invoice_notes
