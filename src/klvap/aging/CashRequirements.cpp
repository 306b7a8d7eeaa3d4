// The cash requirements projection: the rows and their dates and labels, the pass over the
// posted invoices (the format's vendor and job selections, the signed-in user's managed
// jobs, each invoice's amount due now placed three times), the progress window the aging
// dispatcher shows while it runs, and the "Payables Projection" report on the report frame.
#include "klvap/aging/CashRequirements.hpp"

#include <cstring>
#include <map>
#include <set>

#include "klvap/reports/PrintAPProof.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WorkWindow.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "platform/abc/form.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace klvap {

using namespace klvap::window_names;

namespace aging {

namespace {

// The employee whose managed jobs limited the table when it was built (0: none).
long& TableManager() {
  static long id = 0;
  return id;
}

}  // namespace

std::vector<CashRow>& CRQ() {
  static std::vector<CashRow> rows;
  return rows;
}

Long CashRowDate(int row, Long today) {
  switch (row) {
    case 1: return today - 90;
    case 2: return today - 60;
    case 3: return today - 30;
    case 4: return today;
    default: break;
  }
  if (row <= 34) return today + (row - 4);
  if (row <= 81) return today + 37 + 7 * (row - 35);
  return today + 366;
}

int CashRowOf(Long date, Long today) {
  if (date < today - 90) return 1;
  if (date < today - 60) return 2;
  if (date < today - 30) return 3;
  if (date < today + 31) return date <= today ? 4 : static_cast<int>(date - today + 4);
  if (date < today + 330) return 35 + static_cast<int>((date - today - 31) / 7);
  // The weeks go on past the last week the rows above reach: the first of them takes the
  // days up to its own date, each of the others the seven days ending on its date.
  if (date <= today + 338) return 78;
  if (date < today + 360) return 79 + static_cast<int>((date - today - 339) / 7);
  return 82;
}

std::string CashRowLabel(int row, Long today) {
  static const char* const kOverdue[] = {"OVER 90", "OVER 60", "OVER 30", "OVERDUE"};
  if (row >= 1 && row <= 4) return kOverdue[row - 1];
  if (row <= 34) {
    const Long d = CashRowDate(row, today);
    const Long yy = klv::rt::year(d) % 100;
    return std::to_string(klv::rt::month(d)) + "/" + std::to_string(klv::rt::day(d)) + "/" + std::to_string(yy);
  }
  if (row == kCashRows) return "FUTURE";
  return std::to_string(row - 30) + " WEEKS";
}

namespace {

// The format's vendor and job selections, its lists read once.
struct CashSelection {
  int vendors = 0, jobs = 0;
  std::set<long long> vendorList;
  std::set<std::string> jobList;  // job ids without trailing blanks

