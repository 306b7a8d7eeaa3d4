// The bulk deletion of lien waivers: the tagged ones, or the vendor waivers of earlier runs
// inside the vendor, job and date limits, with the count of signed ones asked about before
// anything is deleted.
#include "klvap/liens/LimitLienDelete.hpp"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "klvap/shared/DateEntries.hpp"
#include "klvap/shared/JobEntry.hpp"
#include "klvap/shared/RangeRow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APLIENP.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvjc/BROWSEJCHEADER.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

enum LienDeleteLookup { LienDeleteLookupVendor = 1, LienDeleteLookupJob = 2 };

constexpr DateEntryButton kLienDeleteDates[] = {{"?DateFrom", "?CalendarFrom"}, {"?DateTo", "?CalendarTo"}};

// The waivers a deletion would remove: their ids, and how many of them are signed.
struct Candidates {
  std::vector<klv::rt::ULong> ids;
  long signed_count = 0;
};

// "N waivers, M of them signed"
std::string Told(const Candidates& c) {
  const std::size_t n = c.ids.size();
  return std::to_string(n) + (n == 1 ? " waiver, " : " waivers, ") + std::to_string(c.signed_count) +
         (n == 1 ? " signed" : " of them signed");
}

// The question's second line: "2 waivers will be deleted, 1 of them signed."
std::string WillBeDeleted(const Candidates& c) {
  const std::size_t n = c.ids.size();
  if (n == 0) return "No waiver matches: none will be deleted.";
  if (n == 1) return c.signed_count ? "1 waiver will be deleted; it is signed." : "1 waiver will be deleted; it is not signed.";
  return std::to_string(n) + " waivers will be deleted, " + std::to_string(c.signed_count) + " of them signed.";
}

// The refusal of a deletion whose waivers changed between the question and the delete.
std::string ChangedMeanwhile(const Candidates& asked, const Candidates& now) {
  return "The lien waivers to delete changed at another station since you were asked: you were asked to delete " +
         Told(asked) + ", and there are now " + Told(now) +
         ". Nothing was deleted.|Delete again to delete them as they are now.";
}

// The print-queue rows of every user that name one of the waivers just deleted, in the
// delete's transaction: a queue row without its waiver is a blank waiver on the
// user-designed form.
void DropQueuedCopies(const std::vector<klv::rt::ULong>& ids) {
  std::vector<klv::rt::Long> rows;
  APLIENP.clear();
  if (APLIENP.set(APLIENP.KeyRowNumber) == 0)
    while (APLIENP.next() == 0)
      if (std::find(ids.begin(), ids.end(), APLP.LienRecordID) != ids.end()) rows.push_back(APLP.RowNumber);
  for (const klv::rt::Long row : rows) {
    APLIENP.clear();
    APLP.RowNumber = row;
    if (APLIENP.get(APLIENP.KeyRowNumber) == 0 && APLIENP.remove() != 0)
      klv::ui::message(klv::db::error() + " Deleting APLienP");
  }
}

