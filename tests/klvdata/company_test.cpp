// Company folders, signing in and the demo company.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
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
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PHONE.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POSTLOG.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"

namespace {

namespace fs = std::filesystem;
using namespace klvdata;

// mkdtemp replaces the six X's in place, so the template has to be a writable array, not a pointer
// to a literal. It also creates the folder, so the returned path already exists and is empty.
fs::path temp_folder() {
  char tmpl[] = "/tmp/klvcompanyXXXXXX";
  if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  return tmpl;
}

// Every file under a folder with its contents, to see that nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  if (!fs::exists(root)) return out;
  // A plain file is keyed by its own name, because its path relative to itself would only be ".".
  if (!fs::is_directory(root)) {
    std::ifstream in(root, std::ios::binary);
    out[root.filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    return out;
  }
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    if (e.is_directory()) {
      // Folders get a trailing slash and empty contents, so a subfolder added or removed shows up
      // even when it holds no files.
      out[rel + "/"] = "";
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      out[rel] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return out;
}

// The parent folder must exist already, since ofstream does not create folders. An existing file
// is replaced, and binary mode keeps the bytes as given.
void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Gives each test an empty folder of its own and guarantees that no company stays open after it.
// The open company is global state, so one left open would carry over into the next test.
class CompanyFolder : public ::testing::Test {
protected:
  void SetUp() override { root = temp_folder(); }
  void TearDown() override {
    // The company is closed before its folder is deleted, because its database lies inside. This
    // also runs after tests that left nothing open, so closing twice has to be harmless.
    close_company();
    std::error_code ec;
    // The error_code overload reports a failed delete instead of throwing out of TearDown.
    fs::remove_all(root, ec);
  }
  fs::path root;
};

TEST_F(CompanyFolder, ANewCompanyHasItsLayoutAndComesBackWhenReopened) {
  NewCompany nc;
  // The blanks around the name are deliberate: check_globals expects it back without them.
  nc.name = "  Ridgeway Framing  ";
  nc.id = "RF1";
  nc.job_id_length = 7;
  nc.cost_code_length = 4;
  fs::path folder = root / "ridgeway";
  create_company(folder, nc);
  ASSERT_TRUE(company_is_open());

  for (const char* name : {CompanyDatabaseName, CompanyIniName}) EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
  for (const char* name : {CompanyAttachmentsName, CompanyPdfName, CompanyAppDataName, CompanyImportName})
    EXPECT_TRUE(fs::is_directory(folder / name)) << name;
  EXPECT_TRUE(is_company_folder(folder));

  // Used after creating and again after reopening. Between the two the globals are expected to be
  // blank, so the second pass can succeed only if the values were read back from the folder.
  auto check_globals = [&] {
    EXPECT_EQ(COMPANYNAME.clipped(), "Ridgeway Framing");
    EXPECT_EQ(COMPANYID.clipped(), "RF1");
    EXPECT_EQ(JOBIDLEN, 7);
    EXPECT_EQ(COSTCODELEN, 4);
    EXPECT_EQ(std::string(DATAPATH.view()), folder.string());
    EXPECT_EQ(std::string(INIPATH.view()), folder.string());
    EXPECT_EQ(std::string(PDFPATH.view()), (folder / "pdf").string());
    EXPECT_EQ(std::string(APPDATAFOLDER.view()), (folder / "appdata").string());
    EXPECT_EQ(company_folder(), folder);
  };
  check_globals();
  // A new company starts with a single SYSTEMS row, while tables such as APVENDOR start empty.
  EXPECT_EQ(SYSTEMS.records(), 1);
  EXPECT_EQ(APVENDOR.records(), 0);

  close_company();
  EXPECT_FALSE(company_is_open());
  EXPECT_TRUE(COMPANYNAME.blank());
  EXPECT_EQ(std::string(DATAPATH.view()), "");

  open_company(folder);
  check_globals();
  EXPECT_EQ(APVENDOR.records(), 0);

  // A missing attachments folder is made again when the company opens.
  close_company();
  fs::remove_all(folder / "attachments");
  open_company(folder);
  EXPECT_TRUE(fs::is_directory(folder / "attachments"));
}

TEST_F(CompanyFolder, ANewCompanyNeedsANewOrEmptyFolderAndSoundSettings) {
  fs::path used = root / "used";
  fs::create_directories(used);
  // One unrelated file is enough to make the folder count as used. Its contents are compared
  // afterwards, so overwriting it would be noticed as well as deleting it.
  write_file(used / "notes.txt", "keep me");
  auto before = snapshot(used);
  NewCompany nc;
  nc.name = "Acme";
  EXPECT_THROW(create_company(used, nc), CompanyError);
  EXPECT_EQ(snapshot(used), before);
  EXPECT_FALSE(company_is_open());

  // Each row departs in one respect from a plain name, id "1" and lengths 6 and 5: an empty name,
  // a name of blanks, an empty id, a six-character id, a job length of 0, a cost code length of
  // 11.
  struct Case {
    const char* name;
    const char* id;
    int job, code;
  };
  for (const Case& c : {Case{"", "1", 6, 5}, Case{"   ", "1", 6, 5}, Case{"A", "", 6, 5}, Case{"A", "123456", 6, 5},
                        Case{"A", "1", 0, 5}, Case{"A", "1", 6, 11}}) {
    NewCompany bad;
    bad.name = c.name;
    bad.id = c.id;
    bad.job_id_length = c.job;
    bad.cost_code_length = c.code;
    EXPECT_THROW(create_company(root / "new", bad), CompanyError) << c.name << "/" << c.id;
    // All cases use the same path, so a refusal that left a folder behind would also disturb the
    // cases after it.
    EXPECT_FALSE(fs::exists(root / "new"));
  }
}

TEST_F(CompanyFolder, AFolderThatIsNotACompanyIsRefusedAndLeftAsItWas) {
  // Another program's SQLite database.
  fs::path other = root / "other";
  fs::create_directories(other);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((other / CompanyDatabaseName).c_str(), &db), SQLITE_OK);
    // SQLite writes the file only when something is stored, so the table and row make this a real
    // database with foreign contents.
    sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  // An empty SQLite database (valid, but not marked as a company's).
  fs::path empty_db = root / "emptydb";
  fs::create_directories(empty_db);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((empty_db / CompanyDatabaseName).c_str(), &db), SQLITE_OK);
    // Setting user_version makes SQLite write its header page, which gives a valid database
    // without tables instead of a file of zero bytes.
    sqlite3_exec(db, "PRAGMA user_version=3;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  fs::path no_db = root / "nodb";
  // Has a pdf subfolder as a company does, but no database, so one familiar subfolder must not be
  // enough to pass.
  fs::create_directories(no_db / "pdf");
  write_file(no_db / "readme.txt", "not a company");
  fs::path text = root / "text";
  fs::create_directories(text);
  // The text is longer than SQLite's 100-byte header, so a check that reads the whole header gets
  // its bytes and must refuse them for what they say, not for being too short.
  write_file(text / CompanyDatabaseName, "this is plain text, long enough to be read as a header........................"
                                         "...........................................");
  fs::path zero = root / "zero";
  fs::create_directories(zero);
  // SQLite accepts a file of zero bytes as a new, empty database, so opening it without an error
  // proves nothing about the folder.
  write_file(zero / CompanyDatabaseName, "");
  fs::path dir_db = root / "dirdb";
  // Here the database's name belongs to a folder, so a check that the name merely exists would be
  // fooled.
  fs::create_directories(dir_db / CompanyDatabaseName);
  fs::path plain_file = root / "file.txt";
  write_file(plain_file, "a file, not a folder");

  for (const fs::path& p : {other, empty_db, no_db, text, zero, dir_db, plain_file, root / "missing"}) {
    auto before = snapshot(p);
    EXPECT_FALSE(is_company_folder(p)) << p;
    try {
      open_company(p);
      // Reached only when open_company did not throw. Only CompanyError is caught below, so an
      // exception of another type fails the test too.
      ADD_FAILURE() << p << " was opened";
    } catch (const CompanyError& e) {
      // The message has to contain the last part of the path, so that the user can tell which
      // folder was refused.
      EXPECT_NE(std::string(e.what()).find(p.filename().string()), std::string::npos) << e.what();
    }
    EXPECT_FALSE(company_is_open()) << p;
    // Comparing the whole folder also catches side effects of looking inside, such as a journal
    // file left beside the database or a missing subfolder being made.
    EXPECT_EQ(snapshot(p), before) << p;
  }
}

// The damaged file's advice names what putting its backup back would undo: the postings
// logged from the time the backup was made on, not those before.
TEST_F(CompanyFolder, TheBackupToPutBackNamesWhatWasPostedAfterIt) {
  NewCompany nc;
  nc.name = "Backup Words";
  create_company(root / "co", nc);
  // Adds one POSTLOG row through the shared record PLG: clear it, fill the fields, add it.
  // ASSERT_EQ needs a function returning void, and a failure leaves only this lambda, not the
  // test.
  const auto logged = [](klv::rt::Long date, klv::rt::Long time, const char* text) {
    POSTLOG.clear();
    PLG.Kind = "P";
    PLG.Text = text;
    PLG.Date = date;
    PLG.Time = time;
    ASSERT_EQ(POSTLOG.add(), 0) << POSTLOG.error();
  };
  // The three rows lie around a backup made at 10:00 on the 17th: one minute before it, thirty
  // seconds after it, and the next morning.
  logged(klv::rt::date(12, 17, 2026), klv::rt::make_time(9, 59), "Posted batch 3");
  logged(klv::rt::date(12, 17, 2026), klv::rt::make_time(10, 0, 30), "Void of checks 10611 and 10612  Amount: 11,920.72");
  logged(klv::rt::date(12, 18, 2026), klv::rt::make_time(8, 5), "InstantCheck(AP)  Check#: 10615");
  const fs::path backup = root / "co" / "backups" / "company-20261217-100000.db";
  fs::create_directories(backup.parent_path());
  // The contents are no database, and the advice is still expected, so it has to come from the log
  // of the open company and the time of the backup file.
  write_file(backup, "a backup");
  // Sets the file's last write time from local time, the clock the expected text is written in.
  // std::tm counts years from 1900 and months from 0, so 11 is December; tm_isdst of -1 leaves
  // daylight saving to mktime, and minutes and seconds stay 0.
  const auto made_at = [&](int day, int hour) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_isdst = -1;
    fs::last_write_time(backup, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&local))));
  };
  made_at(17, 10);
  // The 9:59 row is left out and the other two follow in time order, separated by "|". Times are
  // shown without seconds, so the row of 10:00:30 reads 10:00, the same as the backup itself, yet
  // counts as later.
  EXPECT_EQ(posted_after_backup(backup),
            "Putting it back undoes what was posted after it was made (12/17/2026 10:00), which must then be posted "
            "again:|12/17/2026 10:00  Void of checks 10611 and 10612  Amount: 11,920.72|12/18/2026 08:05  "
            "InstantCheck(AP)  Check#: 10615");
  // Only the file's time is moved here, not its name, and the date in the answer moves with it:
  // the write time decides, not the date in the file name. All three rows are now older than the
  // backup.
  made_at(19, 10);
  EXPECT_EQ(posted_after_backup(backup), "Nothing was posted after it was made (12/19/2026 10:00).");
}

