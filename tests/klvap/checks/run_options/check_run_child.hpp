#pragma once
// A check run in a process of its own, for the tests that kill it part-way: the child opens
// the company, runs the check window under a script and stops where the test wants it; the
// test meanwhile acts as another station and then kills the child.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "klvap/checks/run/CheckOptions.hpp"
#include "run_options_fixture.hpp"

namespace run_options_test {

class CheckRunChildTest : public RunOptionsTest {
 protected:
  // Drives the child's check window; calls `stop_here` where the child is to wait to be
  // killed.
  using RunScript = std::function<void(ScriptDriver& s, const std::function<void()>& stop_here)>;

  // Runs the check window in a child process on the company (closed here first). The child
  // says 'r' through a pipe once its window is open and waits for the test's go;
  // `while_window_open` runs here meanwhile (the test may open the company). The child
  // then follows `script` and says 'x' when it gets to `stop_here`.
  pid_t StartRun(const RunScript& script, const std::function<void()>& while_window_open = {}) {
    close_company();
    int up[2], down[2];
    EXPECT_EQ(::pipe(up), 0);
    EXPECT_EQ(::pipe(down), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(up[0]);
      ::close(down[1]);
      const int out = up[1], in = down[0];
      auto say = [out](char c) { (void)!::write(out, &c, 1); };
      const std::function<void()> stop_here = [say] {
        say('x');
        for (;;) ::pause();
      };
      try {
        open_company(root / "co");
        klv::rt::fix_clock(kToday, 1);
        USERID = "ADM";
        COMPANYID = "001";
        ScriptDriver s;
        s.then([&](Window&) {
          say('r');
          char go = 0;
          (void)!::read(in, &go, 1);
        });
        script(s, stop_here);
        klvap::CheckOptions();
      } catch (...) {
      }
      ::_exit(3);  // never reached when the test kills it
    }
    ::close(up[1]);
    ::close(down[0]);
    char c = 0;
    EXPECT_EQ(::read(up[0], &c, 1), 1);
    EXPECT_EQ(c, 'r') << "the child's window did not open";
    if (while_window_open) while_window_open();
    const char go = 'g';
    EXPECT_EQ(::write(down[1], &go, 1), 1);
    ::close(down[1]);
    EXPECT_EQ(::read(up[0], &c, 1), 1);
    EXPECT_EQ(c, 'x') << "the run did not get where the test waits";
    ::close(up[0]);
    return pid;
  }

  // Kills the child and reaps it.
  void Kill(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
  }

  // The script to the question after the printing: the printing's progress window runs to
  // its end, then the child waits there.
  static RunScript ToTheQuestion() {
    return [](ScriptDriver& s, const std::function<void()>& stop_here) {
      s.press("?PrintChecks").press("?Continue").expect_window("Check Printing").then([stop_here](Window&) {
        stop_here();
      });
    };
  }
};

}  // namespace run_options_test
