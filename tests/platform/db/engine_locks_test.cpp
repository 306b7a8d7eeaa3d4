// The company file's locks among processes: a look at the open file's header from inside
// a station keeps the locks the engine holds for the station's connection, and with them
// the other stations' closing from removing the log the station still writes into; the
// open company's own files are refused as text files to import.
#include <sqlite3.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/db/test_schema.hpp"
#include "platform/db/text_file.hpp"
#include "platform/db/engine_locks.hpp"

namespace dbtest {
namespace {

namespace db = klv::db;

// A station started before this process opened the file (a child of a process with an
// open connection would share its engine's bookkeeping): it waits for a byte on `go`, runs
// `work` and ends with its result.
template <typename Work>
pid_t waiting_station(int go, Work work) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  char c = 0;
  if (::read(go, &c, 1) != 1) ::_exit(100);
  ::_exit(work());
}

int finished(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The rows named `name` another program finds in the file, and whether the file checks
// whole: 0 and 1 (one row, whole), else what went wrong.
int rows_and_check(const std::string& path, const char* name) {
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 10;
  int rc = 0;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, "SELECT count(*) FROM TVENDOR WHERE VendorName = ?1", -1, &st, nullptr) != SQLITE_OK) rc = 11;
  if (rc == 0) sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
  if (rc == 0 && (sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != 1)) rc = 12;  // the row is lost
  sqlite3_finalize(st);
  if (rc == 0 && sqlite3_prepare_v2(h, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK) {
    if (sqlite3_step(st) != SQLITE_ROW || std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) != "ok")
      rc = 13;
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return rc;
}

TEST_F(DbTest, TheOpenFilesHeaderCheckKeepsItsLocksAndTheWritesAfterAnotherStationCloses) {
  db::Database::close();
  int go_writer[2], go_reader[2];
  ASSERT_EQ(::pipe(go_writer), 0);
  ASSERT_EQ(::pipe(go_reader), 0);
  const std::string file = path;
  // Another station: opens the file, writes and closes. The last of its connections to
  // close takes the file's exclusive lock when it can, writes the log back and removes it.
  const pid_t writer = waiting_station(go_writer[0], [&file] {
    if (db::Database::open(file) != 0) return 101;
    const bool added = add_vendor("other station") != 0;
    db::Database::close();
    return added ? 0 : 102;
  });
  const pid_t reader = waiting_station(go_reader[0], [&file] { return rows_and_check(file, "after"); });

  ASSERT_EQ(db::Database::open(path), 0) << db::error();
  add_vendor("before");
  const klv_test::EngineLocks open = klv_test::engine_locks_of_this_process(path);
  ASSERT_TRUE(open.database && open.index) << "an open connection holds the engine's locks";
  EXPECT_TRUE(db::Database::is_company_file(path));
  const klv_test::EngineLocks checked = klv_test::engine_locks_of_this_process(path);
  EXPECT_TRUE(checked.database) << "the header check let the database's shared lock go";
  EXPECT_TRUE(checked.index);

  ASSERT_EQ(::write(go_writer[1], "w", 1), 1);
  EXPECT_EQ(finished(writer), 0);
  // Written after the other station closed: in the log every station reads.
  add_vendor("after");
  ASSERT_EQ(::write(go_reader[1], "r", 1), 1);
  EXPECT_EQ(finished(reader), 0) << "12: another program does not find the row written after the other station "
                                    "closed (it went into a log removed from the folder); 13: the file is damaged";
  for (int fd : {go_writer[0], go_writer[1], go_reader[0], go_reader[1]}) ::close(fd);
}

// The open company's own files, however named (another spelling of the path, a hard link),
// are refused as a text file to import, and the engine's locks stay; other files are not.
TEST_F(DbTest, TheOpenCompanysOwnFilesAreNoTextFilesAndItsLocksStay) {
  add_vendor("written");
  const std::filesystem::path linked = dir / "looks-like-an-import.txt";
  std::filesystem::create_hard_link(path, linked);
  const std::filesystem::path other = dir / "vendors.txt";
  ::close(::open(other.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  const std::pair<std::filesystem::path, bool> cases[] = {
      {path, true}, {dir / "." / "company.db", true}, {path + "-shm", true}, {linked, true}, {other, false}};
  for (const auto& [file, own] : cases) {
    SCOPED_TRACE(file.string());
    EXPECT_EQ(db::Database::is_own_file(file.string()), own);
    db::TextFile text(80);
    text.set_name(file);
    EXPECT_EQ(text.open() == db::AccessDenied, own);
    text.close();
    const klv_test::EngineLocks locks = klv_test::engine_locks_of_this_process(path);
    EXPECT_TRUE(locks.database && locks.index);
  }
}

}  // namespace
}  // namespace dbtest
