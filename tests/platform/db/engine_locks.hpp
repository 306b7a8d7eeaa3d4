#pragma once
// Whether this process still holds the locks the embedded engine keeps on a company file
// while a connection is open: asked of the kernel by a child process, which sees the
// parent's locks as another station would. A plain open and close of the file (or of its
// "-shm") anywhere in the process lets them go, and with them what keeps another station
// from removing or restarting the log under this one.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace klv_test {

struct EngineLocks {
  bool database = false;  // the shared lock on the database file every open connection holds
  bool index = false;     // the lock on the log's index ("-shm") every process using it holds
};

inline EngineLocks engine_locks_of_this_process(const std::string& database) {
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    // Only calls safe after a fork in a process with threads.
    auto held = [parent](const std::string& file, off_t start, off_t len) {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return false;
      struct flock f {};
      f.l_type = F_WRLCK;
      f.l_whence = SEEK_SET;
      f.l_start = start;
      f.l_len = len;
      const bool locked = ::fcntl(fd, F_GETLK, &f) == 0 && f.l_type != F_UNLCK && f.l_pid == parent;
      ::close(fd);
      return locked;
    };
    // The engine's shared range on the database file (past its pending byte), and the
    // byte of its index file that says a process uses the index.
    const bool db = held(database, 0x40000002, 510);
    const bool shm = held(database + "-shm", 128, 1);
    ::_exit((db ? 1 : 0) | (shm ? 2 : 0));
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return {};
  return {(WEXITSTATUS(status) & 1) != 0, (WEXITSTATUS(status) & 2) != 0};
}

}  // namespace klv_test