TEST_F(CompanyFolder, ARefusedOpenKeepsTheCompanyThatWasOpen) {
  NewCompany nc;
  nc.name = "First";
  create_company(root / "first", nc);
  ASSERT_TRUE(company_is_open());
  EXPECT_THROW(open_company(root / "missing"), CompanyError);
  // The refusal comes before the open company is touched.
  EXPECT_TRUE(company_is_open());
  EXPECT_EQ(COMPANYNAME.clipped(), "First");
}

// ---------------------------------------------------------------- passwords and signing in

TEST(Passwords, HashesAreSaltedAndCheckedExactly) {
  // Both calls get the same password and count, so a difference between the hashes can come only
  // from the salt drawn in each call.
  PasswordHash a = hash_password("correct horse", 10000);
  PasswordHash b = hash_password("correct horse", 10000);
  EXPECT_EQ(a.hash.size(), 64u);
  EXPECT_EQ(a.salt.size(), 32u);
  EXPECT_EQ(a.iterations, 10000);
  EXPECT_NE(a.salt, b.salt);
  EXPECT_NE(a.hash, b.hash);
  EXPECT_TRUE(verify_password("correct horse", a));
  EXPECT_TRUE(verify_password("correct horse", b));
  // Each variant is a near miss: nothing at all, one character short, a trailing blank, another
  // case. Checking must therefore neither trim nor fold the password, although user ids are
  // treated more loosely when signing in.
  for (const char* wrong : {"", "correct hors", "correct horse ", "Correct horse"})
    EXPECT_FALSE(verify_password(wrong, a)) << wrong;

  // The iteration count is part of the hash.
  PasswordHash other_count = a;
  // The salt and hash stay as they were, so a count that is off by one is enough to give another
  // result.
  other_count.iterations = 10001;
  EXPECT_FALSE(verify_password("correct horse", other_count));

  // A blank or damaged record matches nothing, not even an empty password.
  for (PasswordHash bad : {PasswordHash{}, PasswordHash{a.hash, "", 10000}, PasswordHash{a.hash.substr(2), a.salt, 10000},
                           PasswordHash{"zz" + a.hash.substr(2), a.salt, 10000}, PasswordHash{a.hash, a.salt, 0}})
    EXPECT_FALSE(verify_password("correct horse", bad));

  std::string p1 = random_password(), p2 = random_password();
  EXPECT_EQ(p1.size(), 16u);
  EXPECT_NE(p1, p2);
}

