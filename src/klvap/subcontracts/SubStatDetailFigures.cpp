// The detailed subcontractor status report's own figures: the change orders of a cost code
// (read through their lines, listed by status pass, totalled by status), the signed-in
// user's "Custom Accrual" row written for each job in a transaction, and a job's accrual
// calculation from the job library's figures.
#include "klvap/subcontracts/SubStatDetailFigures.hpp"

#include <algorithm>
#include <tuple>

#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvjc/JCCALC.hpp"
#include "siblings/klvjc/JCERROR.hpp"

namespace klvap::subcontracts {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Dec;
using klv::rt::Long;

namespace {

// Ranks a status letter for the sort: "A" gives 0, "I" gives 1 and anything else 2, which among
// the rows kept here can only be "P".
int StatusPass(const std::string& s) { return s == "A" ? 0 : s == "I" ? 1 : 2; }

// A result of the job library as a stored amount.
Dec Amount(double v) { return Dec::from_double(v).round(2); }

}  // namespace

// Walks the lines of the cost code and looks up each one's header for its status. The amount comes
// from the line, so a change order spread over several cost codes counts here only with its part
// on this one.
ChangeOrders ChangeOrdersOf(const std::string& job, const std::string& costCode) {
  ChangeOrders out;
  for (const auto& d : klv::db::rows(JCCOD_FILE, JCCOD_FILE.KeyJobCostCode, job, costCode)) {
    JCCOH_FILE.clear();
    JCCOH.COID = d.COID;
    if (JCCOH_FILE.get(JCCOH_FILE.KeyCOID) != 0) {
      // The change order is gone: its line counts in no status.
      klv::ui::message(JCCOH_FILE.error() + " Getting JCCOH", "", klv::ui::MessageIcon::None);
      JCCOH_FILE.clear();
      continue;
    }
    const std::string status = clip(JCCOH.Status.str());
    if (status == "Approved") out.approved += d.BudgetRevisionAmt.dec();
    else if (status == "Internal") out.internal += d.BudgetRevisionAmt.dec();
    else if (status == "Pending") out.pending += d.BudgetRevisionAmt.dec();
    else continue;
    ChangeOrderRow r;
    // The first letter is what StatusPass ranks, so "Approved" must become "A" here.
    r.STATUS = status.substr(0, 1);
    const std::string number = clip(d.CONumber.str());
    // With number 12 and description "Extra footing" this gives "(12) Extra footing". The cut to
    // 60 below counts the number and its brackets too.
    r.DESCRIPTION = number.empty() ? clip(JCCOH.Description.str()) : "(" + number + ") " + clip(JCCOH.Description.str());
    if (r.DESCRIPTION.size() > 60) r.DESCRIPTION.resize(60);
    // The first date that is not zero wins: acceptance, then entry, then the header's own date.
    // The rows sort by the result.
    r.ACCEPTDATE = d.AcceptDate != 0 ? d.AcceptDate : d.EntryDate != 0 ? d.EntryDate : JCCOH.CODate;
    r.BUDGETREVISIONAMT = d.BudgetRevisionAmt.dec();
    r.CHANGEORDERID = clip(JCCOH.ChangeOrderID.str());
    r.CONUMBER = number;
    out.rows.push_back(std::move(r));
  }
  // Numbers compare as text, so "10" comes before "9" on the same date. Full ties stay in the
  // order the lines were read.
  std::stable_sort(out.rows.begin(), out.rows.end(), [](const ChangeOrderRow& a, const ChangeOrderRow& b) {
    return std::make_tuple(StatusPass(a.STATUS), a.ACCEPTDATE, a.CONUMBER) <
           std::make_tuple(StatusPass(b.STATUS), b.ACCEPTDATE, b.CONUMBER);
  });
  return out;
}

Long CustomAccrualFor(const std::string& job, Long fieldReportsCurrent) {
  klv::abc::access(JCLIMITS).UseFile();
  const std::string user = clip(USERID.str());
  klv::db::Transaction tx;
  // When no transaction can be started the row is still written, only without the commit or
  // rollback below.
  const bool inTx = tx.begin(5, {&JCLIMITS}) == 0;
  // The user's own row: another user's settings are not touched.
  bool found = false;
  JCLIMITS.clear();
  JCL.Report = "Custom Accrual";
  // Walks the rows from the first "Custom Accrual" one and stops at the user's. That row then
  // stays in the buffer, which is what lets put update it.
  if (JCLIMITS.set(JCLIMITS.KeyReport, JCLIMITS.KeyReport) == 0)
    while (!found && JCLIMITS.next() == 0 && clip(JCL.Report.str()) == "Custom Accrual")
      found = clip(JCL.UserID.str()) == user;
  std::string error;
  if (!found) {
    // The walk may have left another user's row in the buffer, so it is emptied before a new row
    // is built.
    JCLIMITS.clear();
    if (JCLIMITS.prime_number(JCLIMITS.KeyLimitID) != 0) error = JCLIMITS.error() + " Autoincrementing JCLimits";
    JCL.Report = "Custom Accrual";
    JCL.UserID = user;
  }
  // Set for a found row as well as a new one, so each call replaces the job of the call before.
  JCL.SelectedJobs = 1;
  JCL.JobFrom = job;
  JCL.JobTo = job;
  JCL.FormatCode = "D";
  JCL.FieldReportsCurrent = fieldReportsCurrent;
  JCL.ModifyDate = klv::rt::today();
  // A failed numbering skips the write, and the error then leads to the rollback.
  if (error.empty()) {
    if (!found && JCLIMITS.add() != 0) error = JCLIMITS.error() + " Inserting JCLimits";
    else if (found && JCLIMITS.put() != 0) error = JCLIMITS.error() + " Saving JCLimits";
  }
  if (inTx) {
    if (!error.empty()) tx.rollback();
    else if (tx.commit() != 0) error = klv::db::error() + " Saving JCLimits";
  }
  // The calculation goes on with the row in the buffer.
  if (!error.empty()) klv::ui::message(error, "", klv::ui::MessageIcon::None);
  return JCL.LimitID;
}

Accrual AccrualOf(const std::string& job, Long limit, Long fieldReportsCurrent) {
  Accrual a;
  JOBFIELD = "OpenFiles";
  double r[15] = {};
  // The "H" call gives the job's billed amount in r[0], the "D" calls below give a line's
  // projection in r[1] and cost in r[2]. A failed call adds nothing, and its first two slots go to
  // JCERROR.
  if (klvjc::JCCALC("", job, r, "H", limit)) a.GRANDBILLEDTODATE = Amount(r[0]);
  else klvjc::JCERROR(r[1], r[0]);
  const std::string mode = std::to_string(fieldReportsCurrent);
  for (const auto& line : klv::db::rows(JCCOST, JCCOST.KeyJobCodeType, job)) {
    // Zeroed for each line so that no result of the previous one can be counted again.
    for (double& v : r) v = 0;
    if (klvjc::JCCALC(mode, line.JobCodeType.str(), r, "D", limit)) {
      // Each line is rounded to cents before it is added, so the totals equal the sum of the
      // rounded lines.
      a.GRANDPROJECTED += Amount(r[1]);
      a.GRANDCOSTTODATE += Amount(r[2]);
    } else {
      klvjc::JCERROR(r[1], r[0]);
    }
  }
  JCHEADER.clear();
  JCH.JobID = job;
  if (JCHEADER.get(JCHEADER.KeyJobID) != 0) JCHEADER.clear();
  a.contract = JCH.CurrentContract.dec();
  a.CONTRACTMINUSCOST = a.contract - a.GRANDPROJECTED;
  // A zero contract, also that of a job not on file, keeps the rate at zero and avoids the
  // division. With a contract of 200,000 and 170,000 projected the rate is 15.00; a projected loss
  // gives 0, not a negative rate.
  if (!a.contract.is_zero()) {
    Dec rate = Dec(100) * a.CONTRACTMINUSCOST;
    rate /= a.contract;
    a.PROFITRATE = rate.sign() < 0 ? Dec() : rate.round(2);
  }
  Dec margin = a.PROFITRATE.dec() * a.GRANDBILLEDTODATE;
  margin /= Dec(100);
  a.BILLEDMARGIN = margin.round(2);
  // With 100,000 billed at a rate of 15.00 the margin is 15,000, and a cost to date of 80,000
  // leaves 5,000 to accrue.
  a.BALANCETOACCRUE = a.GRANDBILLEDTODATE - a.GRANDCOSTTODATE - a.BILLEDMARGIN;
  std::string billed = klv::rt::format(klv::rt::Value(a.GRANDBILLEDTODATE), "@n15_.2");
  billed.erase(0, billed.find_first_not_of(' '));
  a.LESSBILLEDMARGIN = "(Subtract) Billed Margin (" + klv::rt::format(klv::rt::Value(a.PROFITRATE.dec()), "@n7.2~%~") +
                       " x " + clip(billed) + "):";
  return a;
}

}  // namespace klvap::subcontracts
