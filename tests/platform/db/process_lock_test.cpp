// Process locks: another process (a station) holding the lock keeps this one out, is named
// by its note and is told held without the lock being taken; once it lets go, or ends
// however it ends, the lock is free and had here.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

#include "platform/db/errors.hpp"
#include "platform/db/process_lock.hpp"
#include "platform/db/reservation.hpp"
#include "test_schema.hpp"

namespace dbtest {
namespace {

namespace db = klv::db;

TEST_F(DbTest, AProcessLockIsHeldUntilItsHolderLetsGoOrEnds) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "the holder killed" : "the holder lets go");
    db::Database::close();
    int to_child[2], to_parent[2];
    ASSERT_EQ(::pipe(to_child), 0);
    ASSERT_EQ(::pipe(to_parent), 0);
    const std::time_t before = std::time(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (db::Database::open(path) != 0) ::_exit(100);
      char c = db::take_process_lock("check run 001", "ADM") == 0 && db::holds_process_lock("check run 001") ? 'h' : 'x';
      (void)!::write(to_parent[1], &c, 1);
      if (::read(to_child[0], &c, 1) != 1) ::_exit(101);
      db::release_process_lock("check run 001");
      c = 'r';
      (void)!::write(to_parent[1], &c, 1);
      (void)!::read(to_child[0], &c, 1);
      ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(to_parent[0], &c, 1), 1);
    ASSERT_EQ(c, 'h');
    ASSERT_EQ(db::Database::open(path), 0);
    db::ProcessLockHolder holder;
    EXPECT_EQ(db::take_process_lock("check run 001", "BOB", &holder), db::FileLocked);
    EXPECT_FALSE(db::holds_process_lock("check run 001"));
    EXPECT_EQ(holder.station, db::station_name());
    EXPECT_EQ(holder.pid, pid);
    EXPECT_EQ(holder.owner, "ADM");
    EXPECT_GE(holder.since, before);
    EXPECT_LE(holder.since, std::time(nullptr));
    // Any process tells it held without taking it.
    EXPECT_TRUE(db::process_lock_held("check run 001"));
    EXPECT_FALSE(db::process_lock_held("check run 002"));
    // Another name is another lock; the holder's note is no reserved number. A lock taken
    // without an owner notes nothing.
    EXPECT_EQ(db::take_process_lock("check run 002", "BOB"), 0);
    EXPECT_TRUE(db::process_lock_held("check run 002"));
    db::release_process_lock("check run 002");
    EXPECT_FALSE(db::process_lock_held("check run 002"));
    EXPECT_TRUE(db::reservations().empty());
    if (killed) {
      ::kill(pid, SIGKILL);
    } else {
      c = 'g';
      ASSERT_EQ(::write(to_child[1], &c, 1), 1);
      ASSERT_EQ(::read(to_parent[0], &c, 1), 1);
      EXPECT_EQ(c, 'r');
    }
    // Had here once the holder let go or ended (the server notices a session gone a
    // moment later).
    bool held = true;
    for (int i = 0; i < 100 && held; ++i) {
      held = db::process_lock_held("check run 001");
      if (held) ::usleep(50000);
    }
    EXPECT_FALSE(held);
    int rc = db::FileLocked;
    for (int i = 0; i < 100 && rc == db::FileLocked; ++i) {
      rc = db::take_process_lock("check run 001", "BOB", &holder);
      if (rc == db::FileLocked) ::usleep(50000);
    }
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(db::holds_process_lock("check run 001"));
    EXPECT_EQ(db::take_process_lock("check run 001", "BOB"), 0) << "held already";
    db::release_process_lock("check run 001");
    EXPECT_FALSE(db::holds_process_lock("check run 001"));
    if (!killed) {
      c = 'e';
      ASSERT_EQ(::write(to_child[1], &c, 1), 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) ::close(fd);
  }
}

}  // namespace
}  // namespace dbtest