// Signing in against three users: ADM with both rights, CLK with neither, and NOP without a
// password. ADM and CLK share one password, so a test can tell whether anything depends on the
// user instead of the password.
class SignIn : public CompanyFolder {
protected:
  void SetUp() override {
    // The base SetUp comes first because it sets root, where the company is made.
    CompanyFolder::SetUp();
    NewCompany nc;
    nc.name = "Sign-in Test";
    create_company(root / "co", nc);
    add_user("ADM", 1, 1);
    add_user("CLK", 0, 0);
    add_user("NOP", 0, 0);  // never given a password
    // The id is given in lower case although the row holds ADM, so set_password has to find users
    // regardless of case. The rows must exist by now, since an unknown user is answered with 35.
    ASSERT_EQ(set_password("adm", "s3cret-admin", MinPasswordIterations), 0);
    ASSERT_EQ(set_password("CLK", "s3cret-admin", MinPasswordIterations), 0);
  }
  static void add_user(const char* id, int post, int vendors) {
    // USR is shared by everything that touches USERFILE, so it is cleared first; otherwise fields
    // of the user handled before would end up in the new row.
    USERFILE.clear();
    USR.UserID = id;
    USR.FirstName = std::string("First") + id;
    USR.MayPostAP = static_cast<klv::rt::Byte>(post);
    USR.MayChangeVendors = static_cast<klv::rt::Byte>(vendors);
    ASSERT_EQ(USERFILE.add(), 0) << USERFILE.error();
  }
  // Reads a user's row by its key and returns a copy. The copy matters: USR holds one row at a
  // time, and callers compare two users side by side.
  static USERFILE_Record stored(const char* id) {
    USERFILE.clear();
    USR.UserID = id;
    EXPECT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    return USR;
  }
};

TEST_F(SignIn, TheRightPasswordSignsInAndSetsTheUserAndRights) {
  // Blanks around the id and lower case are accepted, and USERID then holds the id as stored.
  SignInResult r = sign_in(" adm ", "s3cret-admin");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(signed_in());
  EXPECT_EQ(USERID.clipped(), "ADM");
  EXPECT_EQ(signed_in_user().MayPostAP, 1);
  EXPECT_EQ(signed_in_user().MayChangeVendors, 1);
  // Signing in also leaves the user's row in the shared record USR.
  EXPECT_EQ(USR.FirstName.clipped(), "FirstADM");

  // Another user may sign in without a sign_out between; the user and the rights are both
  // replaced.
  ASSERT_TRUE(sign_in("CLK", "s3cret-admin").ok);
  EXPECT_EQ(USERID.clipped(), "CLK");
  EXPECT_EQ(signed_in_user().MayPostAP, 0);

  sign_out();
  EXPECT_FALSE(signed_in());
  EXPECT_TRUE(USERID.blank());
}

TEST_F(SignIn, AWrongPasswordOrUnknownUserIsRefusedWithOneMessage) {
  // Someone has to be signed in first, so that the checks in the loop can show that a refusal
  // leaves the session alone.
  ASSERT_TRUE(sign_in("ADM", "s3cret-admin").ok);
  struct Case {
    const char* user;
    const char* password;
  };
  // Covers a wrong, an empty and a differently cased password, an unknown and an empty id, and an
  // id that merely begins with a real one. NOP has no stored hash and must match nothing, not even
  // an empty password. As the answer is the same for all, it does not tell whether the id or the
  // password was wrong.
  for (const Case& c : {Case{"ADM", "wrong"}, Case{"ADM", ""}, Case{"ADM", "S3CRET-ADMIN"}, Case{"XYZ", "s3cret-admin"},
                        Case{"", "s3cret-admin"}, Case{"ADMIN", "s3cret-admin"}, Case{"NOP", ""}, Case{"NOP", "x"}}) {
    SignInResult r = sign_in(c.user, c.password);
    EXPECT_FALSE(r.ok) << c.user << "/" << c.password;
    EXPECT_EQ(r.message, SignInRefused);
    // The user signed in before stays signed in.
    EXPECT_EQ(USERID.clipped(), "ADM");
    EXPECT_EQ(signed_in_user().MayPostAP, 1);
  }
}

