// The demo company generator.
//
// Everything is drawn from one seeded generator of our own (so that the same seed gives the
// same company with any standard library) and kept consistent as it is written:
// - an invoice's amount is the sum of its lines, its tax the sum of their tax;
// - its posted payments add up to its payments, discount and retention paid, and never
//   exceed what is due; the pay status is 'P' exactly when nothing remains;
// - each payment's shares on the invoice lines add up to the cash it paid;
// - every invoice, payment, purchase order and contact names an existing vendor, every job
//   line an existing budget line (job, cost code and type);
// - a budget line's cost to date is the sum of the posted lines charged to it, its
//   committed cost the sum of what open purchase order lines commit to it;
// - a vendor's current balance and paid this year / last year follow its invoices and
//   payments, and its yearly amounts paid (APHIST) are its posted payments summed by the
//   calendar year they were paid in, as the payment-history recalculation sums them;
// - each checking account's next check number follows its last check;
// - a vendor's default remit-to address is one of its own remit-to rows.
// Ids are set here rather than left to automatic numbering, so that unposted invoices and
// lines never share an id with posted ones.
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/demo/demo_aging.hpp"
#include "klvdata/demo/demo_aging_formats.hpp"
#include "klvdata/demo/demo_cases.hpp"
#include "klvdata/demo/demo_jobcost.hpp"
#include "klvdata/demo/demo_po_imports.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/CONTACT.hpp"
#include "klvdata/demo/demo_ledgers.hpp"
#include "klvdata/files/CONTROL.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/GLBANK.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/JCCODE.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PHONE.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/PRSTATE.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/backend.hpp"
#include "platform/db/bulk.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"

