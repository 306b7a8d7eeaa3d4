// Process locks of the company: a session advisory lock on the server (on a connection of
// the lock's own, asked again and taken again when its session ended), a lock of a byte
// of the file beside the database on a company file, and the holder's note in the
// reservation table.
#include "platform/db/process_lock.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/internal.hpp"
#include "platform/db/reservation.hpp"

namespace klv::db {

using namespace internal;

namespace {

// A lock this process holds: the file whose byte it locks (-1 on a server) or the server
// connection whose session holds it, the database it belongs to and the owner noted.
struct Held {
  int fd = -1;
  std::unique_ptr<Connection> conn;
  std::shared_ptr<Shared> db;  // on the server: the open database its connections are made to
  std::string database;
  std::string owner;
};

// Recursive: a FileLocked error set while a lock is taken asks the lock explainer, which may
// test process locks in turn.
std::recursive_mutex held_mutex;
std::map<std::string, Held, std::less<>> held;

std::string lock_file(const std::string& database) { return database + "-held"; }

// The byte of the file that stands for the lock `name`.
off_t lock_byte(std::string_view name) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char ch : name) {
    h ^= ch;
    h *= 16777619u;
  }
  return static_cast<off_t>(h & 0xFFFFFFu);
}

std::int64_t server_key(std::string_view name) {
  return advisory_lock_key(LockKind::Named, "process lock " + std::string(name));
}

std::string note_name(std::string_view name) { return "_process lock " + std::string(name); }

// Opens (makes, with the database's mode) the file beside the company file; -1 when it
// cannot be had.
int open_lock_file(const std::string& database) {
  struct stat sb {};
  if (::stat(database.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) return -1;
  const std::string path = lock_file(database);
  const mode_t mode = sb.st_mode & 0666;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd >= 0) {
    (void)::fchmod(fd, mode);
  } else if (errno == EEXIST) {
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  }
  return fd;
}