TEST_F(SignIn, PasswordsAreStoredOnlyAsSaltedHashes) {
  USERFILE_Record adm = stored("ADM"), clk = stored("CLK");
  // Same password, different salt and hash; the password itself is nowhere in the row.
  EXPECT_NE(adm.PasswordSalt.clipped(), clk.PasswordSalt.clipped());
  EXPECT_NE(adm.PasswordHash.clipped(), clk.PasswordHash.clipped());
  EXPECT_EQ(adm.PasswordIterations, MinPasswordIterations);
  // Searches the raw bytes of the whole record, so the password would be found in whatever field
  // it had been put.
  std::string bytes(reinterpret_cast<const char*>(&adm), sizeof adm);
  EXPECT_EQ(bytes.find("s3cret"), std::string::npos);

  // A new password replaces the old one.
  ASSERT_EQ(set_password("CLK", "another one", 12000), 0);
  EXPECT_FALSE(sign_in("CLK", "s3cret-admin").ok);
  EXPECT_TRUE(sign_in("CLK", "another one").ok);
  // The count is kept in each user's row, so changing it for new passwords leaves the older hashes
  // checkable with their own count.
  EXPECT_EQ(stored("CLK").PasswordIterations, 12000);

  // 35 means there is no such user and -1 that the password is empty. The sign-in afterwards shows
  // that the refused change left the stored password as it was.
  EXPECT_EQ(set_password("ZZZ", "long enough", 12000), 35);
  EXPECT_EQ(set_password("CLK", "", 12000), -1);
  EXPECT_TRUE(sign_in("CLK", "another one").ok);
}

TEST_F(SignIn, ASignedInUserHasAnIdleRowInTheUserListUntilSigningOut) {
  // Looks up a user's row for the open company and leaves it in NET, so the caller can read its
  // fields next. Gives 0 when the row is there and 35 when it is not.
  auto row = [](const char* id) -> int {
    NETUSER.clear();
    NET.UserID = id;
    NET.CompanyID = COMPANYID;
    return NETUSER.get(NETUSER.KeyUserCompany);
  };
  // A row left behind with an activity, as after a session that ended mid-posting.
  NETUSER.clear();
  NET.UserID = "ADM";
  NET.CompanyID = COMPANYID;
  NET.Activity = "posting A/P Invoices";
  ASSERT_EQ(NETUSER.add(), 0);

  ASSERT_TRUE(sign_in("ADM", "s3cret-admin").ok);
  ASSERT_EQ(row("ADM"), 0);
  // The row left behind is taken over and its activity cleared. The count of 1 on the next line
  // shows that no second row was added for the same user and company.
  EXPECT_TRUE(NET.Activity.blank());
  EXPECT_EQ(NETUSER.records(), 1);

  // A refused sign-in writes nothing; another user's sign-in replaces the first user's row.
  EXPECT_FALSE(sign_in("CLK", "wrong").ok);
  EXPECT_EQ(row("CLK"), 35);
  ASSERT_TRUE(sign_in("CLK", "s3cret-admin").ok);
  EXPECT_EQ(row("CLK"), 0);
  EXPECT_EQ(row("ADM"), 35);

  sign_out();
  EXPECT_EQ(NETUSER.records(), 0);
}

TEST(SignInClosed, NoCompanyNoSignIn) {
  // This test has no fixture, so it makes sure itself that no company is open. sign_in must then
  // answer with a message instead of throwing or reading tables.
  close_company();
  SignInResult r = sign_in("ADM", "x");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.message.empty());
}

// ---------------------------------------------------------------- the demo company

// The rows of a table in the order written, as text (for comparing two companies).
std::string dump(const fs::path& db_path, const char* table) {
  // Opened read-only, so dumping neither creates nor changes a database. If it cannot be opened or
  // the table does not exist, the result is empty, and the caller has to check for that.
  sqlite3* db = nullptr;
  std::ostringstream out;
  if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // Sorting by the first column gives a fixed order, so two databases with equal rows give equal
    // text.
    std::string sql = std::string("SELECT * FROM \"") + table + "\" ORDER BY 1";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const unsigned char* t = sqlite3_column_text(st, c);
        // SQLite returns a null pointer for NULL, which is written as nothing, so NULL and an
        // empty string look alike in the dump.
        out << (t ? reinterpret_cast<const char*>(t) : "") << '|';
      }
      out << '\n';
    }
    sqlite3_finalize(st);
  }
  // SQLite usually hands back a connection even when opening fails, so it is closed on both paths.
  sqlite3_close(db);
  return out.str();
}

// Everything but the seed is fixed, including the day the demo takes as today, so the results do
// not depend on when the tests run.
demo::DemoOptions small_demo(std::uint64_t seed) {
  demo::DemoOptions o;
  o.vendors = 25;
  o.invoices = 300;
  o.seed = seed;
  o.as_of = klv::rt::date(3, 15, 2026);
  o.admin_password = "admin pass";
  o.clerk_password = "clerk pass";
  o.password_iterations = 100;
  return o;
}

class DemoCompany : public CompanyFolder {};

