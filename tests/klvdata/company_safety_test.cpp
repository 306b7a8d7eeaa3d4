// A company is whole or absent, private to its owner's group, reports files that do not
// match their definitions, and keeps sound passwords.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/POSTLOG.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/date.hpp"
#include "support/company_fixture.hpp"
#include "platform/db/raw_sqlite.hpp"

namespace {

namespace fs = std::filesystem;
using namespace klvdata;

class CompanySafety : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvsafeXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
  }
  void TearDown() override {
    close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The temporary folders of creations beside `name`.
  std::vector<fs::path> partial(const std::string& name) const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(root))
      if (e.path().filename().string().rfind("." + name + ".partial-", 0) == 0) out.push_back(e.path());
    return out;
  }
  fs::path root;
};

demo::DemoOptions small_demo() {
  demo::DemoOptions o;
  o.vendors = 20;
  o.invoices = 200;
  o.as_of = klv::rt::date(3, 15, 2026);
  o.admin_password = "admin pass";
  o.clerk_password = "clerk pass";
  o.password_iterations = MinPasswordIterations;
  return o;
}

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

using klv_test::raw_exec;

std::int64_t raw_int(const fs::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  sqlite3_open(db.c_str(), &h);
  sqlite3_stmt* st = nullptr;
  std::int64_t r = -1;
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    r = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(h);
  return r;
}

// ---------------------------------------------------------------- whole or absent

// The demo generator killed in another process at the start of a stage (1 is the first).
TEST_F(CompanySafety, AKilledCreationLeavesNoCompanyAndDoesNotBlockTheNext) {
  for (int stage : {1, 4, 6, 7}) {
    SCOPED_TRACE(stage);
    const fs::path target = root / "demo";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      demo::DemoOptions o = small_demo();
      int seen = 0;
      o.progress = [&](const std::string&) {
        if (++seen == stage) ::kill(::getpid(), SIGKILL);
      };
      try {
        demo::create_demo_company(target, o);
      } catch (...) {
      }
      ::_exit(1);  // never reached when the stage came
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // Nothing at the target; what the killed run made is beside it and is no company.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(is_company_folder(target));
    EXPECT_THROW(open_company(target), CompanyError);
    const std::vector<fs::path> left = partial("demo");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_FALSE(is_company_folder(left[0]));
    EXPECT_THROW(open_company(left[0]), CompanyError);

    // A new creation succeeds and clears what the killed one left.
    demo::DemoSummary s = demo::create_demo_company(target, small_demo());
    EXPECT_EQ(APVENDOR.records(), s.vendors);
    EXPECT_TRUE(is_company_folder(target));
    EXPECT_TRUE(partial("demo").empty());
    close_company();
    fs::remove_all(target);
  }
}

TEST_F(CompanySafety, AFailedFillLeavesNothingAndARunningCreationIsLeftAlone) {
  // A creation still running (its marker held locked) is not cleared by another one.
  const fs::path running = root / ".acme.partial-abc123";
  fs::create_directories(running);
  const int fd = ::open((running / CompanyCreatingMarker).c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);

  // An empty target folder is allowed; a fill that fails leaves it as it was.
  const fs::path target = root / "acme";
  fs::create_directories(target);
  NewCompany nc;
  nc.name = "Acme";
  EXPECT_THROW(create_company(target, nc, [] { throw std::runtime_error("disk full"); }), std::runtime_error);
  EXPECT_FALSE(company_is_open());
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_TRUE(fs::is_empty(target));
  EXPECT_EQ(partial("acme"), std::vector<fs::path>{running});

  // The fill sees the new company open; the company is in place only afterwards.
  bool filled = false;
  create_company(target, nc, [&] {
    filled = company_is_open() && !is_company_folder(target);
    EXPECT_NE(company_folder(), target);
  });
  EXPECT_TRUE(filled);
  EXPECT_EQ(company_folder(), target);
  EXPECT_TRUE(is_company_folder(target));
  EXPECT_FALSE(fs::exists(target / CompanyCreatingMarker));
  EXPECT_EQ(partial("acme"), std::vector<fs::path>{running});
  ::close(fd);
}

// ---------------------------------------------------------------- private files