  CashSelection() {
    vendors = APL.SelectedVendors == 1 || APL.SelectedVendors == 2 ? APL.SelectedVendors : 0;
    jobs = APL.SelectedJobs == 1 || APL.SelectedJobs == 2 ? APL.SelectedJobs : 0;
    const Long id = static_cast<Long>(APL.LimitID);
    if (vendors == 2)
      for (const auto& l : klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", id, "VendorID"))
        vendorList.insert(static_cast<long long>(l.NumericValue));
    if (jobs == 2)
      for (const auto& l : klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", id, "JobID"))
        jobList.insert(clip(l.StringValue.str()));
  }

  bool passes() const {
    if (vendors == 1 && (API.VendorID < APL.VendorFrom || API.VendorID > APL.VendorTo)) return false;
    if (vendors == 2 && !vendorList.count(API.VendorID)) return false;
    if (jobs == 1 && (API.JobID.view() < APL.JobFrom.view() || API.JobID.view() > APL.JobTo.view())) return false;
    if (jobs == 2 && !jobList.count(clip(API.JobID.str()))) return false;
    return true;
  }
};

// Whether the managed-jobs limit lets an invoice of this job count (a job read once).
class ManagedJobCheck {
 public:
  explicit ManagedJobCheck(reports::ManagedJobs& limit) : limit_(limit) {}
  bool passes(const std::string& job) {
    if (limit_.employee == 0 || job.empty()) return true;
    auto it = jobs_.find(job);
    if (it != jobs_.end()) return it->second;
    const bool ok = reports::ManagesJob(limit_, job);
    jobs_.emplace(job, ok);
    return ok;
  }

 private:
  reports::ManagedJobs& limit_;
  std::map<std::string, bool> jobs_;
};

}  // namespace

bool BuildCashProjection(Long today, const std::function<void(int)>& progress, std::string& error) {
  std::vector<CashRow>& rows = CRQ();
  rows.clear();
  TableManager() = 0;
  reports::ManagedJobs limit = reports::ManagedJobsEmployee();
  if (limit.failed()) {
    error = limit.error;
    return false;
  }

  // The sums in cents, one per row and column.
  std::vector<long long> due(kCashRows + 1), disc(kCashRows + 1), flt(kCashRows + 1);
  const CashSelection selection;
  ManagedJobCheck managed(limit);

  // The posted invoices not paid, with their vendors' float days: the engine passes over
  // the paid ones, and only the fields the projection reads are fetched.
  klv::db::View view(APINV);
  view.join(APVENDOR, APVENDOR.KeyVendorID, {"API:VendorID"});
  view.project(APINV, {"VendorID", "JobID", "DueDate", "DiscountExpires", "ApprovedAmount", "Retention", "Payments",
                       "DiscountTaken", "Discount", "Posted", "PayStatusFlag"});
  view.project(APVENDOR, {"VendorID", "FloatDays"});
  view.filter("API:Posted <> 0 AND API:PayStatusFlag <> 'P'");
  APINV.clear();
  APVENDOR.clear();
  if (progress) progress(0);
  if (view.open() != 0) {
    error = klv::db::error() + " Reading APInv";
    rows.clear();
    return false;
  }
  // The progress counts the invoices not paid, as their pay status key finds them.
  long long total = 0;
  {
    klv::db::View unpaid(APINV);
    unpaid.order(APINV.KeyPayStatusFlag);
    unpaid.project(APINV, {"PayStatusFlag"});
    unpaid.filter("API:PayStatusFlag < 'P' OR API:PayStatusFlag > 'P'");
    total = unpaid.count();
  }
  long long read = 0;
  int percent = 0;
  int rc = 0;
  while ((rc = view.next()) == 0) {
    ++read;
    if (total > 0) {
      const int p = static_cast<int>(std::min<long long>(read * 100 / total, 100));
      if (p != percent) {
        percent = p;
        if (progress) progress(p);
      }
    }
    if (!selection.passes()) continue;
    if (!managed.passes(clip(API.JobID.str()))) {
      if (limit.failed()) {
        error = limit.error;
        return false;
      }
      continue;
    }
    // The amount due now, and what is paid on the discount date: less the discount not
    // yet taken.
    const long long now =
        API.ApprovedAmount.units() - API.Retention.units() - API.Payments.units() - API.DiscountTaken.units();
    const long long discountLeft = std::max<long long>(API.Discount.units() - API.DiscountTaken.units(), 0);
    const Long dueDate = API.DueDate;
    // A vendor not on file joins as a cleared row: no float days.
    const Long floatDays = static_cast<Long>(APV.VendorID) == API.VendorID ? static_cast<Long>(APV.FloatDays) : 0;
    due[static_cast<std::size_t>(CashRowOf(dueDate, today))] += now;
    const Long discountDate = API.DiscountExpires < today ? dueDate : static_cast<Long>(API.DiscountExpires);
    disc[static_cast<std::size_t>(CashRowOf(discountDate, today))] += now - discountLeft;
    flt[static_cast<std::size_t>(CashRowOf(dueDate + floatDays, today))] += now;
  }
  if (rc != 33) {
    error = klv::db::error() + " Reading APInv";
    rows.clear();
    return false;
  }
  if (progress && percent != 100 && total > 0) progress(100);

  long long runDue = 0, runDisc = 0, runFlt = 0;
  rows.resize(kCashRows);
  for (int r = 1; r <= kCashRows; ++r) {
    CashRow& row = rows[static_cast<std::size_t>(r - 1)];
    const auto i = static_cast<std::size_t>(r);
    row.RECORDID = static_cast<klv::rt::ULong>(r);
    row.FIELD1 = std::to_string(CashRowDate(r, today));
    runDue += due[i];
    runDisc += disc[i];
    runFlt += flt[i];
    row.FIELD2.set_units(due[i]);
    row.FIELD3.set_units(runDue);
    row.FIELD4.set_units(disc[i]);
    row.FIELD5.set_units(runDisc);
    row.FIELD6.set_units(flt[i]);
    row.FIELD7.set_units(runFlt);
  }
  TableManager() = limit.employee;
  return true;
}

namespace {

// The progress window of the pass: shown while the table is built and left open behind
// the report until it ends.
using namespace klvap::window_names;

struct ProjectionWindow : WorkWindow {
  ProjectionWindow() : WorkWindow("Creating Cash Projections") {}

  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    ProcedureName = "PrintAPAgingServer";
    AddBar("?Progress:Thermometer", 40);
    w.add(ControlKind::String, "?Progress:PctText").place(7, 22, 199, 10).text = "0% Complete";
    return OpenToWork();
  }

  void Show(int percent) {
    w.control("?Progress:Thermometer").progress = std::min(percent, 100);
    w.control("?Progress:PctText").text = std::to_string(percent) + "% Complete";
    w.display();
  }