namespace klvdata::demo {
namespace {

using klv::rt::Date;
using Cents = std::int64_t;

// ---------------------------------------------------------------- randomness

class Rng {
public:
  explicit Rng(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
  std::uint64_t next() {  // splitmix64
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  std::int64_t below(std::int64_t n) { return n <= 1 ? 0 : static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(n)); }
  std::int64_t between(std::int64_t lo, std::int64_t hi) { return lo + below(hi - lo + 1); }
  bool chance(int percent) { return below(100) < percent; }
  template <class T, std::size_t N>
  const T& pick(const std::array<T, N>& a) { return a[static_cast<std::size_t>(below(N))]; }

private:
  std::uint64_t s_;
};

// ---------------------------------------------------------------- word lists

constexpr std::array<const char*, 40> kNameParts{
    "Cascade", "Northgate", "Summit", "Redwood", "Ironside", "Bayview", "Granite", "Pioneer", "Lakeshore", "Keystone",
    "Silverline", "Timberland", "Harbor", "Frontier", "Westfield", "Clearwater", "Blue Ridge", "Evergreen", "Stonebridge", "Valley",
    "Prairie", "Copper Creek", "Highland", "Riverbend", "Oakmont", "Sterling", "Canyon", "Meridian", "Liberty", "Crestview",
    "Maple", "Eastside", "Tri-County", "Coastal", "Allied", "Premier", "Benson", "Delgado", "Okafor", "Lindqvist"};

struct Trade {
  const char* name;
  const char* code;   // cost code this trade is charged to
  bool subcontract;   // a subcontractor's trade
};
constexpr std::array<Trade, 18> kTrades{{
    {"Concrete", "03300", true},      {"Electric", "16100", true},    {"Plumbing", "15400", true},
    {"Mechanical", "15700", true},    {"Drywall", "09250", true},      {"Roofing", "07500", true},
    {"Masonry", "04200", true},       {"Excavating", "02200", true},   {"Painting", "09900", true},
    {"Steel Erectors", "05100", true}, {"Lumber", "06100", false},     {"Building Supply", "06100", false},
    {"Ready Mix", "03300", false},    {"Equipment Rental", "01500", false}, {"Hardware", "01000", false},
    {"Glass", "08800", false},        {"Fuel & Lube", "01500", false}, {"Door & Frame", "08100", false},
}};
constexpr std::array<const char*, 5> kSuffixes{" Co.", ", Inc.", " LLC", " & Sons", " Supply"};

struct CostCodeDef {
  const char* code;
  const char* description;
};
constexpr std::array<CostCodeDef, 20> kCostCodes{{
    {"01000", "General Conditions"}, {"01500", "Temporary Facilities"}, {"02200", "Earthwork"},
    {"03300", "Cast-in-Place Concrete"}, {"04200", "Unit Masonry"}, {"05100", "Structural Steel"},
    {"06100", "Rough Carpentry"}, {"07200", "Insulation"}, {"07500", "Roofing"}, {"08100", "Doors and Frames"},
    {"08800", "Glazing"}, {"09250", "Gypsum Board"}, {"09650", "Resilient Flooring"}, {"09900", "Painting"},
    {"10800", "Toilet Accessories"}, {"15400", "Plumbing"}, {"15700", "HVAC"}, {"16100", "Electrical"},
    {"16700", "Communications"}, {"02900", "Landscaping"},
}};

struct Place {
  const char* city;
  const char* state;
  const char* zip;
};
constexpr std::array<Place, 12> kPlaces{{
    {"Portland", "OR", "97205"}, {"Beaverton", "OR", "97005"}, {"Vancouver", "WA", "98660"},
    {"Salem", "OR", "97301"},    {"Tacoma", "WA", "98402"},    {"Eugene", "OR", "97401"},
    {"Hillsboro", "OR", "97123"}, {"Gresham", "OR", "97030"},  {"Olympia", "WA", "98501"},
    {"Bend", "OR", "97701"},     {"Medford", "OR", "97501"},   {"Spokane", "WA", "99201"},
}};
// The Canadian demo's places (the same number: the draws are the same).
constexpr std::array<Place, 12> kPlacesCanada{{
    {"Vancouver", "BC", "V6B 1A1"}, {"Burnaby", "BC", "V5C 2Z7"},  {"Surrey", "BC", "V3T 4H8"},
    {"Victoria", "BC", "V8W 1P6"},  {"Kelowna", "BC", "V1Y 6H2"},  {"Calgary", "AB", "T2P 2M5"},
    {"Edmonton", "AB", "T5J 0N3"},  {"Red Deer", "AB", "T4N 1X5"}, {"Toronto", "ON", "M5H 2N2"},
    {"Ottawa", "ON", "K1P 1J1"},    {"Winnipeg", "MB", "R3C 4T3"}, {"Regina", "SK", "S4P 3Y2"},
}};
constexpr std::array<const char*, 12> kStreets{"Main St", "Industrial Way", "Commerce Dr", "Oak Ave", "Columbia Blvd",
                                               "Airport Rd", "Front St", "Market St", "Division St", "Cedar Ln",
                                               "Burnside St", "Harbor Dr"};
constexpr std::array<const char*, 16> kFirstNames{"Maria", "James", "Aiyana", "Robert", "Linh", "David", "Sofia", "Michael",
                                                  "Priya", "Daniel", "Grace", "Omar", "Hannah", "Luis", "Chen", "Erik"};
constexpr std::array<const char*, 16> kLastNames{"Garcia", "Smith", "Nguyen", "Johnson", "Patel", "Brown", "Kim", "Miller",
                                                 "Okafor", "Davis", "Larsen", "Haddad", "Wilson", "Moreno", "Zhang", "Olsen"};
constexpr std::array<const char*, 6> kCarriers{"Liberty Mutual", "Travelers", "SAIF Corporation", "Zurich", "The Hartford",
                                               "Chubb"};
struct NoteText {
  const char* heading;  // up to 20 characters
  const char* text;
};
constexpr std::array<NoteText, 8> kNotes{{
    {"Credit terms", "Asked for 2% 10 terms on orders over $5,000; they will review after the next quarter."},
    {"Lien releases", "Conditional releases come with each progress billing, unconditional ones after the check clears."},
    {"Statements", "Send statements to the accounts receivable desk, not the sales office."},
    {"Insurance", "Certificate renewal requested; the new certificate is promised before the policy runs out."},
    {"Pricing", "Price list updated; quoted prices are held for 30 days from the quote."},
    {"Billing", "Invoices must show our purchase order number or they are returned unpaid."},
    {"W-9", "W-9 received and filed; tax id confirmed by phone."},
    {"Deliveries", "Job site deliveries before 2 pm only; call the yard a day ahead."},
}};
constexpr std::array<const char*, 5> kPhoneTypes{"Fax", "Cell", "Billing", "Dispatch", "Toll Free"};
constexpr std::array<const char*, 10> kJobKinds{"Medical Office Building", "Elementary School Addition", "Fire Station",
                                                "Apartments", "Distribution Center", "Library Remodel", "Parking Structure",
                                                "Retail Center", "Water Treatment Plant", "Community Center"};

// ---------------------------------------------------------------- helpers

void cents(klv::rt::Decimal<15, 2>& d, Cents c) { d.set_units(c); }
void cents(klv::rt::Decimal<17, 2>& d, Cents c) { d.set_units(c); }

std::string fmt_int(std::int64_t n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(n));
  return buf;
}

std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// Rounds a share of an amount: amount * part / whole, half away from zero.
Cents share(Cents amount, Cents part, Cents whole) {
  if (whole == 0) return 0;
  __int128 p = static_cast<__int128>(amount) * part * 2 / whole;
  return static_cast<Cents>((p + (p >= 0 ? 1 : -1)) / 2);
}

void must(int rc, klv::db::File& f, const char* what) {
  if (rc != 0) throw std::runtime_error(std::string("Demo company: cannot ") + what + " " + f.label() + ": " + f.error());
}

// Writes rows in transactions of a few thousand rows (in bulk: klv::db::BulkAdd).
class Writer {
public:
  explicit Writer(std::vector<klv::db::File*> files) : files_(std::move(files)) { begin(); }
  ~Writer() {
    if (klv::db::in_transaction()) klv::db::rollback();
  }
  void add(klv::db::File& f) {
    if (bulk_.add(f) != 0) throw std::runtime_error("Demo company: cannot add a row to " + f.label() + ": " + klv::db::error());
    if (++rows_ >= kRowsPerTransaction) {
      finish();
      begin();
    }
  }
  void finish() {
    if (bulk_.flush() != 0) throw std::runtime_error("Demo company: cannot add the rows: " + klv::db::error());
    if (klv::db::in_transaction() && klv::db::commit() != 0)
      throw std::runtime_error("Demo company: cannot commit: " + klv::db::error());
    rows_ = 0;
  }

private:
  static constexpr int kRowsPerTransaction = 20000;
  // On the server the rows go with COPY, many a statement (sent before each commit).
  klv::db::BulkAdd bulk_;
  void begin() {
    int (*open_transaction)(double, const std::vector<klv::db::File*>&) = klv::db::logout;
    if (open_transaction(30, files_) != 0) throw std::runtime_error("Demo company: no transaction: " + klv::db::error());
  }
  std::vector<klv::db::File*> files_;
  int rows_ = 0;
};

// The indexes of the big tables are dropped while their rows are loaded and built again
// once they are all in: rows appended to a table without indexes fill each page once,
// where every transaction of a loaded table with its indexes rewrites the index pages its
// rows fall on (the company's size many times over). A rebuilt index is the very
// statement the data layer made it with, so the next opening finds it as defined.
// Nothing may read these tables by a key in between (the generator keeps what it needs
// in memory). Only for the embedded engine: another engine keeps its indexes.
class DeferredIndexes {
public:
  void drop(const std::vector<klv::db::File*>& files) {
    try {
      klv::db::Connection& conn = klv::db::connection();
      for (klv::db::File* f : files) f->records();  // each table checked against its definition first
      // One transaction for all the schema changes (each alone would be a commit of its own).
      conn.begin(30000);
      try {
        for (klv::db::File* f : files) {
          klv::db::Statement& st = conn.prepare(
              "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL");
          st.reset();
          st.bind_text(1, f->table());
          std::vector<std::pair<std::string, std::string>> found;
          while (st.step()) found.emplace_back(std::string(st.column_text(0)), std::string(st.column_text(1)));
          st.reset();
          for (auto& [name, sql] : found) {
            conn.exec("DROP INDEX " + conn.dialect().quote(name));
            dropped_.push_back(std::move(sql));
          }
        }
        conn.commit();
      } catch (...) {
        conn.rollback();  // the indexes as they were
        dropped_.clear();
        throw;
      }
    } catch (const klv::db::DbError&) {
      // Not the embedded engine, or a failure: the rows are loaded with the indexes.
    }
  }
  void rebuild() {
    if (dropped_.empty()) return;
    klv::db::Connection& conn = klv::db::connection();
    std::vector<std::string> sqls;
    sqls.swap(dropped_);
    conn.begin(30000);
    try {
      for (const std::string& sql : sqls) conn.exec(sql);
      conn.commit();
    } catch (...) {
      conn.rollback();
      throw;
    }
  }
  ~DeferredIndexes() {
    try {
      rebuild();
    } catch (const klv::db::DbError&) {  // the company is being given up
    }
  }

private:
  std::vector<std::string> dropped_;
};

// ---------------------------------------------------------------- the company in memory

struct Vendor {
  std::uint32_t id = 0;
  std::string name;
  char type = 'V';           // 'V' vendor, 'S' subcontractor
  int trade = 0;
  int due_days = 30;
  int discount_rate = 0;     // hundredths of a percent
  int discount_days = 0;
  bool active = true;
  Cents balance = 0, paid_this_year = 0, paid_last_year = 0;
  std::vector<std::pair<int, Cents>> paid_by_year;  // (calendar year, cash paid), years ascending
  int invoice_count = 0;
  void add_paid(int year, Cents cash) {
    auto it = paid_by_year.begin();
    while (it != paid_by_year.end() && it->first < year) ++it;
    if (it != paid_by_year.end() && it->first == year) it->second += cash;
    else paid_by_year.insert(it, {year, cash});
  }
};

struct Budget {  // one JCCOST row
  std::string code;          // 5 characters
  char type = 'M';
  std::string description;
  Cents original = 0, change_orders = 0, cost_to_date = 0, committed = 0;
  std::uint32_t vendor = 0;  // the subcontractor of a subcontract line
};

struct Job {
  std::string id;
  std::string name;
  int place = 0;
  bool active = true;
  Cents contract = 0;
  std::vector<Budget> budgets;
  int find(const std::string& code, char type) const {
    for (std::size_t i = 0; i < budgets.size(); ++i)
      if (budgets[i].code == code && budgets[i].type == type) return static_cast<int>(i);
    return -1;
  }
};

struct Account {
  const char* number;
  const char* description;
  char type;
  const char* check_format = "";  // checking accounts: the check layout their checks print on
};
// One checking account per family of check layouts: laser on blank stock with the MICR
// line, laser on preprinted stock, preprinted continuous forms, laser with plain stubs,
// the custom letter-size form.
constexpr std::array<Account, 26> kAccounts{{
    {"1010", "Operating Checking", 'B', "Magnetic"},
    {"1020", "Payroll Checking", 'B', "9085"},
    {"1030", "Equipment Checking", 'B', "9020"},
    {"1040", "Escrow Checking", 'B', "9039(b)"},
    {"1050", "Petty Cash Checking", 'B', "Custom"},
    {"1200", "Accounts Receivable", 'A'},
    {"1300", "Retention Receivable", 'A'}, {"1500", "Equipment", 'A'},          {"2000", "Accounts Payable", 'L'},
    {"2010", "Retention Payable", 'L'},    {"2100", "Company Credit Card", 'V'}, {"2200", "Sales Tax Payable", 'L'},
    {"2300", "Accrued Payroll", 'L'},      {"3000", "Retained Earnings", 'Q'},  {"4000", "Contract Revenue", 'I'},
    {"5000", "Job Cost - Labor", 'E'},
    {"5100", "Job Cost - Material", 'E'},  {"5200", "Job Cost - Subcontract", 'E'}, {"5300", "Job Cost - Equipment", 'E'},
    {"6100", "Office Rent", 'E'},          {"6200", "Utilities", 'E'},          {"6300", "Vehicle Fuel", 'E'},
    {"6400", "Insurance", 'E'},            {"6500", "Office Supplies", 'E'},    {"6600", "Telephone", 'E'},
    {"6700", "Professional Fees", 'E'},
}};
constexpr std::array<const char*, 7> kOverheadAccounts{"6100", "6200", "6300", "6400", "6500", "6600", "6700"};

constexpr const char* kPayableAccount = "2000";
constexpr const char* kRetentionAccount = "2010";
constexpr const char* kCheckingAccount = "1010";
constexpr std::int64_t kFirstCheck = 10001;
constexpr int kTaxRate = 725;  // hundredths of a percent
constexpr int kGstRate = 500;  // the Canadian demo's GST
constexpr int kPstRate = 700;  // and British Columbia's PST

class Generator {
public:
  Generator(const DemoOptions& o)
      : o_(o), rng_(o.seed), canada_(o.country == "Canada"), places_(canada_ ? kPlacesCanada : kPlaces),
        tax_rate_(canada_ ? kGstRate : kTaxRate) {
    today_ = o.as_of ? o.as_of : klv::rt::today();
    // Fiscal periods are months, numbered from 1 at the month 18 months before today.
    first_period_year_ = klv::rt::year(today_);
    first_period_month_ = klv::rt::month(today_) - 18;
    while (first_period_month_ < 1) {
      first_period_month_ += 12;
      --first_period_year_;
    }
  }

  DemoSummary run() {
    if (APVENDOR.records() != 0) throw CompanyError("The demo data goes only into a company without vendors.");
    stage("Company settings, users and accounts");
    settings_users_accounts();
    indexes_.drop({&APINV, &APDETAIL, &APINVPMT, &APDETPMT, &POMASTER, &PODETAIL, &APBATCH, &APINVB, &APDETB,
                   &APVENDOR, &EXPIRE, &CONTACT, &APHIST, &ARSHIPTO, &NOTES, &PHONE, &JCHEADER, &JCCOST});
    stage("Jobs and budgets");
    make_jobs();
    make_vendors();
    stage("Purchase orders and commitments");
    purchase_orders();
    stage("Posted invoices and payments");
    posted_invoices();
    stage("Unposted batches");
    unposted_batches();
    stage("Vendors, insurance and contacts");
    write_vendors();
    stage("Job budgets");
    write_jobs();
    stage("Indexes");
    indexes_.rebuild();
    stage("Change orders and project managers");
    write_job_cost_detail(job_cost_, o_.clerk_password, o_.password_iterations);
    stage("Equipment, inventory, tax codes, customers and standard texts");
    fill_ledger_demo();
    stage("Particular cases: batches, report formats, attachments");
    cases();
    return sum_;
  }

private:
  void stage(const std::string& s) {
    if (o_.progress) o_.progress(s);
  }