TEST_F(CompanySafety, TheCompanyIsReadableByTheOwnersGroupAtMostWhateverTheUmask) {
  const mode_t saved = ::umask(0);
  NewCompany nc;
  nc.name = "Private";
  create_company(root / "private", nc);
  ::umask(saved);
  const fs::path f = root / "private";
  EXPECT_EQ(mode_of(f), CompanyFolderMode);
  for (const char* sub : {CompanyAttachmentsName, CompanyPdfName, CompanyAppDataName, CompanyImportName})
    EXPECT_EQ(mode_of(f / sub), CompanyFolderMode) << sub;
  EXPECT_EQ(mode_of(f / CompanyIniName), CompanyFileMode);
  EXPECT_EQ(mode_of(f / CompanyDatabaseName), CompanyFileMode);
  // The engine's journal files, there while the company is open.
  ASSERT_TRUE(fs::exists(f / "company.db-shm"));
  for (const char* journal : {"company.db-wal", "company.db-shm"})
    if (fs::exists(f / journal)) {
      EXPECT_EQ(mode_of(f / journal), CompanyFileMode) << journal;
    }

  // A sub-folder made again when the company opens gets the same mode.
  close_company();
  fs::remove(f / CompanyPdfName);
  ::umask(0);
  open_company(f);
  ::umask(saved);
  EXPECT_EQ(mode_of(f / CompanyPdfName), CompanyFolderMode);
}

