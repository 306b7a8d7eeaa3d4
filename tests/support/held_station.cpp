// The held stations' bodies (support/held_station.hpp): forking a station with its pipes,
// its host name and its work, and the test's side that lets it go, reads what it says and
// waits for its end. Compiled once into klv_test_support.
#include "support/held_station.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "support/own_station.hpp"

namespace klv_test {

namespace {

// The test's ends of the pipes of every station not yet ended, which a station started
// later closes first thing: holding a copy of another station's go end, it would keep that
// station from seeing the test close it.
std::set<int>& open_ends() {
  static std::set<int> ends;
  return ends;
}

}  // namespace

void StationPipes::Say(char c) const { (void)!::write(out_, &c, 1); }

void StationPipes::SayLine(const std::string& text) const {
  const std::string line = text + "\n";
  (void)!::write(out_, line.data(), line.size());
}

void StationPipes::WaitGo() const {
  char go = 0;
  (void)!::read(in_, &go, 1);
}

HeldStation::HeldStation(HeldStation&& other) noexcept : pid_(other.pid_), from_(other.from_), to_(other.to_) {
  other.pid_ = 0;
  other.from_ = other.to_ = -1;
}

HeldStation& HeldStation::operator=(HeldStation&& other) noexcept {
  if (this != &other) {
    Release();
    pid_ = other.pid_;
    from_ = other.from_;
    to_ = other.to_;
    other.pid_ = 0;
    other.from_ = other.to_ = -1;
  }
  return *this;
}

HeldStation::~HeldStation() { Release(); }

void HeldStation::Release() {
  Close();
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    (void)::waitpid(pid_, &status, 0);
    pid_ = 0;
  }
}

void HeldStation::Close() {
  for (int* fd : {&from_, &to_}) {
    if (*fd < 0) continue;
    open_ends().erase(*fd);
    ::close(*fd);
    *fd = -1;
  }
}

char HeldStation::Next(int timeout_ms) const {
  pollfd p{from_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) != 1) return 0;
  char c = 0;
  return ::read(from_, &c, 1) == 1 ? c : 0;
}

std::string HeldStation::Line() const {
  std::string line;
  char c = 0;
  while (::read(from_, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

void HeldStation::Go() const {
  const char go = 'g';
  EXPECT_EQ(::write(to_, &go, 1), 1) << "the station was not let go";
}

void LaterGo::After(const HeldStation& station, int ms) {
  Join();
  thread_ = std::thread([&station, ms] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    station.Go();
  });
}

int HeldStation::End() {
  if (pid_ <= 0) {
    ADD_FAILURE() << "no station to end";
    return -1;
  }
  int status = 0;
  EXPECT_EQ(::waitpid(pid_, &status, 0), pid_);
  pid_ = 0;
  Close();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

HeldStation StartHeldStation(const std::string& host, const StationWork& work) {
  int up[2], down[2];
  EXPECT_EQ(::pipe(up), 0);
  EXPECT_EQ(::pipe(down), 0);
  const pid_t pid = ::fork();
  EXPECT_NE(pid, -1);
  if (pid == 0) {
    for (const int fd : open_ends()) ::close(fd);
    ::close(up[0]);
    ::close(down[1]);
    if (!host.empty() && !BecomeStation(host)) ::_exit(kNoHostOfItsOwn);
    int status = 1;
    try {
      status = work(StationPipes(up[1], down[0]));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "station %s: %s\n", host.c_str(), e.what());
    } catch (...) {
      std::fprintf(stderr, "station %s: an exception\n", host.c_str());
    }
    ::_exit(status);
  }
  ::close(up[1]);
  ::close(down[0]);
  HeldStation s;
  s.pid_ = pid;
  s.from_ = up[0];
  s.to_ = down[1];
  open_ends().insert(up[0]);
  open_ends().insert(down[1]);
  return s;
}

void AnsweringStation::WaitHeld() const { EXPECT_EQ(station_.Next(), 'r') << name_ << " did not come to its hold"; }

std::string AnsweringStation::End() {
  EXPECT_EQ(station_.End(), 0) << name_ << " did not finish";
  const std::filesystem::path error = answer_.string() + ".error";
  std::ifstream why_in(error);
  std::string why;
  if (std::getline(why_in, why)) ADD_FAILURE() << name_ << ": " << why;
  std::ifstream in(answer_);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::error_code ec;
  std::filesystem::remove(answer_, ec);
  std::filesystem::remove(error, ec);
  return text;
}

AnsweringStation StartAnsweringStation(const std::string& name, const std::filesystem::path& folder,
                                       const AnsweringWork& work) {
  static const bool own_hosts = StationsOfTheirOwn();
  AnsweringStation s;
  s.name_ = name;
  s.answer_ = folder / name;
  const std::filesystem::path& answer = s.answer_;
  s.station_ = StartHeldStation(own_hosts ? name : "", [&](const StationPipes& pipes) {
    try {
      const std::string text = work([&pipes] {
        pipes.Say('r');
        pipes.WaitGo();
      });
      std::ofstream(answer) << text;
      return 0;
    } catch (const std::exception& e) {
      std::ofstream(answer.string() + ".error") << e.what();
    }
    return 1;
  });
  return s;
}

void GoTogether(const AnsweringStation& a, const AnsweringStation& b) {
  a.WaitHeld();
  b.WaitHeld();
  a.Go();
  b.Go();
}

}  // namespace klv_test