  void Work() override {
    w.display();
    std::string error;
    if (!BuildCashProjection(klv::rt::today(), [this](int p) { Show(p); }, error)) {
      klv::ui::message(error, "", klv::ui::MessageIcon::None);
      GLOBALRESPONSE = 2;
      return;
    }
    PrintCashReq();
  }

};

}  // namespace

void ProjectCashRequirements() {
  ProjectionWindow win;
  win.Run();
}

}  // namespace aging

void PrintCashReq() {
  using namespace aging;
  // The signed-in user's managed jobs: a read that fails prints nothing, and a table built
  // for another limit than this user's is not shown to him.
  const reports::ManagedJobs limit = reports::ManagedJobsEmployee();
  if (limit.failed()) {
    klv::ui::message(limit.error, "", klv::ui::MessageIcon::None);
    GLOBALRESPONSE = 2;
    return;
  }
  const bool shown = limit.employee == 0 || limit.employee == TableManager();

  struct State {
    const CashRow* row = nullptr;
    int number = 0;
    Long today = 0;
  } s;
  const auto amount = [&s](CashAmount CashRow::*field) {
    return [&s, field](const std::string& p) { return klv::rt::format(klv::rt::Value((s.row->*field).dec()), p); };
  };

  previewkit::ReportDefinition d;
  d.procedure = "PrintCashReq";
  d.primary = &APLIMITS;
  d.primary_name = "APLimits";
  d.progress_by_bytes = true;
  d.quick_scan = false;
  d.drive = previewkit::Drive::Format;
  d.record_id = [] { return static_cast<unsigned long long>(APL.LimitID); };
  d.preview_by = previewkit::PreviewBy::Setting;
  d.export_button = false;
  d.pdf = previewkit::PdfStyle::Asking;
  d.pdf_name = "Payables Projection.pdf";
  d.clear_switches = false;
  d.notice = previewkit::Notice::Plain;
  d.footer = previewkit::Footer::Own;
  d.bars = true;
  d.shaded_bands = {"DETAIL"};
  d.layout = [&](previewkit::ReportRun& run) {
    using klv::report::string_control;
    using klv::report::text_control;
    run.title = "Payables Projection";
    // Heading line 2 in the shading box, line 1 above it.
    const Long x[] = {0, 450, 1300, 2300, 3300, 4300, 5300, 6300};
    const Long w = 950;
    previewkit::standard_layout(run,
                                {{x[0], 400, "Due", true},
                                 {x[1], 700, "Date"},
                                 {x[2], w, "By Due Date", true},
                                 {x[3], w, "Running", true},
                                 {x[4], w, "On Discount Date", true},
                                 {x[5], w, "Running", true},
                                 {x[6], w, "Float Period", true},
                                 {x[7], w, "Running", true}},
                                3);
    auto& h = run.report.header();
    const auto first = [&h](const char* equate, Long at, Long width, const char* text) {
      h.add(text_control(equate, at, 580, width, 180, text)).right();
    };
    h.add(text_control("?Heading1Days", x[0], 580, 700, 180, "Days Unitl"));
    first("?Heading1Due", x[2], w, "Amount to Pay");
    first("?Heading1Discount", x[4], w, "Amount if Payed");
    first("?Heading1Float", x[6], w, "Due based on");
    h.add(klv::report::line_control("?HeadRule", 0, 990, 7500, 0));

    auto& b = run.report.add_band("DETAIL", 177);
    b.add(string_control("?DaysUntil", x[0], 0, 400, 156, "@s3", [&s](const std::string&) {
            return s.number >= 5 && s.number <= 34 ? std::to_string(s.number - 4) : std::string();
          }).right());
    b.add(string_control("?RowLabel", x[1], 0, 700, 156, "@s10",
                         [&s](const std::string&) { return CashRowLabel(s.number, s.today); }));
    b.add(string_control("?CRQ:FIELD2", x[2], 0, w, 156, "@n-15.2B", amount(&CashRow::FIELD2)).right());
    b.add(string_control("?CRQ:FIELD3", x[3], 0, w, 156, "@n-15.2", amount(&CashRow::FIELD3)).right());
    b.add(string_control("?CRQ:FIELD4", x[4], 0, w, 156, "@n-15.2B", amount(&CashRow::FIELD4)).right());
    b.add(string_control("?CRQ:FIELD5", x[5], 0, w, 156, "@n-15.2", amount(&CashRow::FIELD5)).right());
    b.add(string_control("?CRQ:FIELD6", x[6], 0, w, 156, "@n-15.2B", amount(&CashRow::FIELD6)).right());
    b.add(string_control("?CRQ:FIELD7", x[7], 0, w, 156, "@n-15.2", amount(&CashRow::FIELD7)).right());
  };
  d.record = [&](previewkit::ReportRun& run) {
    if (!shown) return;
    for (const CashRow& row : CRQ()) {
      s.row = &row;
      s.number = static_cast<int>(row.RECORDID);
      // The row's date gives back the day the table was built on.
      s.today = static_cast<Long>(std::stol(row.FIELD1)) - (CashRowDate(s.number, 0));
      run.print("DETAIL");
    }
  };
  RunReport(d);
}

}  // namespace klvap
