// The co-payee printout: its limits lines, its payment test, its gathering co-payee by
// co-payee over the payments' co-payee key, its layout, print loop, readability bars and
// export rows, on the aging printouts' shared body (which here neither builds a filter nor
// gathers the print queue).
#include "klvap/aging/printouts/PrintAPCoPay.hpp"

#include <algorithm>
#include <functional>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/frame/AgingReport.hpp"
#include "klvap/aging/printouts/AgingAnalysisBlock.hpp"
#include "klvap/aging/printouts/PrintoutNames.hpp"
#include "klvap/aging/printouts/VendorInsurance.hpp"
#include "klvap/reports/PrintAPProof.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/picture.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/USERDEFTEST.hpp"

namespace klvap {

namespace aging {

namespace {

using namespace klvap::window_names;
using namespace klvap::aging::printout_names;

// A list line: cut to 150, and when it is then 100 or longer, cut before the first blank
// of positions 90 to 100 with "..." after it.
std::string ListLine(std::string line) {
  line = clip(line.substr(0, 150));
  // Index 89 is position 90. A blank at index 95 keeps 95 characters and adds three dots, 98 in
  // all. With no blank in that stretch the line stays as it is, up to 150, and CoPayeeLimitLines
  // cuts it to 100.
  if (line.size() >= 100)
    for (std::size_t i = 89; i < 100 && i < line.size(); ++i)
      if (line[i] == ' ') return line.substr(0, i) + "...";
  return line;
}

// The format's list members of one type, in key order.
std::vector<LIMLIST_Record> Members(const char* type) {
  return klv::db::rows(LIMLIST, LIMLIST.KeyLimit, std::string("APLimits"), static_cast<Long>(APL.LimitID), std::string(type));
}

// Looks one value up in the saved format's list of the given type. The numeric flag chooses both
// the field and the key, and the other value argument is then ignored. The LIMLIST buffer is
// overwritten by the call.
bool IsMember(const char* type, const std::string& text, Long number, bool numeric) {
  LIMLIST.clear();
  LL.LimitFile = "APLimits";
  LL.LimitID = static_cast<Long>(APL.LimitID);
  LL.LimitType = type;
  if (numeric) {
    LL.NumericValue = number;
    return LIMLIST.get(LIMLIST.KeyNumeric) == 0;
  }
  LL.StringValue = text;
  return LIMLIST.get(LIMLIST.KeyString) == 0;
}

// Gives an empty label when the period is not on file, so the limits line then shows just the
// number in its brackets.
std::string PeriodLabel(Long period) {
  GLFISCAL.clear();
  GLF.FiscalPeriod = static_cast<klv::rt::Short>(period);
  if (GLFISCAL.get(GLFISCAL.KeyFiscalPeriodDown) != 0) return "";
  return clip(GLF.Label.str());
}

}  // namespace

// Puts the saved format's limits into words, in a fixed order with the title first. The conditions
// tested here are those that TestCoPayeePayment and GatherCoPayees apply, so a change to a limit
// there needs its line changed here too.
std::vector<std::string> CoPayeeLimitLines(const std::string& managerName) {
  std::vector<std::string> lines;
  lines.push_back("Report Title: " + clip(APL.ReportTitle.str()));
  if (APL.SelectedFP == 1) {
    const Long from = APL.FPFrom.dec().to_int64(), to = APL.FPTo.dec().to_int64();
    if (from == to)
      lines.push_back("Fiscal Period (" + std::to_string(from) + ")" + PeriodLabel(from));
    else
      lines.push_back("Fiscal Periods from (" + std::to_string(from) + ")" + PeriodLabel(from) + " to (" +
                      std::to_string(to) + ")" + PeriodLabel(to));
  }
  // For vendors and for jobs alike, 1 means a range and 2 means a list of members; other values
  // add no line.
  if (APL.SelectedVendors == 1) {
    lines.push_back("Vendors from " + std::to_string(APL.VendorFrom) + " to " + std::to_string(APL.VendorTo));
  } else if (APL.SelectedVendors == 2) {
    std::string line = "Vendors:";
    for (const auto& m : Members("VendorID")) line += " " + Pic(Value(m.NumericValue), "@n_7");
    lines.push_back(ListLine(line));
  }
  if (APL.DuplicateAmount == 1) lines.push_back("Active Vendors Only");
  if (APL.SelectedJobs == 1) {
    lines.push_back("Jobs from " + clip(APL.JobFrom.str()) + " to " + clip(APL.JobTo.str()));
  } else if (APL.SelectedJobs == 2) {
    std::string line = "Jobs:";
    for (const auto& m : Members("JobID")) line += " " + clip(m.StringValue.str());
    lines.push_back(ListLine(line));
  }
  if (APL.SelectedRef == 1)
    lines.push_back("Reference Numbers from " + clip(APL.NameFrom.str()) + " to " + clip(APL.NameTo.str()));
  // The two letters are not mirror images in the test: T keeps type T invoices alone, while S
  // drops type T and keeps the rest.
  const std::string type = APL.InvoiceType.str();
  if (type == "T") lines.push_back("Subcontractor invoices are excluded");
  if (type == "S") lines.push_back("Trade invoices are excluded");
  // In this printout PrintOrder carries the vendor type limit, not a sort order; the order comes
  // from CostCodeTo in GatherCoPayees.
  const std::string vendorType = APL.PrintOrder.str();
  if (vendorType == "V") lines.push_back("'Subcontractors' are excluded");
  if (vendorType == "S") lines.push_back("'Vendors' are excluded");
  const std::string jobs = APL.JobNonJob.str();
  if (jobs == "J") lines.push_back("Job invoices only");
  if (jobs == "N") lines.push_back("Non-Job invoices only");
  if (APL.SelectedDates == 1) {
    const std::string dates = clip(Pic(Value(APL.DateFrom), "@d01")) + " to " + clip(Pic(Value(APL.DateTo), "@d01"));
    if (APL.DateLimitType.str() == "I") lines.push_back("Invoice Dates: " + dates);
    if (APL.DateLimitType.str() == "P") lines.push_back("Paid Dates: " + dates);
  }
  if (!clip(managerName).empty()) lines.push_back("Jobs managed by " + clip(managerName) + " only");
  // The branches above can add eleven lines at most, so this cap takes effect once further limits
  // are added; it would then drop lines from the end.
  if (lines.size() > 12) lines.resize(12);
  for (auto& l : lines) l = l.substr(0, 100);
  return lines;
}

// Judges the invoice in the API buffer together with the payment in the APIP buffer, so both must
// be loaded first. A failed limit clears accept and the tests go on; nothing sets it back to true.
// A null managerJobs means no limit by manager.
bool TestCoPayeePayment(const std::function<bool(const std::string&)>* managerJobs) {
  bool accept = true;
  // Both ends belong to the range: with periods 7 to 9, an invoice posted in 7 or in 9 passes and
  // one posted in 10 fails.
  if (APL.SelectedFP == 1 && (API.FPPosted < APL.FPFrom.dec().to_int64() || API.FPPosted > APL.FPTo.dec().to_int64()))
    accept = false;
  // The list is matched against the invoice's own vendor, whereas a vendor range is applied to the
  // co-payee in GatherCoPayees.
  if (APL.SelectedVendors == 2 && !IsMember("VendorID", "", API.VendorID, true)) accept = false;
  const std::string job = clip(API.JobID.str());
  const std::string nonJob = APL.JobNonJob.str();
  // Job ranges and lists judge invoices that have a job. One without a job passes them and is
  // turned away here by the "J" setting alone. The range compares text, so job "10" sorts before
  // job "9".
  if (!job.empty()) {
    if (nonJob == "N") accept = false;
    else if (APL.SelectedJobs == 1 && (job < clip(APL.JobFrom.str()) || job > clip(APL.JobTo.str()))) accept = false;
    else if (APL.SelectedJobs == 2 && !IsMember("JobID", job, 0, false)) accept = false;
  } else if (nonJob == "J") {
    accept = false;
  }
  // Invoices without a job pass the manager limit too, as there is no job to ask about.
  if (managerJobs && !job.empty() && !(*managerJobs)(job)) accept = false;
  if (APL.PayStatusUnposted != 0 && API.HoldPayment == 0) accept = false;
  const std::string type = API.Type.str();
  if (APL.InvoiceType.str() == "T" && type != "T") accept = false;
  if (APL.InvoiceType.str() == "S" && type == "T") accept = false;
  // Check numbers are compared as text, not as numbers: "1000" comes before "999".
  if (APL.SelectedRef != 0) {
    const std::string check = clip(API.CheckNo.str());
    if (check < clip(APL.NameFrom.str()) || check > clip(APL.NameTo.str())) accept = false;
  }
  if (APL.SelectedDates == 1) {
    const std::string kind = APL.DateLimitType.str();
    const Long date = kind == "I" ? API.InvoiceDate : APIP.PaidDate;
    if ((kind == "I" || kind == "P") && (date < APL.DateFrom || date > APL.DateTo)) accept = false;
  }
  // DuplicateNumber chooses the account limit: 1 is a range whose bounds are held in
  // LienCPFilename and LienUPFilename, 2 is a list of accounts.
  if (APL.DuplicateNumber == 1) {
    const std::string account = clip(API.APAccount.str());
    if (account < clip(APL.LienCPFilename.str()) || account > clip(APL.LienUPFilename.str())) accept = false;
  } else if (APL.DuplicateNumber == 2) {
    const std::string account = clip(type == "S" ? API.SPAccount.str() : API.APAccount.str());
    if (!IsMember("APAccounts", account, 0, false)) accept = false;
  }
  // The user-defined tests follow a job header loaded for this invoice. The buffer is cleared
  // again when the job is empty or not found, so that they meet a blank record and not the job of
  // an earlier payment.
  if (Aging().AgingHasJobTests != 0) {
    JCHEADER.clear();
    JCH.JobID = job;
    if (job.empty() || JCHEADER.get(JCHEADER.KeyJobID) != 0) JCHEADER.clear();
    if (!klvmisc::USERDEFTEST("JCHeaderUD", static_cast<Long>(APL.LimitID), "APLimits")) accept = false;
  }
  return accept;
}

// Walks the vendors as co-payees and, for each one, the payments filed under its id, then sorts
// what passed. It works through the shared APV, APIP and API buffers and overwrites them. If the
// vendor view cannot be opened the result is empty, the same as when nothing matches.
std::vector<CoPayeeRow> GatherCoPayees(const std::function<bool(const std::string&)>* managerJobs) {
  std::vector<CoPayeeRow> queue;
  klv::db::View vendors(APVENDOR);
  vendors.order(APVENDOR.KeyVendorID);
  if (APL.SelectedVendors == 1) vendors.range("APV:VendorID", Value(APL.VendorFrom), Value(APL.VendorTo));
  if (vendors.open() != 0) return queue;
  const std::string vendorType = APL.PrintOrder.str();
  while (vendors.next() == 0) {
    if (APL.DuplicateAmount != 0 && APV.Active == 0) continue;
    // The vendor type judges the co-payee, as the vendor range and the active test do.
    if ((vendorType == "V" && APV.Type.str() == "S") || (vendorType == "S" && APV.Type.str() == "V")) continue;
    // So do the user-defined vendor tests: the co-payee is in the vendor buffer.
    if (Aging().AgingHasVendorTests != 0 && !klvmisc::USERDEFTEST("APVendorUD", static_cast<Long>(APL.LimitID), "APLimits"))
      continue;
    // The original vendor's name is looked up further down in this same vendor file, so the
    // co-payee is kept in a copy, used for the row's fields, and put back before the view moves
    // on.
    const auto coPayee = APV;
    for (const auto& p : klv::db::rows(APINVPMT, APINVPMT.KeyCoPayee, static_cast<Long>(coPayee.VendorID))) {
      // Posted payments only: a pending one has no check yet.
      if (p.FPPosted == 0) continue;
      // TestCoPayeePayment reads the paid date from this buffer, so the payment must be copied
      // into it before the test.
      APIP = p;
      // The invoice is fetched by its id alone; a payment whose invoice cannot be read is left out
      // of the report.
      APINV.clear();
      API.InvoiceID = p.InvoiceID;
      if (APINV.get(APINV.KeyInvoiceID) != 0) continue;
      if (!TestCoPayeePayment(managerJobs)) continue;
      CoPayeeRow q;
      q.QVENDORID = static_cast<ULong>(coPayee.VendorID);
      q.QVENDORNAME = clip(coPayee.VendorName.str()).substr(0, 50);
      // Upper case makes the sort by name ignore case; the printed name keeps its own.
      q.QSORTNAME = klv::rt::upper(q.QVENDORNAME);
      q.QINVOICENO = clip(API.InvoiceNo.str());
      q.QINVOICEDATE = API.InvoiceDate;
      q.QCHECKNO = clip(p.CheckNo.str());
      q.QCHECKDATE = p.PaidDate;
      // Retention paid out counts as part of the payment: 900.00 paid and 100.00 retention give
      // 1000.00.
      q.QAMOUNT = p.AmountPaid + p.RetentionPaid;
      // Stays empty when the invoice's vendor is not on file; the column then shows the number in
      // brackets with no name after it.
      std::string name;
      for (const auto& v : klv::db::rows(APVENDOR, APVENDOR.KeyVendorID, static_cast<Long>(API.VendorID)))
        name = v.VendorName.str();
      q.QVENDORNAME2 = ("(" + std::to_string(API.VendorID) + ") " + name).substr(0, 60);
      q.QJOBID = clip(p.JobID.str());
      q.QVENDORPHONE = clip(coPayee.Phone.str()).substr(0, 14);
      queue.push_back(std::move(q));
    }
    APV = coPayee;
  }
  vendors.close();
  // Grouped by co-payee: by name and id, or by id.
  const bool numeric = clip(APL.CostCodeTo.str()) == "N";
  // The id settles equal names, so two co-payees called ACME with ids 5 and 12 do not mix. Produce
  // relies on this, since it starts a group whenever the id changes. The stable sort keeps one
  // co-payee's payments in the order they were gathered.
  std::stable_sort(queue.begin(), queue.end(), [numeric](const CoPayeeRow& a, const CoPayeeRow& b) {
    if (!numeric && a.QSORTNAME != b.QSORTNAME) return a.QSORTNAME < b.QSORTNAME;
    return a.QVENDORID < b.QVENDORID;
  });
  return queue;
}

}  // namespace aging

namespace {

using namespace klvap::window_names;
using namespace klvap::aging::printout_names;

std::string Money(const Amount& a) { return Pic(Value(a), "@n-18.2"); }

// Sets the produce hook where the other aging printouts set print, so it gathers its own rows. The
// bands read q_, total_ and grand_ when they print, which makes the order of assignments and
// prints in Produce matter.
class CoPay {
 public:
  void Run() {
    AgingHooks h;
    h.own_export = true;
    h.layout = [this](ReportRun& run) { Layout(run); };
    h.start = [](ReportRun& run) {
      if (GENERIC != 0) run.report.hide("?JOBIDPROMPT");
    };
    h.produce = [this](ReportRun& run) { Produce(run); };
    RunAgingReport(AgingPrintout::CoPay, h);
  }

