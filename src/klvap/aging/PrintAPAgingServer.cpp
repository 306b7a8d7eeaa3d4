// The aging dispatcher: the report globals of a run, the user's managed-jobs limit and its
// notice, the printout chosen by list mode and format code, the format read again after
// it, and the cash requirements projection after a printed run that asks for it.
#include "klvap/aging/PrintAPAgingServer.hpp"

#include <charconv>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/linked.hpp"
#include "klvap/reports/PrintAPProof.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvjc/DISPLAYFORCEMANAGERMESSAGE.hpp"

namespace klvap {

namespace aging {

std::string AgingPrintoutFor(int listOnly, const std::string& reportFormat) {
  if (listOnly == 1 || listOnly == 2 || listOnly == 3 || listOnly == 5) return "PrintAPAgingStandardMultiJob";
  if (listOnly == 4) return "PrintAPAged";
  // The stored letters exactly: "de" or "SU" is no format.
  if (reportFormat == "De") return "PrintAPAgingDetail";
  if (reportFormat == "Su") return "PrintAPAgingSummary";
  if (reportFormat == "To") return "PrintAPAgingTotals";
  if (reportFormat == "Ag") return "PrintAPAged";
  if (reportFormat == "St") return "PrintAPAgingStandardMultiJob";
  if (reportFormat == "Co") return "PrintAPCoPay";
  return {};
}

namespace {

using namespace klvdata;

// Whether the signed-in user asked to be told of the managed-jobs limit: character 13 of
// the user's access flags is "1".
bool WantsManagerNotice() {
  USERFILE.clear();
  USR.UserID = USERID.str();
  if (USERFILE.get(USERFILE.KeyUserID) != 0) return false;
  const std::string flags = USR.AccessFlags.str();
  return flags.size() >= 13 && flags[12] == '1';
}

}  // namespace

}  // namespace aging

void PrintAPAgingServer() {
  using namespace klvdata;
  aging::AgingModule& m = aging::Aging();
  const int listOnly = m.ListOnly;  // the projection follows printed runs only
  PDFFILENAME = klv::rt::clip(PDFPATH.str()) + "\\Aging Report.pdf";
  EMAILME = 0;
  PdfRequested = 0;
  m.AgingManagerID = 0;
  m.AgingManagerName.clear();
  const reports::ManagedJobs managed = reports::ManagedJobsEmployee();
  if (managed.failed()) {
    // The limit could not be read: nothing is printed rather than every job.
    klv::ui::message(managed.error);
    m.ListOnly = 0;
    return;
  }
  m.AgingManagerID = static_cast<klv::rt::Long>(managed.employee);
  m.AgingManagerName = managed.name;
  if (m.AgingManagerID != 0 && aging::WantsManagerNotice()) klvjc::DISPLAYFORCEMANAGERMESSAGE();

  REPORTFILTER = std::to_string(APL.LimitID);
  const std::string printout = aging::AgingPrintoutFor(listOnly, APL.ReportFormat.str());
  if (!printout.empty()) OpenLinked(printout, "This aging report");

  // The printout may have changed the buffer: the format as stored.
  const std::string id = klv::rt::clip(REPORTFILTER.str());
  unsigned long limitId = 0;
  (void)std::from_chars(id.data(), id.data() + id.size(), limitId);
  APLIMITS.clear();
  APL.LimitID = static_cast<klv::rt::ULong>(limitId);
  (void)APLIMITS.get(APLIMITS.KeyLimitID);

  if (APL.VendorsWithNoInvoices == 1 && listOnly == 0)
    if (const auto projection = Linked("PrintCashReq")) projection();
  m.ListOnly = 0;
}

}  // namespace klvap
