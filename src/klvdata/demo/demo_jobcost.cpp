// The demo company's job-cost detail: change orders of every status on its own random
// stream, planned so that the counted lines add up to each budget line's change orders (the
// first job always has one), and written with their employees.
#include "klvdata/demo/demo_jobcost.hpp"

#include <array>
#include <stdexcept>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/PREMP.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/db/transaction.hpp"

namespace klvdata::demo {

namespace jobcost {

using Cents = std::int64_t;

class JcRand {  // splitmix64, its own stream
 public:
  explicit JcRand(std::uint64_t seed) : s_(seed * 0xD1B54A32D192ED03ull + 0x8CB92BA72F3D8DD7ull) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::int64_t between(std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool chance(int percent) { return between(0, 99) < percent; }

 private:
  std::uint64_t s_;
};

void jc_must(int rc, klv::db::File& f, const char* what) {
  if (rc != 0) throw std::runtime_error(std::string("Demo company: cannot ") + what + " " + f.label() + ": " + f.error());
}

struct JcEmployee {
  klv::rt::Long id;
  const char* first;
  const char* last;
  bool manager;  // project manager; otherwise superintendent
};
constexpr std::array<JcEmployee, 5> kEmployees{{{101, "Dana", "Whitfield", true},
                                              {102, "Marcus", "Ortega", true},
                                              {103, "Priya", "Natarajan", true},
                                              {201, "Tom", "Kessler", false},
                                              {202, "Rosa", "Jimenez", false}}};

struct JcLine {
  std::string job, mask;
  char type;
  Cents change_orders;
};

struct JcHeader {
  const char* number;
  const char* status;
  const char* description;
};
constexpr std::array<JcHeader, 4> kHeaders{{{"CO-001", "Approved", "Owner requested changes"},
                                          {"CO-002", "Internal", "Internal budget transfer"},
                                          {"CO-003", "Pending", "Proposed scope change"},
                                          {"CO-004", "Rejected", "Declined owner request"}}};

}  // namespace jobcost

JobCostPlan plan_job_cost_detail(std::uint64_t seed, klv::rt::Date today, const std::vector<JobCostJob>& jobs_in) {
  using namespace jobcost;
  JcRand rng(seed);
  JobCostPlan plan;
  std::vector<std::vector<JcLine>> lines(jobs_in.size());
  for (std::size_t j = 0; j < jobs_in.size(); ++j)
    for (const JobCostLine& l : jobs_in[j].lines) lines[j].push_back({jobs_in[j].id, l.mask, l.type, l.change_orders});
  // The first job always has a change order on its first line, so that its pickers have
  // something to offer whatever the draw.
  if (!lines.empty() && !lines[0].empty()) {
    bool any = false;
    for (const JcLine& l : lines[0]) any = any || l.change_orders != 0;
    if (!any) {
      plan.first_line_added = 250000;
      lines[0][0].change_orders = plan.first_line_added;
    }
  }
  for (std::size_t j = 0; j < jobs_in.size(); ++j) {
    JobCostPlan::Job job;
    job.id = jobs_in[j].id;
    job.manager_index = static_cast<int>(j % 3);
    job.superintendent_index = static_cast<int>(3 + j % 2);
    const JcEmployee& pm = kEmployees[static_cast<std::size_t>(job.manager_index)];
    const JcEmployee& super = kEmployees[static_cast<std::size_t>(job.superintendent_index)];
    // The change-order lines of each header.
    std::array<std::vector<JobCostPlan::ChangeLine>, 4> made;
    for (const JcLine& l : lines[j]) {
      if (l.change_orders == 0) continue;
      if (rng.chance(30)) {
        const Cents approved = l.change_orders / 2;
        made[0].push_back({l.mask, approved});
        made[1].push_back({l.mask, l.change_orders - approved});
      } else {
        made[rng.chance(70) ? 0 : 1].push_back({l.mask, l.change_orders});
      }
    }
    if (!lines[j].empty()) {
      for (int h : {2, 3}) {
        const JcLine& l = lines[j][static_cast<std::size_t>(rng.between(0, static_cast<std::int64_t>(lines[j].size()) - 1))];
        made[static_cast<std::size_t>(h)].push_back({l.mask, rng.between(5, 150) * 10000});
      }
    }
    for (std::size_t h = 0; h < kHeaders.size(); ++h) {
      if (made[h].empty()) continue;
      const klv::rt::Date date = today - static_cast<klv::rt::Date>(rng.between(10, 150));
      job.change_orders.push_back({static_cast<int>(h), date, std::move(made[h])});
    }
    job.billed = jobs_in[j].contract * rng.between(30, 95) / 100;
    job.manager = std::string(pm.first) + " " + pm.last;
    job.superintendent = std::string(super.first) + " " + super.last;
    plan.jobs.push_back(std::move(job));
  }
  return plan;
}

void write_job_cost_detail(const JobCostPlan& plan, const std::string& password, int iterations) {
  using namespace jobcost;
  if (klv::db::logout(30, {&JCCOH_FILE, &JCCOD_FILE, &JCMANAGER, &PREMP, &USERFILE}) != 0)
    throw std::runtime_error("Demo company: no transaction: " + klv::db::error());
  try {
    for (const JcEmployee& e : kEmployees) {
      PREMP.clear();
      PRE.EmployeeID = e.id;
      PRE.FirstName = e.first;
      PRE.LastName = e.last;
      PRE.EmployeeName = std::string(e.first) + " " + e.last;
      PRE.IsProjectManager = e.manager ? 1 : 0;
      PRE.ManagerFlag1 = e.manager ? 1 : 0;
      PRE.IsSuperintendent = e.manager ? 0 : 1;
      PRE.ManagerFlag2 = e.manager ? 0 : 1;
      PRE.Email = std::string(e.first) + "." + e.last + "@example.com";
      jc_must(PREMP.add(), PREMP, "add a row to");
    }

    klv::rt::Long coid = 0, codid = 0;
    for (const JobCostPlan::Job& job : plan.jobs) {
      for (int i : {job.manager_index, job.superintendent_index}) {
        const JcEmployee& e = kEmployees[static_cast<std::size_t>(i)];
        JCMANAGER.clear();
        JCM.JobID = job.id;
        JCM.EmployeeID = e.id;
        JCM.Position = e.manager ? "Project Manager" : "Superintendent";
        jc_must(JCMANAGER.add(), JCMANAGER, "add a row to");
      }
      for (const JobCostPlan::ChangeOrder& co : job.change_orders) {
        const JcHeader& hd = kHeaders[static_cast<std::size_t>(co.header)];
        JCCOH_FILE.clear();
        JCCOH.COID = ++coid;
        JCCOH.JobID = job.id;
        JCCOH.ChangeOrderID = hd.number;
        JCCOH.ChangeOrderNo = hd.number;
        JCCOH.Status = hd.status;
        JCCOH.Description = hd.description;
        JCCOH.CODate = co.date;
        jc_must(JCCOH_FILE.add(), JCCOH_FILE, "add a row to");
        for (const JobCostPlan::ChangeLine& m : co.lines) {
          JCCOD_FILE.clear();
          JCCOD.CODID = ++codid;
          JCCOD.COID = coid;
          JCCOD.JobID = job.id;
          JCCOD.CostCode = m.mask;
          JCCOD.CONumber = hd.number;
          JCCOD.BudgetRevisionAmt.set_units(m.amount);
          JCCOD.EntryDate = co.date;
          if (co.header < 2) JCCOD.AcceptDate = co.date + 3;
          jc_must(JCCOD_FILE.add(), JCCOD_FILE, "add a row to");
        }
      }
    }
    // A project manager who signs in and sees only the jobs assigned to her.
    USERFILE.clear();
    USR.UserID = "PMG";
    USR.FirstName = kEmployees[0].first;
    USR.LastName = kEmployees[0].last;
    USR.UserName = std::string(kEmployees[0].first) + " " + kEmployees[0].last;
    USR.EmailAddress = std::string(kEmployees[0].first) + "." + kEmployees[0].last + "@example.com";
    USR.EmailMethod = "SMTP";
    USR.EmployeeID = kEmployees[0].id;
    USR.JobAccessCode = "0";
    USR.AccessFlags = "11111111111011111111";    // 12: only managed jobs; 13: say so
    USR.MessageOptions = "00000000000010000000";  // 13: say so on the subcontract reports
    USR.VendorTabRights = "1111111111";
    USR.ReportFontName = "Liberation Sans";
    USR.ReportFontSize = 9;
    USR.MayPrintLienWaivers = 1;
    USR.MaySelectPayments = 1;
    const PasswordHash hash = hash_password(password, iterations);
    USR.PasswordHash = hash.hash;
    USR.PasswordSalt = hash.salt;
    USR.PasswordIterations = hash.iterations;
    jc_must(USERFILE.add(), USERFILE, "add a row to");
  } catch (...) {
    klv::db::rollback();
    throw;
  }
  if (klv::db::commit() != 0) throw std::runtime_error("Demo company: cannot commit: " + klv::db::error());
}

}  // namespace klvdata::demo
