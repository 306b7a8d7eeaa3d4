// The demo company's variants of the posted invoice analysis formats: each a saved format as
// the format form stores it, with its list rows, written after every other saved format of the
// demo (see demo_aging_formats.hpp).
#include "klvdata/demo/demo_aging_formats.hpp"
#include "klvdata/demo/demo_reads.hpp"

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/LIMLIST.hpp"

namespace klvdata::demo {

namespace aging_format_variants {  // named: the library is built as one unit with the other demo sources

void must(int rc, klv::db::File& f, const char* what = "add a row to") {
  if (rc != 0) throw std::runtime_error(std::string("Demo company: cannot ") + what + " " + f.label() + ": " + f.error());
}

class Writer {
 public:
  explicit Writer(klv::rt::Date today) : today_(today) {}

  std::int64_t run() {
    // Open and ready posted invoices on a job, for the job and account lists.
    std::set<std::string> jobs;
    std::map<std::string, std::string> accountOfJob;
    // Only the three fields looked at are read.
    read_fields(APINV, nullptr, {"PayStatusFlag", "JobID", "APAccount"}, [&] {
      const std::string status = API.PayStatusFlag.clipped();
      const std::string job = API.JobID.clipped();
      if (job.empty() || (status != "O" && status != "U" && status != "R")) return true;
      jobs.insert(job);
      if (!accountOfJob.count(job)) accountOfJob[job] = API.APAccount.clipped();
      return true;
    });

    // Invoices due 31 to 60 days ago.
    format(AgedFrom3160Title, "Ag");
    APL.SelectedDates = 1;
    APL.DateLimitType = "D";
    APL.LabelFormat = "31-60";
    APL.DateFrom = today_ - 60;
    APL.DateTo = today_ - 31;
    save();

    // Fully paid invoices with a payment in the last days.
    format(PaidByDateTitle, "De");
    APL.PayStatusOpen = 0;
    APL.PayStatusReady = 0;
    APL.PayStatusPaid = 1;
    APL.SelectedDates = 1;
    APL.DateLimitType = "P";
    APL.DateFrom = today_ - PaidDaysBack;
    APL.DateTo = today_;
    save();

    // The first vendors by number: from 100 on, each row is tested against the list.
    const std::uint32_t listed = format(HundredTwentyVendorsTitle, "Ag");
    APL.SelectedVendors = 2;
    save();
    int n = 0;
    for (APVENDOR.set(APVENDOR.KeyVendorID); n < ListedVendors && APVENDOR.next() == 0; ++n)
      list_row(listed, "VendorID", "", static_cast<std::int32_t>(APV.VendorID));

    // Two jobs and the payable account of the first.
    const std::uint32_t two = format(TwoJobsTitle, "Ag");
    APL.SelectedJobs = 2;
    APL.DuplicateNumber = 2;
    save();
    int j = 0;
    for (auto it = jobs.begin(); it != jobs.end() && j < 2; ++it, ++j) list_row(two, "JobID", *it, 0);
    if (!jobs.empty()) list_row(two, "APAccounts", accountOfJob[*jobs.begin()], 0);

    // Vendors marked as union shops (the second user-defined field).
    const std::uint32_t union_subs = format(UnionSubsAgedTitle, "Ag");
    list_row(union_subs, "APVendorUD", "Yes", 2);

    format(InsuranceTitle, "Ag");
    APL.PrintOrder = "S";
    APL.SelectedInvoices = 1;  // "Include Insurance Information"
    save();

    format(LandscapeBarsTitle, "De");
    APL.Orientation = "L";
    APL.ColorBars = 1;
    save();

    format(StandardByJobTitle, "St");
    APL.SeparateByJob = 1;
    save();
    return count_;
  }

 private:
  klv::rt::Date today_;
  std::int64_t count_ = 0;

  // A format of `code` as the form makes a new one (open and ready invoices, invoice-date
  // limits, posted order, both vendor types, vendors alphabetic), left in the buffer.
  std::uint32_t format(const char* title, const char* code) {
    APLIMITS.clear();
    APL.UserID = "ADM";
    APL.Report = "Posted Invoice Analysis";
    APL.ReportTitle = title;
    APL.ModifyDate = today_ - 30;
    APL.Orientation = "P";
    APL.PayStatusOpen = 1;
    APL.PayStatusReady = 1;
    set_new_aging_format_fields(code);
    must(APLIMITS.add(), APLIMITS);
    ++count_;
    return APL.LimitID;
  }
  static void save() { must(APLIMITS.put(), APLIMITS, "save"); }
  static void list_row(std::uint32_t id, const char* kind, const std::string& text, std::int32_t number) {
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = static_cast<klv::rt::Long>(id);
    LL.LimitType = kind;
    LL.StringValue = text;
    LL.NumericValue = number;
    must(LIMLIST.add(), LIMLIST);
  }
};

}  // namespace aging_format_variants

void set_new_aging_format_fields(const char* code) {
  APL.ReportFormat = code;
  APL.InvoiceType = "B";
  APL.DateLimitType = "I";
  APL.InvoicePrintOrder = "P";
  APL.JobNonJob = "B";
  APL.CostCodeTo = "A";
  APL.LabelFormat = "User";
  APL.PrintOrder = "B";
  APL.BarColor = 14155735;
}

std::int64_t write_demo_aging_formats(klv::rt::Date today) { return aging_format_variants::Writer(today).run(); }

}  // namespace klvdata::demo