  int period_of(Date d) const {
    return (klv::rt::year(d) - first_period_year_) * 12 + klv::rt::month(d) - first_period_month_ + 1;
  }
  std::string period_label(int p) const {
    int m = first_period_month_ + p - 1, y = first_period_year_;
    while (m > 12) {
      m -= 12;
      ++y;
    }
    return fmt_int(m, 2) + "/" + fmt_int(y % 100, 2);
  }

  // ---- settings, users, accounts, fiscal periods
  void settings_users_accounts() {
    Writer w({&SYSTEMS, &USERFILE, &CONTROL, &GLMASTER, &GLBANK, &GLFISCAL, &JCCODE, &PRSTATE});
    SYSTEMS.clear();
    bool have = SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
    if (!have) SYSTEMS.clear();
    if (SYS.CompanyName.blank()) SYS.CompanyName = "Harbor Ridge Builders, Inc.";
    SYS.Address1 = "2200 Industrial Way";
    SYS.City = canada_ ? "Vancouver" : "Portland";
    SYS.State = canada_ ? "BC" : "OR";
    SYS.Zip = canada_ ? "V6B 1A1" : "97210";
    if (canada_) {
      // GST: the invoice and order forms work in GST/PST when its percent is set.
      SYS.UseGSTPST = 1;
      SYS.VATAbbreviation = "GST";
      SYS.VATaxPercent = kGstRate / 100.0;
    }
    SYS.Phone = "(503) 555-0142";
    SYS.Fax = "(503) 555-0143";
    SYS.FedTaxID = "93-1234567";
    // The tax state, with the company's number for it in the payroll state table: a new
    // 1099 options row takes both as the payer's.
    if (!canada_) SYS.TaxState = "OR";
    SYS.APAccount = kPayableAccount;
    SYS.DefaultAPAccount = kPayableAccount;
    SYS.SPAccount = kRetentionAccount;
    SYS.DefaultSPAccount = kRetentionAccount;
    SYS.CheckingAccount = kCheckingAccount;
    SYS.DefaultCheckingAccount = kCheckingAccount;
    SYS.MissingAccounts = "6500";
    SYS.AutoPONumber = 1;
    SYS.CheckCopies = 1;
    SYS.CheckDuplicateInvoiceNo = 1;
    SYS.CheckVendorDuplicates = 1;
    SYS.CheckFormat = "Magnetic";
    // The sample layouts every new company has in its forms/ folder.
    SYS.CheckFormFile = "forms\\Laser Check.klf";
    SYS.POFormFile = "forms\\Purchase Order.klf";
    SYS.CurrentFiscalPeriod = static_cast<klv::rt::Short>(period_of(today_));
    SYS.CurrentFPLabel = period_label(period_of(today_));
    SYS.DataVersion = 1;
    SYS.Default1099Type = 1;
    SYS.DefaultDueTerms = "Net 30";
    SYS.DefaultDueType = "N";
    SYS.DefaultDueDays = 30;
    SYS.DefaultDiscountTerms = "";
    SYS.DefaultDiscountType = "N";
    SYS.DefaultLineItemCheckStub = 1;
    SYS.DefaultTaxRate = tax_rate_ / 100.0;
    SYS.FormStubLines = 17;
    cents(SYS.MinimumAmount1099, 60000);
    cents(SYS.MaxInvoiceAmount, 50000000);
    SYS.POBudgetWarning = 1;
    SYS.POChangeOrders = 1;
    SYS.PODefaultDetailType = "Job";
    SYS.POForm = "Standard";
    // Every purchase order option on: the three dates of orders and lines, the phone line
    // of the printed order's heading.
    SYS.ShowAcceptDate.set_units(1);
    SYS.ShowDeliveryDate.set_units(1);
    SYS.ShowDeadlineDate.set_units(1);
    SYS.POPhoneLine = 1;
    SYS.PrintCheckNumbers = 1;
    SYS.ShowVendorAddress = 1;
    SYS.SystemDate = today_;
    SYS.UseChangeOrders = 1;
    SYS.VendorChangeNotes = 1;
    SYS.WarnDuplicateInvoice = 1;
    SYS.WarnDuplicatePO = 1;
    SYS.WarnMissingInvoiceNo = 1;
    SYS.WarnUnsignedContract = 1;
    SYS.UnsignedContractWarning = 1;
    SYS.AskPOReconcile = "A";
    must(have ? SYSTEMS.put() : SYSTEMS.add(), SYSTEMS, "save");

    if (!canada_) {
      PRSTATE.clear();
      PRS.StateID = "OR";
      PRS.CompanyStateID = "0123456-7";
      w.add(PRSTATE);
    }

    CONTROL.clear();
    CTRL.InstallationID = "DEMO-" + fmt_int(static_cast<std::int64_t>(o_.seed % 1000000000), 9);
    w.add(CONTROL);

    user("ADM", "Alex", "R", "Morgan", true, o_.admin_password);
    w.add(USERFILE);
    user("CLK", "Jordan", "T", "Lee", false, o_.clerk_password);
    w.add(USERFILE);

    for (const Account& a : kAccounts) {
      GLMASTER.clear();
      GLM.Account = a.number;
      GLM.Description = a.description;
      GLM.AccountType = std::string(1, a.type);
      if (a.type == 'B') GLM.NextCheckNo = a.number == std::string(kCheckingAccount) ? kFirstCheck : 5001;
      w.add(GLMASTER);
      ++sum_.accounts;
      if (a.type == 'B') {
        GLBANK.clear();
        GLBK.Account = a.number;
        GLBK.BankName = a.number == std::string(kCheckingAccount) ? "Columbia Valley Bank" : "First Cascade Bank";
        GLBK.BankAccount = a.number == std::string(kCheckingAccount) ? std::string("004417820391")
                           : a.number == std::string("1020")        ? std::string("004417820455")
                                                                    : "00441782" + std::string(a.number);
        GLBK.RoutingNumber = "123006800";
        GLBK.CheckFormat = a.check_format;
        const bool columbia = a.number == std::string(kCheckingAccount);
        GLBK.BankAddress1 = columbia ? "1200 Harbor Avenue" : "88 Cascade Plaza";
        GLBK.City = columbia ? "Portland" : "Salem";
        GLBK.State = "OR";
        GLBK.Zip = columbia ? "97201" : "97301";
        w.add(GLBANK);
      }
    }
    int current = period_of(today_);
    for (int p = 1; p <= current + 3; ++p) {
      GLFISCAL.clear();
      GLF.FiscalPeriod = static_cast<klv::rt::Short>(p);
      GLF.Label = period_label(p);
      GLF.Status = p < current ? "C" : "O";
      int m = first_period_month_ + p - 1, y = first_period_year_;
      GLF.StartDate = klv::rt::date(m, 1, y);
      GLF.EndDate = klv::rt::date(m + 1, 0, y);
      w.add(GLFISCAL);
    }
    for (const CostCodeDef& c : kCostCodes) {
      JCCODE.clear();
      JCD.CostCode = c.code;
      JCD.Description = c.description;
      w.add(JCCODE);
    }
    w.finish();
  }

  void user(const char* id, const char* first, const char* initial, const char* last, bool admin,
            const std::string& password) {
    USERFILE.clear();
    USR.UserID = id;
    USR.FirstName = first;
    USR.MiddleInitial = initial;
    USR.LastName = last;
    USR.UserName = std::string(first) + " " + last;
    USR.EmailAddress = std::string(first) + "." + last + "@example.com";
    USR.EmailMethod = "SMTP";
    // Every flag "1" makes the administrator (backups, clearing another user's activity);
    // the clerk has the first one "0" and the rest as the administrator's.
    USR.AccessFlags = admin ? "11111111111111111111" : "01111111111111111111";
    USR.VendorTabRights = "1111111111";
    USR.JobAccessCode = "A";
    USR.ReportFontName = "Liberation Sans";
    USR.ReportFontSize = 9;
    USR.ViewBankBalance = admin ? 1 : 0;
    USR.BackupBeforePosting = admin ? 1 : 0;
    USR.MayPostAP = admin ? 1 : 0;
    USR.MayChangeVendors = admin ? 1 : 0;
    USR.MayChangePONumber = admin ? 1 : 0;
    USR.MayVoidChecks = admin ? 1 : 0;
    USR.MayVoidInvoices = admin ? 1 : 0;
    USR.MayPrintLienWaivers = 1;
    USR.MaySelectPayments = 1;
    USR.PrintChecks = admin ? 1 : 0;
    USR.EmailVouchers = admin ? 1 : 0;
    PasswordHash h = hash_password(password, o_.password_iterations);
    USR.PasswordHash = h.hash;
    USR.PasswordSalt = h.salt;
    USR.PasswordIterations = h.iterations;
  }

  // ---- jobs and their budgets (kept in memory until the end)
  void make_jobs() {
    int count = std::clamp(o_.vendors / 5, 6, 2000);
    int year2 = klv::rt::year(today_) % 100;
    for (int j = 0; j < count; ++j) {
      Job job;
      job.id = fmt_int(year2 - (j % 3), 2) + fmt_int(j + 1, 4);  // 6 characters, as JOBIDLEN
      job.place = static_cast<int>(rng_.below(places_.size()));
      job.name = std::string(rng_.pick(kNameParts)) + " " + rng_.pick(kJobKinds);
      job.active = j % 9 != 8;
      for (std::size_t c = 0; c < kCostCodes.size(); ++c) {
        if (c > 1 && !rng_.chance(60)) continue;
        const char* code = kCostCodes[c].code;
        bool sub = false;
        for (const Trade& t : kTrades)
          if (t.subcontract && code == std::string(t.code)) sub = true;
        std::vector<char> types = {'M'};
        if (c < 2 || rng_.chance(50)) types.push_back('L');
        if (sub) types.push_back('S');
        if (rng_.chance(20)) types.push_back('E');
        for (char t : types) {
          Budget b;
          b.code = code;
          b.type = t;
          b.description = kCostCodes[c].description;
          b.original = rng_.between(50, 4000) * 10000;  // 5,000.00 .. 400,000.00 in whole hundreds
          b.change_orders = rng_.chance(25) ? rng_.between(-20, 60) * 10000 : 0;
          job.budgets.push_back(b);
          job.contract += b.original + b.change_orders;
        }
      }
      job.contract = job.contract / 100 * 112;  // a 12% margin over the budget
      jobs_.push_back(std::move(job));
    }
  }

