// The deactivation of vendors without invoice activity since a date: the candidate list
// with its tags, the note question, the writes of each vendor and its dated note in one
// short transaction that reads each vendor's activity again (one with activity by now
// deactivates nothing), and the count of vendors deactivated.
#include "klvap/vendors/DeactivateVendors.hpp"

#include <string>
#include <vector>

#include "klvap/shared/TagListKeys.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/abc/queue_list.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/queue.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;
using klv::rt::Byte;
using klv::rt::Long;
using klv::rt::Text;
using klv::rt::ULong;

// One candidate vendor; the list declares its stripes and the tag's icon.
struct CandidateRow {
  Byte IQTag = 0;
  ULong IQVendorID = 0;
  Text<60> IQVendorName{};
  Text<11> IQLastActivityDisplay{};
  klv::rt::Date IQLastActivityDate = 0;
  KLV_QUEUE_FIELDS(&CandidateRow::IQTag, &CandidateRow::IQVendorID, &CandidateRow::IQVendorName,
                   &CandidateRow::IQLastActivityDisplay, &CandidateRow::IQLastActivityDate)
};

// Whether the vendor has invoice activity (an invoice dated, or paid, after `since`);
// `last` gets the latest of those dates.
bool ActiveSince(ULong vendor, klv::rt::Date since, klv::rt::Date& last) {
  last = 0;
  bool activity = false;
  APINV.clear();
  API.VendorID = static_cast<Long>(vendor);
  APINV.set(APINV.KeyVendorID, APINV.KeyVendorID);
  while (APINV.next() == 0 && static_cast<ULong>(API.VendorID) == vendor) {
    if (API.InvoiceDate > since || API.PaidDate > since) activity = true;
    if (API.InvoiceDate > last) last = API.InvoiceDate;
    if (API.PaidDate > last) last = API.PaidDate;
  }
  return activity;
}

struct DeactivateWindow : klv::ui::WindowController {
  klv::ui::Window win{"Deactivate Vendors"};
  klv::rt::Queue<CandidateRow> Candidates;
  klv::abc::QueueList<CandidateRow> CandidateList{Candidates};
  klv::rt::Date LOC_Date = 0;
  bool SpaceBar = false;

  klv::ui::Control& List() { return win.control("?List"); }

  Level Init() override {
    if (const Level l = WindowController::Init(); l != Level::Benign) return l;
    window = &win;
    win.help = "html/AP_Vendors.htm#ap_deactivate_vendors";
    win.add(ControlKind::Prompt, "?LOC:Date:Prompt", "Display vendors with no activity since:");
    auto& spin = win.add(ControlKind::Spin, "?LOC:Date").bind(klv::rt::ref(LOC_Date)).pict("@d1b");
    spin.range_low = klv::rt::Value(0);
    spin.range_high = klv::rt::Value(2147483647);
    for (int k : klvmisc::DateKeys()) spin.alert(k);
    spin.alert(Key::F2);
    win.add(ControlKind::Button, "?DeactivateButton", "Deactivate Tagged Vendors");
    win.add(ControlKind::Button, "?Close", "Close");
    win.add(ControlKind::Button, "?CalendarButton").icon = "calendar.ico";
    auto& list = win.add(ControlKind::List, "?List")
                     .list_format("12L(33)|*J@n3@39R(2)|*~Vendor ID~L(1)@n_8@151L(2)|M*~Vendor Name~L(1)@s60@"
                                  "50R(2)|M*~Last Activity~L(1)@s11@");
    CandidateList.Attach(list);
    CandidateList.SetColumnIcon(1, [](const CandidateRow& r) { return r.IQTag + 1; });
    CandidateList.SetRowColours([](const CandidateRow&, long n) {
      klv::abc::CellColours c;
      if (n % 2 == 1) c.normal_bg = GLO::ListBoxGreenBar;
      return c;
    });
    list.icons = {"~Checkoff.ico", "~Checkon.ico"};
    list.alert(Key::Space);
    list.alert(Key::MouseLeft);
    win.add(ControlKind::Button, "?TagButton", "Tag/Untag");
    win.add(ControlKind::Button, "?TagAllButton", "Tag All");
    win.add(ControlKind::Button, "?UntagAllButton", "Untag All");
    ProcedureName = "DeactivateVendors";
    Load();
    Open();
    return Level::Benign;
  }

