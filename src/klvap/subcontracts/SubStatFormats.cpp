// Subcontract report formats: the hand-over module data, the managed-jobs limit of the
// signed-in user, the parameter lines of a format, the dispatcher that starts the detailed
// or the summary report, and the family row of the formats window.
#include "klvap/subcontracts/SubStatFormats.hpp"

#include <string>
#include <vector>

#include "klvap/linked.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/PREMP.hpp"
#include "klvdata/files/USERDEF.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvjc/DISPLAYFORCEMANAGERMESSAGE.hpp"
#include "siblings/klvmisc/BUILDAPLIMITFOOTER.hpp"

namespace klvap {

namespace subcontracts {

namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Long;

// A read that did not find its row is "not on file"; anything else failed.
bool read_failed(int code) { return code != 0 && code != klv::db::RecordNotFound; }

// "Project Manager: " and the like: the employee's name, or the id and "(not found)" when
// the employee is no longer on file.
std::string employee_name(Long id) {
  // The guard is there because this read overwrites the shared PRE buffer, which a caller may
  // still be using.
  klv::abc::BufferGuard keep(PRE);
  PREMP.clear();
  PRE.EmployeeID = id;
  if (PREMP.get(PREMP.KeyEmployeeID) != 0) return std::to_string(id) + " (not found)";
  return clip(PRE.EmployeeName.str());
}

// RefFrom and RefTo are amounts with two decimals, used here to hold an employee id; only the
// whole number matters, and 0 means no manager was chosen.
Long employee_of(const klv::rt::Decimal<15, 2>& d) { return static_cast<Long>(d.dec().to_int64()); }

// The user-field labels of a file ("APVendor", "JCHeader"); blank when it has none.
std::vector<std::string> labels_of(const char* file) {
  klv::abc::BufferGuard keep(USD);
  USERDEF.clear();
  USD.File = file;
  // The result has 15 entries even when the file has no labels, so a caller can index 0 to 14
  // without asking.
  std::vector<std::string> out(15);
  if (USERDEF.get(USERDEF.KeyFile) != 0) return out;
  const klv::rt::Text<40>* labels[] = {&USD.U1, &USD.U2,  &USD.U3,  &USD.U4,  &USD.U5,  &USD.U6,  &USD.U7, &USD.U8,
                                       &USD.U9, &USD.U10, &USD.U11, &USD.U12, &USD.U13, &USD.U14, &USD.U15};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = clip(labels[i]->str());
  return out;
}

}  // namespace

// One object for the whole process, made on the first call. The dispatcher and the reports it
// starts share it, so values from one run remain until the next run overwrites them.
SubStatData& SubStatModule() {
  static SubStatData data;
  return data;
}

// Each early return leaves employee at 0, which means no limit; callers must therefore look at
// error first, since a failed read leaves 0 as well. USR and PRE are guarded because both are read
// over here.
SubStatManager SubStatManagerOf() {
  SubStatManager m;
  klv::abc::BufferGuard keepUser(USR);
  klv::abc::BufferGuard keepEmployee(PRE);
  USERFILE.clear();
  USR.UserID = USERID.str();
  const int user = USERFILE.get(USERFILE.KeyUserID);
  if (read_failed(user)) {
    m.error = klv::db::error() + " Reading USERFILE";
    return m;
  }
  if (user != 0 || USR.EmployeeID == 0 || USR.JobAccessCode.str() != "0") return m;
  const std::string options = USR.MessageOptions.str();
  PREMP.clear();
  PRE.EmployeeID = USR.EmployeeID;
  const int employee = PREMP.get(PREMP.KeyEmployeeID);
  if (read_failed(employee)) {
    m.error = klv::db::error() + " Reading PREmp";
    return m;
  }
  if (employee != 0 || (PRE.IsProjectManager == 0 && PRE.IsSuperintendent == 0)) return m;
  m.employee = PRE.EmployeeID;
  // Index 12 is the thirteenth character. The length is tested first, as shorter options have no
  // such character and count as no notice.
  m.notice = options.size() >= 13 && options[12] == '1';
  return m;
}

// Below 100 characters the line comes back as it is. A line of 100 or more is cut to 100, and
// CutListLine shortens it if there is a blank at positions 90 to 100. Without such a blank, as
// when one long id fills that stretch, the plain cut stands and no dots are added.
std::string SubStatListLine(const std::string& line) {
  std::string s = clip(line);
  if (s.size() > 100) s.resize(100);
  if (s.size() < 100) return s;
  for (std::size_t pos = 90; pos <= 100; ++pos)  // positions from 1
    if (s[pos - 1] == ' ') return klvmisc::CutListLine(s).substr(0, 100);
  return s;
}

// The order of the lines decides what is seen: the dispatcher hands over the first fourteen, the
// footer takes twelve and the export nine. A line added near the top pushes later ones out.
std::vector<std::string> SubStatParameterQueue(Long manager) {
  std::vector<std::string> lines;
  auto line = [&lines](const std::string& s) { lines.push_back(clip(s)); };
  const auto id = static_cast<Long>(APL.LimitID);
  // The rows are read once and passed over up to three times: for the job list, the vendor list
  // and the user-defined tests.
  const auto rows = klv::db::rows(LIMLIST, LIMLIST.KeyLimit, "APLimits", id);
  line("Accounts Payable > Reports > Subcontract Report");
  line("Report Title: " + APL.ReportTitle.str());
  if (APL.SelectedJobs == 1) line("Jobs: " + clip(APL.JobFrom.str()) + " TO " + clip(APL.JobTo.str()));
  // Each pass keeps at most 100 characters before adding the next id. Once the line is full its
  // first 100 stay the same and later ids only replace the tail, which SubStatListLine then cuts
  // off.
  if (APL.SelectedJobs == 2) {
    std::string list = "Jobs:";
    for (const auto& r : rows)
      if (clip(r.LimitType.str()) == "JobID") list = clip(list).substr(0, 100) + " " + clip(r.StringValue.str());
    line(SubStatListLine(list));
  }
  if (APL.SelectedVendors == 1)
    line("Vendors: " + std::to_string(APL.VendorFrom) + " TO " + std::to_string(APL.VendorTo));
  if (APL.SelectedVendors == 2) {
    std::string list = "Vendors:";
    for (const auto& r : rows)
      if (clip(r.LimitType.str()) == "VendorID") list = clip(list).substr(0, 100) + " " + std::to_string(r.NumericValue);
    line(SubStatListLine(list));
  }
  if (APL.SelectedCostCodes == 1)
    line("Cost Codes: " + clip(APL.CostCodeFrom.str()) + " TO " + clip(APL.CostCodeTo.str()));
  if (!clip(APL.LabelFormat.str()).empty()) line("Group Code: " + clip(APL.LabelFormat.str()));
  if (APL.NonJob == 1)
    line(APL.NameTo.str().substr(0, 1) == "S" ? "Print Only Subcontractors with Uncompleted Contracts"
                                              : "Print Only Jobs with Uncompleted Contracts");
  if (employee_of(APL.RefFrom) != 0) line("Project Manager: " + employee_name(employee_of(APL.RefFrom)));
  if (employee_of(APL.RefTo) != 0) line("Superintendent: " + employee_name(employee_of(APL.RefTo)));
  if (APL.PayStatusUnposted == 0) line("Inactive Jobs Excluded");
  if (APL.SelectedRef == 0) line("Inactive Subcontractors Excluded");
  // Vendor tests come before job tests in the rows' key order.
  std::vector<std::string> vendorLabels, jobLabels;
  for (const auto& r : rows) {
    const std::string type = clip(r.LimitType.str());
    const bool vendor = type == "APVendorUD";
    if (!vendor && type != "JCHeaderUD") continue;
    auto& labels = vendor ? vendorLabels : jobLabels;
    // A loaded set has 15 entries, so empty means not read yet; each file's labels are read at
    // most once, and only if it has a test.
    if (labels.empty()) labels = labels_of(vendor ? "APVendor" : "JCHeader");
    const std::string start = vendor ? "Vendor User Defined:" : "Job User Defined:";
    const auto n = r.NumericValue;
    // Field numbers count from 1 and the labels from 0, so field 3 takes labels[2], which is U3. A
    // number outside 1 to 15 prints the heading alone.
    if (n >= 1 && n <= 15)
      line(start + " " + labels[static_cast<std::size_t>(n - 1)] + " = " + r.StringValue.str());
    else
      line(start);
  }
  // This is the limit of the signed-in user, separate from the project manager chosen on the form;
  // a format can show both lines.
  if (manager != 0) line("Jobs managed by " + employee_name(manager) + " only");
  return lines;
}

}  // namespace subcontracts

