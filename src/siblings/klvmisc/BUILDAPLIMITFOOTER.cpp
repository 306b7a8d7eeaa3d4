// The footer lines that describe a saved report format: one line per limit the format sets
// (ranges, lists, dates, options), at most 150 characters each, left in RPTLIMITQ.
#include "siblings/klvmisc/BUILDAPLIMITFOOTER.hpp"

#include <cmath>
#include <vector>

#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/limit_lists.hpp"

namespace klvmisc {

namespace {

using namespace klvdata;
using klv::rt::Long;

// Rounds to the nearest whole number, halves away from zero, so a period held as a decimal prints
// without the fraction digits std::to_string would give a double.
std::string whole(double v) { return std::to_string(std::llround(v)); }

std::string date_text(Long d) { return klv::rt::format(klv::rt::Value(d), "@d01"); }

std::string range(const std::string& what, const std::string& from, const std::string& to) {
  return what + " from " + from + " to " + to;
}

// "Vendors: 1042 2001 ..." over the format's rows of a list kind.
std::string list_line(const std::string& what, const std::string& file, Long id, const std::string& kind, bool numeric) {
  std::string line = what + ":";
  // Each list kind fills one side of the row: `numeric` takes the number (vendor ids), otherwise
  // the text (jobs, accounts, cost codes).
  for (const LimitRow& r : ReadLimitRows(file, id, kind)) line += " " + (numeric ? std::to_string(r.number) : r.text);
  return CutListLine(line);
}

// "Vendor Tests: Region = North, Union Shop = Yes".
std::string tests_line(const std::string& what, const std::string& file, Long id, const std::string& kind) {
  const auto rows = ReadLimitRows(file, id, kind);
  // The blank answer is dropped by Lines::add, so callers add this line without first asking
  // whether the format has any tests.
  if (rows.empty()) return "";
  const auto captions = UserFieldCaptions(kind);
  std::string line = what + ":";
  bool first = true;
  for (const LimitRow& r : rows) {
    // Row numbers count from 1 and captions from 0, hence the minus one. A number outside 1 to
    // UserFieldCount must not index the captions; it falls through to the made-up caption, so 7
    // without a caption reads "User Defined 7".
    std::string caption = r.number >= 1 && r.number <= UserFieldCount ? captions[static_cast<std::size_t>(r.number - 1)] : "";
    if (caption.empty()) caption = "User Defined " + std::to_string(r.number);
    line += (first ? " " : ", ") + caption + " = " + r.text;
    first = false;
  }
  return CutListLine(line);
}

// Collects the lines in order before RPTLIMITQ is written. Blank lines are dropped here, and the
// 150 character limit is kept here. Lists come from CutListLine with at most 103 characters, so
// the limit only bites on other lines.
struct Lines {
  std::vector<std::string> out;
  void add(const std::string& s) {
    if (!klv::rt::clip(s).empty()) out.push_back(s.substr(0, 150));
  }
};

// For both selections 1 means a from-to range held in the format itself, 2 means a list held in
// separate rows under the format's id, and any other value limits nothing and adds no line.
void vendors_and_jobs(Lines& l, Long id) {
  const std::string f = "APLimits";
  if (APL.SelectedVendors == 1) l.add(range("Vendors", std::to_string(APL.VendorFrom), std::to_string(APL.VendorTo)));
  if (APL.SelectedVendors == 2) l.add(list_line("Vendors", f, id, "VendorID", true));
  if (APL.SelectedJobs == 1) l.add(range("Jobs", APL.JobFrom.clipped(), APL.JobTo.clipped()));
  if (APL.SelectedJobs == 2) l.add(list_line("Jobs", f, id, "JobID", false));
}

void invoice_type(Lines& l, char trade_subcontract) {
  if (trade_subcontract == 'T') l.add("Trade Invoices Only");
  if (trade_subcontract == 'S') l.add("Subcontract Invoices Only");
}

// This family keeps some limits in fields named for other things: PrintOrder holds the vendor
// type, DuplicateNumber the kind of account selection and LabelFormat the aging bucket. Reading
// those fields by name in another family would give wrong lines.
void posted_invoice_analysis(Lines& l, Long id) {
  vendors_and_jobs(l, id);
  const char vendorType = APL.PrintOrder.str()[0];
  if (vendorType == 'V') l.add("Vendors Only");
  if (vendorType == 'S') l.add("Subcontractors Only");
  invoice_type(l, APL.InvoiceType.str()[0]);
  const char jobNonJob = APL.JobNonJob.str()[0];
  if (jobNonJob == 'J') l.add("Job Invoices Only");
  if (jobNonJob == 'N') l.add("Non Job Invoices Only");
  // The two account bounds sit in the first 12 characters of the lien filename fields.
  if (APL.DuplicateNumber == 1)
    l.add(range("AP Accounts", APL.LienCPFilename.str().substr(0, 12), APL.LienUPFilename.str().substr(0, 12)));
  if (APL.DuplicateNumber == 2) l.add(list_line("AP Accounts", "APLimits", id, "APAccounts", false));
  std::string status;
  if (APL.PayStatusOpen) status += ", Open";
  if (APL.PayStatusReady) status += ", Ready";
  if (APL.PayStatusPaid) status += ", Fully Paid";
  // Each status was appended with ", " in front, so the first two characters are dropped: ", Open,
  // Fully Paid" becomes "Open, Fully Paid".
  if (!status.empty()) l.add("Pay Status: " + status.substr(2));
  if (APL.PayStatusUnposted) l.add("Held Invoices Only");
  if (APL.PayStatusAsOf) l.add("Excludes Voided Invoices");
  if (APL.SelectedDates) {
    const char type = APL.DateLimitType.str()[0];
    const std::string bucket = APL.LabelFormat.clipped();
    // A due date limit with a named bucket is worded by the bucket, so "31-60" gives "Due 31-60
    // Days Ago". A blank bucket or "User" means the stored dates count, and they are written as a
    // range. A type other than D or P is worded as invoice dates.
    if (type == 'D' && !bucket.empty() && bucket != "User")
      l.add("Due " + bucket + " Days Ago");
    else
      l.add(range(type == 'D' ? "Due Dates" : type == 'P' ? "Paid Dates" : "Invoice Dates", date_text(APL.DateFrom),
                  date_text(APL.DateTo)));
  }
  if (APL.SelectedFP)
    l.add(range("Fiscal Periods", whole(APL.FPFrom.to_double()), whole(APL.FPTo.to_double())));
  // SelectedRef here means check numbers, with the bounds in NameFrom and NameTo; proof_listing
  // reads the same switch with RefFrom and RefTo.
  if (APL.SelectedRef) l.add(range("Check Numbers", APL.NameFrom.clipped(), APL.NameTo.clipped()));
}

void proof_listing(Lines& l, Long id) {
  vendors_and_jobs(l, id);
  if (APL.SelectedRef)
    l.add(range("References", whole(APL.RefFrom.to_double()), whole(APL.RefTo.to_double())));
  invoice_type(l, APL.InvoiceType.str()[0]);
  // Here 0 is the value that limits, while tax_report acts on 1 and 2 of the same field.
  if (APL.NonJob == 0) l.add("Excludes Non Job Invoices");
}

void tax_report(Lines& l, Long id) {
  vendors_and_jobs(l, id);
  const std::string state = APL.LabelFormat.clipped();
  // Tests for a leading "All", so any text that begins that way counts as no state limit. The
  // comparison is case sensitive.
  if (!state.empty() && state.rfind("All", 0) != 0)
    l.add((klv::rt::clip(COUNTRY.str()) == "Canada" ? "Province: " : "State: ") + state);
  if (APL.SelectedDates) l.add(range("Paid Dates", date_text(APL.DateFrom), date_text(APL.DateTo)));
  invoice_type(l, APL.InvoiceType.str()[0]);
  if (APL.NonJob == 1) l.add("Job Invoices Only");
  if (APL.NonJob == 2) l.add("Non-Job Invoices Only");
}

void check_register(Lines& l) {
  if (!GLL.AccountFrom.clipped().empty()) l.add("Checking Account: " + GLL.AccountFrom.clipped());
  if (GLL.SelectedFP) l.add(range("Fiscal Periods", std::to_string(GLL.FPFrom), std::to_string(GLL.FPTo)));
  if (GLL.SelectedDates) l.add(range("Check Dates", date_text(GLL.DateFrom), date_text(GLL.DateTo)));
  if (GLL.SelectedChecks) l.add(range("Check Numbers", GLL.CheckFrom.clipped(), GLL.CheckTo.clipped()));
}

// The purchase order numbers of a "PONumber" list (its members are purchase order ids);
// members whose purchase order is gone are left out. The POM buffer is given back.
std::string po_list_line(Long id) {
  // The lookups below overwrite the POM buffer, so the caller's record is copied here and put back
  // after the loop.
  const POMASTER_Record held = POM;
  std::string line = "Purchase Orders:";
  for (const LimitRow& r : ReadLimitRows("POLimits", id, "PONumber")) {
    POMASTER.clear();
    // The row's number is the key value; get answers 0 only when a purchase order with that id was
    // read, and only then is its PONumber meaningful.
    POM.POID = static_cast<decltype(POM.POID)>(r.number);
    if (POMASTER.get(POMASTER.KeyPOID) == 0) line += " " + POM.PONumber.clipped();
  }
  POM = held;
  return CutListLine(line);
}

// A purchase order listing format, worded as the listing's own parameter lines.
void po_listing(Lines& l, Long id) {
  const std::string f = "POLimits";
  if (POL.SelectedPONumbers == 1) l.add(range("Purchase Orders", POL.POFrom.clipped(), POL.POTo.clipped()));
  if (POL.SelectedPONumbers == 2) l.add(po_list_line(id));
  if (POL.POType == 1) l.add("Standard Purchase Orders Only");
  if (POL.POType == 2) l.add("Subcontract Commitments Only");
  if (POL.SelectedJobs == 1) l.add(range("Jobs", POL.JobFrom.clipped(), POL.JobTo.clipped()));
  if (POL.SelectedJobs == 2) l.add(list_line("Jobs", f, id, "JobID", false));
  // In this family the category bounds act as switches: a blank CatFrom excludes inactive jobs and
  // a blank CatTo excludes closed ones. Neither line is written unless GENERIC is 0.
  if (GENERIC == 0) {
    if (POL.CatFrom.clipped().empty()) l.add("Excludes Inactive Jobs");
    if (POL.CatTo.clipped().empty()) l.add("Excludes Closed Jobs");
  }
  if (POL.SelectedEquipment == 1) l.add(range("Equipment", POL.EQFrom.clipped(), POL.EQTo.clipped()));
  if (POL.SelectedCostCodes == 1) l.add(range("Cost Codes", POL.CostCodeFrom.clipped(), POL.CostCodeTo.clipped()));
  if (POL.SelectedCostCodes == 2) l.add(list_line("Cost Codes", f, id, "CostCode", false));
  if (POL.SelectedVendors == 1) l.add(range("Vendors", std::to_string(POL.VendorFrom), std::to_string(POL.VendorTo)));
  if (POL.SelectedVendors == 2) l.add(list_line("Vendors", f, id, "VendorID", true));
  if (POL.SelectedDates) {
    // Stays blank for an unknown date type, and then no line is written rather than a range
    // without a heading.
    std::string label;
    switch (POL.DateLimitType.str()[0]) {
      case 'I': label = "Issue Dates"; break;
      case 'A': label = "Acceptance Dates"; break;
      case 'E': label = "Expected Delivery Dates"; break;
      case 'D': label = "Deadline Dates"; break;
      case 'P': label = "Approval Dates"; break;
      default: break;
    }
    if (!label.empty()) l.add(range(label, date_text(POL.DateFrom), date_text(POL.DateTo)));
  }
  // The reconciliation states taken; all five (or none) limit nothing.
  const std::pair<int, const char*> states[] = {
      {POL.Unreconciled, "Unreconciled"},
      {POL.PartiallyReconciledPackSlip, "Partially Reconciled by Pack Slip"},
      {POL.FullyReconciledPackSlip, "Fully Reconciled by Pack Slip"},
      {POL.PartiallyReconciled, "Partially Reconciled by Invoice"},
      {POL.FullyReconciled, "Fully Reconciled by Invoice"},
  };
  std::string taken;
  // Serves twice: it decides whether a comma is needed before the next name, and whether the
  // states taken are a real limit.
  int count = 0;
  for (const auto& [on, name] : states)
    if (on) {
      taken += std::string(count ? ", " : "") + name;
      ++count;
    }
  if (count > 0 && count < 5) l.add("Reconciliation Status: " + taken);
  if (POL.SelectedRef == 1) l.add("Jobs Only");
  if (POL.SelectedRef == 2) l.add("Non-Jobs Only");
  if (POL.SortDetail.str()[0] == 'W') l.add("Whole POs Only");
}

}  // namespace

// The blank at the cut is itself dropped. With the first blank of the window at position 95, 94
// characters are kept and the result is 97 long; with no blank there it is 103. A line of 99
// characters is returned whole.
std::string CutListLine(const std::string& line) {
  std::string s = klv::rt::clip(line);
  if (s.size() < 100) return s;
  std::size_t cut = 100;
  for (std::size_t pos = 90; pos <= 100; ++pos)  // positions from 1
    if (s[pos - 1] == ' ') {
      cut = pos - 1;
      break;
    }
  return s.substr(0, cut) + "...";
}

// RPTLIMITQ is both input and output. The file name is taken from its first row before the queue
// is freed, the family's function then reads the format from the file's global buffer into Lines,
// and the queue is refilled at the end. An empty queue or an unknown file name leaves it empty.
void BUILDAPLIMITFOOTER() {
  std::string file;
  if (RPTLIMITQ.records() > 0) file = RPTLIMITQ.at(1).RPTLINE.clipped();
  RPTLIMITQ.free();
  Lines l;
  // The names below are in upper case, so the match depends on the folded form of the name, not on
  // how the caller wrote it.
  const std::string which = FoldedValue(file);
  if (which == "APLIMITS") {
    const Long id = static_cast<Long>(APL.LimitID);
    const std::string family = APL.Report.clipped();
    if (family == "Posted Invoice Analysis") posted_invoice_analysis(l, id);
    else if (family == "Invoice Proof Listing") proof_listing(l, id);
    else if (family == "Tax Report") tax_report(l, id);
    // The user field tests are added for every APLimits format, including a family not worded
    // above, and come after the family's own lines.
    l.add(tests_line("Vendor Tests", "APLimits", id, "APVendorUD"));
    l.add(tests_line("Job Tests", "APLimits", id, "JCHeaderUD"));
  } else if (which == "GLLIMITS") {
    if (GLL.Report.clipped() == "AP Check Register") check_register(l);
    l.add(tests_line("Vendor Tests", "GLLimits", static_cast<Long>(GLL.LimitID), "APVendorUD"));
  } else if (which == "POLIMITS") {
    const Long id = static_cast<Long>(POL.LimitID);
    const std::string family = POL.Report.clipped();
    if (family == "PO Listing") po_listing(l, id);
    // The company's printing limits: only the range of numbers limits the batch.
    else if (family == "Generate POs" && POL.SelectedPONumbers == 1)
      l.add(range("Purchase Orders", POL.POFrom.clipped(), POL.POTo.clipped()));
    l.add(tests_line("Vendor Tests", "POLimits", id, "APVendorUD"));
  }
  for (const auto& s : l.out) {
    // Cleared for each line so that nothing from the previous row is carried into the new one.
    RPTLIMITQ.clear();
    RPTLIMITQ.buf.RPTLINE = s;
    RPTLIMITQ.add();
  }
}

}  // namespace klvmisc
