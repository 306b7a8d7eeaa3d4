// "Payment Selection Limits": the company's one limits record found or created, its vendor,
// date, job and invoice kind limits edited in place, with the vendor and job entries
// checked as typed.
#include "klvap/payments/UpdateAPPaymentLimits.hpp"

#include <string>

#include "klvap/shared/DateEntries.hpp"
#include "klvap/shared/JobEntry.hpp"
#include "klvap/shared/RangeRow.hpp"
#include "klvap/payments/PaySelectLimits.hpp"
#include "klvap/payments/PaymentRights.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvjc/BROWSEJCHEADER.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"
#include "siblings/klvmisc/UPDATELIMLIST.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

// The numbers that Run receives to tell which list to open: 1 opens the vendors, and anything else
// the jobs.
enum PaymentLimitsLookup { LookupLimitsVendor = 1, LookupLimitsJob = 2 };


// The order matters: rows 0 and 1 are the invoice date range, 2 and 3 the due date range, 4 and 5
// the discount date range, and build and place pick them by index. The field names do not tell
// this: APL.DueDate is the start of the due date range, and APL.DiscountDate is its end.
const DateEntryButton kPaymentLimitsDates[] = {{"?APL:DateFrom", "?CalendarDateFrom"}, {"?APL:DateTo", "?CalendarDateTo"},
                      {"?APL:DueDate", "?CalendarDueFrom"},   {"?APL:DiscountDate", "?CalendarDueTo"},
                      {"?LOC:RefFrom", "?CalendarDiscountFrom"}, {"?LOC:RefTo", "?CalendarDiscountTo"}};

