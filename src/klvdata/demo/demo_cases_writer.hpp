#pragma once
// The writer of the demo company's particular cases (write_demo_cases and
// write_late_demo_cases, demo_cases.hpp), shared by the files that hold them, one for each
// kind of case: demo_cases.cpp (the order they are written in, settings, jobs, ledger rows
// and attachments), demo_cases_batches.cpp (unposted batches), demo_cases_formats.cpp
// (saved report formats), demo_cases_orders.cpp (purchase orders, receipts, reconciliations
// and commitments), demo_cases_posted.cpp (posted and paid invoices of the late cases) and
// demo_cases_vendors.cpp (vendors). Internal to the demo generator.
#include "klvdata/demo/demo_cases.hpp"
#include "klvdata/demo/demo_aging_formats.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/demo/demo_imports.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APTEMP.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARINV.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/ARTCODE.hpp"
#include "klvdata/files/DROPLIST.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INITEM.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/INSERIAL.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/MEMLIMIT.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/files/PRSTATE.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERDEF.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"

namespace klvdata::demo::cases {

using Cents = std::int64_t;
using klv::rt::Date;

void must(int rc, klv::db::File& f, const char* what = "add a row to");
klv::rt::Decimal<31, 15> money(Cents c);
// A small real PDF document of one page with a line of text.
std::string small_pdf(const std::string& text);
// A real PNG picture of 1 x 1 pixel (grey).
std::string small_png();
// Writes a new file (never through a link: the folder is the new company's own).
void write_file(const std::filesystem::path& path, const std::string& bytes);

inline constexpr const char* kPayable = "2000";
inline constexpr const char* kRetention = "2010";
inline constexpr const char* kChecking = "1010";
inline constexpr const char* kCard = "2100";
inline constexpr const char* kCaseJob = "900001";  // the job of the cases' invoices (its budget lines are the cases')

// The user-defined fields: captions, and the values the bulk's vendors and jobs carry.
inline constexpr std::array<const char*, 4> kVendorCaptions{"Region", "Union Shop", "Minority Owned", "Prequalified"};
inline constexpr std::array<const char*, 2> kJobCaptions{"Project Type", "Owner Type"};
inline constexpr std::array<const char*, 3> kRegions{"Metro", "North", "South"};

// The highest id of a file by its key (0 when it is empty); the last row is left in the
// file's buffer.
template <class F, class K, class Get>
std::int64_t highest(F& file, K& key, Get get) {
  file.clear();
  if (file.set(key) != 0 || file.previous() != 0) return 0;
  return get();
}

class Cases {
public:
  explicit Cases(const CaseContext& c) : c_(c), invoice_id_(c.next_invoice_id), detail_id_(c.next_detail_id) {
    sub_ = c.subcontractors.empty() ? (c.suppliers.empty() ? 1 : c.suppliers[0]) : c.subcontractors[0];
    sub2_ = c.subcontractors.size() > 1 ? c.subcontractors[1] : sub_;
    supplier_ = c.suppliers.empty() ? sub_ : c.suppliers[0];
    supplier2_ = c.suppliers.size() > 1 ? c.suppliers[1] : supplier_;
  }

  CaseSummary run();
  CaseSummary late();

private:
  void purchase_order_cases();
  void receiving_cases();
  void reconciliation_cases();
  void commitment_cases();
  void commit(const std::string& job, const std::string& code, klv::rt::Long codid, Cents amount);
  std::uint32_t case_vendor(const char* name, const char* address, const char* city, const char* state, const char* zip,
                            const char* country, const char* phone);

  // ---- vendors the listings and labels show at their fullest: employees named "Last;First"
  // (the labels turn them round), phone extensions, fax, e-mail, web sites and contacts,
  // a blank second address line beside a filled one, ZIP+4 codes (postal codes in Canada),
  // all on the mailing list, and excess liability and auto certificates expired, expiring
  // today and expiring within a month (beside workers' comp and liability ones), so each
  // insurance condition of the vendor-list formats finds someone. Numbered by hand after
  // every other vendor, so that no vendor before them moves.
  struct ListingVendor {
    const char* name;
    char type;  // 'E' employee, 'S' subcontractor, 'V' vendor
    const char* address;
    const char* address2;
    const char* zip;       // ZIP+4
    const char* postal;    // the same in Canada
    const char* phone;
    const char* extension;
    const char* fax;
    const char* email;
    const char* web;
    const char* contact;
    // Certificates: days from today they expire, or none.
    std::optional<int> wcomp, liability, excess, autos;
    const char* compliance;  // of the excess and auto certificates
  };
  void listing_vendors();
  void proof_batch_cases();
  static bool case_job(const std::string& job) { return job == "900001" || job == "900002" || job == "900003"; }

