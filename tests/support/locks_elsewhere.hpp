#pragma once
// Process locks held by another process: a child forked by the test takes the named locks
// as another program of the company would (a check run, a station's running programs) and
// holds them until the object goes, when it is told to end and waited for.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/db/process_lock.hpp"

namespace klv_test {

class LocksHeldElsewhere {
 public:
  explicit LocksHeldElsewhere(const std::vector<std::string>& names) {
    int up[2], down[2];
    EXPECT_EQ(::pipe(up), 0);
    EXPECT_EQ(::pipe(down), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      char c = 'r';
      for (const std::string& name : names)
        if (klv::db::take_process_lock(name, "") != 0) c = 'n';
      (void)!::write(up[1], &c, 1);
      (void)!::read(down[0], &c, 1);
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    to_ = down[1];
    char c = 0;
    EXPECT_EQ(::read(up[0], &c, 1), 1);
    ::close(up[0]);
    EXPECT_EQ(c, 'r') << "the other process did not take its locks";
  }
  LocksHeldElsewhere(const LocksHeldElsewhere&) = delete;
  LocksHeldElsewhere& operator=(const LocksHeldElsewhere&) = delete;
  ~LocksHeldElsewhere() {
    ::close(to_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = 0;
  int to_ = -1;
};

}  // namespace klv_test