TEST_F(DemoCompany, AmountsAddUpAndEveryReferenceResolves) {
  demo::DemoSummary s = demo::create_demo_company(root / "demo", small_demo(7));
  ASSERT_TRUE(company_is_open());
  // The bulk's 25 vendors and 300 posted invoices, the particular cases' three vendors
  // (no city, no state, overseas) with two paid taxed invoices, the five vendors of the
  // listings and labels, the six 1099 payees with one paid invoice each, and the cash
  // projection's two open invoices due past its weeks, and the aging cases' supplier and
  // subcontractor with their 21 invoices.
  EXPECT_EQ(s.vendors, 25 + 3 + 5 + 6 + 2);
  EXPECT_EQ(s.invoices, 300 + 2 + 6 + 2 + 21);
  EXPECT_EQ(APINV.records(), 300 + 2 + 6 + 2 + 21);
  EXPECT_GT(s.payments, 0);
  EXPECT_GT(s.unposted_invoices, 0);
  EXPECT_GT(s.purchase_orders, 0);
  EXPECT_EQ(COMPANYNAME.clipped(), "Harbor Ridge Builders, Inc.");
  EXPECT_GT(EXPIRE.records(), 0);

  std::set<std::int64_t> vendors;
  // The pattern for walking a table: set() goes to the start, and next() loads one row after
  // another into the shared record until it returns something other than 0. The loop body must not
  // move the same table.
  for (APVENDOR.set(); APVENDOR.next() == 0;) vendors.insert(APV.VendorID);
  ASSERT_EQ(vendors.size(), 25u + 3 + 5 + 6 + 2);

  // Lines per invoice.
  struct Sums {
    // Amounts are summed in their whole-number units, so the totals can be compared exactly,
    // without rounding.
    std::int64_t total = 0, pre = 0, tax = 0, line_payments = 0;
  };
  std::map<std::int64_t, Sums> lines;
  std::set<std::int64_t> detail_ids;
  for (APDETAIL.set(); APDETAIL.next() == 0;) {
    Sums& s2 = lines[APD.InvoiceID];
    s2.total += APD.TotalAmount.units();
    s2.pre += APD.Amount.units();
    s2.tax += APD.TaxAmount.units();
    s2.line_payments += APD.Payments.units();
    EXPECT_EQ(APD.TotalAmount.units(), APD.Amount.units() + APD.TaxAmount.units());
    detail_ids.insert(APD.DetailID);
  }
  // Payments per invoice and shares per payment.
  struct Paid {
    std::int64_t amount = 0, discount = 0, retention = 0, pending = 0;
  };
  std::map<std::int64_t, Paid> paid;
  std::map<std::int64_t, std::int64_t> cash_of_payment;
  std::int64_t highest_check = 0;
  for (APINVPMT.set(); APINVPMT.next() == 0;) {
    EXPECT_LE(APIP.PaidDate, small_demo(7).as_of);
    Paid& p = paid[APIP.InvoiceID];
    // Payments waiting for their check (the aging cases' hand and card payments) count
    // in the invoice's pending payments, not in what it has paid.
    EXPECT_TRUE(APIP.Posted == 1 || APIP.Posted == 0) << APIP.RecordID;
    // Recorded before unposted payments are skipped, so a payment still waiting must be divided
    // over the invoice lines just like a posted one.
    cash_of_payment[APIP.RecordID] = APIP.AmountPaid.units() + APIP.RetentionPaid.units();
    if (APIP.Posted == 0) {
      p.pending += APIP.AmountPaid.units();
      continue;
    }
    p.amount += APIP.AmountPaid.units();
    p.discount += APIP.DiscountTaken.units();
    p.retention += APIP.RetentionPaid.units();
    // The highest number is compared below with the account's next check number. Checks on other
    // accounts have their own numbers and would spoil it.
    if (APIP.CheckingAccount.clipped() == "1010")  // the operating account's checks
      highest_check = std::max<std::int64_t>(highest_check, std::stoll(APIP.CheckNo.clipped()));
    EXPECT_EQ(vendors.count(APIP.VendorID), 1u);
  }
  std::map<std::int64_t, std::int64_t> shares;
  for (APDETPMT.set(); APDETPMT.next() == 0;) {
    shares[APDP.APIPID] += APDP.AmountPaid.units();
    EXPECT_EQ(detail_ids.count(APDP.DetailID), 1u);
  }
  // Comparing the whole maps works in both directions: each payment needs shares that add up to
  // its cash, and a share of a payment that does not exist would be an extra key.
  EXPECT_EQ(shares, cash_of_payment);

  std::map<std::int64_t, std::int64_t> balance;
  int paid_count = 0, open_count = 0;
  for (APINV.set(); APINV.next() == 0;) {
    SCOPED_TRACE("invoice " + std::to_string(API.InvoiceID));
    EXPECT_EQ(vendors.count(API.VendorID), 1u);
    // Nothing is dated after the demo's today.
    const klv::rt::Date as_of = small_demo(7).as_of;
    EXPECT_LE(API.InvoiceDate, as_of);
    EXPECT_LE(API.EnterDate, as_of);
    EXPECT_LE(API.PaidDate, as_of);
    const Sums& l = lines[API.InvoiceID];
    EXPECT_EQ(l.total, API.ApprovedAmount.units());
    EXPECT_EQ(l.pre, API.PreTaxAmount.units());
    EXPECT_EQ(l.tax, API.Tax.units());
    const Paid& p = paid[API.InvoiceID];
    EXPECT_EQ(p.amount, API.Payments.units());
    EXPECT_EQ(p.discount, API.DiscountTaken.units());
    EXPECT_EQ(p.retention, API.RetentionPayments.units());
    EXPECT_EQ(p.pending, API.PendingPayments.units());
    // Lines carry cash and released retention but no discount, so a discount taken appears on the
    // invoice alone.
    EXPECT_EQ(l.line_payments, p.amount + p.retention);
    // Example: approved 1,000, payments 880, discount 20 and retention billings applied 100 leave
    // 0, which gives status "P". Without the 100 applied, 100 remain and the status is "O".
    std::int64_t remaining = API.ApprovedAmount.units() - API.Payments.units() - API.DiscountTaken.units() -
                             API.RetentionBillingsApplied.units();
    EXPECT_GE(remaining, 0);
    // Ordinary payments and discounts may not reach into the retention: with 1,000 approved and
    // 100 retained they stop at 900. The retained part is paid as RetentionPayments, which the
    // next line limits to 100.
    EXPECT_LE(API.Payments.units() + API.DiscountTaken.units(), API.ApprovedAmount.units() - API.Retention.units());
    EXPECT_LE(API.RetentionPayments.units(), API.Retention.units());
    // 'U' while an unposted retention payment releases some of its retention.
    EXPECT_EQ(API.PayStatusFlag.clipped(), !API.RetentionToBePosted.is_zero() ? "U" : remaining == 0 ? "P" : "O");
    (remaining == 0 ? paid_count : open_count)++;
    // Collected by vendor for the comparison with the vendor's own balance after this loop.
    balance[API.VendorID] += remaining;
  }
  EXPECT_GT(paid_count, 0);
  EXPECT_GT(open_count, 0);
  // A vendor without invoices gets 0 from the map, so its stored balance has to be 0 as well.
  for (APVENDOR.set(); APVENDOR.next() == 0;) EXPECT_EQ(APV.CurrentBalance.units(), balance[APV.VendorID]) << APV.VendorID;

  GLMASTER.clear();
  GLM.Account = "1010";
  ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
  // The next number follows directly on the highest one used, so the first check printed cannot
  // repeat a number.
  EXPECT_EQ(GLM.NextCheckNo.units(), highest_check + 1);

  // Budget lines by job and entry mask; job lines of invoices and orders resolve to them.
  std::set<std::string> jobs;
  for (JCHEADER.set(); JCHEADER.next() == 0;) jobs.insert(JCH.JobID.clipped());
  std::map<std::pair<std::string, std::string>, std::int64_t> committed;
  for (JCCOST.set(); JCCOST.next() == 0;) {
    EXPECT_EQ(jobs.count(JCC.JobID.clipped()), 1u);
    EXPECT_EQ(JCC.CurrentBudget.units(), JCC.OriginalBudget.units() + JCC.ChangeOrders.units());
    // Each budget line starts at 0, so a line that no order touches is still checked and must show
    // no committed cost. The keys also serve as the list of valid job and cost code pairs.
    committed[{JCC.JobID.clipped(), JCC.EntryMask.clipped()}] = 0;
  }
  for (PODETAIL.set(); PODETAIL.next() == 0;) {
    SCOPED_TRACE("PO line " + std::to_string(POD.DetailID));
    // Besides the Job lines, the purchase order cases' text and inventory lines.
    if (POD.TextFlag == 1 || POD.DetailType.clipped() == "Inventory") continue;
    ASSERT_EQ(POD.DetailType.clipped(), "Job");
    auto key = std::make_pair(POD.JobID.clipped(), POD.CostCode.clipped());
    ASSERT_EQ(committed.count(key), 1u) << key.first << " " << key.second;
    JCCOST.clear();
    JCC.JobID = POD.JobID;
    JCC.EntryMask = POD.CostCode;
    // The cost type is what follows the first five characters of the cost code: "12345M" gives
    // "M". substr throws if the code is shorter than five.
    JCC.CostType = POD.CostCode.clipped().substr(5);
    EXPECT_EQ(JCCOST.get(JCCOST.KeyJobCodeType), 0);
    // Only the part of an order still to be invoiced is committed: a line of 1,000 with 400
    // invoiced adds 600. A line whose quantity is fully invoiced adds nothing, even if its amounts
    // differ, and neither does one with Reconciliation 2.
    if (POD.Reconciliation != 2 && POD.QtyOrdered.units() != POD.QtyInvoiced.units())
      committed[key] += POD.TotalAmount.units() - POD.AmountInvoiced.units();
  }
  // The extra parentheses around the lookup are needed because the macro would otherwise split its
  // arguments at the comma inside the braces.
  for (JCCOST.set(); JCCOST.next() == 0;)
    EXPECT_EQ(JCC.CommittedCost.units(), (committed[{JCC.JobID.clipped(), JCC.EntryMask.clipped()}]))
        << JCC.RecordID.clipped();
  // Unlike the committed cost, an order's amount takes in all its lines, text and inventory
  // included, so nothing is skipped here.
  std::map<std::int64_t, std::int64_t> po_totals;
  for (PODETAIL.set(); PODETAIL.next() == 0;) po_totals[POD.POID] += POD.TotalAmount.units();
  for (POMASTER.set(); POMASTER.next() == 0;) {
    EXPECT_EQ(vendors.count(POM.VendorID), 1u);
    EXPECT_EQ(POM.POAmount.units(), po_totals[POM.POID]);
  }
  // The invoice lines are walked a second time because the valid job and cost code pairs were not
  // known during the first pass.
  for (APDETAIL.set(); APDETAIL.next() == 0;) {
    if (APD.DetailType.clipped() == "Job") {
      EXPECT_EQ(committed.count({APD.JobID.clipped(), APD.CostCode.clipped()}), 1u) << APD.DetailID;
    }
  }

  // Unposted invoices: in existing batches, lines add up, ids apart from the posted ones.
  std::set<std::string> batches;
  for (APBATCH.set(); APBATCH.next() == 0;) {
    // Batch ids are kept as text because the invoices refer to their batch by a text field,
    // BatchNo.
    batches.insert(std::to_string(APB.BatchID));
    EXPECT_EQ(APB.SortID, APB.BatchID);
  }
  std::map<std::int64_t, std::int64_t> unposted_lines;
  for (APDETB.set(); APDETB.next() == 0;) {
    // Line totals are gathered first, so each invoice in the next loop can be compared with the
    // complete sum of its lines.
    unposted_lines[APDB.InvoiceID] += APDB.TotalAmount.units();
    EXPECT_EQ(detail_ids.count(APDB.DetailID), 0u);
  }
  for (APINVB.set(); APINVB.next() == 0;) {
    EXPECT_EQ(batches.count(APIB.BatchNo.clipped()), 1u);
    EXPECT_EQ(vendors.count(APIB.VendorID), 1u);
    EXPECT_EQ(unposted_lines[APIB.InvoiceID], APIB.ApprovedAmount.units());
    EXPECT_GT(APIB.InvoiceID, 300u);
  }
  for (CONTACT.set(); CONTACT.next() == 0;) EXPECT_EQ(vendors.count(CON.VendorID), 1u);
  for (EXPIRE.set(); EXPIRE.next() == 0;) EXPECT_EQ(vendors.count(EXP.VendorID), 1u);
}