struct DeleteWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Delete Lien Waivers"};
  klv::rt::Byte DeleteTagged = 0, SelectDates = 0, SelectVendors = 0, SelectJobs = 0;
  klv::rt::Text<1> DateType{};
  klv::rt::Long DateFrom = 0, DateTo = 0;
  klv::rt::ULong VendorFrom = 0, VendorTo = 0;
  klv::rt::Text<10> JobFrom{}, JobTo{};

  RangeRow Vendors{w, RangeRow::Named("Vendor", "?Vendor")};
  RangeRow Jobs{w, RangeRow::Named("Job", "?Job")};

  DeleteWindow() : klv::abc::WindowManager(w) {
    Vendors.Take = [this](const std::string& f, bool) { return take_vendor(f); };
    Vendors.Lookup = [this](const std::string& f, bool) { vendor_lookup(f); };
    Jobs.Take = [this](const std::string& f, bool) { return take_job(f); };
    Jobs.Lookup = [this](const std::string& f, bool) { job_lookup(f); };
  }

  klv::rt::Long& date_of(std::string_view entry) { return entry == "?DateFrom" ? DateFrom : DateTo; }
  DateOf dates() {
    return [this](std::string_view entry) -> klv::rt::Long& { return date_of(entry); };
  }

  void build() {
    using klv::rt::ref;
    w.help = "LimitLienDelete";
    auto button = [&](const char* equate, const char* icon, const char* tip, klv::ui::Control* in) {
      auto& b = w.add(ControlKind::Button, equate, "", in);
      b.icon = icon;
      b.tip = tip;
      return &b;
    };
    w.add(ControlKind::String, "?Intro", "Delete printed lien waivers with the following limitations:").place(8, 6, 240, 10);
    w.add(ControlKind::Check, "?DeleteTagged", "Delete Tagged Lien Waiver Records").bind(ref(DeleteTagged)).place(8, 20, 200, 10);
    auto& limits = w.add(ControlKind::Group, "?LimitsGroup", "").place(4, 32, 252, 156);

    w.add(ControlKind::Check, "?SelectDates", "Select Dates:", &limits).bind(ref(SelectDates)).place(10, 38, 80, 10);
    auto& dates = w.add(ControlKind::Group, "?DatesGroup", "Dates", &limits).place(10, 50, 240, 42);
    auto& type = w.add(ControlKind::Option, "?DateType", "", &dates).bind(ref(DateType)).place(16, 62, 228, 12);
    w.add(ControlKind::Radio, "?DateType:Radio1", "Limit by Check Date", &type).place(18, 63, 90, 10).value = "C";
    w.add(ControlKind::Radio, "?DateType:Radio2", "Limit by Cutoff Date", &type).place(120, 63, 90, 10).value = "U";
    int x = 16;
    for (const auto& d : kLienDeleteDates) {
      const bool from = d.entry == kLienDeleteDates[0].entry;
      w.add(ControlKind::Prompt, std::string(d.entry) + ":Prompt", from ? "From" : "To", &dates).place(x, 78, 20, 10);
      w.add(ControlKind::Entry, d.entry, "", &dates).bind(ref(date_of(d.entry))).pict("@d01b").place(x + 22, 77, 60, 11);
      button(d.calendar, "calendar.ico", "Select a Date", &dates)->place(x + 84, 75, 16, 14);
      x += 116;
    }

    w.add(ControlKind::Check, "?SelectVendors", "Select Vendors:", &limits).bind(ref(SelectVendors)).place(10, 96, 80, 10);
    auto& vendors = w.add(ControlKind::Group, "?VendorsGroup", "Vendors", &limits).place(10, 108, 240, 28);
    Vendors.Build(&vendors, {.from = ref(VendorFrom), .to = ref(VendorTo), .picture = "@n_5b", .to_picture = "@n_6b",
                             .lookup_tip = "Vendor Lookup"});
    place_row(Vendors, 118);

    w.add(ControlKind::Check, "?SelectJobs", "Select Jobs:", &limits).bind(ref(SelectJobs)).place(10, 140, 80, 10);
    auto& jobs = w.add(ControlKind::Group, "?JobsGroup", "Jobs", &limits).place(10, 152, 240, 28);
    Jobs.Build(&jobs, {.from = ref(JobFrom), .to = ref(JobTo), .picture = "@s10", .lookup_tip = "Job Lookup"});
    place_row(Jobs, 162);

    w.add(ControlKind::Button, "?Proceed", "Proceed").make_default().place(110, 194, 46, 14);
    w.add(ControlKind::Button, "?Close", "Close").place(160, 194, 46, 14);
    w.add(ControlKind::Button, "?Help", "Help").place(210, 194, 46, 14);
    w.place.width = 260;
    w.place.height = 214;

    for (const auto& d : kLienDeleteDates) {
      w.control(d.entry).alert(Key::F2);
      w.control(d.entry).alert(Key::MouseRight);
      for (int k : klvmisc::DateKeys()) w.control(d.entry).alert(k);
    }
    window = &w;
  }

  // A range row's prompt, entry and lookup for From, then for To, on the line at `y`.
  void place_row(const RangeRow& row, int y) {
    const auto& e = row.equates();
    for (const auto& [prompt, entry, lookup, x] : {std::tuple{&e.from_prompt, &e.from, &e.from_lookup, 16},
                                                   std::tuple{&e.to_prompt, &e.to, &e.to_lookup, 132}}) {
      w.control(*prompt).place(x, y + 1, 20, 10);
      w.control(*entry).place(x + 22, y, 60, 11);
      w.control(*lookup).place(x + 84, y - 2, 16, 14);
    }
  }

  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    ProcedureName = "LimitLienDelete";
    DateType = "C";
    build();
    AddPart(Vendors);
    AddPart(Jobs);
    OpenRelated(APLIEN);
    OpenFile(APVENDOR);
    OpenFile(JCHEADER);
    for (const char* e : {"?JobFrom", "?JobTo"}) EasyAutoEntry().Register(w, e, "LimitLienDelete");
    RestorePosition = PRESERVEWINDOWLOCATIONS != 0;
    SavePosition = PRESERVEWINDOWLOCATIONS != 0;
    enable_groups();
    Open();
    return Level::Benign;
  }

  Level Kill() override {
    EasyAutoEntry().Unregister(w);
    return WindowManager::Kill();
  }

  void enable_groups() {
    w.control("?LimitsGroup").disabled = DeleteTagged != 0;
    w.control("?DatesGroup").disabled = SelectDates == 0;
    w.control("?VendorsGroup").disabled = SelectVendors == 0;
    w.control("?JobsGroup").disabled = SelectJobs == 0;
    if (w.is_open()) w.display();
  }

  // Whether the limits chosen keep the waiver in the APLW buffer.
  bool Excluded() const {
    if (SelectDates) {
      const klv::rt::Long d = clip(DateType) == "U" ? APLW.CutoffDate : APLW.CheckDate;
      if (d < DateFrom || d > DateTo) return true;
    }
    if (SelectVendors && (APLW.VendorID < VendorFrom || APLW.VendorID > VendorTo)) return true;
    if (SelectJobs) {
      const std::string job = clip(APLW.JobID);
      if (job < clip(JobFrom) || job > clip(JobTo)) return true;
    }
    return false;
  }

  // The waivers the deletion removes: the tagged ones on file, last to first; or the vendor
  // waivers of earlier runs inside the limits.
  Candidates Find() const {
    Candidates c;
    auto take = [&c] {
      c.ids.push_back(APLW.RecordID);
      if (APLW.DateSigned != 0) ++c.signed_count;
    };
    if (DeleteTagged) {
      for (long i = TAGQUE.records(); i >= 1; --i) {
        APLIEN.clear();
        APLW.RecordID = static_cast<klv::rt::ULong>(TAGQUE.at(i).TAGID);
        if (APLIEN.get(APLIEN.KeyRecordID) == 0) take();
      }
      return c;
    }
    APLIEN.clear();
    APLW.CurrentRun = 0;
    if (APLIEN.set(APLIEN.KeyCurrentRun, APLIEN.KeyCurrentRun) != 0) return c;
    while (APLIEN.next() == 0 && APLW.CurrentRun == 0)
      if (APLW.VendorID != 0 && !Excluded()) take();
    return c;
  }

  void Proceed() {
    w.update();
    const Candidates found = Find();
    const std::string question =
        "Are you sure you want to delete lien waiver records from previous check runs?|" + WillBeDeleted(found);
    if (klv::ui::message(question, "Confirm Delete", MessageIcon::Exclamation, "&Yes|&No") != 1) return;
    if (DeleteTagged && TAGQUE.records() == 0) {
      klv::ui::message("No Lien Waiver Records have been tagged.", "Nothing to Remove");
      return;
    }
    long deleted = 0;
    {
      klv::ui::WaitCursor busy;
      // One transaction when it can be had within 5 seconds; otherwise one delete at a time.
      klv::db::Transaction tx;
      (void)tx.begin(5, {&APLIEN, &APLIENP});
      // What the clerk was asked about is what is deleted: waivers signed, added or taken
      // away at another station since the question (a check run moving its waivers to the
      // earlier runs) leave everything as it is.
      const Candidates now = Find();
      if (now.ids.size() != found.ids.size() || now.signed_count != found.signed_count) {
        if (tx.owns()) tx.rollback();
        klv::ui::message(ChangedMeanwhile(found, now), "Nothing Deleted", MessageIcon::Exclamation);
        return;
      }
      std::vector<klv::rt::ULong> removed;
      for (const klv::rt::ULong id : now.ids) {
        APLIEN.clear();
        APLW.RecordID = id;
        if (APLIEN.get(APLIEN.KeyRecordID) != 0) continue;
        if (APLIEN.remove() == 0) {
          ++deleted;
          removed.push_back(id);
        } else {
          klv::ui::message(klv::db::error() + " Deleting APLien");
        }
      }
      DropQueuedCopies(removed);
      if (tx.commit() != 0) {
        // The commit undid the deletes: nothing was deleted, and the tags stay.
        klv::ui::message(klv::db::error() + " Deleting APLien");
        deleted = 0;
      } else if (DeleteTagged) {
        TAGQUE.free();  // the tags all go, those of waivers no longer on file too
      }
    }
    klv::ui::message("The program has deleted " + std::to_string(deleted) + " Lien Waivers.", "Process Complete");
    Response = RequestCompleted;
    w.post(Event::CloseWindow);
  }

  using WindowManager::Run;
  int Run(int number, int request) override {
    GLOBALREQUEST = request;
    if (number == LienDeleteLookupVendor) BrowseAPVendor();
    else klvjc::BROWSEJCHEADER();
    return GLOBALRESPONSE;
  }

  void vendor_lookup(const std::string& entry) {
    w.update();
    auto& field = entry == "?VendorFrom" ? VendorFrom : VendorTo;
    APVENDOR.clear();
    APV.VendorID = field;
    if (Run(LienDeleteLookupVendor, SelectRecord) == RequestCompleted) field = APV.VendorID;
    w.display();
  }

  void job_lookup(const std::string& entry) {
    w.update();
    auto& field = entry == "?JobFrom" ? JobFrom : JobTo;
    JCHEADER.clear();
    JCH.JobID = field;
    if (Run(LienDeleteLookupJob, SelectRecord) == RequestCompleted) field = JCH.JobID;
    w.display();
  }

  // A vendor field: 0 is no limit; an id that is not a vendor opens the vendor list.
  Level take_vendor(const std::string& f) {
    return TakeVendorEntry(w, f, f == "?VendorFrom" ? VendorFrom : VendorTo,
                           [this] { return Run(LienDeleteLookupVendor, SelectRecord) == RequestCompleted; });
  }

  // A job field: a job id, the start of job ids or a part of a job name (offered in id and
  // name order); a short id is filled up on the right with "0"; then the job must exist.
  Level take_job(const std::string& f) {
    JobIdFill fill;
    fill.without_length = true;
    fill.order = JobSearchOrder::Sorted;
    return TakeJobEntry(w, f, f == "?JobFrom" ? JobFrom : JobTo, fill,
                        [this] { return Run(LienDeleteLookupJob, SelectRecord) == RequestCompleted; });
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?Proceed") {
      Proceed();
      return Level::Notify;
    }
    if (f == "?Close") {
      Response = RequestCancelled;
      w.post(Event::CloseWindow);
      return Level::Notify;
    }
    if (f == "?Help") {
      w.press_key(Key::F1);
      return Level::Notify;
    }
    if (const Level l = WindowManager::TakeAccepted(); l != Level::Benign) return l;
    if (f == "?DeleteTagged" || f == "?SelectDates" || f == "?SelectVendors" || f == "?SelectJobs") {
      w.update(f);
      enable_groups();
    } else {
      TakeCalendarButton(w, f, kLienDeleteDates, dates(), [this] { w.update(); });
    }
    return Level::Benign;
  }

  Level TakeFieldEvent() override {
    if (TakeLimitsFieldKey(w, kLienDeleteDates, dates())) return Level::Notify;
    return WindowManager::TakeFieldEvent();
  }
};

}  // namespace

void LimitLienDelete() {
  DeleteWindow win;
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