  void Load() {
    klv::ui::WaitCursor busy;
    Candidates.free();
    APVENDOR.set();
    while (APVENDOR.next() == 0) {
      if (!APV.Active) continue;
      klv::rt::Date last = 0;
      if (ActiveSince(APV.VendorID, LOC_Date, last)) continue;
      Candidates.clear();
      Candidates.buf.IQVendorID = APV.VendorID;
      Candidates.buf.IQVendorName = APV.VendorName;
      Candidates.buf.IQLastActivityDate = last;
      Candidates.buf.IQLastActivityDisplay = last == 0 ? std::string("No Activity")
                                                       : klv::rt::format(klv::rt::Value(last), "@d1");
      Candidates.add();
    }
    Candidates.sort(klv::rt::by(&CandidateRow::IQVendorName));
    List().selected = Candidates.records() > 0 ? 1 : 0;
    win.display();
  }

  void Toggle() {
    const long row = List().selected;
    if (row >= 1 && row <= Candidates.records()) {
      CandidateRow& r = Candidates.at(row);
      r.IQTag = r.IQTag ? 0 : 1;
      win.display("?List");
    }
    AfterTagToggle(win, "?List", SpaceBar);
  }

  void TagAll(Byte tag) {
    for (Long i = 1; i <= Candidates.records(); ++i) {
      Candidates.at(i).IQTag = tag;
    }
    win.display("?List");
  }

  void Deactivate();

  Level TakeAccepted() override {
    const std::string f(win.field());
    if (f == "?LOC:Date") {
      Load();
    } else if (f == "?TagButton") {
      Toggle();
    } else if (f == "?TagAllButton") {
      TagAll(1);
    } else if (f == "?UntagAllButton") {
      TagAll(0);
    } else if (f == "?CalendarButton") {
      win.post(Event::Accepted, "?LOC:Date");
      klv::rt::Date chosen = LOC_Date;
      if (klv::ui::calendar(chosen, "Select a Date")) LOC_Date = chosen;
      win.display("?LOC:Date");
    } else if (f == "?Close") {
      Response = RequestCancelled;
      win.post(Event::CloseWindow);
    } else if (f == "?DeactivateButton") {
      Deactivate();
    } else {
      return WindowController::TakeAccepted();
    }
    return Level::Notify;
  }

  Level TakeNewSelection() override {
    if (win.field() == "?LOC:Date") Load();
    return WindowController::TakeNewSelection();
  }

  Level TakeFieldEvent() override {
    const std::string f(win.field());
    const Event e = win.event();
    if (TakeTagListKey(win, "?List", "?TagButton", SpaceBar) == TagKey::Cycled) return Level::Notify;
    if (f == "?List" && e == Event::AlertKey) return Level::Benign;
    if (f == "?LOC:Date" && e == Event::AlertKey) {
      if (win.keycode() == Key::F2) {
        win.post(Event::Accepted, "?CalendarButton");
      } else {
        win.update("?LOC:Date");
        LOC_Date = klvmisc::EDITDATE(LOC_Date, win.keycode());
        win.display("?LOC:Date");
      }
      return Level::Notify;
    }
    if (f == "?LOC:Date" && e == Event::PreAlertKey) {
      win.cycle();
      return Level::Notify;
    }
    return WindowController::TakeFieldEvent();
  }
};

// The writes of one deactivation, run in order inside the transaction. A failed write is
// not reported (the vendor is only left out of the count, a note is left unwritten), as the
// window has always done.
struct DeactivationWrites {
  std::vector<ULong> done;
  std::size_t already = 0;        // tagged vendors another station deactivated meanwhile
  std::vector<std::string> busy;  // tagged vendors with activity by now: "(id) name"

  // Each tagged vendor read again with its activity since `since`, before anything is
  // written: one with activity entered at another station since the list was made is named
  // in `busy`, and then nothing is written, so that what is deactivated is what the clerk
  // tagged and counted. Otherwise each is deactivated: one deleted meanwhile is skipped,
  // one deactivated at another station meanwhile is counted without a second write or note.
  void Vendors(const klv::rt::Queue<CandidateRow>& rows, klv::rt::Date since) {
    std::vector<ULong> tagged;
    for (Long i = 1; i <= rows.records(); ++i) {
      const CandidateRow& r = rows.at(i);
      if (!r.IQTag) continue;
      APVENDOR.clear();
      APV.VendorID = r.IQVendorID;
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) continue;  // deleted meanwhile: skipped
      klv::rt::Date last = 0;
      if (APV.Active && ActiveSince(r.IQVendorID, since, last))
        busy.push_back("(" + std::to_string(r.IQVendorID) + ") " + klv::rt::clip(APV.VendorName));
      tagged.push_back(r.IQVendorID);
    }
    if (!busy.empty()) return;
    for (ULong id : tagged) {
      // A row another station wrote between the read and the write (89 on the server) is
      // read again as it stands now.
      for (int tries = 0; tries < 3; ++tries) {
        APVENDOR.clear();
        APV.VendorID = id;
        if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) break;
        if (!APV.Active) {
          ++already;
          break;
        }
        APV.Active = 0;
        const int rc = APVENDOR.put();
        // Only a vendor whose write went through counts as deactivated.
        if (rc == 0) done.push_back(id);
        if (rc != klv::db::RecordChanged) break;
      }
    }
  }

  void Notes() const {
    for (ULong id : done) {
      NOTES.clear();
      klv::abc::access(NOTES).PrimeRecord(true);
      NOTE.VendorID = id;
      NOTE.CustomerID = 999999999;
      NOTE.EntityID = "999999999";
      NOTE.JobID = "NoJob";
      NOTE.Date = klv::rt::today();
      NOTE.Heading = "Change to Vendor";
      NOTE.EquipID = "NoEquip";
      NOTE.UserID = USERID;
      NOTE.Note = "Vendor marked Inactive";
      (void)NOTES.add();  // a note that cannot be written does not undo the deactivation
    }
  }
};

