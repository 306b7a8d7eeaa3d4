#pragma once
// The demo company generator's parts shared by the files that write the company: the
// seeded randomness, the word lists, the company in memory (vendors, jobs and their budget
// lines, accounts) and the generator itself. Its steps are in demo_company.cpp (the order
// of the steps, jobs and vendors in memory), demo_company_settings.cpp (settings, users,
// accounts and fiscal periods), demo_company_orders.cpp (purchase orders and commitments),
// demo_company_invoices.cpp (posted invoices with their payments, unposted batches) and
// demo_company_records.cpp (vendors and jobs written with their totals). Internal to the
// demo generator.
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

namespace klvdata::demo::generator {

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

inline constexpr std::array<const char*, 40> kNameParts{
    "Cascade", "Northgate", "Summit", "Redwood", "Ironside", "Bayview", "Granite", "Pioneer", "Lakeshore", "Keystone",
    "Silverline", "Timberland", "Harbor", "Frontier", "Westfield", "Clearwater", "Blue Ridge", "Evergreen", "Stonebridge", "Valley",
    "Prairie", "Copper Creek", "Highland", "Riverbend", "Oakmont", "Sterling", "Canyon", "Meridian", "Liberty", "Crestview",
    "Maple", "Eastside", "Tri-County", "Coastal", "Allied", "Premier", "Benson", "Delgado", "Okafor", "Lindqvist"};

struct Trade {
  const char* name;
  const char* code;   // cost code this trade is charged to
  bool subcontract;   // a subcontractor's trade
};
inline constexpr std::array<Trade, 18> kTrades{{
    {"Concrete", "03300", true},      {"Electric", "16100", true},    {"Plumbing", "15400", true},
    {"Mechanical", "15700", true},    {"Drywall", "09250", true},      {"Roofing", "07500", true},
    {"Masonry", "04200", true},       {"Excavating", "02200", true},   {"Painting", "09900", true},
    {"Steel Erectors", "05100", true}, {"Lumber", "06100", false},     {"Building Supply", "06100", false},
    {"Ready Mix", "03300", false},    {"Equipment Rental", "01500", false}, {"Hardware", "01000", false},
    {"Glass", "08800", false},        {"Fuel & Lube", "01500", false}, {"Door & Frame", "08100", false},
}};
inline constexpr std::array<const char*, 5> kSuffixes{" Co.", ", Inc.", " LLC", " & Sons", " Supply"};

struct CostCodeDef {
  const char* code;
  const char* description;
};
inline constexpr std::array<CostCodeDef, 20> kCostCodes{{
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
inline constexpr std::array<Place, 12> kPlaces{{
    {"Portland", "OR", "97205"}, {"Beaverton", "OR", "97005"}, {"Vancouver", "WA", "98660"},
    {"Salem", "OR", "97301"},    {"Tacoma", "WA", "98402"},    {"Eugene", "OR", "97401"},
    {"Hillsboro", "OR", "97123"}, {"Gresham", "OR", "97030"},  {"Olympia", "WA", "98501"},
    {"Bend", "OR", "97701"},     {"Medford", "OR", "97501"},   {"Spokane", "WA", "99201"},
}};
// The Canadian demo's places (the same number: the draws are the same).
inline constexpr std::array<Place, 12> kPlacesCanada{{
    {"Vancouver", "BC", "V6B 1A1"}, {"Burnaby", "BC", "V5C 2Z7"},  {"Surrey", "BC", "V3T 4H8"},
    {"Victoria", "BC", "V8W 1P6"},  {"Kelowna", "BC", "V1Y 6H2"},  {"Calgary", "AB", "T2P 2M5"},
    {"Edmonton", "AB", "T5J 0N3"},  {"Red Deer", "AB", "T4N 1X5"}, {"Toronto", "ON", "M5H 2N2"},
    {"Ottawa", "ON", "K1P 1J1"},    {"Winnipeg", "MB", "R3C 4T3"}, {"Regina", "SK", "S4P 3Y2"},
}};
inline constexpr std::array<const char*, 12> kStreets{"Main St", "Industrial Way", "Commerce Dr", "Oak Ave", "Columbia Blvd",
                                               "Airport Rd", "Front St", "Market St", "Division St", "Cedar Ln",
                                               "Burnside St", "Harbor Dr"};
inline constexpr std::array<const char*, 16> kFirstNames{"Maria", "James", "Aiyana", "Robert", "Linh", "David", "Sofia", "Michael",
                                                  "Priya", "Daniel", "Grace", "Omar", "Hannah", "Luis", "Chen", "Erik"};
inline constexpr std::array<const char*, 16> kLastNames{"Garcia", "Smith", "Nguyen", "Johnson", "Patel", "Brown", "Kim", "Miller",
                                                 "Okafor", "Davis", "Larsen", "Haddad", "Wilson", "Moreno", "Zhang", "Olsen"};
inline constexpr std::array<const char*, 6> kCarriers{"Liberty Mutual", "Travelers", "SAIF Corporation", "Zurich", "The Hartford",
                                               "Chubb"};
struct NoteText {
  const char* heading;  // up to 20 characters
  const char* text;
};
inline constexpr std::array<NoteText, 8> kNotes{{
    {"Credit terms", "Asked for 2% 10 terms on orders over $5,000; they will review after the next quarter."},
    {"Lien releases", "Conditional releases come with each progress billing, unconditional ones after the check clears."},
    {"Statements", "Send statements to the accounts receivable desk, not the sales office."},
    {"Insurance", "Certificate renewal requested; the new certificate is promised before the policy runs out."},
    {"Pricing", "Price list updated; quoted prices are held for 30 days from the quote."},
    {"Billing", "Invoices must show our purchase order number or they are returned unpaid."},
    {"W-9", "W-9 received and filed; tax id confirmed by phone."},
    {"Deliveries", "Job site deliveries before 2 pm only; call the yard a day ahead."},
}};
inline constexpr std::array<const char*, 5> kPhoneTypes{"Fax", "Cell", "Billing", "Dispatch", "Toll Free"};
inline constexpr std::array<const char*, 10> kJobKinds{"Medical Office Building", "Elementary School Addition", "Fire Station",
                                                "Apartments", "Distribution Center", "Library Remodel", "Parking Structure",
                                                "Retail Center", "Water Treatment Plant", "Community Center"};

// ---------------------------------------------------------------- helpers

inline void cents(klv::rt::Decimal<15, 2>& d, Cents c) { d.set_units(c); }
inline void cents(klv::rt::Decimal<17, 2>& d, Cents c) { d.set_units(c); }

inline std::string fmt_int(std::int64_t n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(n));
  return buf;
}

inline std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// Rounds a share of an amount: amount * part / whole, half away from zero.
inline Cents share(Cents amount, Cents part, Cents whole) {
  if (whole == 0) return 0;
  __int128 p = static_cast<__int128>(amount) * part * 2 / whole;
  return static_cast<Cents>((p + (p >= 0 ? 1 : -1)) / 2);
}

inline void must(int rc, klv::db::File& f, const char* what) {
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
    // The catalogue asked is the embedded engine's: a server would log the query as an error.
    if (klv::db::is_server_path(klv::db::Database::path())) return;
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
inline constexpr std::array<Account, 26> kAccounts{{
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
inline constexpr std::array<const char*, 7> kOverheadAccounts{"6100", "6200", "6300", "6400", "6500", "6600", "6700"};

inline constexpr const char* kPayableAccount = "2000";
inline constexpr const char* kRetentionAccount = "2010";
inline constexpr const char* kCheckingAccount = "1010";
inline constexpr std::int64_t kFirstCheck = 10001;
inline constexpr int kTaxRate = 725;  // hundredths of a percent
inline constexpr int kGstRate = 500;  // the Canadian demo's GST
inline constexpr int kPstRate = 700;  // and British Columbia's PST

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

  DemoSummary run();

private:
  void stage(const std::string& s);
  int period_of(Date d) const;
  std::string period_label(int p) const;
  void settings_users_accounts();
  void user(const char* id, const char* first, const char* initial, const char* last, bool admin,
            const std::string& password);
  void make_jobs();
  void make_vendors();
  Vendor& some_vendor() { return vendors_[static_cast<std::size_t>(rng_.below(static_cast<std::int64_t>(vendors_.size())))]; }

  int budget_for(Job& job, const Vendor& v);
  Job& some_job(bool active_only);
  static std::string entry_mask(const Budget& b) { return b.code + b.type; }

  static std::string job_display(const Job& job, const Budget& b);
  static std::string account_display(const char* account);
  void purchase_orders();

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

  std::vector<Line> invoice_lines(Vendor& v, Job& job);
  static std::int32_t last_journal();
  static void keep_last_journal(std::int32_t journal);
  void posted_invoices();
  void unposted_batches();
  void write_vendors();
  void write_jobs();
  void cases();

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

}  // namespace klvdata::demo::generator