 private:
  // Points at the row being printed in Produce's local queue, so the row bands may be printed only
  // while that queue exists.
  const CoPayeeRow* q_ = nullptr;
  Amount total_, grand_;

  void Layout(ReportRun& run) {
    run.title = "Co-Payee Report";
    previewkit::standard_layout(run, {}, 12);
    auto& h = run.report.header();
    const struct {
      const char* equate;
      const char* text;
      Long x;
    } heads[] = {{"?HeadCoPayee", "Co-Payee", 0},        {"?HeadVendor", "Original Vendor", 1281},
                 {"?JOBIDPROMPT", "Job ID", 3365},       {"?HeadInvoice", "Invoice Number", 3885},
                 {"?HeadInvDate", "Inv Date", 4719},     {"?HeadCheck", "Check #", 5187},
                 {"?HeadCheckDate", "Check Date", 5719}, {"?HeadAmount", "Amount", 6437}};
    for (const auto& t : heads) h.add(text_control(t.equate, t.x, 823, 500, 156, t.text));
    h.add(line_control("?HeadRule", 0, 1000, 7000, 0));
    klv::report::Font bold;
    bold.face = "Arial Narrow";
    bold.size = 8;
    bold.weight = 700;
    auto& vh = run.report.add_band("VENDORHEADER", 177);
    vh.add(string_control("?QVENDORNAME", 0, 0, 1800, 156, "@s30", [this](const std::string&) { return q_->QVENDORNAME; }))
        .with_font(bold);
    vh.add(text_control("?VendorPrompt", 1823, 0, 400, 156, "Vendor #"));
    vh.add(string_control("?QVENDORID", 2240, 0, 450, 156, "@n_6", [this](const std::string& p) {
      return klv::rt::format(Value(static_cast<std::int64_t>(q_->QVENDORID)), p);
    }));
    vh.add(string_control("?QVENDORPHONE", 2708, 0, 900, 156, "@s14", [this](const std::string&) { return q_->QVENDORPHONE; }));
    vh.add(line_control("?VendorRule", 0, 156, 3802, 0));
    AddInsuranceBands(run);
    auto& d = run.report.add_band("DETAIL", 156);
    d.add(string_control("?QVENDORNAME2", 1281, 0, 2070, 156, "@s60", [this](const std::string&) { return q_->QVENDORNAME2; }));
    d.add(string_control("?QJOBID", 3365, 0, 510, 156, "@s10", [this](const std::string&) { return q_->QJOBID; }));
    d.add(string_control("?QINVOICENO", 3885, 0, 833, 156, "@s30", [this](const std::string&) { return q_->QINVOICENO; }));
    d.add(string_control("?QINVOICEDATE", 4688, 0, 480, 156, "@d01b", [this](const std::string& p) {
      return klv::rt::format(Value(q_->QINVOICEDATE), p);
    }));
    d.add(string_control("?QCHECKNO", 5188, 0, 560, 156, "@s15", [this](const std::string&) { return q_->QCHECKNO; }));
    d.add(string_control("?QCHECKDATE", 5760, 0, 480, 156, "@d01b", [this](const std::string& p) {
      return klv::rt::format(Value(q_->QCHECKDATE), p);
    }));
    d.add(string_control("?QAMOUNT", 6000, 0, 990, 156, "@n-19.2", [this](const std::string& p) {
            return klv::rt::format(Value(q_->QAMOUNT), p);
          }).right());
    // The two total bands differ just in name, text and amount. Control names are built from the
    // band name, such as "?VENDORTOTALAmount", and the amount is passed by address so that the
    // current sum is printed.
    const auto total = [&](const char* name, const char* text, Amount* value) {
      auto& b = run.report.add_band(name, 354);
      b.add(text_control(std::string("?") + name + "Prompt", 5604, 21, 600, 156, text));
      b.add(line_control(std::string("?") + name + "Rule", 6208, 0, 781, 0));
      b.add(string_control(std::string("?") + name + "Amount", 6000, 21, 990, 156, "@n-19.2", [value](const std::string& p) {
              return klv::rt::format(Value(*value), p);
            }).right());
    };
    total("VENDORTOTAL", "Vendor Total", &total_);
    total("GRANDTOTAL", "Report Total", &grand_);
  }