// Edits the limits record in the APL buffer. The vendor and job ranges are handled by two RangeRow
// parts, which call back into this window for checks, lookups and list editing; the dates go
// through the table above and date_of.
struct PaymentLimitsWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Payment Selection Limits"};
  // The discount date range is kept as day numbers in two decimals; the entries edit dates.
  klv::rt::Long LOC_RefFrom = 0;
  klv::rt::Long LOC_RefTo = 0;
  // The window `w` has to be declared before the two parts: members are built in the order of
  // declaration, and both parts take `w` in their constructors.
  RangeRow Vendors{w, RangeRow::Named("Vendor", "?APL:Vendor")};
  RangeRow Jobs{w, RangeRow::Named("Job", "?APL:Job")};

  // The callbacks hold `this`, so the object must stay where it was built and not be copied or
  // moved.
  PaymentLimitsWindow() {
    // While AcceptAll is set the entry check is skipped, so that pass does not open the vendor
    // list from here. The job row does the same.
    Vendors.Take = [this](const std::string& f, bool) { return AcceptAll ? Level::Benign : take_vendor(f); };
    Vendors.Lookup = [this](const std::string& f, bool) { vendor_lookup(f); };
    Vendors.Chosen = [this] { enable_vendors(); };
    Vendors.EditList = [] { edit_list("VendorID"); };
    Jobs.Take = [this](const std::string& f, bool) { return AcceptAll ? Level::Benign : take_job(f); };
    Jobs.Lookup = [this](const std::string& f, bool) { job_lookup(f); };
    Jobs.Chosen = [this] { enable_jobs(); };
    Jobs.EditList = [] { edit_list("JobID"); };
  }
  // UPDATELIMLIST takes no arguments, so these two globals have to be set right before the call:
  // JOBFIELD names the limits and REPORTFILTER the field, "VendorID" or "JobID".
  static void edit_list(const char* field) {
    JOBFIELD = "APLimits";
    REPORTFILTER = field;
    klvmisc::UPDATELIMLIST();
  }

  // Returns the variable itself, not a copy, so the entries, the calendar buttons and the date
  // keys all work on the same value. An entry not named here falls through to LOC_RefTo, so a date
  // added to the table needs a line of its own.
  klv::rt::Long& date_of(std::string_view entry) {
    if (entry == "?APL:DateFrom") return APL.DateFrom;
    if (entry == "?APL:DateTo") return APL.DateTo;
    if (entry == "?APL:DueDate") return APL.DueDate;
    if (entry == "?APL:DiscountDate") return APL.DiscountDate;
    if (entry == "?LOC:RefFrom") return LOC_RefFrom;
    return LOC_RefTo;
  }  DateOf dates() {
    return [this](std::string_view entry) -> klv::rt::Long& { return date_of(entry); };
  }


  void build() {
    using klv::rt::ref;
    w.help = "html/AP_Select_Invoices.htm#ap_change_limits__button_screen";
    auto calendar = [&](const char* equate, klv::ui::Control* in) {
      auto& b = w.add(ControlKind::Button, equate, "", in);
      b.icon = "calendar.ico";
      b.tip = "Select a Date";
    };
    auto& vendors = w.add(ControlKind::Group, "?VendorGroup", "Vendors");
    // The stored values do not follow the order of the buttons: List is second but stored as 2,
    // and Range is third but stored as 1. The job choice below has Range second and List third, so
    // there the values do follow.
    const RangeRow::Choice vendorChoice{
        "?APL:SelectedVendors", ref(APL.SelectedVendors), {{"All", "0"}, {"List", "2"}, {"Range", "1"}},
        "?EditVendorList", "Edit Vendor List"};
    Vendors.Build(&vendors,
                  {.from = ref(APL.VendorFrom), .to = ref(APL.VendorTo), .picture = "@n9b", .lookup_tip = "Vendor Lookup",
                   .from_tip = "First Vendor ID Number in Desired Range", .to_tip = "Last Vendor ID Number in Desired Range"},
                  &vendorChoice);
    // The vendor limit "EFT Vendors Only" is kept in APL.Overpayments; go by the caption, not by
    // the field's name.
    w.add(ControlKind::Check, "?APL:Overpayments", "EFT Vendors Only", &vendors).bind(ref(APL.Overpayments));

    // `first` is an index into the date table: 2 builds the From entry out of row 2 and the To
    // entry out of row 3. The group is returned so that the discount dates can take one more check
    // box.
    auto dates = [&](const char* group, const char* title, int first) {
      auto& g = w.add(ControlKind::Group, group, title);
      for (int i = first; i < first + 2; ++i) {
        const bool from = i == first;
        w.add(ControlKind::Prompt, std::string(kPaymentLimitsDates[i].entry) + ":Prompt", from ? "From" : "To", &g);
        w.add(ControlKind::Entry, kPaymentLimitsDates[i].entry, "", &g).bind(ref(date_of(kPaymentLimitsDates[i].entry))).pict("@d01b").tip =
            from ? "First Date in Desired Range" : "Last Date in Desired Range";
        calendar(kPaymentLimitsDates[i].calendar, &g);
      }
      return &g;
    };
    dates("?InvoiceDateGroup", "Invoice Dates", 0);
    dates("?DueDateGroup", "Due Dates", 2);
    auto* disc = dates("?DiscountDateGroup", "Discount Dates", 4);
    // Here too the name misleads: APL.DuplicateNumber holds the choice to include only invoices
    // with an available discount.
    w.add(ControlKind::Check, "?APL:DuplicateNumber", "Include only invoices with available discount", disc)
        .bind(ref(APL.DuplicateNumber));

    auto& jobs = w.add(ControlKind::Group, "?JobGroup", "Jobs");
    // TakeSelected works out the job choice from the number of its radio button, so these values
    // must stay 0, 1, 2 in the order of the buttons.
    const RangeRow::Choice jobChoice{"?APL:SelectedJobs", ref(APL.SelectedJobs),
                                     {{"All", "0"}, {"Range", "1"}, {"List", "2"}}, "?EditJobList", "Edit Job List"};
    Jobs.Build(&jobs,
               {.from = ref(APL.JobFrom), .to = ref(APL.JobTo), .picture = "@s10", .lookup_tip = "Job Lookup",
                .from_tip = "First Job Number in Desired Range", .to_tip = "Last Job Number in Desired Range"},
               &jobChoice);

    auto& jnj = w.add(ControlKind::Group, "?JobNonJobGroup", "Job or Overhead");
    auto& jnjOpt = w.add(ControlKind::Option, "?APL:JobNonJob", "", &jnj).bind(ref(APL.JobNonJob));
    w.add(ControlKind::Radio, "?APL:JobNonJob:Radio1", "Job Invoices Only", &jnjOpt).value = "J";
    w.add(ControlKind::Radio, "?APL:JobNonJob:Radio2", "Non-Job Invoices Only", &jnjOpt).value = "N";
    w.add(ControlKind::Radio, "?APL:JobNonJob:Radio3", "Both", &jnjOpt).value = "B";
    auto& type = w.add(ControlKind::Group, "?InvoiceTypeGroup", "Invoice Type");
    auto& typeOpt = w.add(ControlKind::Option, "?APL:InvoiceType", "", &type).bind(ref(APL.InvoiceType));
    w.add(ControlKind::Radio, "?APL:InvoiceType:Radio1", "Trade Only", &typeOpt).value = "T";
    w.add(ControlKind::Radio, "?APL:InvoiceType:Radio2", "Subcontract Only", &typeOpt).value = "S";
    w.add(ControlKind::Radio, "?APL:InvoiceType:Radio3", "Both", &typeOpt).value = "B";
    auto& misc = w.add(ControlKind::Group, "?MiscGroup", "Miscellaneous");
    // APL.RetentionInAging limits the selection to invoices with only retention left to pay.
    w.add(ControlKind::Check, "?APL:RetentionInAging",
          "Include only invoices where retention is all that is remaining to be paid", &misc)
        .bind(ref(APL.RetentionInAging));

    w.add(ControlKind::Button, "?OK", "OK").hot_key(Key::F10).make_default();
    w.add(ControlKind::Button, "?Cancel", "Cancel");
    w.add(ControlKind::Button, "?Help", "Help");

    // The keys are alerted on the date entries so that they reach TakeFieldEvent, which hands them
    // to the shared date key handling.
    for (const auto& d : kPaymentLimitsDates) {
      w.control(d.entry).alert(Key::F2);
      w.control(d.entry).alert(Key::MouseRight);
      for (int k : klvmisc::DateKeys()) w.control(d.entry).alert(k);
    }
    place();
    window = &w;
  }


  // Two columns: vendors and dates on the left, jobs and the invoice kinds on the right,
  // the retention box across the foot.
  void place() {
    struct At {
      const char* equate;
      int x, y, width, height;
    };
    // A range row: prompt, entry and button for From, the same for To.
    auto range = [&](int left, int y, const char* pf, const char* ef, const char* bf, const char* pt, const char* et,
                     const char* bt, int entryWidth) {
      w.control(pf).place(left, y + 1, 20, 10);
      w.control(ef).place(left + 22, y, entryWidth, 11);
      w.control(bf).place(left + 23 + entryWidth, y - 1, 16, 14);
      // The To half starts 96 to the right of the From half. With left 10 and width 50 the From
      // entry covers 32 to 82 and its button 83 to 99; the To prompt stands at 106, its entry runs
      // from 122 to 172 and its button ends at 189, inside the group's edge at 200. An entry wider
      // than 57 would push the From button into the To prompt.
      const int to = left + 96;
      w.control(pt).place(to, y + 1, 14, 10);
      w.control(et).place(to + 16, y, entryWidth, 11);
      w.control(bt).place(to + 17 + entryWidth, y - 1, 16, 14);
    };
    const At fixed[] = {
        {"?VendorGroup", 4, 4, 196, 64},
        {"?APL:SelectedVendors", 10, 13, 184, 12},
        {"?APL:SelectedVendors:Radio1", 14, 14, 36, 10},
        {"?APL:SelectedVendors:Radio2", 56, 14, 36, 10},
        {"?APL:SelectedVendors:Radio3", 98, 14, 40, 10},
        {"?EditVendorList", 10, 46, 70, 14},
        {"?APL:Overpayments", 90, 48, 100, 10},
        {"?InvoiceDateGroup", 4, 72, 196, 28},
        {"?DueDateGroup", 4, 104, 196, 28},
        {"?DiscountDateGroup", 4, 136, 196, 42},
        {"?APL:DuplicateNumber", 10, 163, 186, 10},
        {"?JobGroup", 206, 4, 196, 64},
        {"?APL:SelectedJobs", 212, 13, 184, 12},
        {"?APL:SelectedJobs:Radio1", 216, 14, 36, 10},
        {"?APL:SelectedJobs:Radio2", 258, 14, 40, 10},
        {"?APL:SelectedJobs:Radio3", 304, 14, 36, 10},
        {"?EditJobList", 212, 46, 70, 14},
        {"?JobNonJobGroup", 206, 72, 196, 50},
        {"?APL:JobNonJob", 212, 81, 184, 38},
        {"?APL:JobNonJob:Radio1", 216, 83, 170, 10},
        {"?APL:JobNonJob:Radio2", 216, 94, 170, 10},
        {"?APL:JobNonJob:Radio3", 216, 105, 170, 10},
        {"?InvoiceTypeGroup", 206, 128, 196, 50},
        {"?APL:InvoiceType", 212, 137, 184, 38},
        {"?APL:InvoiceType:Radio1", 216, 139, 170, 10},
        {"?APL:InvoiceType:Radio2", 216, 150, 170, 10},
        {"?APL:InvoiceType:Radio3", 216, 161, 170, 10},
        {"?MiscGroup", 4, 182, 398, 26},
        {"?APL:RetentionInAging", 10, 193, 386, 10},
        {"?OK", 254, 214, 46, 14},
        {"?Cancel", 304, 214, 46, 14},
        {"?Help", 354, 214, 46, 14},
    };
    for (const auto& a : fixed) w.control(a.equate).place(a.x, a.y, a.width, a.height);
    range(10, 30, "?VendorFrom:Prompt", "?APL:VendorFrom", "?LookupVendorFrom", "?VendorTo:Prompt", "?APL:VendorTo",
          "?LookupVendorTo", 50);
    range(212, 30, "?JobFrom:Prompt", "?APL:JobFrom", "?LookupJobFrom", "?JobTo:Prompt", "?APL:JobTo", "?LookupJobTo", 50);
    // Each pass takes one From and To pair. For i = 0, 2 and 4, y is 84, 116 and 148, which is 12
    // below the top of the invoice, due and discount date groups at 72, 104 and 136.
    for (int i = 0; i < 6; i += 2) {
      const int y = 84 + (i / 2) * 32;
      // The prompt names are temporary strings that live only until this call ends, so range may
      // use the pointers but must not keep them.
      range(10, y, (std::string(kPaymentLimitsDates[i].entry) + ":Prompt").c_str(), kPaymentLimitsDates[i].entry, kPaymentLimitsDates[i].calendar,
            (std::string(kPaymentLimitsDates[i + 1].entry) + ":Prompt").c_str(), kPaymentLimitsDates[i + 1].entry, kPaymentLimitsDates[i + 1].calendar, 50);
    }
  }

  // Finds the company's record, or creates it with its defaults; the record is then
  // changed in place by OK.
  Level find_or_create() {
    APLIMITS.clear();
    APL.Report = PaySelectLimitsReport;
    int err = APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport);
    if (err == 0) err = APLIMITS.next();
    // The read can land on a record belonging to another report when this one has none, so a
    // different Report value is turned into "not found".
    if (err == 0 && clip(APL.Report) != PaySelectLimitsReport) err = klv::db::RecordNotFound;
    if (err == 0) return Level::Benign;
    // Only a missing record leads on to creating one. After any other read error the message is
    // shown and nothing is added, so a failing read does not produce a second limits record.
    if (err != klv::db::RecordNotFound && err != klv::db::RecordNotAvailable) {
      klv::ui::message(APLIMITS.error() + " Reading APLimits", "", MessageIcon::None);
      return Level::Benign;
    }
    // The buffer may hold another report's record from the search above; clearing it keeps those
    // limits out of the new record.
    APLIMITS.clear();
    if (APLIMITS.prime_number(APLIMITS.KeyLimitID) != 0) {
      klv::ui::message("Error Incrementing APLimits", "", MessageIcon::None);
      return Level::Benign;
    }
    APL.Report = PaySelectLimitsReport;
    // "B" is the value of the "Both" button in each of the two options, so a new record does not
    // narrow the selection by job or invoice type.
    APL.JobNonJob = "B";
    APL.InvoiceType = "B";
    if (APLIMITS.add() != 0) klv::ui::message("Error Inserting APLimits Record", "", MessageIcon::None);
    return Level::Benign;
  }

  Level Init() override {
    // The window always changes a record: find_or_create makes one if need be, so no insert
    // request is needed, and whatever the caller had in GLOBALREQUEST is not used.
    Request = ChangeRecord;
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    ProcedureName = "UpdateAPPaymentLimits";
    // The right is tested before this method opens the files or creates a record, so a refused
    // user leaves nothing behind.
    if (!MaySelectPayments()) {
      Response = RequestCancelled;
      return Level::Notify;
    }
    build();
    AddPart(Vendors);
    AddPart(Jobs);
    AddUpdateFile(APLIMITS);
    OkControl = "?OK";
    CancelControl = "?Cancel";
    HistoryKey = Key::CtrlH;
    AddHistoryFile(APLIMITS);
    // Cutting 5 characters removes "?APL:", so "?APL:VendorFrom" gives the field name
    // "VendorFrom". The two discount date entries are left out, since they edit members of this
    // window and not fields of the file.
    for (const char* e : {"?APL:VendorFrom", "?APL:VendorTo", "?APL:DateFrom", "?APL:DateTo", "?APL:DueDate",
                          "?APL:DiscountDate", "?APL:JobFrom", "?APL:JobTo"})
      AddHistoryField(e, std::string(e).substr(5));
    // The files must be open before find_or_create reads or adds the limits record and before the
    // entries look up vendors and jobs.
    OpenRelated(APLIMITS);
    OpenRelated(LIMLIST);
    OpenFile(APVENDOR);
    OpenFile(JCHEADER);
    ConfirmCancel = GLO::ConfirmCancel != 0;
    (void)find_or_create();
    // Comes after find_or_create, which puts the record to be changed into the buffer.
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
    // A blank choice is shown, and saved, as both.
    if (clip(APL.JobNonJob).empty()) APL.JobNonJob = "B";
    if (clip(APL.InvoiceType).empty()) APL.InvoiceType = "B";
    // Taken over only once the record is settled in the buffer; TakeAccepted copies the two dates
    // back on OK. A stored 80000.00 becomes day number 80000.
    LOC_RefFrom = static_cast<klv::rt::Long>(APL.RefFrom.dec().to_int64());
    LOC_RefTo = static_cast<klv::rt::Long>(APL.RefTo.dec().to_int64());
    RestorePosition = PRESERVEWINDOWLOCATIONS != 0;
    SavePosition = PRESERVEWINDOWLOCATIONS != 0;
    if (GENERIC != 0) {
      // Without job cost the job and invoice kind groups stay hidden and the buttons move
      // up under the date groups.
      for (const char* g : {"?JobGroup", "?JobNonJobGroup", "?InvoiceTypeGroup", "?MiscGroup"}) w.control(g).hidden = true;
      // The date groups end at 136 + 42 = 178, so 184 stands just below them. Moving left by 200
      // puts the buttons at 54, 104 and 154, under the vendor column, the only one left. The shift
      // is relative and must be made just once after place.
      for (const char* b : {"?OK", "?Cancel", "?Help"}) w.control(b).y = 184;
      for (const char* b : {"?OK", "?Cancel", "?Help"}) w.control(b).x -= 200;
    }
    // The two rows are set from the choices in the record, so this has to wait until the record
    // has been read.
    enable_vendors();
    enable_jobs();
    Open();
    return Level::Benign;
  }

  void enable_vendors() { Vendors.Enable(APL.SelectedVendors); }
  void enable_jobs() { Jobs.Enable(APL.SelectedJobs); }

  using WindowManager::Run;
  // Opens a list for the range rows and answers with the response it leaves in GLOBALRESPONSE. The
  // using line above is needed because this override would otherwise hide the Run without
  // arguments that UpdateAPPaymentLimits calls.
  int Run(int number, int request) override {
    GLOBALREQUEST = request;
    if (number == LookupLimitsVendor) BrowseAPVendor();
    else klvjc::BROWSEJCHEADER();
    return GLOBALRESPONSE;
  }

  // A vendor field: zero is no vendor; an id that is not a vendor opens the vendor list.
  Level take_vendor(const std::string& f) {
    // Both entries share this check, and any name other than "?APL:VendorFrom" is taken as the To
    // entry. The callback answers true only when a vendor was chosen from the list.
    return TakeVendorEntry(w, f, f == "?APL:VendorFrom" ? APL.VendorFrom : APL.VendorTo,
                           [this] { return Run(LookupLimitsVendor, SelectRecord) == RequestCompleted; });
  }

  // Update comes first so that the number just typed is in the record; it is then put into
  // APV.VendorID before the vendor list is called. The chosen id is copied back only on
  // RequestCompleted, so leaving the list without a choice keeps what was typed.
  void vendor_lookup(const std::string& entry) {
    Update();
    auto& field = entry == "?APL:VendorFrom" ? APL.VendorFrom : APL.VendorTo;
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(field);
    if (Run(LookupLimitsVendor, SelectRecord) == RequestCompleted) field = static_cast<klv::rt::Long>(APV.VendorID);
    w.display();
  }

  // Works as vendor_lookup does, with the job typed so far put into JCH.JobID before the call and
  // the entry kept unless a job was chosen.
  void job_lookup(const std::string& entry) {
    Update();
    auto& field = entry == "?APL:JobFrom" ? APL.JobFrom : APL.JobTo;
    JCHEADER.clear();
    JCH.JobID = field;
    if (Run(LookupLimitsJob, SelectRecord) == RequestCompleted) field = JCH.JobID;
    w.display();
  }

  // A job field: a job id, the start of job ids or a part of a job name; a short id is
  // filled up on the left with "0"; then the job must exist.
  Level take_job(const std::string& f) {
    JobIdFill fill;
    fill.on_left = true;
    return TakeJobEntry(w, f, f == "?APL:JobFrom" ? APL.JobFrom : APL.JobTo, fill,
                        [this] { return Run(LookupLimitsJob, SelectRecord) == RequestCompleted; });
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?OK") {
      Update();
      // The day numbers must go back into the record before the base class handles OK, as the
      // entries change only the window's own copies; otherwise the saved record would keep the old
      // discount dates.
      APL.RefFrom = LOC_RefFrom;
      APL.RefTo = LOC_RefTo;
      return WindowManager::TakeAccepted();
    }
    if (f == "?Help") {
      // The button stands in for the F1 key, and Notify ends the event here.
      w.press_key(Key::F1);
      return Level::Notify;
    }
    // The base class goes first; if it answers anything but Benign, the calendar buttons are not
    // looked at.
    if (const Level l = WindowManager::TakeAccepted(); l != Level::Benign) return l;
    TakeCalendarButton(w, f, kPaymentLimitsDates, dates(), [this] { Update(); });
    return Level::Benign;
  }

  Level TakeSelected() override {
    const std::string f(w.field());
    // Entering an empty To field offers the From vendor, so a range of one vendor needs a single
    // entry: From 120 gives To 120. A To already filled in is left alone.
    if (f == "?APL:VendorTo" && APL.VendorTo == 0 && APL.VendorFrom != 0) {
      APL.VendorTo = APL.VendorFrom;
      w.display(f);
    } else if (f == "?APL:JobTo" && clip(APL.JobTo).empty()) {
      // Likewise for jobs; with From blank as well, To simply stays blank.
      APL.JobTo = APL.JobFrom;
      w.display(f);
    } else if (f.rfind("?APL:SelectedJobs:Radio", 0) == 0) {
      // The last character of the name gives the value: "Radio1" is 0 for All, "Radio2" is 1 for
      // Range and "Radio3" is 2 for List. This works for single digits only, and would not fit the
      // vendor choice, whose values run 0, 2, 1.
      APL.SelectedJobs = static_cast<klv::rt::Byte>(f.back() - '1');
      w.display("?APL:SelectedJobs");
      // Called here so that the job range and list controls follow as soon as a button is
      // selected, without waiting for it to be accepted.
      enable_jobs();
    }
    return WindowManager::TakeSelected();
  }

  Level TakeFieldEvent() override {
    // The date keys are tried first, and a key used there ends the event; anything else goes on to
    // the base class.
    if (TakeLimitsFieldKey(w, kPaymentLimitsDates, dates())) return Level::Notify;
    return WindowManager::TakeFieldEvent();
  }
};

}  // namespace

// GLOBALRESPONSE is set after Run has returned, so it tells how this window ended and not how the
// last vendor or job list did.
void UpdateAPPaymentLimits() {
  PaymentLimitsWindow win;
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