// A company folder this station's user may read but not write (the engine keeps its
// journal beside the database): the opening says so and who can change it, rather than
// the engine's "unable to open database file" with its code. Run as another user, the
// folder's owner (root) being let write anywhere.
TEST_F(CompanySafety, AFolderThisUserMayNotWriteIsSaidSo) {
  if (::getuid() != 0) GTEST_SKIP() << "another user is root's to become";
  NewCompany nc;
  nc.name = "Read Only";
  const fs::path f = root / "ro";
  create_company(f, nc);
  close_company();
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  for (const auto& e : fs::recursive_directory_iterator(f))
    fs::permissions(e.path(), e.is_directory() ? fs::perms(0755) : fs::perms(0644));
  fs::permissions(f, fs::perms(0755));
  int said[2];
  ASSERT_EQ(::pipe(said), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::string text = "opened";
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) text = "could not become another user";
    else
      try {
        open_company(f);
      } catch (const CompanyError& e) {
        text = e.what();
      }
    if (::write(said[1], text.data(), text.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ASSERT_GT(pid, 0);
  ::close(said[1]);
  std::string text;
  for (char buf[512]; ;) {
    const ssize_t n = ::read(said[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(said[0]);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(text, "The company cannot be opened: this station's user may not write in its folder " + f.string() +
                      " (or its database " + CompanyDatabaseName +
                      "). The folder's owner or the administrator can give this user the right to write there.");
}

// ---------------------------------------------------------------- passwords

TEST_F(CompanySafety, NewPasswordsHaveAtLeastEightCharacters) {
  struct Case {
    const char* password;
    bool ok;
  };
  for (const Case& c : {Case{"", false}, Case{"x", false}, Case{"seven77", false}, Case{"eight888", true},
                        Case{"\xc3\xa9t\xc3\xa9\xc3\xa9t\xc3\xa9x", false},  // 7 characters in 11 bytes
                        Case{"\xc3\xa9t\xc3\xa9\xc3\xa9t\xc3\xa9x!", true}}) {
    EXPECT_EQ(password_problem(c.password).empty(), c.ok) << c.password;
    if (!c.ok) {
      EXPECT_EQ(password_problem(c.password), "A password needs at least 8 characters.");
    }
  }

  // The demo's users: refused before anything is made.
  demo::DemoOptions o = small_demo();
  o.clerk_password = "short";
  try {
    demo::create_demo_company(root / "demo", o);
    ADD_FAILURE() << "a short password was accepted";
  } catch (const CompanyError& e) {
    EXPECT_STREQ(e.what(), "A password needs at least 8 characters.");
  }
  EXPECT_FALSE(fs::exists(root / "demo"));
  EXPECT_TRUE(partial("demo").empty());

  // A user's new password: refused, the old one stays.
  o.clerk_password = "clerk pass";
  o.vendors = 2;
  o.invoices = 0;
  demo::create_demo_company(root / "demo", o);
  EXPECT_EQ(set_password("CLK", "seven77"), -1);
  EXPECT_TRUE(sign_in("CLK", "clerk pass").ok);
  EXPECT_EQ(set_password("CLK", "eight888", MinPasswordIterations), 0);
  EXPECT_TRUE(sign_in("CLK", "eight888").ok);
}

TEST_F(CompanySafety, AStoredIterationCountOutOfBoundsIsADamagedAccountNotAHang) {
  demo::DemoOptions o = small_demo();
  o.vendors = 2;
  o.invoices = 0;
  o.password_iterations = 1;  // asked for: raised to the minimum
  demo::create_demo_company(root / "demo", o);
  USERFILE.clear();
  USR.UserID = "ADM";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  EXPECT_EQ(USR.PasswordIterations, MinPasswordIterations);
  ASSERT_TRUE(sign_in("CLK", "clerk pass").ok);

  // A count of 2^31-1 would take hours; one below the minimum is too weak to trust.
  for (int count : {0, -5, MinPasswordIterations - 1, MaxPasswordIterations + 1, 2147483647}) {
    SCOPED_TRACE(count);
    USERFILE.clear();
    USR.UserID = "ADM";
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.PasswordIterations = count;
    ASSERT_EQ(USERFILE.put(), 0);
    PasswordHash stored{USR.PasswordHash.clipped(), USR.PasswordSalt.clipped(), count};
    EXPECT_FALSE(verify_password("admin pass", stored));
    SignInResult r = sign_in("ADM", "admin pass");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("ADM is damaged"), std::string::npos) << r.message;
    EXPECT_EQ(USERID.clipped(), "CLK");  // the user signed in before stays
  }
  // Setting the password again mends the account.
  ASSERT_EQ(set_password("ADM", "admin pass", MinPasswordIterations), 0);
  EXPECT_TRUE(sign_in("ADM", "admin pass").ok);
}

// ---------------------------------------------------------------- files that do not match

class DamagedCompany : public CompanySafety {
protected:
  void SetUp() override {
    CompanySafety::SetUp();
    demo::DemoOptions o = small_demo();
    demo::create_demo_company(root / "demo", o);
    vendors = APVENDOR.records();
    close_company();
    db = root / "demo" / CompanyDatabaseName;
  }
  // Reads the vendors through a view as a browse does: the rows read, and the code that
  // ended the reading (33 at the end).
  static std::pair<int, int> read_vendors() {
    klv::db::View v(APVENDOR);
    v.order(APVENDOR.KeyVendorName);
    int rows = 0, rc = v.open();
    if (rc != 0) return {rows, rc};
    while ((rc = v.next()) == 0)
      if (++rows > 100000) break;  // a view that never ends
    return {rows, rc};
  }
  std::int64_t vendors = 0;
  fs::path db;
};

TEST_F(DamagedCompany, AFileThatLostColumnsIsReportedAndNeverReadAsEmptyOrEndless) {
  struct Case {
    const char* what;
    std::string sql;
  };
  const Case cases[] = {
      {"a dropped column", "ALTER TABLE APVENDOR DROP COLUMN VendorName"},
      {"recreated without its columns",
       "DROP TABLE APVENDOR; CREATE TABLE APVENDOR(_pos INTEGER PRIMARY KEY AUTOINCREMENT, _ver INTEGER, VendorID INTEGER)"},
  };
  const fs::path pristine = root / "pristine.db";
  fs::copy_file(db, pristine);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::copy_file(pristine, db, fs::copy_options::overwrite_existing);
    // Indexes on the dropped column go first, as another tool would have to do.
    raw_exec(db, "DROP INDEX IF EXISTS APVENDOR_KeyVendorName;" + c.sql);

    open_company(root / "demo");  // the other files are usable
    const auto problems = klv::db::Database::schema_problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, "APVENDOR");
    EXPECT_EQ(problems[0].code, klv::db::InvalidFile);
    EXPECT_NE(problems[0].text.find("VendorName"), std::string::npos) << problems[0].text;
    EXPECT_GT(USERFILE.records(), 0);

    EXPECT_EQ(APVENDOR.open(), klv::db::InvalidFile);
    EXPECT_EQ(APVENDOR.records(), -1);
    EXPECT_EQ(klv::db::errorcode(), klv::db::InvalidFile);
    EXPECT_EQ(read_vendors(), std::make_pair(0, int(klv::db::InvalidFile)));
    APVENDOR.set(APVENDOR.KeyVendorName);
    EXPECT_EQ(APVENDOR.next(), klv::db::InvalidFile);
    EXPECT_EQ(APVENDOR.create_table(), klv::db::InvalidFile);  // not mended behind the user's back
    EXPECT_EQ(APVENDOR.rebuild_keys(), klv::db::InvalidFile);
    close_company();
    EXPECT_EQ(raw_int(db, "SELECT count(*) FROM pragma_table_info('APVENDOR') WHERE name='VendorName'"), 0);
  }
}

TEST_F(DamagedCompany, ADroppedKeyIsReportedUntilItIsBuiltAgain) {
  raw_exec(db, "DROP INDEX APVENDOR_KeyVendorName");
  open_company(root / "demo");
  auto problems = klv::db::Database::schema_problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].code, klv::db::KeysMustBeRebuilt);
  EXPECT_NE(problems[0].text.find("APVENDOR_KeyVendorName"), std::string::npos) << problems[0].text;
  EXPECT_EQ(APVENDOR.open(), klv::db::KeysMustBeRebuilt);
  EXPECT_EQ(APVENDOR.check_keys(), klv::db::KeysMustBeRebuilt);
  EXPECT_EQ(read_vendors().second, klv::db::KeysMustBeRebuilt);

  // The repair makes the key again; the file is whole and stays so after reopening.
  ASSERT_EQ(APVENDOR.rebuild_keys(), 0) << APVENDOR.error();
  EXPECT_TRUE(klv::db::Database::schema_problems().empty());
  EXPECT_EQ(APVENDOR.open(), 0);
  EXPECT_EQ(read_vendors(), std::make_pair(int(vendors), int(klv::db::RecordNotAvailable)));
  close_company();
  open_company(root / "demo");
  EXPECT_TRUE(klv::db::Database::schema_problems().empty());
}

