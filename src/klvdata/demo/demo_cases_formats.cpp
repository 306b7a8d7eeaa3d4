// The demo's saved report formats of every family: the open-as-of formats, the posted
// invoice analysis formats, the vendor lists and labels and the other reports' formats,
// with their value lists, tests and favourites.
#include "klvdata/demo/demo_cases_writer.hpp"

namespace klvdata::demo::cases {

// ---- saved report formats of every family, with value lists, tests and a favourite
// The open-as-of formats: "All" with the family's defaults (as of the current period),
// and two listings of what was open three periods back, one of them aged.
void Cases::open_as_of_formats() {
  const int current = fiscal_period(c_.today).first;
  const auto defaults = [current] {
    APL.InvoiceType = "B";
    APL.ReportFormat = "St";
    APL.InvoicePrintOrder = "P";
    APL.JobNonJob = "B";
    APL.CostCodeTo = "A";
    APL.LabelFormat = "User";
    APL.PayStatusAsOf = 1;
    APL.PayStatusOpen = 0;
    APL.PayStatusReady = 0;
    APL.PayStatusPaid = 0;
    APL.BarColor = 14155735;
    APL.RefFrom = current;
  };
  APLIMITS.clear();
  APL.Report = "Open As Of";
  APL.ReportTitle = "All";
  if (APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0 &&
      APL.Report.clipped() == "Open As Of") {
    defaults();
    must(APLIMITS.put(), APLIMITS, "save");
  }
  const int back = current > 3 ? current - 3 : 1;
  for (const bool aged : {false, true}) {
    ap_format("Open As Of", aged ? "Three Periods Back (aged)" : "Three Periods Back", "ADM", 0);
    defaults();
    APL.RefFrom = back;
    APL.RetentionInAging = aged ? 1 : 0;
    must(APLIMITS.put(), APLIMITS, "save");
  }
}

std::uint32_t Cases::ap_format(const char* report, const char* title, const char* user, int locked) {
  APLIMITS.clear();
  APL.UserID = user;
  APL.Report = report;
  APL.ReportTitle = title;
  APL.ModifyDate = c_.today - 30;
  APL.Locked = static_cast<klv::rt::Byte>(locked);
  APL.ReportFormat = "St";
  APL.Orientation = "P";
  APL.PayStatusOpen = 1;
  APL.PayStatusReady = 1;
  APL.PayStatusPaid = 1;
  must(APLIMITS.add(), APLIMITS);
  ++s_.report_formats;
  return APL.LimitID;
}

void Cases::list_row(const char* file, std::uint32_t id, const char* kind, const std::string& text,
                     std::int32_t number) {
  LIMLIST.clear();
  LL.LimitFile = file;
  LL.LimitID = static_cast<klv::rt::Long>(id);
  LL.LimitType = kind;
  LL.StringValue = text;
  LL.NumericValue = number;
  must(LIMLIST.add(), LIMLIST);
}

void Cases::favourite(const char* file, std::uint32_t id, const char* user, const char* report, const char* title) {
  MEMLIMIT.clear();
  ML.LimitID = id;
  ML.UserID = user;
  ML.LimitFile = file;
  ML.ReportName = report;
  ML.ReportTitle = title;
  must(MEMLIMIT.add(), MEMLIMIT);
}

// A posted invoice analysis format as its form makes a new one (open and ready invoices,
// invoice-date limits, posted order, vendors alphabetic), of `code`, left in the buffer.
std::uint32_t Cases::aging_format(const char* title, const char* user, const char* code) {
  const std::uint32_t id = ap_format("Posted Invoice Analysis", title, user, 0);
  APL.PayStatusPaid = 0;
  set_new_aging_format_fields(code);
  must(APLIMITS.put(), APLIMITS, "save");
  return id;
}

// One format of every report code (the standard one followed by the cash projection), and
// the project manager's own, limited to the jobs she manages when she prints it.
void Cases::posted_invoice_analysis_formats() {
  const std::pair<const char*, const char*> codes[] = {{"Open Payables and Projection", "St"},
                                                       {"Vendor Summary", "Su"},
                                                       {"Invoice Detail", "De"},
                                                       {"Aged Open Payables", "Ag"},
                                                       {"Totals Only", "To"},
                                                       {"Co-Payee Checks", "Co"}};
  for (const auto& [title, code] : codes) {
    aging_format(title, "ADM", code);
    if (std::string_view(code) == "St") {
      APL.VendorsWithNoInvoices = 1;  // "Include Cash Projection"
      APL.RetentionInApprovedAmount = 1;  // "Include Aging by Vendor"
      must(APLIMITS.put(), APLIMITS, "save");
    }
    if (std::string_view(code) == "Co") {
      APL.PayStatusPaid = 1;  // co-payee checks are paid invoices
      must(APLIMITS.put(), APLIMITS, "save");
    }
  }
  const std::uint32_t mine = aging_format("My Jobs Aged", "PMG", "Ag");
  favourite("APLimits", mine, "PMG", "A/P Posted Invoice Analysis", "My Jobs Aged");
}

// The vendor-list formats name their report (and the labels their stock), print in
// number order, both vendor types, with no insurance condition unless they say so.
void Cases::vendor_list(std::uint32_t id, const char* report, const char* stock) {
  APLIMITS.clear();
  APL.LimitID = id;
  if (APLIMITS.get(APLIMITS.KeyLimitID) != 0) return;
  APL.ReportFormat = report;
  APL.LabelFormat = stock;
  APL.PrintOrder = "I";
  APL.InvoiceType = "B";
  APL.PayStatusOpen = 0;
  APL.PayStatusReady = 0;
  APL.PayStatusPaid = 0;
}

void Cases::vendor_list_formats(std::uint32_t listed, std::uint32_t tested) {
  APLIMITS.clear();
  APL.Report = "Vendor List";
  APL.ReportTitle = "All";
  if (APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0 &&
      APL.Report.clipped() == "Vendor List") {
    vendor_list(APL.LimitID, "Na");
    must(APLIMITS.put(), APLIMITS, "save");
  }
  vendor_list(listed, "Ad");
  APL.SelectedVendors = 2;
  must(APLIMITS.put(), APLIMITS, "save");
  vendor_list(tested, "Ph");
  APL.InvoiceType = "S";
  must(APLIMITS.put(), APLIMITS, "save");
  auto add = [this](const char* title, const char* user, int locked, const char* report, const char* stock) {
    const std::uint32_t id = ap_format("Vendor List", title, user, locked);
    vendor_list(id, report, stock);
    return id;
  };
  add("Vendor Names A to M", "ADM", 0, "Na", "");
  APL.PrintOrder = "N";
  APL.SelectedVendors = 1;
  APL.NameFrom = "A";
  APL.NameTo = "M";
  must(APLIMITS.put(), APLIMITS, "save");
  add("Insurance Follow-up", "ADM", 0, "De", "");
  APL.PayStatusOpen = 1;     // workers' comp expired
  APL.PayStatusAsOf = 1;     // liability expiring
  APL.RefTo = std::string_view("30");
  APL.SelectedInvoices = 1;  // with the user-defined fields
  must(APLIMITS.put(), APLIMITS, "save");
  add("Non-Compliant Subs", "ADM", 1, "Ad", "");
  APL.InvoiceType = "S";
  APL.DuplicateAmount = 1;
  APL.SelectedCostCodes = 1;
  APL.SelectedDates = 1;
  APL.RetentionInApprovedAmount = 1;
  must(APLIMITS.put(), APLIMITS, "save");
  add("One Job's Vendors", "CLK", 0, "Ph", "");
  APL.SelectedJobs = 1;
  APL.JobFrom = c_.job;
  must(APLIMITS.put(), APLIMITS, "save");
  const std::uint32_t union_subs = add("Union Subs (Detail, Landscape)", "CLK", 0, "De", "");
  APL.Orientation = "L";
  must(APLIMITS.put(), APLIMITS, "save");
  list_row("APLimits", union_subs, "APVendorUD", "Yes", 2);
  const char* stocks[] = {"5160", "5161", "5366", "5385"};
  for (const char* stock : stocks) {
    add((std::string("Mailing Labels ") + stock).c_str(), "ADM", 0, "Ma", stock);
    APL.DuplicateNumber = 1;  // the mailing list only
    APL.Overpayments = 1;
    must(APLIMITS.put(), APLIMITS, "save");
  }
  favourite("APLimits", tested, "CLK", "A/P Vendor Listing", "Metro Union Subs");
}

void Cases::report_formats() {
  // The captions of the user-defined fields (the vendors and jobs carry their values).
  USERDEF.clear();
  USD.File = "APVendor";
  USD.U1 = kVendorCaptions[0];
  USD.U2 = kVendorCaptions[1];
  USD.U3 = kVendorCaptions[2];
  USD.U4 = kVendorCaptions[3];
  must(USERDEF.add(), USERDEF);
  USERDEF.clear();
  USD.File = "JCHeader";
  USD.U1 = kJobCaptions[0];
  USD.U2 = kJobCaptions[1];
  must(USERDEF.add(), USERDEF);

  const char* families[] = {"Vendor List",    "Invoice Proof Listing", "Posted Invoice Analysis",
                            "Open As Of",     "Subcontract Report",    "Tax Report",
                            "1099 Limits",    "Payment Selection",     "Lien Waivers"};
  std::uint32_t first = 0;
  for (const char* f : families) {
    const std::uint32_t id = ap_format(f, "All", "ADM", 0);
    if (!first) first = id;
  }
  // The 1099 options row as the 1099 desk makes it: its title, the forms' print heights,
  // the order by name, and the company's tax state with the company's number for that
  // state as the payer's (not the report code the other families' formats take).
  APLIMITS.clear();
  APL.Report = "1099 Limits";
  if (APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0 &&
      APL.Report.clipped() == "1099 Limits") {
    APL.ReportTitle = "Limit for Printing 1099s";
    APL.LabelFormat = "Normal";  // the print heights of the forms
    APL.JobFrom = "Normal";
    APL.JobTo = "Normal";
    APL.NameTo = "Normal";
    APL.InvoicePrintOrder = "A";
    APL.ReportFormat = "";
    SYSTEMS.clear();
    if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0 && !SYS.TaxState.clipped().empty()) {
      APL.ReportFormat = SYS.TaxState.str();
      PRSTATE.clear();
      PRS.StateID = SYS.TaxState.str();
      if (PRSTATE.get(PRSTATE.KeyStateID) == 0) APL.NameFrom = PRS.CompanyStateID.str();
    }
    must(APLIMITS.put(), APLIMITS, "save");
  }
  // The lien waiver forms: conditional ones built in (style 1), the unconditional progress
  // waiver in its second built-in style, the unconditional final on the sample layout.
  APLIMITS.clear();
  APL.Report = "Lien Waivers";
  if (APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0 &&
      APL.Report.clipped() == "Lien Waivers") {
    APL.PayStatusOpen = 1;   // conditional progress
    APL.PayStatusPaid = 1;   // conditional final
    APL.PayStatusReady = 2;  // unconditional progress
    APL.PayStatusAsOf = 3;   // unconditional final
    APL.LienUFFilename = "forms\\Conditional Progress Waiver.klf";
    must(APLIMITS.put(), APLIMITS, "save");
  }
  open_as_of_formats();
  APLIMITS.clear();
  APL.Report = "Invoice Proof Listing";
  APL.ReportTitle = "All";
  if (APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0) {
    APL.NonJob = 1;
    APL.InvoiceType = "B";
    APL.PrintOrder = "E";
    must(APLIMITS.put(), APLIMITS, "save");
  }
  // Vendor list formats: a list of vendors, user-defined tests, one locked.
  const std::uint32_t listed = ap_format("Vendor List", "Selected Suppliers", "ADM", 0);
  APL.SelectedVendors = 1;
  must(APLIMITS.put(), APLIMITS, "save");
  list_row("APLimits", listed, "VendorID", "", static_cast<std::int32_t>(supplier_));
  list_row("APLimits", listed, "VendorID", "", static_cast<std::int32_t>(supplier2_));
  const std::uint32_t tested = ap_format("Vendor List", "Metro Union Subs", "CLK", 0);
  list_row("APLimits", tested, "APVendorUD", "Metro", 1);
  list_row("APLimits", tested, "APVendorUD", "Yes", 2);
  vendor_list_formats(listed, tested);
  const std::uint32_t locked = ap_format("Posted Invoice Analysis", "Month End (locked)", "ADM", 1);
  // Subcontract report of two jobs; job user-defined test.
  const std::uint32_t jobs = ap_format("Subcontract Report", "Shop Expansion and Public Jobs", "ADM", 0);
  APL.SelectedJobs = 1;
  must(APLIMITS.put(), APLIMITS, "save");
  list_row("APLimits", jobs, "JobID", "900001", 0);
  list_row("APLimits", jobs, "JobID", c_.job, 0);
  list_row("APLimits", jobs, "JCHeaderUD", "Public", 1);
  favourite("APLimits", first, "ADM", "A/P Vendor Listing", "All");
  favourite("APLimits", locked, "ADM", "A/P Posted Invoice Analysis", "Month End (locked)");
  posted_invoice_analysis_formats();

