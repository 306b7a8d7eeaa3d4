// proof.robot end to end on a demo company: the first batch tagged in the batch browse, a
// proof format added from "Proof List Tagged Batches" with both duplicate checks, and the
// batch printed with it to a PDF the script names; the test reads the PDF's text.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/value.hpp"
#include "support/environment.hpp"
#include "support/pdf_words.hpp"

extern char** environ;

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_proof_robot_test {


namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string pdf_text(const fs::path& path) {
  std::string out;
  FILE* f = popen(("pdftotext -layout '" + path.string() + "' - 2>/dev/null").c_str(), "r");
  if (!f) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  pclose(f);
  return out;
}

// An amount stored in cents as the report prints it ("-1,234.56").
std::string cents_text(long long cents) {
  const bool negative = cents < 0;
  if (negative) cents = -cents;
  std::string whole = std::to_string(cents / 100);
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<std::size_t>(at), ",");
  const long long c = cents % 100;
  return (negative ? "-" : "") + whole + "." + (c < 10 ? "0" : "") + std::to_string(c);
}

// The words of a line of text, split at blanks.
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Runs the script on a new demo company (of the USA, or of Canada) from `procedure`; the transcript, and whether the
// robot ended well.
struct RobotRun {
  fs::path root;
  std::string transcript;
  bool ok = false;
};
RobotRun run_robot(const char* name, const char* procedure, const char* script, const char* country = "",
                   const std::function<void(const fs::path& company)>& prepare = {}) {
  RobotRun r;
  r.root = fs::temp_directory_path() / (std::string("klv_") + name + "_robot_" + std::to_string(::getpid()));
  fs::remove_all(r.root);
  fs::create_directories(r.root / "run");
  klvdata::demo::DemoOptions o;
  o.vendors = 10;
  o.invoices = 20;
  o.as_of = klv::rt::date(6, 15, 2026);
  o.country = country;
  o.admin_password = "robot-pass";
  o.clerk_password = "clerk-pass";
  o.password_iterations = klvdata::MinPasswordIterations;
  klvdata::demo::create_demo_company(r.root / "demo", o);
  klvdata::close_company();
  if (prepare) prepare(r.root / "demo");

  ::setenv("KLV_PROOF_ROBOT_PASSWORD", "robot-pass", 1);
  std::vector<std::string> args = {klv_test::required_env("KLV_ROBOT_EXE"), "--company", (r.root / "demo").string(), "--user", "ADM",
                                   "--password-env", "KLV_PROOF_ROBOT_PASSWORD", "--run", procedure,
                                   klv_test::required_env("KLV_ROBOT_SCRIPTS") + "/" + script};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path out = r.root / "out.txt", err = r.root / "err.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, (r.root / "run").c_str());
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return r;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.transcript = slurp(out) + slurp(err);
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

TEST(ProofRobot, TaggedBatchProofListedToAPdf) {
  const RobotRun r = run_robot("proof", "BrowseAPBatch", "proof.robot");
  EXPECT_TRUE(r.ok) << r.transcript;
  // Named without its folder: written in the company's PDF folder.
  const fs::path pdf = r.root / "demo" / "pdf" / "Robot Proof.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << r.transcript;
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("Payables Pre-Post Proof Report"), std::string::npos) << text;
  EXPECT_NE(text.find("Total Amount of this Invoice:"), std::string::npos) << text;
  EXPECT_NE(text.find("Hash Totals"), std::string::npos) << text;
  // The demo's proof cases, each by what it prints.
  const std::pair<const char*, const char*> cases[] = {
      {"same number in the batch", "Duplicate invoice number in Batch# "},
      {"same amount in the batch", "Duplicate invoice amount in Batch# "},
      {"hold with a reason", "Waiting for the lien release"},
      {"hold without a reason", "No reason provided"},
      {"backcharge", "Backcharge"},
      {"prepaid by card", "Paid Credit Card (Account "},
      {"prepaid by hand check", "Paid by Check# 9011"},
      {"same number as a posted invoice", "Duplicate invoice number at Reference# "},
      {"same amount as a posted invoice", ", in the Amount of "},
      {"subcontract over its budget", "Subcontract overpaid by "},
      {"what the subcontract is over its budget by", "$2,500.00"},
      {"remit-to address", "Remit to:"},
      {"retention payment invoice", "Job/Cost Code"},
      {"retention released on a posted invoice", "Ret for Inv #: "},
      {"serial number of an inventory line", "PUMP-3 SN: 20417"},
      {"vendor without a city", "Pier 4, Terminal 2; OR 97217"},  // pdftotext writes the two blanks as one
  };
  for (const auto& [what, shown] : cases) EXPECT_NE(text.find(shown), std::string::npos) << what << "\n" << text;
  std::error_code ec;
  if (!::testing::Test::HasFailure()) fs::remove_all(r.root, ec);
}

