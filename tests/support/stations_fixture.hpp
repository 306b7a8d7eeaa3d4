#pragma once
// Several stations at once on one company: each a process of its own, forked from the
// test, all starting together, each writing what it did to a file of its own that the
// test reads back. For the tests of what two or more stations doing the same work at the
// same moment leave in the books.
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "support/own_station.hpp"

namespace klv_test {

// Runs `work(station, out)` in `stations` processes on the company in `folder` (closed
// meanwhile), each signed in as `user`, all starting at once; what each wrote to `out` is
// read back as one text per station. A station that fails is reported with its reason.
// With `own_hosts` each process is first given a host name of its own ("STATION-<n>"),
// as the office's machines have, where the system allows it.
template <class Work>
std::vector<std::string> RunStations(const std::filesystem::path& folder, int stations, const char* user, Work work,
                                     bool own_hosts = false) {
  const std::filesystem::path root = folder.parent_path();
  klvdata::close_company();
  int go[2];
  EXPECT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (int s = 0; s < stations; ++s) {
    const pid_t pid = ::fork();
    EXPECT_NE(pid, -1);
    if (pid == 0) {
      ::close(go[1]);
      int code = 0;
      if (own_hosts) (void)BecomeStation("STATION-" + std::to_string(s));
      try {
        klvdata::open_company(folder);
        klvdata::USERID = user;
        char c;
        if (::read(go[0], &c, 1) != 0) ::_exit(101);  // all start when the pipe closes
        std::ofstream out(root / ("station-" + std::to_string(s)));
        work(s, out);
        out.close();
        code = out ? 0 : 102;
        klvdata::close_company();
      } catch (const std::exception& e) {
        // What went wrong goes where the test reads it: the station's own file.
        std::ofstream(root / ("station-" + std::to_string(s) + ".error")) << e.what() << '\n';
        code = 103;
      } catch (...) {
        code = 103;
      }
      ::_exit(code);
    }
    children.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);
  for (pid_t pid : children) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a station did not finish";
  }
  std::vector<std::string> said;
  for (int s = 0; s < stations; ++s) {
    std::ifstream error(root / ("station-" + std::to_string(s) + ".error"));
    std::string why;
    if (std::getline(error, why)) ADD_FAILURE() << "station " << s << ": " << why;
    std::ifstream in(root / ("station-" + std::to_string(s)));
    std::stringstream text;
    text << in.rdbuf();
    said.push_back(text.str());
  }
  return said;
}

}  // namespace klv_test