  void make_vendors() {
    vendors_.resize(static_cast<std::size_t>(std::max(o_.vendors, 1)));
    for (std::size_t i = 0; i < vendors_.size(); ++i) {
      Vendor& v = vendors_[i];
      v.id = static_cast<std::uint32_t>(i + 1);
      v.trade = static_cast<int>(rng_.below(kTrades.size()));
      v.type = kTrades[static_cast<std::size_t>(v.trade)].subcontract ? 'S' : 'V';
      {
        // The suffix is drawn before the name's first word, as the demo has always drawn them.
        std::string suffix = rng_.pick(kSuffixes);
        const std::string part = rng_.pick(kNameParts), trade = kTrades[static_cast<std::size_t>(v.trade)].name;
        // "Building Supply Supply" reads as a typing slip: such a supplier is a company.
        if (suffix == " Supply" && trade.size() >= 6 && trade.compare(trade.size() - 6, 6, "Supply") == 0) suffix = " Co.";
        v.name = part + " " + trade + suffix;
      }
      v.active = !rng_.chance(5);
      if (v.type == 'V' && rng_.chance(30)) {
        v.discount_rate = rng_.chance(50) ? 200 : 100;
        v.discount_days = 10;
      }
      v.due_days = rng_.chance(20) ? 45 : 30;
      if (v.type == 'S') subs_by_trade_[v.trade].push_back(i);
    }
    // Subcontract budget lines get a subcontractor of the trade where there is one.
    for (Job& job : jobs_)
      for (Budget& b : job.budgets) {
        if (b.type != 'S') continue;
        for (std::size_t t = 0; t < kTrades.size(); ++t) {
          if (!kTrades[t].subcontract || b.code != kTrades[t].code) continue;
          auto it = subs_by_trade_.find(static_cast<int>(t));
          if (it != subs_by_trade_.end()) b.vendor = vendors_[it->second[static_cast<std::size_t>(rng_.below(static_cast<std::int64_t>(it->second.size())))]].id;
        }
      }
  }

  Vendor& some_vendor() { return vendors_[static_cast<std::size_t>(rng_.below(static_cast<std::int64_t>(vendors_.size())))]; }

  // A budget line of the job for the vendor's trade: its subcontract line for a subcontractor,
  // else a material (or equipment) line.
  int budget_for(Job& job, const Vendor& v) {
    const Trade& t = kTrades[static_cast<std::size_t>(v.trade)];
    int k = job.find(t.code, v.type == 'S' ? 'S' : 'M');
    if (k < 0) k = job.find(t.code, 'E');
    if (k < 0 && v.type == 'V') {
      // Suppliers' material for any material line of the job.
      std::vector<int> m;
      for (std::size_t i = 0; i < job.budgets.size(); ++i)
        if (job.budgets[i].type == 'M') m.push_back(static_cast<int>(i));
      if (!m.empty()) k = m[static_cast<std::size_t>(rng_.below(static_cast<std::int64_t>(m.size())))];
    }
    return k;
  }

  Job& some_job(bool active_only) {
    for (int tries = 0; tries < 20; ++tries) {
      Job& j = jobs_[static_cast<std::size_t>(rng_.below(static_cast<std::int64_t>(jobs_.size())))];
      if (!active_only || j.active) return j;
    }
    return jobs_.front();
  }

  static std::string entry_mask(const Budget& b) { return b.code + b.type; }

  // The distribution as lists show it: "   (J job code) description", "   (A account) description".
  static std::string job_display(const Job& job, const Budget& b) {
    return "   (J " + job.id + " " + entry_mask(b) + ") " + b.description;
  }
  static std::string account_display(const char* account) {
    for (const Account& a : kAccounts)
      if (std::string(a.number) == account) return std::string("   (A ") + account + ") " + a.description;
    return std::string("   (A ") + account + ") ";
  }

  // ---- purchase orders and subcontract commitments
  void purchase_orders() {
    Writer w({&POMASTER, &PODETAIL});
    int count = std::clamp(o_.invoices / 10, 10, 50000);
    std::int32_t detail_id = 0;
    std::int64_t po_number = 24001;
    for (int p = 0; p < count; ++p) {
      Job& job = some_job(true);
      Vendor& v = some_vendor();
      int k = budget_for(job, v);
      if (k < 0) continue;
      bool commitment = v.type == 'S';
      Date issued = today_ - static_cast<Date>(rng_.between(1, 360));
      POMASTER.clear();
      POM.POID = p + 1;
      POM.VendorID = static_cast<std::int32_t>(v.id);
      POM.PONumber = fmt_int(po_number++, 5);
      POM.IssueDate = issued;
      POM.PreparedDate = issued;
      POM.PreparedBy = rng_.chance(50) ? "Alex Morgan" : "Jordan Lee";
      POM.DeliveryDate = issued + 14;
      POM.DefaultJob = job.id;
      POM.ShipToType = "Job";
      POM.ShipToJob = job.id;
      POM.ShipToName = job.name;
      POM.ShipToAddress1 = std::to_string(rng_.between(100, 9999)) + " " + rng_.pick(kStreets);
      POM.ShipToCity = places_[static_cast<std::size_t>(job.place)].city;
      POM.ShipToState = places_[static_cast<std::size_t>(job.place)].state;
      POM.ShipToZip = places_[static_cast<std::size_t>(job.place)].zip;
      POM.Terms = "Net 30";
      POM.FOB = "Job site";
      POM.PrintFlag = rng_.chance(70) ? "1" : "0";
      POM.Active = 1;
      POM.SubCommitment = commitment ? 1 : 0;
      POM.Taxable = commitment ? 0 : 1;
      POM.TaxRate = commitment ? 0.0 : tax_rate_ / 100.0;
      int lines = commitment ? 1 : static_cast<int>(rng_.between(1, 4));
      Cents pre = 0, tax = 0, total = 0, invoiced = 0;
      std::int64_t qty_invoiced_sum = 0;
      int fully = 0;
      // How far along the order is: not invoiced, partly, or fully.
      int state = static_cast<int>(rng_.below(3));
      if (commitment) POM.InvoiceNumber = entry_mask(job.budgets[static_cast<std::size_t>(k)]);
      for (int l = 0; l < lines; ++l) {
        int kk = l == 0 ? k : budget_for(job, v);
        if (kk < 0) kk = k;
        Budget& b = job.budgets[static_cast<std::size_t>(kk)];
        PODETAIL.clear();
        POD.POID = POM.POID;
        POD.DetailID = ++detail_id;
        POD.SequenceNo = l + 1;
        POD.DetailType = "Job";
        POD.JobID = job.id;
        POD.CostCode = entry_mask(b);
        POD.Account = b.type == 'S' ? "5200" : "5100";
        std::int64_t qty = commitment ? 1 : rng_.between(1, 200);
        Cents price = commitment ? rng_.between(100, 3000) * 10000 : rng_.between(200, 50000);
        // A commitment stays within what its budget line's contract leaves uncommitted (in
        // whole hundreds); a line with nothing left gets a commitment of 0.00.
        if (commitment) price = std::min(price, std::max<Cents>(b.original + b.change_orders - b.committed, 0) / 10000 * 10000);
        Cents line_pre = qty * price;
        Cents line_tax = commitment ? 0 : share(line_pre, tax_rate_, 10000);
        POD.Description = commitment ? std::string("Contract") : b.description + " material";
        POD.ItemID = commitment ? std::string() : "M-" + b.code;
        POD.UnitName = commitment ? "LS" : "EA";
        POD.QtyOrdered.set_units(qty * 10000);
        POD.UnitPrice = static_cast<double>(price) / 100.0;
        cents(POD.PreTaxAmount, line_pre);
        cents(POD.TaxAmount, line_tax);
        cents(POD.TotalAmount, line_pre + line_tax);
        POD.Taxable = commitment ? 0 : 1;
        std::int64_t qty_inv = 0;
        Cents amt_inv = 0;
        if (state == 2) {
          qty_inv = qty;
          amt_inv = line_pre + line_tax;
        } else if (state == 1 && !commitment && qty > 1) {
          qty_inv = qty / 2;
          amt_inv = share(line_pre + line_tax, qty_inv, qty);
        } else if (state == 1 && commitment) {
          amt_inv = (line_pre + line_tax) / 2;
        }
        POD.QtyInvoiced.set_units(qty_inv * 10000);
        cents(POD.AmountInvoiced, amt_inv);
        POD.Reconciliation = static_cast<klv::rt::Byte>(qty_inv == qty ? 2 : (amt_inv > 0 ? 1 : 0));
        if (qty_inv == qty) ++fully;
        POD.DeliveryDate = POM.DeliveryDate;
        if (qty_inv > 0) POD.ReceiptDate = issued + 10;
        // Open lines commit what is not yet invoiced to the budget line.
        if (POD.Reconciliation != 2 && qty != qty_inv) b.committed += line_pre + line_tax - amt_inv;
        if (!commitment && qty_inv == qty && received_.size() < 3) received_.push_back({POD.DetailID, qty});
        w.add(PODETAIL);
        ++sum_.purchase_order_lines;
        pre += line_pre;
        tax += line_tax;
        total += line_pre + line_tax;
        invoiced += amt_inv;
        qty_invoiced_sum += qty_inv;
      }
      cents(POM.PreTaxAmount, pre);
      cents(POM.TaxAmount, tax);
      cents(POM.POAmount, total);
      cents(POM.AmountReconciled, invoiced);
      POM.QuantityReconciled.set_units(qty_invoiced_sum * 100);
      bool done = fully == lines;
      POM.Reconciled = static_cast<klv::rt::Byte>(done ? 2 : (invoiced > 0 ? 1 : 0));
      POM.RecTF = done ? 1 : 0;
      POM.SortVendorID = done ? 0 : POM.VendorID;
      POM.SortPONumber = done ? std::string() : POM.PONumber.clipped();
      w.add(POMASTER);
      ++sum_.purchase_orders;
    }
    next_po_number_ = po_number;
    w.finish();
  }