bool lock_byte_of(int fd, short type, off_t at) {
  struct flock f {};
  f.l_type = type;
  f.l_whence = SEEK_SET;
  f.l_start = at;
  f.l_len = 1;
  int rc;
  do {
    rc = ::fcntl(fd, F_OFD_SETLK, &f);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

void write_note(Connection& conn, std::string_view name, std::string_view owner) {
  const Dialect& d = conn.dialect();
  const std::string t = d.quote(reservation_table());
  Statement& del = conn.prepare("DELETE FROM " + t + " WHERE " + d.quote("tbl") + " = ?1");
  del.bind_text(1, note_name(name));
  while (del.step()) {
  }
  del.reset();
  Statement& add = conn.prepare("INSERT INTO " + t + " (" + d.quote("tbl") + ", " + d.quote("scope") + ", " +
                                d.quote("number") + ", " + d.quote("station") + ", " + d.quote("pid") + ", " +
                                d.quote("at") + ") VALUES (?1, ?2, 1, ?3, ?4, ?5)");
  add.bind_text(1, note_name(name));
  add.bind_text(2, owner);
  add.bind_text(3, station_name());
  add.bind_int(4, static_cast<std::int64_t>(::getpid()));
  add.bind_int(5, static_cast<std::int64_t>(std::time(nullptr)));
  while (add.step()) {
  }
  add.reset();
}

void drop_note(Connection& conn, std::string_view name) {
  const Dialect& d = conn.dialect();
  Statement& del = conn.prepare("DELETE FROM " + d.quote(reservation_table()) + " WHERE " + d.quote("tbl") +
                                " = ?1 AND " + d.quote("station") + " = ?2 AND " + d.quote("pid") + " = ?3");
  del.bind_text(1, note_name(name));
  del.bind_text(2, station_name());
  del.bind_int(3, static_cast<std::int64_t>(::getpid()));
  while (del.step()) {
  }
  del.reset();
}

ProcessLockHolder read_note(Connection& conn, std::string_view name) {
  const Dialect& d = conn.dialect();
  Statement& s = conn.prepare("SELECT " + d.quote("scope") + ", " + d.quote("station") + ", " + d.quote("pid") + ", " +
                              d.quote("at") + " FROM " + d.quote(reservation_table()) + " WHERE " + d.quote("tbl") +
                              " = ?1");
  s.bind_text(1, note_name(name));
  ProcessLockHolder h;
  if (s.step()) {
    h.owner = std::string(s.column_text(0));
    h.station = std::string(s.column_text(1));
    h.pid = s.column_int(2);
    h.since = s.column_int(3);
  }
  s.reset();
  return h;
}

// Whether the server gave this session the lock.
bool take_on_server(Connection& conn, std::int64_t key) {
  Statement& s = conn.prepare("SELECT CASE WHEN pg_try_advisory_lock(?1) THEN 1 ELSE 0 END");
  s.bind_int(1, key);
  bool had = false;
  if (s.step()) had = s.column_int(0) == 1;
  while (s.step()) {
  }
  s.reset();
  return had;
}

void release_on_server(Connection& conn, std::int64_t key) {
  Statement& s = conn.prepare("SELECT CASE WHEN pg_advisory_unlock(?1) THEN 1 ELSE 0 END");
  s.bind_int(1, key);
  while (s.step()) {
  }
  s.reset();
}

// Whether the session of `conn` holds the advisory lock `key` (a session lock of a bigint
// key is noted with its high half as classid, its low half as objid and 1 as objsubid).
bool held_on_server(Connection& conn, std::int64_t key) {
  const auto u = static_cast<std::uint64_t>(key);
  Statement& s = conn.prepare(
      "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid() AND granted AND "
      "objsubid = 1 AND classid::bigint = ?1 AND objid::bigint = ?2");
  s.bind_int(1, static_cast<std::int64_t>(u >> 32));
  s.bind_int(2, static_cast<std::int64_t>(u & 0xFFFFFFFFu));
  bool had = false;
  if (s.step()) had = s.column_int(0) > 0;
  while (s.step()) {
  }
  s.reset();
  return had;
}

// Takes the lock on the server on a connection of its own (one of a thread would lose it
// whenever the thread's connection is made again): the connection when had, none when
// another session holds it (`holder` then told from its note).
std::unique_ptr<Connection> take_on_own_connection(const std::shared_ptr<Shared>& db, std::string_view name,
                                                   std::string_view owner, ProcessLockHolder* holder) {
  std::unique_ptr<Connection> conn = new_connection(db);
  if (!take_on_server(*conn, server_key(name))) {
    // The lock is another's whether or not its note can be read.
    try {
      if (holder) *holder = read_note(*conn, name);
    } catch (const DbError&) {
    }
    return nullptr;
  }
  // The note is for telling the user only: a note that cannot be written leaves the
  // lock held all the same. An empty owner notes nothing (a lock others only test).
  try {
    if (!owner.empty()) write_note(*conn, name, owner);
  } catch (const DbError&) {
  }
  return conn;
}

// Whether this process still holds the lock `it` names, on the server: the session that
// holds it may have ended (a restart of the server, the network broken, the session ended
// by an administrator), and with it the lock. Then the lock is taken again when no other
// process has it meanwhile; when one has, it is this process's no longer (32, `holder`
// naming the other). Another code when the server cannot be asked (the lock kept as it
// is, to be asked again).
int confirm_on_server(std::map<std::string, Held, std::less<>>::iterator it, ProcessLockHolder* holder) {
  Held& h = it->second;
  const std::int64_t key = server_key(it->first);
  // The thread's own connection, idle, ended with the same restart most likely: made
  // again too, so that what the holder writes next does not fail on it first (the lock
  // itself may have been taken again by the keeper meanwhile).
  try {
    ThreadContext& c = thread_context();
    if (c.conn && !c.tx_active && c.conn->ended_while_idle()) drop_lost_connection(c);
  } catch (const DbError&) {
  }
  if (h.conn && !h.conn->ended_while_idle()) {
    try {
      if (held_on_server(*h.conn, key)) return 0;
    } catch (const DbError& e) {
      if (!h.conn->lost()) {
        set_error(e.code(), nullptr, e.driver_code(), e.what());
        return e.code();
      }
    }
  }
  h.conn.reset();
  try {
    h.conn = take_on_own_connection(h.db, it->first, h.owner, holder);
  } catch (const DbError& e) {
    set_error(e.code(), nullptr, e.driver_code(), e.what());
    return e.code();
  }
  if (!h.conn) {
    held.erase(it);
    set_error(FileLocked);
    return FileLocked;
  }
  return 0;
}

// The keeper: a thread of the process that looks at its server locks' sessions every
// quarter of a second and, when one has ended (the server restarted, the session ended by
// an administrator), takes the lock again at once, while no other process has it; one
// another process took meanwhile is this process's no longer. Without it a process that
// waits for its clerk after a restart would hold none of its locks until it next asked
// for one, and the other stations would take it for ended (its "running" lock) or take
// its check run. Stopped and joined as the program ends, before the objects its work
// reaches are gone.
//
// A fork stops it first (so that the process forks with no thread of ours, and no lock of
// ours held by it) and starts it again in the parent. The child starts one of its own with
// its first lock on the server; the parent's locks are its sessions', not the child's: the
// child forgets them and leaves their connections, which share the parent's sockets,
// untouched (closing one would end the parent's session).
class Keeper {
 public:
  Keeper() {
    the_ = this;
    ::pthread_atfork([] { the_->before_fork(); }, [] { the_->after_fork_in_parent(); },
                     [] { the_->after_fork_in_child(); });
  }
  void start() {
    const std::lock_guard<std::mutex> g(m_);
    if (thread_) return;
    stop_ = false;
    thread_ = std::make_unique<std::thread>([this] { run(); });
    static const bool registered = [] { return std::atexit([] { the_->stop(); }) == 0; }();
    (void)registered;
  }
  // Stops the thread and waits for it; whether it ran.
  bool stop() {
    std::unique_ptr<std::thread> t;
    {
      const std::lock_guard<std::mutex> g(m_);
      stop_ = true;
      t = std::move(thread_);
    }
    woken_.notify_all();
    if (!t) return false;
    t->join();
    return true;
  }
  void pause(bool paused) {
    const std::lock_guard<std::mutex> g(m_);
    paused_ = paused;
  }
  ~Keeper() { stop(); }

 private:
  void before_fork() { restart_after_fork_ = stop(); }
  void after_fork_in_parent() {
    if (restart_after_fork_) start();
  }
  void after_fork_in_child() {
    restart_after_fork_ = false;
    for (auto it = held.begin(); it != held.end();) {
      if (!it->second.db) {
        ++it;
        continue;
      }
      (void)it->second.conn.release();
      // The database it was made to stays as it is for the child's life: the last reference
      // to a company closed in the parent would end it here, among the fork's handlers, and
      // its end waits for locks that another handler gives back only after this one.
      static auto* const kept = new std::vector<std::shared_ptr<Shared>>();
      kept->push_back(std::move(it->second.db));
      it = held.erase(it);
    }
  }
  void run() {
    std::unique_lock<std::mutex> g(m_);
    while (!woken_.wait_for(g, std::chrono::milliseconds(250), [this] { return stop_; })) {
      if (paused_) continue;
      g.unlock();
      keep_all();
      g.lock();
    }
  }
  static void keep_all() {
    const std::string open = Database::path();
    const std::lock_guard<std::recursive_mutex> g(held_mutex);
    for (auto it = held.begin(); it != held.end();) {
      Held& h = it->second;
      bool lost_to_another = false;
      // Only the open company's: a lock of a database closed since is let go when next
      // asked for.
      if (h.db && h.database == open && (!h.conn || h.conn->ended_while_idle())) {
        if (h.conn) note_session_lost(h.conn->lost_text());
        try {
          std::unique_ptr<Connection> again = take_on_own_connection(h.db, it->first, h.owner, nullptr);
          if (again)
            h.conn = std::move(again);
          else
            lost_to_another = true;
        } catch (...) {
          h.conn.reset();  // the server not back yet: tried again next time
        }
      }
      it = lost_to_another ? held.erase(it) : std::next(it);
    }
  }
  std::mutex m_;
  std::condition_variable woken_;
  std::unique_ptr<std::thread> thread_;
  bool stop_ = false;
  bool paused_ = false;
  bool restart_after_fork_ = false;
  static inline Keeper* the_ = nullptr;
};

Keeper keeper;

void start_keeper() { keeper.start(); }

}  // namespace

int take_process_lock(std::string_view name, std::string_view owner, ProcessLockHolder* holder) {
  const std::lock_guard<std::recursive_mutex> g(held_mutex);
  const std::string database = Database::path();
  if (const auto it = held.find(name); it != held.end()) {
    if (it->second.database == database) {
      const int rc = it->second.fd >= 0 ? 0 : confirm_on_server(it, holder);
      if (rc == 0) set_error(0);
      return rc;
    }
    // Held on a database closed since: let go.
    if (it->second.fd >= 0) ::close(it->second.fd);
    held.erase(it);
  }
  try {
    Held h;
    h.database = database;
    h.owner = std::string(owner);
    if (is_server_path(database)) {
      h.db = thread_context().db;
      h.conn = take_on_own_connection(h.db, name, owner, holder);
      if (!h.conn) {
        set_error(FileLocked);
        return FileLocked;
      }
    } else {
      Connection& conn = thread_connection(thread_context());
      h.fd = open_lock_file(database);
      if (h.fd < 0) {
        set_error(AccessDenied);
        return AccessDenied;
      }
      if (!lock_byte_of(h.fd, F_WRLCK, lock_byte(name))) {
        ::close(h.fd);
        // The lock is another's whether or not its note can be read.
        try {
          if (holder) *holder = read_note(conn, name);
        } catch (const DbError&) {
        }
        set_error(FileLocked);
        return FileLocked;
      }
      // As on the server, a note that cannot be written leaves the lock held.
      try {
        if (!owner.empty()) write_note(conn, name, owner);
      } catch (const DbError&) {
      }
    }
    const bool on_server = h.conn != nullptr;
    held.emplace(std::string(name), std::move(h));
    if (on_server) start_keeper();
  } catch (const DbError& e) {
    set_error(e.code(), nullptr, e.driver_code(), e.what());
    return e.code();
  }
  set_error(0);
  return 0;
}

void release_process_lock(std::string_view name) {
  const std::lock_guard<std::recursive_mutex> g(held_mutex);
  const auto it = held.find(name);
  if (it == held.end()) return;
  Held h = std::move(it->second);
  held.erase(it);
  const bool same_database = h.database == Database::path();
  try {
    if (h.conn) {
      // Let go at once (closing the connection ends the session a moment later only, and
      // a station testing the lock meanwhile would find it held).
      if (!h.conn->ended_while_idle()) {
        drop_note(*h.conn, name);
        release_on_server(*h.conn, server_key(name));
      }
    } else if (same_database) {
      drop_note(thread_connection(thread_context()), name);
    }
  } catch (const DbError&) {
    // A connection gone took the server's lock with it.
  }
  h.conn.reset();
  if (h.fd >= 0) ::close(h.fd);  // closing the description lets its locks go
}

bool holds_process_lock(std::string_view name) {
  const std::lock_guard<std::recursive_mutex> g(held_mutex);
  const auto it = held.find(name);
  if (it == held.end() || it->second.database != Database::path()) return false;
  return it->second.fd >= 0 || confirm_on_server(it, nullptr) == 0;
}

bool process_lock_held(std::string_view name) {
  const std::lock_guard<std::recursive_mutex> g(held_mutex);
  const std::string database = Database::path();
  if (const auto it = held.find(name); it != held.end() && it->second.database == database) return true;
  try {
    if (is_server_path(database)) {
      // Had: nobody held it; given back at once.
      ThreadContext& c = thread_context();
      Connection& conn = thread_connection(c);
      const std::int64_t key = server_key(name);
      if (!take_on_server(conn, key)) return true;
      release_on_server(conn, key);
      return false;
    }
    const int fd = open_lock_file(database);
    if (fd < 0) return true;
    struct flock f {};
    f.l_type = F_WRLCK;
    f.l_whence = SEEK_SET;
    f.l_start = lock_byte(name);
    f.l_len = 1;
    int rc;
    do {
      rc = ::fcntl(fd, F_OFD_GETLK, &f);
    } while (rc != 0 && errno == EINTR);
    ::close(fd);
    return rc != 0 || f.l_type != F_UNLCK;
  } catch (const DbError&) {
    return true;
  }
}

void pause_process_lock_keeping(bool paused) { keeper.pause(paused); }

int drop_ended_lock_notes() {
  struct Note {
    std::string table, station;
    std::int64_t pid = 0;
  };
  std::vector<Note> notes;
  const std::string lead = note_name("");
  try {
    Connection& conn = thread_connection(thread_context());
    const Dialect& d = conn.dialect();
    // The notes' names sort together: from the lead up to the next character after its blank.
    Statement& s = conn.prepare("SELECT " + d.quote("tbl") + ", " + d.quote("station") + ", " + d.quote("pid") +
                                " FROM " + d.quote(reservation_table()) + " WHERE " + d.quote("tbl") + " >= ?1 AND " +
                                d.quote("tbl") + " < ?2");
    s.bind_text(1, lead);
    s.bind_text(2, lead.substr(0, lead.size() - 1) + "!");
    while (s.step()) notes.push_back({std::string(s.column_text(0)), std::string(s.column_text(1)), s.column_int(2)});
    s.reset();
    int dropped = 0;
    for (const Note& n : notes) {
      if (process_lock_held(std::string_view(n.table).substr(lead.size()))) continue;
      Statement& del = conn.prepare("DELETE FROM " + d.quote(reservation_table()) + " WHERE " + d.quote("tbl") +
                                    " = ?1 AND " + d.quote("station") + " = ?2 AND " + d.quote("pid") + " = ?3");
      del.bind_text(1, n.table);
      del.bind_text(2, n.station);
      del.bind_int(3, n.pid);
      while (del.step()) {
      }
      del.reset();
      ++dropped;
    }
    return dropped;
  } catch (const DbError&) {
    return 0;
  }
}

unsigned long sessions_renewed() { return sessions_renewed_count(); }
std::string last_session_lost() { return last_session_lost_text(); }

}  // namespace klv::db