TEST_F(DemoCompany, VendorsHaveYearlyAmountsPaidRemitToAddressesNotesAndPhones) {
  demo::DemoOptions o = small_demo(5);
  // More vendors and invoices than in the other tests, since the checks below need payments in at
  // least two calendar years.
  o.vendors = 200;
  o.invoices = 1500;
  demo::DemoSummary s = demo::create_demo_company(root / "demo", o);
  const int this_year = klv::rt::year(o.as_of);

  // The yearly amounts are the posted payments (cash and retention released) summed by the
  // calendar year paid in, one row per vendor and year; paid this/last year agree.
  std::map<std::pair<std::int64_t, int>, std::int64_t> by_year;
  for (APINVPMT.set(); APINVPMT.next() == 0;)
    if (APIP.Posted == 1)
      by_year[{APIP.VendorID, klv::rt::year(APIP.PaidDate)}] += APIP.AmountPaid.units() + APIP.RetentionPaid.units();
  std::map<std::pair<std::int64_t, int>, std::int64_t> history;
  std::set<std::int64_t> history_ids;
  for (APHIST.set(); APHIST.next() == 0;) {
    // insert reports false when the key is already there, so a second row for the same vendor and
    // year fails here instead of silently replacing the first.
    EXPECT_TRUE(history.insert({{APH.VendorID, APH.Year}, APH.Amount.units()}).second) << APH.VendorID << " " << APH.Year;
    history_ids.insert(APH.RecordID);
  }
  // This has to come before the vendor loop below, because looking up a vendor and year there adds
  // zero entries to history.
  EXPECT_EQ(history, by_year);
  EXPECT_EQ(static_cast<std::int64_t>(history.size()), s.paid_years);
  ASSERT_FALSE(history_ids.empty());
  // The rows are numbered from 1 up to the number of vendor and year pairs.
  EXPECT_EQ(*history_ids.begin(), 1);
  EXPECT_EQ(*history_ids.rbegin(), s.paid_years);
  std::set<int> years;
  for (const auto& [key, amount] : history) years.insert(key.second);
  EXPECT_GE(years.size(), 2u);  // payments reach back into last year
  for (APVENDOR.set(); APVENDOR.next() == 0;) {
    // A vendor not paid in a year has no history row; the lookup then gives 0, which is what the
    // vendor's own field must show.
    EXPECT_EQ(APV.PaidThisYear.units(), (history[{APV.VendorID, this_year}])) << APV.VendorID;
    EXPECT_EQ(APV.PaidLastYear.units(), (history[{APV.VendorID, this_year - 1}])) << APV.VendorID;
  }

  // Remit-to rows are vendors' (customer 0; customers' ship-to rows have no vendor); a
  // default names one of the vendor's own rows, and some rows are not a default.
  std::map<std::int64_t, std::int64_t> remit_vendor;
  for (ARSHIPTO.set(); ARSHIPTO.next() == 0;) {
    if (ARS.VendorID == 0) continue;
    EXPECT_EQ(ARS.CustomerID, 0);
    EXPECT_FALSE(ARS.Address1.clipped().empty());
    remit_vendor[ARS.RecordID] = ARS.VendorID;
  }
  EXPECT_EQ(static_cast<std::int64_t>(remit_vendor.size()), s.remit_addresses);
  std::size_t defaults = 0;
  for (APVENDOR.set(); APVENDOR.next() == 0;) {
    // The default is a text field holding the id of a remit-to row, and blank means the vendor has
    // none. The id must lead back to the same vendor, not just to some existing row.
    const std::string d = APV.DefaultRemitTo.clipped();
    if (d.empty()) continue;
    ++defaults;
    auto it = remit_vendor.find(std::stoll(d));
    ASSERT_NE(it, remit_vendor.end()) << d;
    EXPECT_EQ(it->second, APV.VendorID);
  }
  EXPECT_GT(defaults, 0u);
  EXPECT_LT(defaults, remit_vendor.size());

  // Notes and further phone numbers belong to vendors.
  std::set<std::int64_t> vendors;
  for (APVENDOR.set(); APVENDOR.next() == 0;) vendors.insert(APV.VendorID);
  std::int64_t vendor_notes = 0;
  for (NOTES.set(); NOTES.next() == 0;) {
    if (NOTE.VendorID == 0) continue;  // the standard texts of order lines, notes on jobs and invoices
    ++vendor_notes;
    EXPECT_EQ(vendors.count(NOTE.VendorID), 1u);
    EXPECT_FALSE(NOTE.Heading.clipped().empty());
    EXPECT_FALSE(NOTE.Note.clipped().empty());
    EXPECT_EQ(NOTE.RemindType, 0);
    EXPECT_LE(NOTE.Date, o.as_of);
  }
  for (PHONE.set(); PHONE.next() == 0;) EXPECT_EQ(vendors.count(PHO.VendorID), 1u);
  EXPECT_GT(s.notes, 0);
  EXPECT_GT(s.phone_numbers, 0);
  // Only vendors' notes were counted, so the summary has to leave out the others, whereas phone
  // numbers are compared with the whole table.
  EXPECT_EQ(vendor_notes, s.notes);
  EXPECT_EQ(PHONE.records(), s.phone_numbers);
}