  // The lines of one invoice: job lines on the vendor's budget lines or, for suppliers,
  // sometimes overhead accounts. Returns the lines' budget indexes (-1 for an account).
  struct Line {
    Job* job = nullptr;
    int budget = -1;
    const char* account = nullptr;
    Cents amount = 0, tax = 0;
    Cents pst = 0;  // Canada: British Columbia's PST, part of the line's total
    std::string description;
  };

  std::vector<Line> invoice_lines(Vendor& v, Job& job) {
    std::vector<Line> lines;
    int n = v.type == 'S' ? 1 : static_cast<int>(rng_.between(1, 4));
    bool overhead = v.type == 'V' && rng_.chance(15);
    for (int i = 0; i < n; ++i) {
      Line l;
      if (overhead) {
        l.account = rng_.pick(kOverheadAccounts);
        l.amount = rng_.between(2500, 250000);
        l.description = "Office and overhead";
      } else {
        int k = budget_for(job, v);
        if (k < 0) {
          l.account = "6500";
          l.amount = rng_.between(2500, 50000);
          l.description = "Supplies";
        } else {
          l.job = &job;
          l.budget = k;
          const Budget& b = job.budgets[static_cast<std::size_t>(k)];
          l.amount = v.type == 'S' ? rng_.between(500, 8000) * 1000 : rng_.between(1500, 1500000);
          l.description = b.type == 'S' ? "Progress billing - " + b.description : b.description;
          if (b.type == 'M' && rng_.chance(60)) {
            l.tax = share(l.amount, tax_rate_, 10000);
            if (canada_ && std::string(places_[static_cast<std::size_t>(job.place)].state) == "BC")
              l.pst = share(l.amount, kPstRate, 10000);
          }
        }
      }
      lines.push_back(l);
    }
    return lines;
  }

  // The journal counter: the last journal number given (SYS:LastJournalNo, and never
  // below a journal on the ledger).
  static std::int32_t last_journal() {
    SYSTEMS.clear();
    std::int32_t last = SYSTEMS.set() == 0 && SYSTEMS.next() == 0 ? SYS.LastJournalNo : 0;
    GLTRANS.clear();
    if (GLTRANS.set(GLTRANS.KeyJournalNo) == 0 && GLTRANS.previous() == 0)
      last = std::max<std::int32_t>(last, static_cast<std::int32_t>(GLT.JournalNo.units()));
    return last;
  }
  static void keep_last_journal(std::int32_t journal) {
    SYSTEMS.clear();
    must(SYSTEMS.set(), SYSTEMS, "read");
    must(SYSTEMS.next(), SYSTEMS, "read");
    SYS.LastJournalNo = journal;
    must(SYSTEMS.put(), SYSTEMS, "save");
  }

  // ---- posted invoices, their lines and payments
  void posted_invoices() {
    Writer w({&APINV, &APDETAIL, &APINVPMT, &APDETPMT});
    std::int32_t detail_id = 0, payment_id = 0, share_id = 0;
    std::int64_t check = kFirstCheck;
    // Each invoice and payment names a journal of its own, numbered from the journal
    // counter as a posting numbers its journal; the counter keeps the last.
    std::int32_t journal = last_journal();
    int this_year = klv::rt::year(today_);
    std::vector<std::int32_t> line_ids;
    std::vector<Cents> line_totals;
    for (int i = 0; i < o_.invoices; ++i) {
      Vendor& v = some_vendor();
      Job& job = some_job(false);
      std::vector<Line> lines = invoice_lines(v, job);
      Date invoice_date = today_ - static_cast<Date>(rng_.between(1, 450));
      APINV.clear();
      API.InvoiceID = i + 1;
      API.VendorID = static_cast<std::int32_t>(v.id);
      API.Type = v.type == 'S' ? "S" : "T";
      API.InvoiceNo = (v.type == 'S' ? "PB-" : "") + fmt_int(1000 + ++v.invoice_count, 5);
      API.InvoiceDate = invoice_date;
      API.EnterDate = std::min<Date>(today_, invoice_date + static_cast<Date>(rng_.between(1, 6)));
      API.DueDate = invoice_date + v.due_days;
      API.Terms = v.due_days == 45 ? "Net 45" : "Net 30";
      API.Description = lines.front().description;
      API.APAccount = kPayableAccount;
      API.SPAccount = kRetentionAccount;
      API.Posted = 1;
      API.FPPosted = static_cast<klv::rt::Short>(period_of(API.EnterDate));
      API.FPPostedLabel = period_label(period_of(API.EnterDate));
      API.PostedJournalNo = ++journal;
      API.BatchNo = std::to_string(1 + i / 25);
      API.LineItemCheckStub = 1;
      if (lines.front().job) {
        API.JobID = job.id;
        API.CostCode = entry_mask(job.budgets[static_cast<std::size_t>(lines.front().budget)]);
      }
      Cents pre = 0, tax = 0, pst = 0;
      for (const Line& l : lines) {
        pre += l.amount;
        tax += l.tax;
        pst += l.pst;
      }
      Cents total = pre + tax + pst;
      Cents retention = v.type == 'S' ? share(total, rng_.chance(50) ? 1000 : 500, 10000) : 0;
      Cents discount = v.discount_rate ? share(total, v.discount_rate, 10000) : 0;
      cents(API.PreTaxAmount, pre);
      cents(API.Tax, tax);
      cents(API.PSTAmount, pst);
      if (pst) API.PSTProvince = "BC";
      if (canada_ && tax) {
        cents(API.VATaxAmount, tax);  // the GST paid, as the GST/PST report reads it
        API.PSTProvince = "BC";       // the jobs are in British Columbia
      }
      cents(API.ApprovedAmount, total);
      cents(API.Retention, retention);
      cents(API.Discount, discount);
      if (discount) API.DiscountExpires = invoice_date + v.discount_days;

      // Lines.
      line_ids.clear();
      line_totals.clear();
      for (const Line& l : lines) {
        APDETAIL.clear();
        APD.InvoiceID = API.InvoiceID;
        APD.DetailID = ++detail_id;
        APD.Description = l.description;
        cents(APD.Amount, l.amount);
        cents(APD.TaxAmount, l.tax);
        cents(APD.PSTAmount, l.pst);
        cents(APD.TotalAmount, l.amount + l.tax + l.pst);
        APD.Taxable = l.tax ? 1 : 0;
        APD.Quantity.set_units(10000);
        if (l.job) {
          Budget& b = l.job->budgets[static_cast<std::size_t>(l.budget)];
          APD.DetailType = "Job";
          APD.JobID = l.job->id;
          APD.CostCode = entry_mask(b);
          APD.ControlAccount = job_cost_account(b.type);
          APD.AccountDisplay = job_display(*l.job, b);
          b.cost_to_date += l.amount + l.tax + l.pst;
        } else {
          APD.DetailType = "G/L Account";
          APD.ControlAccount = l.account;
          APD.AccountDisplay = account_display(l.account);
        }
        line_ids.push_back(APD.DetailID);
        line_totals.push_back(l.amount + l.tax + l.pst);
        // The line is written after its payments are known (its Payments field).
        pending_lines_.push_back(APD);
      }

      // Payments: older invoices are mostly paid; some are paid in part.
      std::int64_t age = today_ - invoice_date;
      int paid_chance = age > 60 ? 90 : (age > 30 ? 55 : 10);
      Cents due = total - retention;
      Cents paid = 0, disc_taken = 0, ret_paid = 0;
      std::vector<Cents> line_paid(lines.size(), 0);
      auto pay = [&](Date when, Cents amount, Cents disc, Cents ret) {
        APINVPMT.clear();
        APIP.RecordID = ++payment_id;
        APIP.VendorID = API.VendorID;
        APIP.InvoiceID = API.InvoiceID;
        APIP.PaidDate = when;
        APIP.Posted = 1;
        APIP.CheckNo = std::to_string(check++);
        APIP.CheckingAccount = kCheckingAccount;
        cents(APIP.AmountPaid, amount);
        cents(APIP.DiscountTaken, disc);
        cents(APIP.RetentionPaid, ret);
        APIP.JobID = API.JobID;
        APIP.FiscalPeriod = static_cast<klv::rt::Short>(period_of(when));
        APIP.FPPosted = static_cast<klv::rt::UShort>(period_of(when));
        APIP.PostedJournalNo = ++journal;
        w.add(APINVPMT);
        ++sum_.payments;
        // Its shares on the lines, in proportion to the lines' totals; the last takes the rest.
        Cents cash = amount + ret, given = 0;
        for (std::size_t k = 0; k < line_ids.size(); ++k) {
          Cents s = k + 1 == line_ids.size() ? cash - given : share(cash, line_totals[k], total);
          given += s;
          line_paid[k] += s;
          APDETPMT.clear();
          APDP.RecordID = ++share_id;
          APDP.APIPID = APIP.RecordID;
          APDP.DetailID = line_ids[k];
          APDP.CheckNo = APIP.CheckNo;
          APDP.Posted = 1;
          cents(APDP.AmountPaid, s);
          w.add(APDETPMT);
          ++sum_.payment_lines;
        }
        int y = klv::rt::year(when);
        v.add_paid(y, cash);
        if (y == this_year) v.paid_this_year += cash;
        else if (y == this_year - 1) v.paid_last_year += cash;
      };
      if (rng_.chance(paid_chance)) {
        Date when = std::min<Date>(today_ - 1, invoice_date + static_cast<Date>(rng_.between(8, 40)));
        if (when < invoice_date) when = invoice_date;
        bool take = discount && when <= invoice_date + v.discount_days;
        disc_taken = take ? discount : 0;
        paid = due - disc_taken;
        pay(when, paid, disc_taken, 0);
        if (retention && age > 150) {  // retention released on older subcontract work
          Date later = std::min<Date>(today_ - 1, when + 90);
          ret_paid = retention;
          pay(later, 0, 0, ret_paid);
        }
      } else if (age > 20 && rng_.chance(20) && due > 200) {
        paid = due / 2;
        pay(invoice_date + 15, paid, 0, 0);
      }
      cents(API.Payments, paid);
      cents(API.DiscountTaken, disc_taken);
      cents(API.RetentionPayments, ret_paid);
      cents(API.RetentionBillingsApplied, ret_paid);
      Cents remaining = total - paid - disc_taken - ret_paid;
      API.PayStatusFlag = remaining == 0 ? "P" : "O";
      if (remaining == 0) API.PaidDate = APIP.PaidDate;
      if (paid) {
        API.CheckNo = APIP.CheckNo;
        API.CheckingAccount = kCheckingAccount;
      }
      if (remaining != 0 && rng_.chance(4)) {
        API.HoldPayment = 1;
        API.HoldReason = "Waiting for lien release";
      }
      v.balance += remaining;
      w.add(APINV);
      ++sum_.invoices;
      for (std::size_t k = 0; k < pending_lines_.size(); ++k) {
        APD = pending_lines_[k];
        cents(APD.Payments, line_paid[k]);
        w.add(APDETAIL);
        ++sum_.invoice_lines;
      }
      pending_lines_.clear();
    }
    last_check_ = check;
    next_invoice_id_ = o_.invoices + 1;
    next_detail_id_ = detail_id + 1;
    w.finish();
    keep_last_journal(journal);
    // The checking account's next check follows the last one written.
    GLMASTER.clear();
    GLM.Account = kCheckingAccount;
    must(GLMASTER.get(GLMASTER.KeyAccount), GLMASTER, "read");
    GLM.NextCheckNo = last_check_;
    must(GLMASTER.put(), GLMASTER, "save");
  }

