// An office day on the database server, small and bounded: the demo company made on a
// server of the test's own as the README sets an office up, then six stations (robot runs,
// one after another on each station, the stations side by side) doing mixed work: invoices
// entered, tagged and posted, purchase orders entered, an order received, vendors added and
// changed, batches tagged, the aging report to PDF and check runs to PDF on two stations at
// once (each paying its own checks: every check posted once). Once a third of
// the runs have ended the server is restarted, and one station's run is killed (SIGKILL) in
// the middle of its work. The work is counted, not timed. Afterwards: no run crashed, none
// showed "(32)" or the server's own words (a refusal while the server restarts is allowed),
// everything a station was told was saved is on file, and the ledger's invariants hold on
// the server's company, with no row whose owner is gone. On a company file (host_tests) there
// is no server: skipped.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../klvap/posting/posting_fixture.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/db/server_admin.hpp"
#include "support/company_fixture.hpp"
#include "support/environment.hpp"
#include "support/orphans.hpp"
#include "host_run.hpp"

extern char** environ;

// This file's tests and helpers, apart from the other files' in the executable's batch.
namespace host_office_day_test {
namespace {

namespace fs = std::filesystem;

constexpr int kStations = 6, kRunsEach = 6;
// How much processor time (clock ticks) a run has used when the killed station is killed: its
// program started and the company opened. It is measured on the machine at hand rather
// than fixed: a whole run of that station used 24 to 42 ticks on one machine and 7 to 14 on
// a faster one, where a fixed mark of 20 was passed by none of its runs. The station's runs
// from its third on are killed at half the processor time of its quickest whole run before
// them (at least kMinKillTicks), so that a run is at work when it is killed, whatever the
// machine.
constexpr long kMinKillTicks = 2;
constexpr const char* kPasswordVariable = "KLV_OFFICE_DAY_PASSWORD";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// scripts/pg-server on a folder of the test's own: the shared test server is never
// restarted under the other tests.
bool server_script(const char* what, const std::string& dir) {
  const std::string script = klv_test::required_env("KLV_PG_SERVER_SCRIPT");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::execl(script.c_str(), script.c_str(), what, dir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One kind of work: the procedure a robot runs and its script for station `s`, run `r`.
struct Job {
  std::string kind;       // what the run did, for the tally
  std::string procedure;  // --run
  std::string script;
  std::string saved;      // what the station is told it saved when the run ends well ("" none)
  bool prints = false;    // --print-to the station's folder
  bool once = false;      // run once in the day (the restart waits for it to end)
};

std::string tag(int s, int r) { return "S" + std::to_string(s) + "R" + (r < 10 ? "0" : "") + std::to_string(r); }

// An invoice entered in a batch of its own, the batch tagged and posted.
Job enter_and_post(int s, int r) {
  const std::string batch = "Day batch " + tag(s, r), invoice = "D" + tag(s, r);
  return {"invoice", "BrowseAPBatch",
          "window \"Accounts Payable Invoices\"\n"
          "press ?INSERT:3\n"
          "window \"Adding a Batch\"\n"
          "type ?APB:Description \"" + batch + "\"\n"
          "press ?OK\n"
          "window \"Accounts Payable Invoices\"\n"
          "select ?BROWSEAPBATCH \"" + batch + "\"\n"
          "press ?INSERT\n"
          "window \"Invoice Type\"\n"
          "press ?TRADE\n"
          "answer \"&No\" \"Is there a Purchase Order associated\"\n"
          "type ?ENTEREDVENDOR \"1\"\n"
          "answer \"&OK\" \"Lien release\"\n"
          "type ?APIB:INVOICENO \"" + invoice + "\"\n"
          "press ?INSERT:3\n"
          "window \"Adding Invoice Detail\"\n"
          "type ?APDB:AMOUNT \"" + std::to_string(100 + s) + ".25\"\n"
          "type ?APDB:Description:2 \"Formwork\"\n"
          "press ?OK\n"
          "window \"Adding Invoice Detail\"\n"
          "press ?CANCEL\n"
          "press ?OK\n"
          "press ?CANCEL\n"
          "window \"Accounts Payable Invoices\"\n"
          "select ?BROWSEAPBATCH \"" + batch + "\"\n"
          "press ?DASTAG\n"
          "press ?POST\n"
          "answer \"&Post\" \"Post 1 invoice batch\"\n"
          "answer \"&OK\" \"Posted invoice batch\"\n"
          "window \"Accounts Payable Invoices\"\n"
          "press ?CLOSE\n",
          invoice};
}

// A purchase order for a demo job with one Job line.
Job purchase_order(int s, int r) {
  const std::string number = "PO" + tag(s, r);
  return {"order", "BrowsePOMaster",
          "window \"Purchase Orders\"\n"
          "untick ?MOD:Reinsert\n"
          "press ?Insert:3\n"
          "window \"Commitment Type\"\n"
          "press ?PurchaseOrder\n"
          "window \"Adding a Purchase Order\"\n"
          "type ?EnteredVendor \"1\"\n"
          "type ?POM:PONumber \"" + number + "\"\n"
          "press ?Insert:2\n"
          "window \"Adding Purchase Order Detail\"\n"
          "choose ?POD:DetailType \"Job\"\n"
          "type ?POD:JobID \"260001\"\n"
          "type ?POD:CostCode \"01000M\"\n"
          "type ?POD:Description \"Day framing lumber\"\n"
          "type ?POD:QtyOrdered \"2\"\n"
          "type ?POD:UnitPrice \"50\"\n"
          "press ?OK\n"
          "window \"Adding a Purchase Order\"\n"
          "press ?OK\n"
          "window \"Purchase Orders\"\n"
          "press ?Close\n",
          number};
}

// A vendor added, then its terms changed.
Job vendor_edit(int s, int r) {
  const std::string name = "Day Supply " + tag(s, r);
  return {"vendor", "BrowseAPVendor",
          "press ?INSERT:2\n"
          "type ?APV:VENDORNAME \"" + name + "\"\n"
          "type ?APV:City \"Salem\"\n"
          "press ?OK\n"
          "answer \"&No\" \"Federal ID\"\n"
          "press ?Cancel\n"
          "window \"Accounts Payable Vendors\"\n"
          "select ?BROWSE:1 \"" + name + "\"\n"
          "press ?CHANGE:2\n"
          "choose ?CURRENTTAB \"Terms\"\n"
          "type ?APV:DueTerms \"Net 45\"\n"
          "type ?APV:DueDays \"45\"\n"
          "press ?OK\n"
          "answer \"&No\" \"Federal ID\"\n"
          "window \"Accounts Payable Vendors\"\n"
          "press ?CLOSE\n",
          name};
}

// A batch added, tagged and untagged.
Job tag_batch(int s, int r) {
  const std::string batch = "Day tags " + tag(s, r);
  return {"tagging", "BrowseAPBatch",
          "window \"Accounts Payable Invoices\"\n"
          "press ?INSERT:3\n"
          "window \"Adding a Batch\"\n"
          "type ?APB:Description \"" + batch + "\"\n"
          "press ?OK\n"
          "window \"Accounts Payable Invoices\"\n"
          "select ?BROWSEAPBATCH \"" + batch + "\"\n"
          "press ?DASTAG\n"
          "press ?DASUNTAGALL\n"
          "press ?CLOSE\n",
          ""};
}

// The aged open payables report written to a PDF.
Job aging_report(int s, int r) {
  return {"report", "PrintAPAged",
          "set GLO:PrintPreview 1\n"
          "set REPORTFILTER \"28\"\n"
          "window \"Aged Open Payables Report\"\n"
          "press ?Preview:Button2\n"
          "file \"Aged " + tag(s, r) + ".pdf\"\n"
          "answer \"&No\" \"view the PDF file when it is created\"\n"
          "press ?Preview:Exit\n",
          ""};
}

// The demo's order 24010 partly received (the first station's first run only).
Job receiving() {
  return {"receiving", "BrowsePOReconcile",
          "window \"Receive Purchase Orders\"\n"
          "select ?List \"24010\"\n"
          "press ?Reconcile\n"
          "window \"Reconciling a PO with a Packing Slip\"\n"
          "select ?List \"Lumber 2x4, 8 ft, stud grade\"\n"
          "press ?Change\n"
          "window \"Reconciling Purchase Order Detail\"\n"
          "type ?POD:BINID \"A-01\"\n"
          "type ?POD:QTYTHISPACKSLIP \"2\"\n"
          "press ?OK\n"
          "window \"Reconciling a PO with a Packing Slip\"\n"
          "press ?OK\n"
          "window \"Receive Purchase Orders\"\n"
          "press ?Close\n",
          "", false, true};
}

// The checks waiting since payment selection printed to PDF files and posted (the second
// station's first run only: the run pays what is waiting).
Job check_run() {
  std::ifstream in(klv_test::required_env("KLV_ROBOT_SCRIPTS") + "/check_run.robot");
  std::stringstream text;
  text << in.rdbuf();
  // The demo made by the host is of today: its checks are dated today.
  std::string script = text.str();
  const std::time_t now = std::time(nullptr);
  char today[16];
  std::strftime(today, sizeof today, "%m/%d/%y", std::localtime(&now));
  if (const auto at = script.find("06/15/26"); at != std::string::npos) script.replace(at, 8, today);
  return {"check run", "CheckOptions", script, "", true, true};
}

// Check runs of two stations at the same time, each paying its own vendor's check: the
// demo's script without the discount check (the second station's first run), and that
// check alone (the third station's first run). The company's check run is one at a time:
// the station that finds the other's open is told so ("Check Run in Progress", which its
// script does not answer) and runs again once another run has ended, as a clerk would.
Job check_run_beside() {
  Job job = check_run();
  std::string& script = job.script;
  const auto cut = [&](const std::string& from, const std::string& to) {
    const auto at = script.find(from);
    if (at != std::string::npos) script.replace(at, from.size(), to);
  };
  cut("select ?AvailableList \"Frontier Electric Co.\"\npress ?AddOne\n", "");
  cut("?TotalChecks \"     2\"", "?TotalChecks \"     1\"");
  cut("\"Posted 2 checks\"", "\"Posted 1 check\"");
  return job;
}
Job discount_check_run() {
  return {"check run", "CheckOptions",
          "expect window \"Check Printing\"\n"
          "tick ?SelectVendor\n"
          "select ?AvailableList \"Frontier Electric Co.\"\n"
          "press ?AddOne\n"
          "expect text ?TotalChecks \"     1\"\n"
          "press ?PrintChecks\n"
          "answer \"&Yes\" \"You have selected to print checks totaling\"\n"
          "expect window \"Switch to Check Stock!\"\n"
          "press ?Continue\n"
          "answer \"&Yes\" \"Did all checks print properly?\"\n"
          "expect window \"Switch to Plain Paper!\"\n"
          "press ?Continue\n"
          "answer \"&OK\" \"Posted 1 check\"\n",
          "", true, true};
}

// The station's runs, each kind in turn from a station's own starting point.
std::vector<Job> station_jobs(int s) {
  std::vector<Job> jobs;
  if (s == 1) jobs.push_back(receiving());
  if (s == 2) jobs.push_back(check_run_beside());
  if (s == 3) jobs.push_back(discount_check_run());
  for (int r = 1; static_cast<int>(jobs.size()) < kRunsEach; ++r) {
    switch ((s + r) % 5) {
      case 0: jobs.push_back(enter_and_post(s, r)); break;
      case 1: jobs.push_back(purchase_order(s, r)); break;
      case 2: jobs.push_back(vendor_edit(s, r)); break;
      case 3: jobs.push_back(tag_batch(s, r)); break;
      default: jobs.push_back(enter_and_post(s, r + 100)); break;
    }
  }
  jobs.push_back(aging_report(s, 99));
  return jobs;
}

struct StationRun {
  int station = 0;
  std::string kind, saved;
  int status = -1;    // exit status; -1 when it did not exit
  int signal = 0;     // the signal that ended it
  bool killed = false;
  long ticks = 0;     // the most processor time seen while waiting to kill it
  long used = 0;      // the processor time the whole run used (clock ticks), once it ended
  std::string out, err;
};

// The processor time a process has used so far, in clock ticks (0 once it is gone).
long cpu_ticks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  // pid (name) state ... utime stime: the 14th and 15th fields, counted after the name.
  std::istringstream rest(line.substr(line.rfind(')') + 1));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// klvap-robot on the company in `folder`, signed in as ADM, from the station's folder. With
// `kill_after` the run is killed (SIGKILL) once it has done that much work (processor time
// in clock ticks: its program started, the company opened and the work begun), counted
// rather than timed; a run that ends before is not killed.
StationRun run_robot(const fs::path& folder, const fs::path& dir, const Job& job, long kill_after = 0) {
  const fs::path script = dir / "script.robot", out = dir / "out.txt", err = dir / "err.txt";
  std::ofstream(script) << job.script;
  std::vector<std::string> args = {klv_test::required_env("KLV_ROBOT_EXE"), "--company", folder.string(), "--user",
                                   "ADM", "--password-env", kPasswordVariable, "--run", job.procedure};
  if (job.prints) {
    args.push_back("--print-to");
    args.push_back((dir / "printed").string());
  }
  args.push_back(script.string());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  StationRun r;
  r.kind = job.kind;
  r.saved = job.saved;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return r;
  int status = 0;
  rusage usage{};
  if (kill_after > 0) {
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
      r.ticks = std::max(r.ticks, cpu_ticks(pid));
      if (r.ticks >= kill_after) {
        ::kill(pid, SIGKILL);
        r.killed = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (r.killed) ::wait4(pid, &status, 0, &usage);
  } else {
    ::wait4(pid, &status, 0, &usage);
  }
  const long tick = ::sysconf(_SC_CLK_TCK);
  const auto ticks_of = [&](const timeval& t) { return t.tv_sec * tick + t.tv_usec * tick / 1000000; };
  r.used = ticks_of(usage.ru_utime) + ticks_of(usage.ru_stime);
  // A run that ended just before the kill was not killed.
  r.killed = r.killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

// What a station must never show: the lock refusal of a company file ("File Is Locked (32)",
// "(32) Saving APBatch"), a record another station took away or changed told by its code
// ("Record Not Available (33) Saving APBatch", "(89) Deleting APInvPmt Record"), an error
// without its code's words ("(0) Committing Files"), and the server's own words (its
// messages go through the data layer's sentences). A batch numbered 32 is no refusal
// ("Post 1 invoice batch (32)?").
std::string forbidden_in(const std::string& text) {
  for (const char* bad : {"Is Locked", "FATAL", "ERROR:", "server closed the connection", "terminating connection",
                          "the database system is", "could not connect to server", "no connection to the server"})
    if (text.find(bad) != std::string::npos) return bad;
  static const std::regex coded(R"(\((0|32|33|89)\)( [A-Z][a-z]+ing\b|\||$))");
  std::smatch found;
  if (std::regex_search(text, found, coded)) return found.str();
  return {};
}

TEST(OfficeDay, SixStationsWorkThroughARestartAndAKillAndNothingSavedIsLost) {
  if (klv_test::test_server().empty())
    GTEST_SKIP() << "the office day runs on a database server of its own (host_tests.server)";
  const fs::path root = klv_test::make_temp_folder("klvday");
  const std::string server = "/tmp/klvday-" + std::to_string(::getpid());
  ASSERT_TRUE(server_script("start", server)) << "scripts/pg-server could not start a server (KLV_PG_SERVER_SCRIPT)";
  // The server stops with the test, however it ends.
  struct Stop {
    std::string dir;
    ~Stop() { server_script("stop", dir); }
  } stop{server};
  const fs::path folder = root / "office";
  ::setenv("KLVAP_DEMO_PASSWORD", "DaySecret1", 1);
  ::setenv(kPasswordVariable, "DaySecret1", 1);
  // The small demo (as the robot tests' own), so that it is made in seconds.
  const klv_test::HostRun made =
      klv_test::run_host({"--create-demo", "--company", folder.string(), "--server", server, "--database",
                          "klv_office_day", "--db-user", "postgres", "--vendors", "10", "--invoices", "30"});
  ::unsetenv("KLVAP_DEMO_PASSWORD");
  ASSERT_EQ(made.code, 0) << made.output;

  // The stations, each its runs one after another; the restart once a third of all runs
  // and the runs made once have ended, and one of station 6's runs killed once it is at
  // work (whenever that is: nothing below depends on the moment).
  std::mutex m;
  std::condition_variable changed;
  int ended = 0, once_ended = 0, stations_done = 0;
  std::vector<StationRun> runs;
  std::vector<std::thread> stations;
  for (int s = 1; s <= kStations; ++s) {
    stations.emplace_back([&, s] {
      const fs::path dir = root / ("station" + std::to_string(s));
      fs::create_directories(dir);
      std::vector<Job> jobs = station_jobs(s);
      bool killed = false;
      long quickest = 0;  // the processor time of the station's quickest whole run so far
      for (std::size_t i = 0; i < jobs.size(); ++i) {
        // The last station's runs from its third on, until one is killed.
        const long kill_after =
            s == kStations && i >= 2 && !killed ? std::max(kMinKillTicks, quickest / 2) : 0;
        StationRun r = run_robot(folder, dir, jobs[i], kill_after);
        if (r.status == 0 && r.used > 0) quickest = quickest == 0 ? r.used : std::min(quickest, r.used);
        // A run made once that another station's posting kept from its work ("Right now
        // ... is posting", before anything is printed) is run again, as a clerk would, once
        // another run has ended or the other stations are done; each try is judged below.
        for (int again = 0; jobs[i].once && r.status != 0 && r.signal == 0 && again < 20; ++again) {
          r.station = s;
          {
            std::unique_lock<std::mutex> g(m);
            runs.push_back(r);
            const int seen = ended;
            changed.wait(g, [&] { return ended != seen || stations_done == kStations - 1; });
          }
          r = run_robot(folder, dir, jobs[i]);
        }
        killed = killed || r.killed;
        r.station = s;
        std::lock_guard<std::mutex> g(m);
        runs.push_back(std::move(r));
        ++ended;
        if (jobs[i].once) ++once_ended;
        changed.notify_all();
      }
      std::lock_guard<std::mutex> g(m);
      ++stations_done;
      changed.notify_all();
    });
  }
  const int total = static_cast<int>([&] {
    std::size_t n = 0;
    for (int s = 1; s <= kStations; ++s) n += station_jobs(s).size();
    return n;
  }());
  {
    std::unique_lock<std::mutex> g(m);
    changed.wait(g, [&] { return ended >= total / 3 && once_ended == 3; });
  }
  // A fast restart: the server ends every session and comes back (the stations at work
  // meanwhile are refused, or wait for it within their connection time-out).
  const bool restarted = server_script("restart", server);
  for (std::thread& t : stations) t.join();
  EXPECT_TRUE(restarted) << "scripts/pg-server could not restart the server";
  EXPECT_EQ(ended, total);

  // No crash, no "(32)", no server's own words; one run was killed.
  EXPECT_EQ(std::count_if(runs.begin(), runs.end(), [](const StationRun& r) { return r.killed; }), 1) << [&] {
    std::string seen = "the last station's runs, processor time seen (ticks):";
    for (const StationRun& r : runs)
      if (r.station == kStations)
        seen += " " + r.kind + " " + std::to_string(r.ticks) + " (whole run " + std::to_string(r.used) + ")";
    return seen;
  }();
  std::map<std::string, int> done, refused;
  for (const StationRun& r : runs) {
    SCOPED_TRACE("station " + std::to_string(r.station) + " " + r.kind + ": " + r.err + r.out);
    if (r.killed) {
      EXPECT_EQ(r.signal, SIGKILL);
      continue;
    }
    EXPECT_EQ(r.signal, 0) << "a station crashed";
    EXPECT_NE(r.status, -1);
    EXPECT_EQ(forbidden_in(r.out + r.err), "");
    (r.status == 0 ? done : refused)[r.kind]++;
  }
  // Both check runs went through, and none was told of an unfinished run.
  EXPECT_EQ(done["check run"], 2) << "refused " << refused["check run"] << " times";
  for (const StationRun& r : runs)
    EXPECT_EQ(r.out.find("Unfinished Check Run"), std::string::npos) << "station " << r.station << " " << r.kind;
  for (const char* kind : {"invoice", "order", "vendor", "tagging", "report", "receiving", "check run"}) {
    EXPECT_GT(done[kind], 0) << kind << " never went through (refused " << refused[kind] << " times)";
    std::printf("%-10s %d done, %d refused\n", kind, done[kind], refused[kind]);
  }
  for (const StationRun& r : runs)
    if (!r.killed && r.status != 0) std::printf("refused (station %d, %s): %s\n", r.station, r.kind.c_str(), r.err.c_str());

  // Everything a station was told was saved is on file, read on the server's company.
  klvdata::open_company(folder);
  std::set<std::string> invoices, orders, vendors;
  klvdata::APINV.clear();
  ASSERT_EQ(klvdata::APINV.set(), 0);
  while (klvdata::APINV.next() == 0) invoices.insert(klvdata::API.InvoiceNo.clipped());
  klvdata::POMASTER.clear();
  ASSERT_EQ(klvdata::POMASTER.set(), 0);
  while (klvdata::POMASTER.next() == 0) orders.insert(klvdata::POM.PONumber.clipped());
  klvdata::APVENDOR.clear();
  ASSERT_EQ(klvdata::APVENDOR.set(), 0);
  while (klvdata::APVENDOR.next() == 0) vendors.insert(klvdata::APV.VendorName.clipped());
  for (const StationRun& r : runs) {
    if (r.status != 0 || r.saved.empty() || r.killed) continue;
    const std::set<std::string>& on_file = r.kind == "invoice" ? invoices : r.kind == "order" ? orders : vendors;
    EXPECT_TRUE(on_file.count(r.saved)) << r.kind << " " << r.saved << " was saved, and is not on file";
  }
  // Every check the day printed posted once (the invariants): no payment waits at a
  // printed or run mark.
  long marked = 0;
  klvdata::APINVPMT.clear();
  ASSERT_EQ(klvdata::APINVPMT.set(), 0);
  while (klvdata::APINVPMT.next() == 0)
    if (klvdata::APIP.Posted == 2 || klvdata::APIP.Posted >= 11) ++marked;
  EXPECT_EQ(marked, 0) << "payments left at a printed or run mark";
  posting_test::ExpectBooksAgree();
  posting_test::ExpectCommittedIsOpenLines();
  // No row the day wrote, or a killed station left, has lost its owner.
  klv_test::expect_no_orphans("after the office day");
  klvdata::close_company();
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace host_office_day_test