  static bool retention_entered(const std::string& job, const std::string& code);

  // ---- paid taxed invoices of vendors in no state and overseas (the sales tax report's
  // groups beside the bulk's states): posted and paid by the company card
  struct PaidLine {
    std::string job, code;
    const char* description;
    std::int64_t quantity;
    const char* unit;
    Cents amount;
  };
  void taxed_paid_invoices();

  // ---- the 1099 year-end's payees, paid this year by the company card without tax: one of
  // each 1099 type, a "Last;First" name with an SSN-form id, a DBA name, ZIP+4, one a cent
  // below the company's 1099 minimum and one with a foreign address. Numbered by hand after
  // the highest vendor, so that the demo's other ids stay as they were.
  struct Payee1099 {
    const char *name, *address, *city, *state, *zip, *country, *federal_id;
    int type, box;
    const char* dba;
    const char* invoice;
    Cents amount;
  };
  void payees_1099();
  void cash_projection_cases();
  void open_invoice(std::uint32_t vendor, const char* number, int due_in, const PaidLine& l);
  void paid_invoice(std::uint32_t vendor, const char* number, int days_ago, const std::vector<PaidLine>& lines,
                    bool taxed = true);
  static std::pair<int, std::string> fiscal_period(Date date);
  void settings();
  void jobs();

  // ---- unposted batches of the cases
  struct LineDef {
    const char* type;  // "Job", "G/L Account", "Equipment", "Inventory"
    const char* account;
    const char* code;  // entry mask of a job line
    const char* description;
    Cents amount;
    Cents tax = 0, use_tax = 0;
    const char* equipment = "";
    const char* category = "";
    const char* item = "";
    std::int64_t quantity = 1;  // whole units
    const char* unit = "";
    bool change_order = false;  // charged to the case job's change order
    const char* job = nullptr;     // a job line's job, when not the case job
    const char* serial = nullptr;  // an inventory line's serial number (a new INSERIAL row)
  };
  struct InvoiceDef {
    std::uint32_t vendor;
    const char* type;  // "T", "S"
    const char* number;
    int days_ago;
    std::vector<LineDef> lines;
    int prepaid = 0;  // 1 hand check, 2 credit card
    const char* check = "";
    int checks_printed = 0;
    std::uint32_t billing = 0;  // APIB:UPBINVOICEID
    const char* note = nullptr;
    // A subcontract invoice billing a commitment of its own, one commitment line per line,
    // linked line by line as the commitment invoice form saves it.
    const char* commitment = nullptr;
    const char* hold = nullptr;  // payment held, with this reason ("" holds without one)
    Cents backcharge = 0;        // a subcontract invoice's backcharge to the backcharge account
    std::uint32_t remit_to = 0;  // the vendor's remit-to address (ARSHIPTO)
    // A retention payment: the posted invoice whose retention every line releases, and
    // the job and cost code of its subcontract.
    klv::rt::Long releases = 0;
    std::string release_job{}, release_code{};
  };

  std::vector<klv::rt::Long> commitment_lines(const InvoiceDef& def);
  void batch(const char* description, const char* user, int secure, bool repeating, const std::vector<InvoiceDef>& invoices);
  void invoice(int batch, const InvoiceDef& def);

  // The sales tax of a taxable line (GST in Canada), half away from zero.
  Cents tax(Cents amount) const { return (amount * (c_.canada ? 500 : 725) * 2 / 10000 + 1) / 2; }

  void batches();
  void vendor_rows();
  void open_as_of_formats();
  std::uint32_t ap_format(const char* report, const char* title, const char* user, int locked);
  void list_row(const char* file, std::uint32_t id, const char* kind, const std::string& text, std::int32_t number);
  void favourite(const char* file, std::uint32_t id, const char* user, const char* report, const char* title);
  std::uint32_t aging_format(const char* title, const char* user, const char* code);
  void posted_invoice_analysis_formats();
  void vendor_list(std::uint32_t id, const char* report, const char* stock = "");
  void vendor_list_formats(std::uint32_t listed, std::uint32_t tested);
  void report_formats();
  void ledger_rows();
  void attachments();

  const CaseContext& c_;
  std::uint32_t invoice_id_, detail_id_;
  std::uint32_t sub_ = 1, sub2_ = 1, supplier_ = 1, supplier2_ = 1;
  std::uint32_t shares_ = 0;
  std::uint32_t change_order_line_ = 0;
  std::string posted_again_;  // the number of the posted invoice entered again in the proof batch
  std::string over_job_, over_code_;  // the subcontract budget line billed over its budget
  std::uint32_t over_vendor_ = 0;
  Cents over_amount_ = 0;
  CaseSummary s_;
};

}  // namespace klvdata::demo::cases
