// The demo company generator: the order of its steps, the jobs and vendors it keeps in
// memory while it writes, the particular cases handed the ids after its own, and the demo
// company made and filled (fill_demo_company, create_demo_company). What it keeps
// consistent as it writes is listed in demo_generator.hpp; the other steps are in the files
// beside this one.
#include "klvdata/demo/demo_generator.hpp"

namespace klvdata::demo {

namespace generator {

DemoSummary Generator::run() {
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

void Generator::stage(const std::string& s) {
  if (o_.progress) o_.progress(s);
}

int Generator::period_of(Date d) const {
  return (klv::rt::year(d) - first_period_year_) * 12 + klv::rt::month(d) - first_period_month_ + 1;
}

std::string Generator::period_label(int p) const {
  int m = first_period_month_ + p - 1, y = first_period_year_;
  while (m > 12) {
    m -= 12;
    ++y;
  }
  return fmt_int(m, 2) + "/" + fmt_int(y % 100, 2);
}

// ---- jobs and their budgets (kept in memory until the end)
void Generator::make_jobs() {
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

void Generator::make_vendors() {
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

// A budget line of the job for the vendor's trade: its subcontract line for a subcontractor,
// else a material (or equipment) line.
int Generator::budget_for(Job& job, const Vendor& v) {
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

auto Generator::some_job(bool active_only) -> Job& {
  for (int tries = 0; tries < 20; ++tries) {
    Job& j = jobs_[static_cast<std::size_t>(rng_.below(static_cast<std::int64_t>(jobs_.size())))];
    if (!active_only || j.active) return j;
  }
  return jobs_.front();
}

// The distribution as lists show it: "   (J job code) description", "   (A account) description".
std::string Generator::job_display(const Job& job, const Budget& b) {
  return "   (J " + job.id + " " + entry_mask(b) + ") " + b.description;
}

std::string Generator::account_display(const char* account) {
  for (const Account& a : kAccounts)
    if (std::string(a.number) == account) return std::string("   (A ") + account + ") " + a.description;
  return std::string("   (A ") + account + ") ";
}

// The rows of the particular cases, after every other row.
void Generator::cases() {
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

}  // namespace generator

namespace {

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
  generator::Generator g(options);
  DemoSummary s = g.run();
  // From here on many small transactions (the history's postings, the cases after it):
  // the log is copied into the file once at the end, not every few of them. A demo company
  // is made in a folder of its own and is no company until it is whole (docs/company.md);
  // a fill cut short leaves any company part filled, however much of it the log kept.
  klv::db::HeldCheckpoints held;
  klv::db::HeldCommits commits;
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
  if (commits.end() != 0) throw CompanyError("The demo company cannot be saved: " + klv::db::error());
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
