#include "klvdata/demo/demo_jobcost.hpp"

#include <array>
#include <stdexcept>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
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

void write_job_cost_detail(std::uint64_t seed, klv::rt::Date today, const std::string& password, int iterations) {
  using namespace jobcost;
  JcRand rng(seed);
  // The jobs and their lines as written.
  std::vector<std::string> jobs;
  std::vector<std::vector<JcLine>> lines;
  JCHEADER.clear();
  jc_must(JCHEADER.set(JCHEADER.KeyJobID), JCHEADER, "read");
  while (JCHEADER.next() == 0) jobs.push_back(JCH.JobID.clipped());
  lines.resize(jobs.size());
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    JCCOST.clear();
    JCC.JobID = jobs[j];
    jc_must(JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType), JCCOST, "read");
    while (JCCOST.next() == 0 && JCC.JobID.clipped() == jobs[j])
      lines[j].push_back({jobs[j], JCC.EntryMask.clipped(), JCC.CostType.clipped().empty() ? ' ' : JCC.CostType.clipped()[0],
                          static_cast<Cents>(JCC.ChangeOrders.units())});
  }

  if (klv::db::logout(30, {&JCCOH_FILE, &JCCOD_FILE, &JCCOST, &JCHEADER, &JCMANAGER, &PREMP, &USERFILE}) != 0)
    throw std::runtime_error("Demo company: no transaction: " + klv::db::error());
  try {
    // The first job always has a change order on its first line, so that its pickers
    // have something to offer whatever the draw.
    Cents added = 0;
    if (!lines.empty() && !lines[0].empty()) {
      bool any = false;
      for (const JcLine& l : lines[0]) any = any || l.change_orders != 0;
      if (!any) {
        added = 250000;
        lines[0][0].change_orders = added;
        JCCOST.clear();
        JCC.JobID = jobs[0];
        jc_must(JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType), JCCOST, "read");
        jc_must(JCCOST.next(), JCCOST, "read");
        JCC.ChangeOrders.set_units(added);
        JCC.CurrentBudget.set_units(JCC.OriginalBudget.units() + added);
        jc_must(JCCOST.put(), JCCOST, "save");
      }
    }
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
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      const JcEmployee& pm = kEmployees[j % 3];
      const JcEmployee& super = kEmployees[3 + j % 2];
      for (const JcEmployee* e : {&pm, &super}) {
        JCMANAGER.clear();
        JCM.JobID = jobs[j];
        JCM.EmployeeID = e->id;
        JCM.Position = e->manager ? "Project Manager" : "Superintendent";
        jc_must(JCMANAGER.add(), JCMANAGER, "add a row to");
      }

      // The change-order lines of each header, made before the headers are written.
      struct Made {
        std::string mask;
        Cents amount;
      };
      std::array<std::vector<Made>, 4> made;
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
        JCCOH_FILE.clear();
        JCCOH.COID = ++coid;
        JCCOH.JobID = jobs[j];
        JCCOH.ChangeOrderID = kHeaders[h].number;
        JCCOH.ChangeOrderNo = kHeaders[h].number;
        JCCOH.Status = kHeaders[h].status;
        JCCOH.Description = kHeaders[h].description;
        JCCOH.CODate = date;
        jc_must(JCCOH_FILE.add(), JCCOH_FILE, "add a row to");
        for (const Made& m : made[h]) {
          JCCOD_FILE.clear();
          JCCOD.CODID = ++codid;
          JCCOD.COID = coid;
          JCCOD.JobID = jobs[j];
          JCCOD.CostCode = m.mask;
          JCCOD.CONumber = kHeaders[h].number;
          JCCOD.BudgetRevisionAmt.set_units(m.amount);
          JCCOD.EntryDate = date;
          if (h < 2) JCCOD.AcceptDate = date + 3;
          jc_must(JCCOD_FILE.add(), JCCOD_FILE, "add a row to");
        }
      }

      JCHEADER.clear();
      JCH.JobID = jobs[j];
      jc_must(JCHEADER.get(JCHEADER.KeyJobID), JCHEADER, "read");
      const Cents contract = static_cast<Cents>(JCH.CurrentContract.units());
      JCH.Billed.set_units(contract * rng.between(30, 95) / 100);
      if (j == 0) JCH.EstimatedTotalCost.set_units(JCH.EstimatedTotalCost.units() + added);
      JCH.ProjectManager = std::string(pm.first) + " " + pm.last;
      JCH.Superintendent = std::string(super.first) + " " + super.last;
      jc_must(JCHEADER.put(), JCHEADER, "save");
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
