#pragma once
// Process locks: a lock of the company that a process holds for as long as it runs, or
// until it lets it go, so that another station can tell a process at work from one that
// has ended, whichever station it ran on. On the database server a session advisory lock
// (the server lets it go when the process's connection ends); on a company file a lock of
// a byte of a file beside the database (the system lets it go when the process ends). The
// holder also notes who it is (its station, process, an owner text and the time it took
// the lock) in the data layer's reservation table, for another station to tell the user.
#include <cstdint>
#include <string>
#include <string_view>

namespace klv::db {

// Who holds a process lock, as its holder noted it (blank and 0 when it noted nothing).
struct ProcessLockHolder {
  std::string station;
  std::int64_t pid = 0;
  std::string owner;
  std::int64_t since = 0;  // seconds since 1970
};

// Takes the lock `name` for this process without waiting and notes `owner` as its holder:
// 0 when had (also when this process holds it already); 32 when another process holds it,
// `holder` then telling which as far as it noted; 2 without a database; another file error
// when the lock could not be tried. An empty `owner` notes nothing (a lock others only test).
// On the server the lock lives with a session of its own: one this process holds is asked
// for there again, and when that session has ended (the server restarted) taken again
// unless another process has it by now (32: this process's no longer).
[[nodiscard]] int take_process_lock(std::string_view name, std::string_view owner, ProcessLockHolder* holder = nullptr);
// Lets the lock go (and its note); nothing when this process does not hold it.
void release_process_lock(std::string_view name);
// Whether this process holds the lock: on the server asked of the lock's session, and
// taken again as take_process_lock() does when that session has ended; false when another
// process has it now or the server cannot be asked.
bool holds_process_lock(std::string_view name);

// Whether some process, this one or another at any station, holds the lock `name` now;
// the lock is not taken. True also when it cannot be told (no database, the lock file or
// the server not to be had): a holder not known to have ended is taken to run.
bool process_lock_held(std::string_view name);

// The process's locks on the server are kept by a thread of the process: a lock whose
// session ended (the server restarted) is taken again within a quarter of a second while
// no other process has it. Paused, it waits, as a station asleep through a restart would:
// the tests play such a station with it.
void pause_process_lock_keeping(bool paused);

// Drops the holders' notes of locks no process holds now: a holder killed before it let its
// lock go left its note, which tells of a holder that is no more. Answers how many went
// (0 also without a database or when the notes cannot be read).
int drop_ended_lock_notes();

// How many of this process's sessions on the database server were found ended by the
// server (a restart, a session ended from outside) and made again, counted from the
// process's start; and the words of the last ("The connection to the database server ...
// was lost."). What a session held (its locks, and with them what showed the process
// alive to the other stations) went with it: a caller that finds something of its own gone
// compares the count with the one it noted.
unsigned long sessions_renewed();
std::string last_session_lost();

}  // namespace klv::db