// The vendor listings and labels find someone for each thing they show: employees named
// "Last;First", extensions, e-mail, web sites, contacts, a blank second line, ZIP+4, the
// mailing list, and excess and auto certificates expired and expiring within a month.
TEST_F(DemoCompany, SomeVendorsCarryWhatTheListingsAndLabelsShow) {
  const demo::DemoOptions o = small_demo(7);
  demo::create_demo_company(root / "demo", o);
  int employees = 0, extensions = 0, full_contact = 0, blank_second = 0, zip4 = 0, mailing = 0;
  int excess_expired = 0, excess_soon = 0, auto_expired = 0, auto_soon = 0, non_compliant = 0;
  // Accepts the form 12345-6789: ten characters with a dash at index 5. The length is tested
  // first, so z[5] is never read from a shorter string such as a plain five-digit code.
  const auto zip_plus4 = [](const std::string& z) {
    return z.size() == 10 && z[5] == '-' &&
           std::all_of(z.begin(), z.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
  };
  for (APVENDOR.set(); APVENDOR.next() == 0;) {
    if (APV.Type.clipped() == "E") {
      ++employees;
      EXPECT_NE(APV.VendorName.clipped().find(';'), std::string::npos) << APV.VendorName.clipped();
    }
    if (!APV.Extension.clipped().empty()) ++extensions;
    if (!APV.Email.clipped().empty() && !APV.WebSite.clipped().empty() && !APV.Contact.clipped().empty()) ++full_contact;
    if (APV.Address2.clipped().empty() && !APV.Address.clipped().empty()) ++blank_second;
    if (zip_plus4(APV.Zip.clipped())) ++zip4;
    if (APV.MailingList != 0) ++mailing;
    // Dates are day numbers here, so the difference is in days: negative before the demo's today,
    // 0 on the day itself.
    const auto days = [&](klv::rt::Long d) { return d - static_cast<klv::rt::Long>(o.as_of); };
    // Expired (before today) or expiring from today to a month ahead.
    const auto count = [&](klv::rt::Byte file, klv::rt::Long expires, int& expired, int& soon) {
      // Without a certificate on file the date is ignored. Otherwise -1 counts as expired, 0 to 30
      // as soon, and 31 as neither.
      if (file == 0) return;
      if (days(expires) < 0) ++expired;
      else if (days(expires) <= 30) ++soon;
    };
    count(APV.ExLiabFile, APV.ExLiabExpire, excess_expired, excess_soon);
    count(APV.AutoFile, APV.AutoExpire, auto_expired, auto_soon);
    // A vendor is counted once even when both certificates are marked "N".
    if (APV.ExLiabCompliance.clipped() == "N" || APV.AutoCompliance.clipped() == "N") ++non_compliant;
  }
  EXPECT_EQ(employees, 2);
  EXPECT_GE(extensions, 3);
  EXPECT_GE(full_contact, 3);
  EXPECT_GE(blank_second, 1);
  EXPECT_GE(zip4, 5);
  EXPECT_GE(mailing, 5);
  EXPECT_GE(excess_expired, 1);
  EXPECT_GE(excess_soon, 2);  // today and in 12 days
  EXPECT_GE(auto_expired, 1);
  EXPECT_GE(auto_soon, 1);
  EXPECT_GE(non_compliant, 1);
}

TEST_F(DemoCompany, UsersSignInWithTheGivenPasswordsAndTheClerkHasFewerRights) {
  demo::DemoOptions o = small_demo(3);
  o.vendors = 3;
  o.invoices = 10;
  demo::create_demo_company(root / "demo", o);
  // The clerk's password is valid in this company, but not for ADM, so it has to be checked
  // against the user who was named.
  EXPECT_FALSE(sign_in("ADM", "clerk pass").ok);
  ASSERT_TRUE(sign_in("ADM", "admin pass").ok);
  // This is a reference, not a copy, so the rights are read before the clerk signs in below.
  const USERFILE_Record& adm = signed_in_user();
  for (klv::rt::Byte right : {adm.MayPostAP, adm.MayChangeVendors, adm.MayChangePONumber, adm.MaySelectPayments,
                              adm.MayVoidChecks, adm.MayVoidInvoices, adm.MayPrintLienWaivers, adm.PrintChecks})
    EXPECT_EQ(right, 1);
  ASSERT_TRUE(sign_in("clk", "clerk pass").ok);
  EXPECT_EQ(signed_in_user().MayPostAP, 0);
  EXPECT_EQ(signed_in_user().MayChangeVendors, 0);
  // The clerk's rights are fewer, not absent: payments may still be selected.
  EXPECT_EQ(signed_in_user().MaySelectPayments, 1);

  // Missing passwords are refused before anything is made.
  demo::DemoOptions none = small_demo(3);
  none.clerk_password = "";
  EXPECT_THROW(demo::create_demo_company(root / "second", none), CompanyError);
  EXPECT_FALSE(fs::exists(root / "second"));
}

TEST_F(DemoCompany, TheSameSeedGivesTheSameCompany) {
  // USERFILE is not in the list: password salts are drawn anew each time, so its rows differ even
  // for the same seed.
  const char* tables[] = {"APVENDOR", "APINV", "APDETAIL", "APINVPMT", "APDETPMT", "APINVB", "POMASTER", "PODETAIL",
                          "JCCOST", "EXPIRE", "APHIST", "ARSHIPTO", "NOTES", "PHONE"};
  demo::create_demo_company(root / "a", small_demo(11));
  // Each company is closed before the next is made, as the tables are global and belong to one
  // company at a time. The dumps are taken from the files after the last one is closed.
  close_company();
  demo::create_demo_company(root / "b", small_demo(11));
  close_company();
  demo::create_demo_company(root / "c", small_demo(12));
  close_company();
  bool differs = false;
  for (const char* t : tables) {
    std::string a = dump(root / "a" / CompanyDatabaseName, t);
    // Two empty dumps would be equal, so an unreadable or empty table must fail here before the
    // comparison can mean anything.
    EXPECT_FALSE(a.empty()) << t;
    EXPECT_EQ(a, dump(root / "b" / CompanyDatabaseName, t)) << t;
    // Another seed has to change at least one table, not each of them, since some rows may not
    // depend on it.
    differs = differs || a != dump(root / "c" / CompanyDatabaseName, t);
  }
  EXPECT_TRUE(differs);
}

}  // namespace