  // ---- unposted batches
  void unposted_batches() {
    Writer w({&APBATCH, &APINVB, &APDETB});
    int batches = std::clamp(o_.invoices / 250, 2, 200);
    std::uint32_t invoice_id = static_cast<std::uint32_t>(next_invoice_id_);
    std::uint32_t detail_id = static_cast<std::uint32_t>(next_detail_id_);
    for (int b = 0; b < batches; ++b) {
      APBATCH.clear();
      APB.BatchID = static_cast<klv::rt::UShort>(b + 1);
      APB.SortID = static_cast<klv::rt::ULong>(b + 1);
      APB.UserID = b % 2 ? "CLK" : "ADM";
      Date week = today_ - static_cast<Date>(7 * (batches - b));
      APB.Description = "Invoices week of " + fmt_int(klv::rt::month(week), 2) + "/" + fmt_int(klv::rt::day(week), 2);
      APB.DEFAULTDETAILTYPE = "Job";
      APB.DEFAULTINVOICETYPE = "T";
      APB.DefaultCostType = "M";
      APB.CheckingAccount = kCheckingAccount;
      APB.CreditCardAccount = "2100";
      APB.WARNOVERBUDGET = 1;
      APB.WarnPrepaid = 1;
      APB.RememberJobID = 1;
      APB.TAXABLETRUEBYDEFAULT = 1;
      w.add(APBATCH);
      ++sum_.batches;
      int n = static_cast<int>(rng_.between(5, 20));
      for (int i = 0; i < n; ++i) {
        Vendor& v = some_vendor();
        Job& job = some_job(true);
        std::vector<Line> lines = invoice_lines(v, job);
        Date invoice_date = UnpostedInvoiceDate(today_, static_cast<int>(rng_.between(0, 20)));
        APINVB.clear();
        APIB.InvoiceID = invoice_id++;
        APIB.BatchNo = std::to_string(b + 1);
        APIB.VendorID = v.id;
        APIB.Type = v.type == 'S' ? "S" : "T";
        APIB.InvoiceNo = (v.type == 'S' ? "PB-" : "") + fmt_int(1000 + ++v.invoice_count, 5);
        APIB.InvoiceDate = invoice_date;
        APIB.EnterDate = today_;
        APIB.DueDate = invoice_date + v.due_days;
        APIB.Terms = v.due_days == 45 ? "Net 45" : "Net 30";
        APIB.PayStatusFlag = "O";
        APIB.Description = lines.front().description;
        APIB.APAccount = kPayableAccount;
        APIB.SPAccount = kRetentionAccount;
        APIB.LineItemCheckStub = 1;
        if (lines.front().job) {
          APIB.JobID = job.id;
          APIB.CostCode = entry_mask(job.budgets[static_cast<std::size_t>(lines.front().budget)]);
        }
        Cents pre = 0, tax = 0, pst = 0;
        for (const Line& l : lines) {
          APDETB.clear();
          APDB.DetailID = detail_id++;
          APDB.InvoiceID = APIB.InvoiceID;
          APDB.Description = l.description;
          cents(APDB.Amount, l.amount);
          cents(APDB.TaxAmount, l.tax);
          cents(APDB.PSTAmount, l.pst);
          cents(APDB.TotalAmount, l.amount + l.tax + l.pst);
          APDB.Taxable = l.tax ? 1 : 0;
          APDB.Quantity.set_units(10000);
          if (l.job) {
            const Budget& bl = l.job->budgets[static_cast<std::size_t>(l.budget)];
            APDB.DetailType = "Job";
            APDB.JobID = l.job->id;
            APDB.CostCode = entry_mask(bl);
            APDB.ControlAccount = bl.type == 'S' ? "5200" : "5100";
            APDB.AccountDisplay = job_display(*l.job, bl);
          } else {
            APDB.DetailType = "G/L Account";
            APDB.ControlAccount = l.account;
            APDB.AccountDisplay = account_display(l.account);
          }
          w.add(APDETB);
          ++sum_.unposted_lines;
          pre += l.amount;
          tax += l.tax;
          pst += l.pst;
        }
        Cents total = pre + tax + pst;
        cents(APIB.PreTaxAmount, pre);
        cents(APIB.Tax, tax);
        cents(APIB.PSTAMOUNT, pst);
        if (pst) APIB.PSTPROVINCE = "BC";
        cents(APIB.ApprovedAmount, total);
        if (v.type == 'S') cents(APIB.Retention, share(total, 1000, 10000));
        if (v.discount_rate) {
          cents(APIB.Discount, share(total, v.discount_rate, 10000));
          APIB.DiscountExpires = invoice_date + v.discount_days;
        }
        w.add(APINVB);
        ++sum_.unposted_invoices;
      }
    }
    w.finish();
    after_unposted_invoice_ = invoice_id;
    after_unposted_detail_ = detail_id;
    batches_ = batches;
  }