TEST_F(DamagedCompany, ADamagedPageIsAReadErrorNotAnEmptyList) {
  // The vendors' table spans several pages; one in its middle is overwritten.
  const std::int64_t page_size = raw_int(db, "PRAGMA page_size");
  const std::int64_t page = raw_int(db, "SELECT max(pageno) FROM dbstat WHERE name='APVENDOR' AND pagetype='leaf'");
  if (page <= 0) GTEST_SKIP() << "the engine was built without dbstat";
  {
    std::FILE* f = std::fopen(db.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, static_cast<long>((page - 1) * page_size), SEEK_SET);
    const std::string junk(static_cast<std::size_t>(page_size), '\x5a');
    std::fwrite(junk.data(), 1, junk.size(), f);
    std::fclose(f);
  }
  open_company(root / "demo");
  const auto [rows, rc] = read_vendors();
  EXPECT_LT(rows, vendors);
  EXPECT_EQ(rc, klv::db::DriverError);
  EXPECT_NE(klv::db::error().find("malformed"), std::string::npos) << klv::db::error();
  // Not a matter of keys: rebuilding them would not help.
  EXPECT_EQ(APVENDOR.check_keys(), klv::db::DriverError);
}

// A damaged page of the users' file is no wrong password: signing in says that the
// company's data is damaged, in words and not the engine's, which backup to put back and
// what was posted after it was made.
TEST_F(DamagedCompany, ADamagedUsersPageAtSignInSaysTheDataIsDamaged) {
  open_company(root / "demo");
  POSTLOG.clear();
  PLG.Kind = "P";
  PLG.Text = "InstantCheck(AP)  Check#: 10615";
  PLG.Date = klv::rt::date(12, 18, 2026);
  PLG.Time = klv::rt::make_time(8, 5);
  ASSERT_EQ(POSTLOG.add(), 0);
  close_company();
  const fs::path backup = root / "demo" / "backups" / "company-20991231-235959-999.db";
  fs::create_directories(backup.parent_path());
  std::ofstream(backup) << "a backup";
  std::tm made{};
  made.tm_year = 2026 - 1900;
  made.tm_mon = 11;
  made.tm_mday = 17;
  made.tm_hour = 10;
  made.tm_isdst = -1;
  fs::last_write_time(backup, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&made))));

  const std::int64_t page_size = raw_int(db, "PRAGMA page_size");
  const std::int64_t page = raw_int(db, "SELECT max(pageno) FROM dbstat WHERE name='USERFILE'");
  if (page <= 0) GTEST_SKIP() << "the engine was built without dbstat";
  {
    std::FILE* f = std::fopen(db.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, static_cast<long>((page - 1) * page_size), SEEK_SET);
    const std::string junk(static_cast<std::size_t>(page_size), '\x5a');
    std::fwrite(junk.data(), 1, junk.size(), f);
    std::fclose(f);
  }
  open_company(root / "demo");
  const SignInResult r = sign_in("ADM", "admin pass");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message, SignInRefused);
  EXPECT_EQ(r.message.find("The company's data is damaged and cannot be written safely. Its users (USERFILE) cannot "
                           "be read, so nobody can sign in until it is repaired. Close the program on every station, "
                           "keep a copy of the company folder, and put the newest backup, " +
                           backup.string() + ", in place of company.db."),
            0u)
      << r.message;
  EXPECT_NE(r.message.find("Putting it back undoes what was posted after it was made (12/17/2026 10:00), which must "
                           "then be posted again:"),
            std::string::npos)
      << r.message;
  EXPECT_NE(r.message.find("|12/18/2026 08:05  InstantCheck(AP)  Check#: 10615"), std::string::npos) << r.message;
  EXPECT_EQ(r.message.find("malformed"), std::string::npos) << r.message;
  EXPECT_FALSE(signed_in());
}