// A batch description of the whole 25 characters: each invoice's batch line ("Reference #..
// in Batch (..) ...") prints it to its last word, though the line is longer than 50.
TEST(ProofRobot, TheBatchLinePrintsTheWholeDescription) {
  const std::string description = "Proof list, December work";
  ASSERT_EQ(description.size(), 25u);
  const RobotRun r = run_robot("proof_batch", "BrowseAPBatch", "proof_long_batch.robot", "", [&](const fs::path& company) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((company / "company.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE APBATCH SET Description = ?1 WHERE Description = ?2", -1, &st, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(st, 1, description.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, "Proof listing cases", -1, SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
  });
  EXPECT_TRUE(r.ok) << r.transcript;
  const fs::path pdf = r.root / "demo" / "pdf" / "Robot Proof.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << r.transcript;
  const std::string text = pdf_text(pdf);
  // Every invoice of the batch has its line, each with the description whole.
  std::size_t lines = 0, whole = 0;
  for (std::size_t at = text.find("Reference #"); at != std::string::npos; at = text.find("Reference #", at + 1)) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.find(" in Batch (") == std::string::npos) continue;
    ++lines;
    if (line.find(") " + description) != std::string::npos) ++whole;
    else ADD_FAILURE() << line;
  }
  EXPECT_GT(lines, 0u) << text;
  EXPECT_EQ(whole, lines);
  std::error_code ec;
  if (!::testing::Test::HasFailure()) fs::remove_all(r.root, ec);
}

TEST(ProofRobot, GstPstFormatAddedAndItsReportWrittenToItsPdf) {
  const RobotRun r = run_robot("gstpst", "BrowseGSTPSTLimits", "gstpst.robot", "Canada");
  EXPECT_TRUE(r.ok) << r.transcript;
  fs::path pdf;
  for (const auto& e : fs::recursive_directory_iterator(r.root))
    if (e.path().filename() == "GST PST Liability Report.pdf") pdf = e.path();
  ASSERT_FALSE(pdf.empty()) << r.transcript;
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("GST / PST Liability Report"), std::string::npos) << text;
  // The receivables by tax code: British Columbia's, the code outside Canada in the blank
  // province with the plain GST code's; the invoice without a tax code is not listed.
  for (const char* s : {"AR-2252", "AR-2263", "AR-2207", "Total AR for British Columbia",
                        "Total AP for British Columbia", "Total Net Due"})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  EXPECT_EQ(text.find("Total AR for NY"), std::string::npos) << text;
  EXPECT_EQ(text.find("AR-2270"), std::string::npos) << text;
  std::error_code ec;
  if (!::testing::Test::HasFailure()) fs::remove_all(r.root, ec);
}

TEST(ProofRobot, SalesTaxFormatAddedAndItsReportWrittenToAPdf) {
  const RobotRun r = run_robot("taxreport", "BrowseAPTaxReportLimits", "taxreport.robot");
  EXPECT_TRUE(r.ok) << r.transcript;
  const fs::path pdf = r.root / "demo" / "pdf" / "Robot Tax.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << r.transcript;
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("Sales Tax Report by State"), std::string::npos) << text;
  // The demo's paid taxed invoices across states: the vendor without a state first, the
  // bulk's states and the overseas vendor each with their totals, then grand totals; the
  // detail format lists each trade invoice's lines.
  // Every listed invoice's paid date, amount and tax stand whole on one line of the text.
  std::vector<std::vector<std::string>> lines;
  {
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(words_of(l));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((r.root / "demo" / "company.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT i.InvoiceNo, i.PaidDate, i.ApprovedAmount, i.Tax FROM APINV i JOIN APVENDOR v "
                               "ON v.VendorID = i.VendorID WHERE i.PayStatusFlag = ?1 AND i.Tax <> 0",
                               -1, &st, nullptr),
            SQLITE_OK);
  sqlite3_bind_text(st, 1, "P", -1, SQLITE_STATIC);
  int listed = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++listed;
    const std::string number = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const std::string paid = klv::rt::format(klv::rt::Value(static_cast<std::int64_t>(sqlite3_column_int64(st, 1))), "@d01");
    const std::string amount = cents_text(sqlite3_column_int64(st, 2)), tax = cents_text(sqlite3_column_int64(st, 3));
    bool whole = false;
    for (const auto& l : lines) {
      auto has = [&l](const std::string& w) { return std::find(l.begin(), l.end(), w) != l.end(); };
      whole = whole || (has(paid) && has(amount) && has(tax));
    }
    EXPECT_TRUE(whole) << number << " " << paid << " " << amount << " " << tax << "\n" << text;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  EXPECT_GT(listed, 3);
  // The amounts print in one size: the invoices' (bold in the detail format), their lines'
  // and the totals.
  std::vector<double> heights;
  for (const auto& [word, height] : klv_test::pdf_word_heights(pdf))
    if (word.size() > 3 && word.find_first_not_of("-0123456789,.") == std::string::npos &&
        word.compare(word.size() - 3, 1, ".") == 0)
      heights.push_back(height);
  ASSERT_FALSE(heights.empty());
  const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
  EXPECT_NEAR(*low, *high, 0.05);
  std::size_t at = 0;
  for (const char* s : {"Payments Made to Vendors with No State Specified", "CMW-2207", "Detail: Field welding, column bases 16 HR @ 95",
                        "Totals for No State", "Payments Made to Vendors in Oregon", "Totals for Oregon",
                        "Payments Made to Vendors in Overseas", "PRS-81904", "Detail: Steel pipe, 4 in. sch. 40 24 EA @ 124",
                        "Detail: Base plates, 12 x 12 40 EA @ 29.5", "Totals for Overseas", "Grand Totals"}) {
    const std::size_t found = text.find(s, at);
    EXPECT_NE(found, std::string::npos) << s << "\n" << text;
    if (found != std::string::npos) at = found;
  }
  std::error_code ec;
  if (!::testing::Test::HasFailure()) fs::remove_all(r.root, ec);
}

}  // namespace

}  // namespace robot_proof_robot_test