  // ---- vendors with their totals, insurance and contacts
  void write_vendors() {
    Writer w({&APVENDOR, &EXPIRE, &CONTACT, &APHIST, &ARSHIPTO, &NOTES, &PHONE});
    std::uint32_t history_id = 0, remit_id = 0, phone_id = 0;
    std::int32_t note_id = 0;
    // The second active subcontractor prefers subcontract invoices (the particular cases'
    // S2: its pollution liability certificate runs out soon).
    std::uint32_t prefers_subcontract = 0;
    for (int seen = 0; const Vendor& v : vendors_)
      if (v.active && v.type == 'S' && ++seen == 2) {
        prefers_subcontract = v.id;
        break;
      }
    for (Vendor& v : vendors_) {
      const Place& pl = rng_.pick(places_);
      APVENDOR.clear();
      APV.VendorID = v.id;
      APV.VendorName = v.name;
      APV.ExternalID = "V" + fmt_int(v.id, 6);
      APV.Address = std::to_string(rng_.between(100, 19999)) + " " + rng_.pick(kStreets);
      if (rng_.chance(20)) APV.Address2 = "Suite " + std::to_string(rng_.between(100, 400));
      APV.City = pl.city;
      APV.State = pl.state;
      APV.Zip = pl.zip;
      APV.Country = canada_ ? "Canada" : "USA";
      APV.Phone = "(503) 555-" + fmt_int(rng_.between(0, 9999), 4);
      std::string first = rng_.pick(kFirstNames), last = rng_.pick(kLastNames);
      APV.Contact = first + " " + last;
      APV.Email = "ap@vendor" + std::to_string(v.id) + ".example.com";
      APV.Type = std::string(1, v.type);
      APV.Category = kTrades[static_cast<std::size_t>(v.trade)].name;
      APV.Active = v.active ? 1 : 0;
      APV.DueTerms = v.due_days == 45 ? "Net 45" : "Net 30";
      APV.DueType = "N";
      APV.DueDays = static_cast<klv::rt::Byte>(v.due_days);
      if (v.discount_rate) {
        APV.DiscountTerms = v.discount_rate == 200 ? "2% 10" : "1% 10";
        APV.DiscountType = "N";
        APV.DiscountDays = static_cast<klv::rt::Byte>(v.discount_days);
        APV.DiscountRate.set_units(v.discount_rate);
      }
      APV.DefaultAccount = v.type == 'S' ? "5200" : "5100";
      APV.APAccount = kPayableAccount;
      APV.SPAccount = kRetentionAccount;
      APV.CustomerAccount = "C-" + fmt_int(rng_.between(1000, 99999), 5);
      APV.Print1099Box = 1;
      bool is1099 = v.type == 'S' || rng_.chance(10);
      APV.Print1099 = is1099 ? 1 : 0;
      if (is1099) APV.FederalID = fmt_int(rng_.between(10, 99), 2) + "-" + fmt_int(rng_.between(1000000, 9999999), 7);
      APV.LineItemCheckStub = 1;
      APV.DefaultInvoiceType = v.id == prefers_subcontract ? 2 : 0;  // 2: "Subcontract"
      APV.UD1 = vendor_user_field(v.id, v.type, 1);
      APV.UD2 = vendor_user_field(v.id, v.type, 2);
      APV.UD3 = vendor_user_field(v.id, v.type, 3);
      APV.UD4 = vendor_user_field(v.id, v.type, 4);
      cents(APV.CurrentBalance, v.balance);
      cents(APV.PaidThisYear, v.paid_this_year);
      cents(APV.PaidLastYear, v.paid_last_year);
      if (v.type == 'S') {
        APV.RetentionRate.set_units(1000);
        APV.PrintLienWaiver = 1;
        APV.ExpirationsOnStub = 1;
        // Workers' compensation and general liability certificates; a few have run out.
        static constexpr std::array<const char*, 4> codes{"C", "C", "M", "N"};
        APV.WCompFile = 1;
        APV.WCompExpire = today_ + static_cast<Date>(rng_.between(-60, 330));
        APV.WCompCarrier = rng_.pick(kCarriers);
        APV.WCompPolicy = "WC-" + fmt_int(rng_.between(100000, 999999), 6);
        cents(APV.WCompCoverage, 100000000);
        APV.WCompCompliance = rng_.pick(codes);
        APV.LiabFile = 1;
        APV.LiabExpire = today_ + static_cast<Date>(rng_.between(-30, 360));
        APV.LiabCarrier = rng_.pick(kCarriers);
        APV.LiabPolicy = "GL-" + fmt_int(rng_.between(100000, 999999), 6);
        cents(APV.LiabCoverage, 200000000);
        APV.LiabAdditionalInsured = 1;
        APV.LiabCompliance = rng_.pick(codes);
        if (rng_.chance(40)) {
          APV.AutoFile = 1;
          APV.AutoExpire = today_ + static_cast<Date>(rng_.between(-30, 360));
          APV.AutoCarrier = rng_.pick(kCarriers);
          APV.AutoPolicy = "AU-" + fmt_int(rng_.between(100000, 999999), 6);
          cents(APV.AutoCoverage, 100000000);
          APV.AutoCompliance = "C";
        }
        // Further certificates in the expirations list.
        int certificates = static_cast<int>(rng_.between(1, 2));
        for (int c = 0; c < certificates; ++c) {
          EXPIRE.clear();
          EXP.ExpireID = static_cast<klv::rt::UShort>(c + 1);
          EXP.VendorID = static_cast<std::int32_t>(v.id);
          EXP.Document = c == 0 ? "Umbrella" : "Contractor License";
          EXP.Carrier = c == 0 ? rng_.pick(kCarriers) : (canada_ ? "Province of " : "State of ") + std::string(pl.state);
          EXP.PolicyNumber = (c == 0 ? "UMB-" : "CCB-") + fmt_int(rng_.between(10000, 99999), 5);
          EXP.EffectiveDate = today_ - static_cast<Date>(rng_.between(30, 330));
          EXP.ExpireDate = EXP.EffectiveDate + 365;
          EXP.Certificate = 1;
          cents(EXP.Coverage, c == 0 ? 500000000 : 0);
          EXP.Compliance = rng_.chance(85) ? "C" : "N";
          w.add(EXPIRE);
        }
      }
      // A remit-to address for about one vendor in ten, the default for half of them.
      if (rng_.chance(10)) {
        const Place& rp = rng_.pick(places_);
        ARSHIPTO.clear();
        ARS.RecordID = ++remit_id;
        ARS.CustomerID = 0;
        ARS.VendorID = v.id;
        ARS.Name = v.name;
        ARS.Address1 = "P.O. Box " + std::to_string(rng_.between(1000, 99999));
        if (rng_.chance(50)) ARS.Address2 = "Dept. " + std::to_string(rng_.between(100, 999));
        ARS.City = rp.city;
        ARS.State = rp.state;
        ARS.Zip = rp.zip;
        ARS.Phone = "(503) 555-" + fmt_int(rng_.between(0, 9999), 4);
        w.add(ARSHIPTO);
        ++sum_.remit_addresses;
        if (rng_.chance(50)) APV.DefaultRemitTo = std::to_string(ARS.RecordID);
      }
      w.add(APVENDOR);
      ++sum_.vendors;
      // The amounts paid by calendar year.
      for (const auto& [year, paid] : v.paid_by_year) {
        APHIST.clear();
        APH.RecordID = ++history_id;
        APH.VendorID = v.id;
        APH.Year = static_cast<klv::rt::Short>(year);
        cents(APH.Amount, paid);
        w.add(APHIST);
        ++sum_.paid_years;
      }
      // One or two notes for about one vendor in five.
      if (rng_.chance(20)) {
        int notes = static_cast<int>(rng_.between(1, 2));
        for (int n = 0; n < notes; ++n) {
          const NoteText& t = rng_.pick(kNotes);
          NOTES.clear();
          NOTE.RecordID = ++note_id;
          NOTE.VendorID = v.id;
          NOTE.Date = today_ - static_cast<Date>(rng_.between(1, 400));
          NOTE.Heading = t.heading;
          NOTE.Note = t.text;
          NOTE.RemindType = 0;
          NOTE.UserID = rng_.chance(50) ? "ADM" : "CLK";
          w.add(NOTES);
          ++sum_.notes;
        }
      }
      // A further phone number for about one vendor in four.
      if (rng_.chance(25)) {
        const char* type = rng_.pick(kPhoneTypes);
        PHONE.clear();
        PHO.RecordID = static_cast<std::int32_t>(++phone_id);
        PHO.VendorID = v.id;
        PHO.Type = type;
        PHO.Number = (type == std::string("Toll Free") ? "(800) 555-" : "(503) 555-") + fmt_int(rng_.between(0, 9999), 4);
        w.add(PHONE);
        ++sum_.phone_numbers;
      }
      int contacts = static_cast<int>(rng_.between(0, 2));
      for (int c = 0; c < contacts; ++c) {
        CONTACT.clear();
        CON.VendorID = v.id;
        CON.ContactID = c + 1;
        CON.FirstName = c == 0 ? first : rng_.pick(kFirstNames);
        CON.LastName = c == 0 ? last : rng_.pick(kLastNames);
        CON.Phone = APV.Phone;
        CON.Email = CON.FirstName.clipped() + "@vendor" + std::to_string(v.id) + ".example.com";
        w.add(CONTACT);
      }
    }
    w.finish();
  }

  // ---- jobs and budget lines with their cost to date and committed cost
  void write_jobs() {
    // The job-cost detail's figures first: the jobs in id order, their lines in key order.
    std::vector<std::size_t> order(jobs_.size());
    for (std::size_t j = 0; j < order.size(); ++j) order[j] = j;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return jobs_[a].id < jobs_[b].id; });
    std::vector<JobCostJob> in;
    std::vector<std::vector<std::size_t>> line_order;
    for (std::size_t j : order) {
      const Job& job = jobs_[j];
      JobCostJob jc;
      jc.id = job.id;
      jc.contract = job.contract;
      std::vector<std::size_t> lo(job.budgets.size());
      for (std::size_t k = 0; k < lo.size(); ++k) lo[k] = k;
      std::stable_sort(lo.begin(), lo.end(), [&](std::size_t a, std::size_t b) {
        const Budget &x = job.budgets[a], &y = job.budgets[b];
        std::string mx = entry_mask(x), my = entry_mask(y);
        return mx != my ? mx < my : x.type < y.type;
      });
      for (std::size_t k : lo) jc.lines.push_back({entry_mask(job.budgets[k]), job.budgets[k].type, job.budgets[k].change_orders});
      in.push_back(std::move(jc));
      line_order.push_back(std::move(lo));
    }
    job_cost_ = plan_job_cost_detail(o_.seed, today_, in);
    if (job_cost_.first_line_added)
      jobs_[order[0]].budgets[line_order[0][0]].change_orders += job_cost_.first_line_added;
    std::vector<const JobCostPlan::Job*> planned(jobs_.size());
    for (std::size_t i = 0; i < order.size(); ++i) planned[order[i]] = &job_cost_.jobs[i];