  // Builds the whole report: limits lines, gathering, then one pass over the sorted rows with a
  // heading and a total around each co-payee's payments.
  void Produce(ReportRun& run) {
    AgingModule& m = Aging();
    EMAILME = 0;
    EXPORTME = 0;
    m.AgingBarCounter = 0;
    RXQUEUE.free();
    RPTLIMITQ.free();
    // Export rows are kept only when a preview can export them.
    const bool exporting = run.previewing();
    // All export text in this method goes through here except the insurance and parameter rows, so
    // the preview condition is kept in one place.
    const auto row = [&](const std::string& text) {
      if (exporting) run.export_row(text);
    };
    row(clip(COMPANYNAME.str()));
    row("Co-Payee Report");
    row("");
    row("Co-Payee\tOriginal Vendor\tJob ID\tInvoice Number\tInv Date\tCheck #\tCheck Date\tAmount");
    const auto lines = CoPayeeLimitLines(m.AgingManagerID != 0 ? m.AgingManagerName : "");
    // Fills every limits slot: those beyond the last line are blanked, and lines beyond the last
    // slot are dropped.
    for (std::size_t i = 0; i < run.limits.size(); ++i) run.limits[i] = i < lines.size() ? lines[i] : std::string();
    reports::ManagedJobs managed;
    managed.employee = m.AgingManagerID;
    // Holds managed by reference, so a failure met while testing jobs is still there to be checked
    // after the gathering.
    const std::function<bool(const std::string&)> manages = [&managed](const std::string& job) {
      return reports::ManagesJob(managed, job);
    };
    // With no manager chosen a null pointer is passed, which switches the test off altogether.
    const auto queue = GatherCoPayees(m.AgingManagerID != 0 ? &manages : nullptr);
    // Checked before the first band prints: after a failed job test the queue may lack payments,
    // and its totals would be wrong.
    if (managed.failed()) {
      klv::ui::message(managed.error, "", klv::ui::MessageIcon::None);
      return;
    }
    total_ = grand_ = Amount();
    long groups = 0;
    const CoPayeeRow* previous = nullptr;
    for (const auto& r : queue) {
      q_ = &r;
      // Rows arrive sorted, so a change of id marks a new co-payee. Ids are compared because two
      // co-payees can share a name.
      if (!previous || previous->QVENDORID != r.QVENDORID) {
        // Closes the group before. q_ already points at the new row here, which does no harm
        // because the total band reads total_ alone. The sum must be printed before it is reset.
        if (previous) {
          PrintBarred(run, "VENDORTOTAL");
          row("\t\t\t\t\t\tVendor Total:\t" + Money(total_));
          row("");
          total_ = Amount();
        }
        PrintBarred(run, "VENDORHEADER");
        row(r.QVENDORNAME + "\t\tVendor # " + std::to_string(r.QVENDORID) + "\t\t" + r.QVENDORPHONE);
        row(std::string(80, '-'));
        if (APL.SelectedInvoices == 1) PrintVendorInsurance(run, r.QVENDORID);
        ++groups;
      }
      PrintBarred(run, "DETAIL");
      row("\t" + clip(r.QVENDORNAME2) + "\t" + r.QJOBID + "\t" + r.QINVOICENO + "\t" + DateCell(r.QINVOICEDATE) + "\t" +
          r.QCHECKNO + "\t" + DateCell(r.QCHECKDATE) + "\t" + Money(r.QAMOUNT));
      // Payments of 100 and 250 to one co-payee and 40 to the next give vendor totals of 350 and
      // 40 and a report total of 390.
      total_ += r.QAMOUNT.dec();
      grand_ += r.QAMOUNT.dec();
      previous = &r;
    }
    // The loop closes a group when the next one begins, so the last group's total has to be
    // printed here. An empty queue prints no totals.
    if (!queue.empty()) {
      PrintBarred(run, "VENDORTOTAL");
      row("\t\t\t\t\t\tVendor Total:\t" + Money(total_));
      row("");
      // With one co-payee the report total would equal the vendor total just printed.
      if (groups > 1) {
        PrintBarred(run, "GRANDTOTAL");
        row("\t\t\t\t\t\tReport Total:\t" + Money(grand_));
        row("");
      }
    }
    if (exporting) ExportReportParameters(run, 9);
  }
};

}  // namespace

void PrintAPCoPay() {
  CoPay co;
  co.Run();
}

}  // namespace klvap