  // Proof listing formats: the older layout, codes only with every warning, one locked
  // by the clerk. Every proof format lists invoices without a job, of both types.
  struct ProofFormat {
    const char* title;
    const char* user;
    int locked, legacy, simplified, warnings;
    const char* order;
  };
  const ProofFormat proofs[] = {{"Older Layout", "ADM", 0, 1, 0, 0, "E"},
                                {"Codes and Warnings", "ADM", 0, 0, 1, 1, "V"},
                                {"Clerk's Weekly (locked)", "CLK", 1, 0, 0, 1, "E"}};
  // The sales tax report's format for all lists every state; a detail format by vendor;
  // GST/PST formats, one locked by the clerk.
  APLIMITS.clear();
  APL.Report = "Tax Report";
  APL.ReportTitle = "All";
  if (APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0) {
    APL.LabelFormat = "All States";
    APL.ReportFormat = "S";
    APL.PrintOrder = "d";
    APL.InvoiceType = "A";
    APL.BarColor = 14155735;
    must(APLIMITS.put(), APLIMITS, "save");
  }
  ap_format("Tax Report", "Detail by Vendor", "ADM", 0);
  APL.LabelFormat = "All States";
  APL.ReportFormat = "D";
  APL.PrintOrder = "v";
  APL.InvoiceType = "A";
  APL.ColorBars = 1;
  APL.BarColor = 14155735;
  must(APLIMITS.put(), APLIMITS, "save");
  for (const ProofFormat& p : {ProofFormat{"All Provinces", "ADM", 0, 0, 0, 0, ""},
                               ProofFormat{"Clerk's Quarter (locked)", "CLK", 1, 0, 0, 0, ""}}) {
    ap_format("GSTPST", p.title, p.user, p.locked);
    APL.BarColor = 14155735;
    must(APLIMITS.put(), APLIMITS, "save");
  }
  for (const ProofFormat& p : proofs) {
    ap_format("Invoice Proof Listing", p.title, p.user, p.locked);
    APL.SeparateByJob = static_cast<klv::rt::Byte>(p.legacy);
    APL.PayStatusUnposted = static_cast<klv::rt::Byte>(p.simplified);
    APL.Overpayments = APL.DuplicateNumber = APL.DuplicateAmount = static_cast<klv::rt::Byte>(p.warnings);
    APL.PrintOrder = p.order;
    must(APLIMITS.put(), APLIMITS, "save");
  }