    Writer w({&JCHEADER, &JCCOST, &SYSTEMS});
    for (std::size_t jn = 0; jn < jobs_.size(); ++jn) {
      const Job& job = jobs_[jn];
      const Place& pl = places_[static_cast<std::size_t>(job.place)];
      JCHEADER.clear();
      JCH.JobID = job.id;
      JCH.JobName = job.name;
      JCH.UD1 = job_user_field(jn, 1);
      JCH.UD2 = job_user_field(jn, 2);
      JCH.Address = std::to_string(rng_.between(100, 9999)) + " " + rng_.pick(kStreets);
      JCH.City = pl.city;
      JCH.State = pl.state;
      JCH.Zip = pl.zip;
      JCH.Active = job.active ? 1 : 0;
      JCH.Closed = job.active ? 0 : 1;
      JCH.CompletionStatus = job.active ? "O" : "C";
      JCH.Type = "C";
      JCH.ProjectManager = std::string(rng_.pick(kFirstNames)) + " " + rng_.pick(kLastNames);
      JCH.Superintendent = std::string(rng_.pick(kFirstNames)) + " " + rng_.pick(kLastNames);
      JCH.ContractNo = "C-" + job.id;
      JCH.ContractDate = today_ - static_cast<Date>(rng_.between(200, 700));
      JCH.CreationDate = JCH.ContractDate;
      JCH.BeginConstDate = JCH.ContractDate + 30;
      cents(JCH.OriginalContract, job.contract);
      cents(JCH.CurrentContract, job.contract);
      Cents cost = 0, budget = 0;
      for (const Budget& b : job.budgets) {
        cost += b.cost_to_date;
        budget += b.original + b.change_orders;
      }
      cents(JCH.TotalCostToDate, cost);
      cents(JCH.EstimatedTotalCost, budget);
      cents(JCH.Billed, planned[jn]->billed);
      JCH.ProjectManager = planned[jn]->manager;  // the names drawn above give way to the assigned managers
      JCH.Superintendent = planned[jn]->superintendent;
      w.add(JCHEADER);
      ++sum_.jobs;
      for (const Budget& b : job.budgets) {
        JCCOST.clear();
        JCC.JobID = job.id;
        JCC.CostCode = b.code;
        JCC.CostType = std::string(1, b.type);
        JCC.EntryMask = entry_mask(b);
        JCC.RecordID = pad(job.id, 10) + pad(b.code, 10) + pad(std::string(1, b.type), 4);
        JCC.JobCodeType = JCC.RecordID;
        JCC.Description = b.description;
        JCC.GLAccount = job_cost_account(b.type);
        cents(JCC.OriginalBudget, b.original);
        cents(JCC.ChangeOrders, b.change_orders);
        cents(JCC.CurrentBudget, b.original + b.change_orders);
        cents(JCC.CostToDate, b.cost_to_date);
        cents(JCC.CommittedCost, b.committed);
        JCC.VendorNo = static_cast<std::int32_t>(b.vendor);
        if (b.type == 'S' && b.vendor) {
          cents(JCC.OriginalContract, b.original);
          JCC.ContractDate = today_ - static_cast<Date>(rng_.between(100, 400));
          JCC.ContractSigned = rng_.chance(85) ? 1 : 0;
          JCC.RetentionRate.set_units(1000);
        }
        JCC.UnitName = b.type == 'L' ? "HR" : "LS";
        w.add(JCCOST);
        ++sum_.budget_lines;
      }
    }
    SYSTEMS.clear();
    must(SYSTEMS.set(), SYSTEMS, "read");
    must(SYSTEMS.next(), SYSTEMS, "read");
    SYS.NextPONumber = static_cast<klv::rt::ULong>(next_po_number_);
    must(SYSTEMS.put(), SYSTEMS, "save");
    w.finish();
  }

  // The rows of the particular cases, after every other row.
  void cases() {
    CaseContext c;
    c.today = today_;
    c.canada = canada_;
    for (const Vendor& v : vendors_) {
      if (!v.active) continue;
      auto& list = v.type == 'S' ? c.subcontractors : c.suppliers;
      if (list.size() < 2) list.push_back(v.id);
      if (c.subcontractors.size() == 2 && c.suppliers.size() == 2) break;
    }
    if (c.subcontractors.empty() && c.suppliers.empty()) c.suppliers.push_back(vendors_.front().id);
    for (const Job& j : jobs_)
      if (j.active) {
        c.job = j.id;
        break;
      }
    c.next_invoice_id = after_unposted_invoice_;
    c.next_detail_id = after_unposted_detail_;
    c.next_batch = batches_ + 1;
    c.received = received_;
    c.user_password = o_.clerk_password;
    c.password_iterations = o_.password_iterations;
    const CaseSummary cs = write_demo_cases(c);
    sum_.notes += cs.vendor_notes;
    sum_.batches += cs.batches;
    sum_.unposted_invoices += cs.invoices;
    sum_.unposted_lines += cs.lines;
  }

  const DemoOptions& o_;
  DeferredIndexes indexes_;
  Rng rng_;
  bool canada_ = false;                   // GST on taxable lines, PST on those of British Columbia jobs
  const std::array<Place, 12>& places_;   // where vendors and jobs are
  int tax_rate_ = kTaxRate;               // sales tax, or GST in Canada
  Date today_ = 0;
  int first_period_year_ = 0, first_period_month_ = 0;
  std::vector<Job> jobs_;
  std::vector<Vendor> vendors_;
  std::map<int, std::vector<std::size_t>> subs_by_trade_;
  JobCostPlan job_cost_;
  std::vector<CaseContext::ReceivedLine> received_;
  std::uint32_t after_unposted_invoice_ = 1, after_unposted_detail_ = 1;
  int batches_ = 0;
  std::vector<APDETAIL_Record> pending_lines_;
  std::int64_t next_po_number_ = 0, last_check_ = 0;
  std::int64_t next_invoice_id_ = 1, next_detail_id_ = 1;
  DemoSummary sum_;
};

void check_options(const DemoOptions& o) {
  if (!o.country.empty() && o.country != "Canada") throw CompanyError("The demo company is made for the USA or for Canada.");
  if (o.vendors < 1) throw CompanyError("The demo company needs at least one vendor.");
  if (o.invoices < 0) throw CompanyError("The number of invoices cannot be negative.");
  if (o.admin_password.empty() || o.clerk_password.empty())
    throw CompanyError("The demo company's users need passwords.");
  for (const std::string* p : {&o.admin_password, &o.clerk_password})
    if (std::string why = password_problem(*p); !why.empty()) throw CompanyError(why);
}

}  // namespace

DemoSummary fill_demo_company(const DemoOptions& options) {
  check_options(options);
  if (!company_is_open()) throw CompanyError("No company is open.");
  klv::db::BulkCache cache;
  if (!options.country.empty() &&
      !klv::rt::putini("Company", "Country", options.country, ini_file(CompanyIniName)))
    throw CompanyError("Cannot write the company's country into " + std::string(CompanyIniName) + ".");
  Generator g(options);
  DemoSummary s = g.run();
  if (options.history) options.history(options);
  const CaseSummary late = write_late_demo_cases(options.as_of ? options.as_of : klv::rt::today(), options.country == "Canada", options.invoices);
  s.vendors += late.vendors;
  s.invoices += late.posted_invoices;
  s.invoice_lines += late.posted_lines;
  s.payments += late.payments;
  s.payment_lines += late.payment_lines;
  s.paid_years += late.paid_years;
  s.unposted_invoices += late.invoices;
  s.unposted_lines += late.lines;
  s.notes += late.vendor_notes;
  // The purchase order import sources and their files, after every order is written.
  const POImportDemoSummary imports = write_demo_po_imports(options.as_of ? options.as_of : klv::rt::today());
  s.import_sources += imports.sources;
  s.import_files += imports.files;
  // The aging printouts' cases, after every other row.
  const AgingDemoSummary aging = write_demo_aging_cases(options.as_of ? options.as_of : klv::rt::today(), options.country == "Canada");
  s.vendors += aging.vendors;
  s.invoices += aging.posted_invoices;
  s.invoice_lines += aging.posted_lines;
  s.payments += aging.payments;
  s.payment_lines += aging.payment_lines;
  s.paid_years += aging.paid_years;
  // The aging formats' variants, after every other saved format (no format's number moves).
  write_demo_aging_formats(options.as_of ? options.as_of : klv::rt::today());
  // Statistics for the views' queries over the loaded rows; a failure leaves them out.
  klv::db::Database::analyze();
  return s;
}

DemoSummary create_demo_company(const std::filesystem::path& folder, const DemoOptions& options) {
  check_options(options);
  NewCompany nc;
  nc.name = "Harbor Ridge Builders, Inc.";
  nc.id = "DEMO";
  nc.job_id_length = 6;
  nc.cost_code_length = 5;
  nc.server = options.server;
  // Filled where it is made; it takes the folder's place only when complete, and opens
  // there with the globals of the filled settings.
  DemoSummary s;
  create_company(folder, nc, [&] { s = fill_demo_company(options); });
  return s;
}

const char* job_cost_account(char type) {
  return type == 'L' ? "5000" : type == 'S' ? "5200" : type == 'E' ? "5300" : "5100";
}

}  // namespace klvdata::demo