// Nothing was deactivated: of the `tagged` vendors, those named in `busy` have had invoice
// activity entered at another station since the list was made.
void TellBusy(std::size_t tagged, const std::vector<std::string>& busy) {
  const bool one = busy.size() == 1;
  std::string text = "You tagged " + std::to_string(tagged) + (tagged == 1 ? " vendor" : " vendors") +
                     " to deactivate, and " +
                     (tagged == 1 ? std::string("it has") : (one ? "1 of them has" : std::to_string(busy.size()) + " of them have")) +
                     " had invoice activity since the list was made:";
  for (const std::string& v : busy) text += "|" + v;
  text += "|Nothing was deactivated.  The list now shows the vendors as they are: tag them again to deactivate them.";
  klv::ui::message(text, "Nothing Deactivated", MessageIcon::Exclamation);
}

// Whether the company wants a note on each of `count` vendors. With "ask" the question is
// asked before the transaction opens, so that no other station's write waits on the clerk;
// its wording counts the vendors tagged.
bool NotesWanted(std::size_t count) {
  SYSTEMS.clear();
  SYSTEMS.set();
  if (SYSTEMS.next() != 0) SYSTEMS.clear();
  if (SYS.VendorChangeNotes != 2) return SYS.VendorChangeNotes != 0;
  const bool one = count == 1;
  return klv::ui::message(one ? "Add a note describing the change to this Vendor?"
                              : "Add notes describing changes to these Vendors?",
                          one ? "Add Note?" : "Add Notes?", MessageIcon::Question, "&Yes|&No") == 1;
}

// Any user may deactivate vendors: the right to change vendors covers adding, changing and
// deleting them only.
void DeactivateWindow::Deactivate() {
  std::size_t tagged = 0;
  for (Long i = 1; i <= Candidates.records(); ++i)
    if (Candidates.at(i).IQTag) ++tagged;
  if (tagged == 0) {
    klv::ui::message("No vendors have been tagged.", "Nothing To Do", MessageIcon::Information);
    return;
  }
  const bool notes = NotesWanted(tagged);
  DeactivationWrites writes;
  // One short transaction over the vendors and their notes, the activity read again inside
  // it. When it cannot be had within 5 seconds the writes are made all the same, each on
  // its own; when this thread already has one open, they join it and its owner commits.
  klv::db::Transaction tx;
  {
    klv::ui::WaitCursor busy;
    (void)tx.begin(5, {&APVENDOR, &NOTES});
    writes.Vendors(Candidates, LOC_Date);
    if (!writes.done.empty() && notes) writes.Notes();
  }
  if (!writes.busy.empty()) {
    tx.rollback();
    TellBusy(tagged, writes.busy);
    Load();  // the list as it stands now, without them
    return;
  }
  if (writes.done.empty() && writes.already == 0) {
    tx.rollback();
    klv::ui::message("No vendors have been tagged.", "Nothing To Do", MessageIcon::Information);
    return;
  }
  if (tx.commit() != 0) {
    // The commit failed and undid the writes: nothing was deactivated, and the window
    // stays open with its tags.
    const std::string err = klv::db::error();
    klv::ui::message("The vendors could not be deactivated.  Error: " + err, "Process Failed",
                     MessageIcon::Exclamation);
    return;
  }
  const bool one = writes.done.size() + writes.already == 1;
  klv::ui::message(one ? "Vendor has been deactivated." : "Vendors have been deactivated.", "Process Complete",
                   MessageIcon::Tick);
  Response = RequestCompleted;
  win.post(Event::CloseWindow);
}

}  // namespace

void DeactivateVendors() {
  DeactivateWindow thisWindow;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  GLOBALRESPONSE = thisWindow.Run();
}

}  // namespace klvap
