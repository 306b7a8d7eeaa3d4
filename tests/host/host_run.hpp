#pragma once
// The command-line host run as a process of its own: its exit code and what it wrote.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/environment.hpp"

namespace klv_test {

struct HostRun {
  int code = -1;
  std::string output;  // standard output and error
};

// Runs the program args[0] with the rest as its arguments, its input not a terminal, and
// catches what it writes.
inline HostRun run_program(const std::vector<std::string>& program_and_args) {
  const std::string host = program_and_args.front();
  const std::vector<std::string> args(program_and_args.begin() + 1, program_and_args.end());
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::close(out[0]);
    std::vector<char*> argv{const_cast<char*>(host.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(host.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  HostRun r;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) r.output.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Runs the host with `args`, its input not a terminal, and catches what it writes.
inline HostRun run_host(const std::vector<std::string>& args) {
  std::vector<std::string> all{required_env("KLV_HOST_EXE")};
  all.insert(all.end(), args.begin(), args.end());
  return run_program(all);
}

}  // namespace klv_test
