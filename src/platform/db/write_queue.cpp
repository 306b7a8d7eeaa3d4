// The queue of writers of one company file (write_queue.hpp): a ticket counter and one
// locked byte for each waiting or writing ticket, in a file beside the database, and a
// word that counts the turns ended, on which the waiting writers sleep (a futex on the
// file's shared mapping), so that a turn handed on is taken up at once.
#include "platform/db/write_queue.hpp"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace klv::db {

namespace {

using Clock = std::chrono::steady_clock;

// The counter's bytes; the word of turns ended; each ticket's byte lies this far on (past
// the mapped page).
constexpr off_t kCounter = 0, kCounterLength = 8, kTurnsEnded = 64, kMapped = 4096, kSlots = 4096;

// Sleeps while the word still holds `seen`, at most `ms` (woken by a turn that ends).
void sleep_on(std::uint32_t* word, std::uint32_t seen, long ms) {
  timespec limit{ms / 1000, (ms % 1000) * 1000000};
  ::syscall(SYS_futex, word, FUTEX_WAIT, seen, &limit, nullptr, 0);
}

void wake_all(std::uint32_t* word) { ::syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0); }

// Locks (or, with F_UNLCK, unlocks) the bytes for this open file description without
// waiting; answers whether it was had.
bool set_lock(int fd, short type, off_t start, off_t length) {
  struct flock f {};
  f.l_type = type;
  f.l_whence = SEEK_SET;
  f.l_start = start;
  f.l_len = length;
  int rc;
  do {
    rc = ::fcntl(fd, F_OFD_SETLK, &f);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// Whether another description holds a lock on the byte.
bool locked_elsewhere(int fd, off_t at) {
  struct flock f {};
  f.l_type = F_WRLCK;
  f.l_whence = SEEK_SET;
  f.l_start = at;
  f.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &f) != 0) return false;
  return f.l_type != F_UNLCK;
}

// Tries `attempt` until it succeeds or `deadline` has passed, sleeping a little between
// tries (at most a few milliseconds, so that a turn handed on is taken up at once).
template <class Attempt>
bool until(Clock::time_point deadline, Attempt attempt) {
  auto pause = std::chrono::microseconds(200);
  for (;;) {
    if (attempt()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(4000));
  }
}

std::uint64_t read_counter(int fd) {
  unsigned char b[kCounterLength] = {};
  if (::pread(fd, b, sizeof b, kCounter) != static_cast<ssize_t>(sizeof b)) return 0;
  std::uint64_t v = 0;
  for (int i = kCounterLength - 1; i >= 0; --i) v = v << 8 | b[i];
  return v;
}

bool write_counter(int fd, std::uint64_t v) {
  unsigned char b[kCounterLength];
  for (unsigned char& c : b) {
    c = static_cast<unsigned char>(v & 0xff);
    v >>= 8;
  }
  return ::pwrite(fd, b, sizeof b, kCounter) == static_cast<ssize_t>(sizeof b);
}

std::string queue_file(const std::string& database) { return database + "-writers"; }

}  // namespace

WriteQueue::WriteQueue(const std::string& database) : database_(database) {}

void WriteQueue::open_file() {
  opened_ = true;
  struct stat sb {};
  if (database_.empty() || ::stat(database_.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) return;
  const std::string path = queue_file(database_);
  const mode_t mode = sb.st_mode & 0666;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd_ >= 0) {
    // Made here: the database's mode whatever the umask, so every station may queue.
    (void)::fchmod(fd_, mode);
  } else if (errno == EEXIST) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  }
  if (fd_ < 0) return;
  // The first page shared by every station's mapping (the file made that long once; never
  // shortened). Without it the waiting writers look at their predecessor every few ms.
  struct stat qs {};
  if (::fstat(fd_, &qs) == 0 && (qs.st_size >= kMapped || ::ftruncate(fd_, kMapped) == 0)) {
    void* m = ::mmap(nullptr, kMapped, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (m != MAP_FAILED) page_ = m;
  }
}

std::uint32_t* WriteQueue::turns_ended() const {
  return page_ ? reinterpret_cast<std::uint32_t*>(static_cast<char*>(page_) + kTurnsEnded) : nullptr;
}

WriteQueue::~WriteQueue() {
  leave();
  if (page_) ::munmap(page_, kMapped);
  if (fd_ >= 0) ::close(fd_);
}

bool WriteQueue::enter(Clock::time_point deadline) {
  leave();
  if (!opened_) open_file();
  if (fd_ < 0) return true;
  // The ticket: the counter read and moved on, and the ticket's byte locked, under the
  // counter's lock, so that the next writer cannot look for this one's byte before it is held.
  if (!until(deadline, [&] { return set_lock(fd_, F_WRLCK, kCounter, kCounterLength); })) return false;
  const std::uint64_t ticket = read_counter(fd_);
  const bool counted = write_counter(fd_, ticket + 1);
  held_ = counted && set_lock(fd_, F_WRLCK, kSlots + static_cast<off_t>(ticket), 1);
  ticket_ = ticket;
  set_lock(fd_, F_UNLCK, kCounter, kCounterLength);
  if (!held_ || ticket == 0) return true;
  return await_turn(deadline);
}

bool WriteQueue::await_turn(Clock::time_point deadline) {
  if (!held_) return enter(deadline);
  if (ticket_ == 0) return true;
  // The writer before holds its byte until its turn ends (or its process does); the one
  // before it was waited for by it in turn.
  const off_t before = kSlots + static_cast<off_t>(ticket_ - 1);
  std::uint32_t* ended = turns_ended();
  if (!ended) return until(deadline, [&] { return !locked_elsewhere(fd_, before); });
  // Woken when a turn ends; a predecessor whose process died wakes nobody, so the sleep is
  // short enough to notice that too.
  for (;;) {
    const std::uint32_t seen = __atomic_load_n(ended, __ATOMIC_ACQUIRE);
    if (!locked_elsewhere(fd_, before)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    sleep_on(ended, seen, std::min<long>(static_cast<long>(left), 20));
  }
}

void WriteQueue::leave() {
  if (!held_) return;
  held_ = false;
  set_lock(fd_, F_UNLCK, kSlots + static_cast<off_t>(ticket_), 1);
  if (std::uint32_t* ended = turns_ended()) {
    __atomic_add_fetch(ended, 1, __ATOMIC_RELEASE);
    wake_all(ended);
  }
}

std::uint64_t write_queue_tickets(const std::string& database) {
  const int fd = ::open(queue_file(database).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const std::uint64_t n = read_counter(fd);
  ::close(fd);
  return n;
}

}  // namespace klv::db