// The check of the whole file runs behind the opening: the opening returns without its
// finding (here the check is held, as on a large file still being read), and the damage
// is told once, when the check has found it, with the backup to put back.
TEST_F(DamagedCompany, TheDamageIsToldWhenTheCheckBehindTheOpeningFindsIt) {
  klv_test::damage_root_page(db, "LBFMT");
  struct Resume {
    ~Resume() { klv::db::pause_damage_checks(false); }
  } resume;
  klv::db::pause_damage_checks(true);
  open_company(root / "demo");
  EXPECT_FALSE(klv::db::Database::damage_finding(false).finished);
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> told;
  when_company_damaged([&](const std::string& words) {
    std::lock_guard<std::mutex> g(m);
    told.push_back(words);
    cv.notify_all();
  });
  {
    std::lock_guard<std::mutex> g(m);
    EXPECT_TRUE(told.empty());
  }
  // The vendors browse meanwhile.
  EXPECT_EQ(read_vendors(), std::make_pair(int(vendors), int(klv::db::RecordNotAvailable)));
  klv::db::pause_damage_checks(false);
  {
    std::unique_lock<std::mutex> lk(m);
    ASSERT_TRUE(cv.wait_for(lk, std::chrono::minutes(1), [&] { return !told.empty(); })) << "the check never told";
  }
  const std::string words = company_damage();
  std::lock_guard<std::mutex> g(m);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], words);
  // The data layer's sentence, not the engine's finding.
  EXPECT_EQ(words.find("The company's data is damaged and cannot be written safely. Postings are refused until it is "
                       "repaired. "),
            0u)
      << words;
  EXPECT_EQ(words.find("malformed"), std::string::npos) << words;
  // Told once in an opening: a teller given afterwards hears nothing more.
  when_company_damaged([&](const std::string& more) { told.push_back(more); });
  EXPECT_EQ(told.size(), 1u);
}

// Closing the company while its check is held or still reading stops the check: the
// closing returns, the next opening checks again, and nothing of the closed opening's
// check is told to it.
TEST_F(DamagedCompany, ClosingWhileTheCheckRunsStopsIt) {
  // Enough rows that the check reads for a while (tens of milliseconds).
  raw_exec(db, "CREATE TABLE bulk (n INTEGER PRIMARY KEY, t TEXT); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
               "SELECT x + 1 FROM c WHERE x < 200000) INSERT INTO bulk SELECT x, printf('%0200d', x) FROM c");
  {
    struct Resume {
      ~Resume() { klv::db::pause_damage_checks(false); }
    } resume;
    klv::db::pause_damage_checks(true);
    open_company(root / "demo");
    close_company();
  }
  EXPECT_FALSE(klv::db::Database::damage_finding(true).finished);
  for (int k = 0; k < 5; ++k) {
    open_company(root / "demo");
    if (k % 2 == 1) {
      EXPECT_EQ(read_vendors().second, klv::db::RecordNotAvailable);
    }
    close_company();
  }
  open_company(root / "demo");
  const klv::db::Database::DamageFinding found = klv::db::Database::damage_finding(true);
  EXPECT_TRUE(found.finished);
  EXPECT_EQ(found.code, 0) << found.text;
  EXPECT_EQ(company_damage(), "");
}

}  // namespace