  // Check register formats.
  GLLIMITS.clear();
  GLL.UserID = "ADM";
  GLL.Report = "AP Check Register";
  GLL.ReportTitle = "All Checks";
  GLL.ModifyDate = c_.today - 30;
  GLL.AccountFrom = kChecking;
  GLL.Orientation = "P";
  must(GLLIMITS.add(), GLLIMITS);
  const std::uint32_t register_all = GLL.LimitID;
  GLLIMITS.clear();
  GLL.UserID = "ADM";
  GLL.Report = "AP Check Register";
  GLL.ReportTitle = "Operating Account (locked)";
  GLL.ModifyDate = c_.today - 30;
  GLL.AccountFrom = kChecking;
  GLL.Locked = 1;
  GLL.Orientation = "L";
  GLL.ColorBars = 1;
  GLL.BarColor = 0xF0F0F0;
  must(GLLIMITS.add(), GLLIMITS);
  s_.report_formats += 2;
  favourite("GLLimits", register_all, "CLK", "A/P Check Register", "All Checks");

  // Purchase order listing formats and the company's printing limits.
  const std::pair<const char*, const char*> po[] = {{"PO Listing", "Open Orders"}, {"PO Listing", "Shop Expansion Orders"},
                                                    {"Generate POs", "Generate POs"}};
  for (const auto& [report, title] : po) {
    POLIMITS.clear();
    POL.UserID = "ADM";
    POL.Report = report;
    POL.ReportTitle = title;
    POL.ModifyDate = c_.today - 30;
    POL.Unreconciled = 1;
    POL.PartiallyReconciled = 1;
    POL.Orientation = "P";
    if (std::string(title) == "Shop Expansion Orders") POL.SelectedJobs = 1;
    must(POLIMITS.add(), POLIMITS);
    ++s_.report_formats;
    if (std::string(title) == "Shop Expansion Orders") {
      list_row("POLimits", POL.LimitID, "JobID", "900001", 0);
      list_row("POLimits", POL.LimitID, "VendorID", "", static_cast<std::int32_t>(supplier_));
      favourite("POLimits", POL.LimitID, "ADM", "Purchase Order Listing", title);
    }
  }

