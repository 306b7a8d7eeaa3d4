#pragma once
// The robot tests' shared pieces: running klvap-robot as a separate program with its output
// and errors caught in files, and a temporary folder holding a copy of the demo company
// (support/demo_fixture.hpp) for tests that drive the library end to end.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo_history.hpp"
#include "support/company_fixture.hpp"
#include "support/demo_fixture.hpp"
#include "support/environment.hpp"
#include "support/demo_history_fixture.hpp"

extern char** environ;

namespace robot_test {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;  // the exit status; -1 when it did not start or did not exit
  std::string out, err;
};

// klvap-robot, the program the tests run, and the folder of the scripts they give it (both
// set in the tests' environment).
inline std::string robot_exe() { return klv_test::required_env("KLV_ROBOT_EXE"); }
inline std::string robot_scripts() { return klv_test::required_env("KLV_ROBOT_SCRIPTS"); }

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The rows of a read-only query on a company file, the texts of `args` bound to ?1, ?2...;
// their columns joined by "|" with the trailing blanks of each text cut.
inline std::vector<std::string> rows(const fs::path& db, const char* sql, const std::vector<std::string>& args = {}) {
  sqlite3* h = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
      for (std::size_t i = 0; i < args.size(); ++i)
        sqlite3_bind_text(st, static_cast<int>(i + 1), args[i].c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string r;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
          const unsigned char* text = sqlite3_column_text(st, c);
          std::string cell = text ? reinterpret_cast<const char*>(text) : "";
          while (!cell.empty() && cell.back() == ' ') cell.pop_back();
          r += (c ? "|" : "") + cell;
        }
        out.push_back(r);
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}
inline std::vector<std::string> rows(const fs::path& db, const char* sql, const std::string& arg) {
  return rows(db, sql, std::vector<std::string>{arg});
}

// The first column of the first row of the query with the text argument, as stored; "" when
// there is none.
inline std::string first(const fs::path& db, const char* sql, const std::string& arg) {
  std::string out;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, arg.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}

// Runs klvap-robot with the arguments in the folder `dir`; its output and errors go through
// files of that folder.
inline Outcome run_robot(const fs::path& dir, std::vector<std::string> args) {
  const fs::path out = dir / "out.txt", err = dir / "err.txt";
  args.insert(args.begin(), robot_test::robot_exe());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  Outcome o;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return o;
  int status = 0;
  ::waitpid(pid, &status, 0);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = slurp(out);
  o.err = slurp(err);
  return o;
}

// The text of a PDF file as pdftotext lays it out (its columns kept); empty when it cannot
// be read. The program is started directly, with the path as its argument.
inline std::string pdf_text(const fs::path& pdf) {
  const fs::path out = pdf.parent_path() / (pdf.filename().string() + ".txt");
  std::vector<std::string> args = {"pdftotext", "-layout", pdf.string(), out.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "pdftotext", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::string text = slurp(out);
  std::error_code ec;
  fs::remove(out, ec);
  return text;
}

// A test on its own copy of the demo company, `root / "demo"`, signed in as ADM.
class DemoRobotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = klv_test::make_temp_folder("klvrobot");
    const klvdata::demo::DemoOptions o = demo_options();
    if (!with_history()) {
      klv_test::copy_demo_company(root / "demo", o, "KLV_ROBOT_DEMO_PASSWORD");
      return;
    }
    // The demo with its posted history (paid, voided and open invoices), made once.
    klv_test::copy_demo_history_company(root / "demo", o);
    ::setenv("KLV_ROBOT_DEMO_PASSWORD", o.admin_password.c_str(), 1);
  }
  // Whether the demo carries its posted history (klvap's demo history) as well.
  virtual bool with_history() const { return false; }
  // The demo a test runs on; a test needing another one (a later date, say) changes these.
  virtual klvdata::demo::DemoOptions demo_options() const { return klv_test::demo_options(); }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // klvap-robot signed in to the demo as ADM, with these further arguments.
  Outcome robot(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"--company", (root / "demo").string(), "--user", "ADM", "--password-env",
                                    "KLV_ROBOT_DEMO_PASSWORD"};
    all.insert(all.end(), args.begin(), args.end());
    return run_robot(root, all);
  }
  static std::string script(const char* name) { return robot_test::robot_scripts() + "/" + name; }

  fs::path root;
};

// The demo of 20 posted invoices instead of 30 (the subcontract and retention cases the
// invoice scripts name).
class Demo20RobotTest : public DemoRobotTest {
 protected:
  klvdata::demo::DemoOptions demo_options() const override {
    klvdata::demo::DemoOptions o = klv_test::demo_options();
    o.invoices = 20;
    return o;
  }
};

}  // namespace robot_test
