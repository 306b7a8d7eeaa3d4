#pragma once
// A station of its own for a forked test process: a host name of its own, as a second
// machine of the office has, so that the process is another station to the test and to the
// other processes (processes of one host name are one station). The name is set in a UTS
// namespace of the process's own, inside a user namespace of its own (no privilege needed
// where the system allows unprivileged user namespaces); the process keeps its user id, so
// the files it writes are the test's.
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace klv_test {

namespace own_station_detail {

inline bool write_file(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

}  // namespace own_station_detail

// Makes the calling process (single-threaded: a child just forked) a station named `name`.
// False when the system refuses the namespaces.
inline bool BecomeStation(const std::string& name) {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWUTS) != 0) return false;
  using own_station_detail::write_file;
  if (!write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n")) return false;
  (void)write_file("/proc/self/setgroups", "deny");
  (void)write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n");
  return ::sethostname(name.data(), name.size()) == 0;
}

// Whether a forked process may become a station of its own here.
inline bool StationsOfTheirOwn() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(BecomeStation("probe") ? 0 : 1);
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace klv_test