  // Import sources, and the check export of the payroll account: enabled, but its file
  // not named yet (a check run from that account asks; the operating account has none).
  struct Import {
    const char* report;
    const char* title;
    const char* name_from;
    const char* name_to;
    const char* format;
  };
  const Import imports[] = {{"AP Invoice Import", "*Invoices Exported from Kelvora", "", "", "C"},
                            {"PO Import", "*Purchase Orders Exported from Kelvora", "", "", "C"},
                            {"AP Check Export", "AP Check Export", "1020", "", "A"}};
  for (const Import& i : imports) {
    JCLIMITS.clear();
    JCL.Report = i.report;
    JCL.ReportTitle = i.title;
    JCL.PrintOrder = "C";
    JCL.NameFrom = i.name_from;  // the check export: the account
    JCL.NameTo = i.name_to;      // the check export: the export file
    JCL.FormatCode = i.format;
    if (std::string(i.report) == "AP Check Export") JCL.TypeB = 1;  // the check export: enabled
    must(JCLIMITS.add(), JCLIMITS);
    ++s_.report_formats;
  }

  // A user whose reports print in Courier New 10.
  USERFILE.clear();
  USR.UserID = "RPT";
  USR.FirstName = "Casey";
  USR.LastName = "Brennan";
  USR.UserName = "Casey Brennan";
  USR.EmailAddress = "Casey.Brennan@example.com";
  USR.EmailMethod = "SMTP";
  USR.AccessFlags = "01111111111111111111";  // not an administrator (as the clerk)
  USR.VendorTabRights = "1111111111";
  USR.JobAccessCode = "A";
  USR.ReportFontName = "Courier New";
  USR.ReportFontSize = 10;
  USR.MayPrintLienWaivers = 1;
  const PasswordHash h = hash_password(c_.user_password, c_.password_iterations);
  USR.PasswordHash = h.hash;
  USR.PasswordSalt = h.salt;
  USR.PasswordIterations = h.iterations;
  must(USERFILE.add(), USERFILE);
}

}  // namespace klvdata::demo::cases