void PrintAPSubStatServer() {
  using namespace klvdata;
  auto& module = subcontracts::SubStatModule();
  // Cleared before the read, so that the manager of an earlier run does not remain if this one
  // stops on an error.
  module.SubStatManagerID = 0;
  const auto manager = subcontracts::SubStatManagerOf();
  if (!manager.error.empty()) {
    // The limit could not be read: nothing is printed rather than every job.
    klv::ui::message(manager.error);
    return;
  }
  module.SubStatManagerID = manager.employee;
  if (module.SubStatManagerID != 0 && manager.notice) klvjc::DISPLAYFORCEMANAGERMESSAGE();
  // The array outlives the run, and a format with fewer lines than the last would otherwise show
  // the old ones at its end.
  module.SubStatParameterLines.fill(std::string());
  const auto lines = subcontracts::SubStatParameterQueue(module.SubStatManagerID);
  for (std::size_t i = 0; i < module.SubStatParameterLines.size() && i < lines.size(); ++i)
    module.SubStatParameterLines[i] = lines[i];
  PDFFILENAME = klv::rt::clip(PDFPATH.str()) + "\\Subcontract Status Report.pdf";
  EMAILME = 0;
  module.ReportMakePdf = false;
  // Set only around the report's run. TakeHandOver sees it and keeps the manager and lines
  // prepared above, instead of working them out and showing the notice a second time.
  module.HandedOver = true;
  // "S", "T", a blank or any other letter goes to the summary report.
  const std::string format = APL.ReportFormat.str().substr(0, 1);
  if (format == "D" || format == "A")
    OpenLinked("PrintAPSubStatDetail", "The detailed subcontractor status report");
  else
    OpenLinked("PrintAPSubStatSummary", "The subcontract status summary report");
  // Cleared once the report returns, so that a report called directly afterwards works out its own
  // limit and lines.
  module.HandedOver = false;
}

namespace subcontracts {

// Built on the first call and shared from then on. The form and print entries are how the shared
// formats window, which knows nothing of subcontracts, reaches this family's form and dispatcher.
const reports::FormatFamily& SubStatFamily() {
  static const reports::FormatFamily family = [] {
    reports::FormatFamily f;
    f.report = "Subcontract Report";
    f.caption = "Subcontract Report";
    f.procedure = "BrowseAPSubLimits";
    f.help = "BrowseAPSubLimits";
    f.insert_caption = "Inserting a Subcontract Report";
    f.change_caption = "Changing a Subcontract Report";
    f.id_for_zero = true;
    f.favourite_name = "A/P Subcontract Report";
    f.form = [] { UpdateAPSubLimits(); };
    f.print = [] { PrintAPSubStatServer(); };
    return f;
  }();
  return family;
}

}  // namespace subcontracts

void BrowseAPSubLimits() { reports::BrowseFormats(subcontracts::SubStatFamily()); }

}  // namespace klvap
