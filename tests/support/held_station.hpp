#pragma once
// A station held by the test: a process forked from the test, with a host name of its own
// as another machine of the office has (or the test's own), that waits wherever its work
// asks for the test's word. So the test brings two stations to the same write at once, or
// holds one at a preview or a question while the other works. The station says bytes (and
// lines) to the test through one pipe and waits for the test's go, one byte written to it,
// on another. A station started later holds no end of an earlier station's pipes, so a
// station sees the test's end close only when the test closed it.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace klv_test {

// The station's ends of its pipes, in the station's process.
class StationPipes {
 public:
  StationPipes(int out, int in) : out_(out), in_(in) {}
  // Says one byte to the test.
  void Say(char c) const;
  // Says `text` and a newline to the test.
  void SayLine(const std::string& text) const;
  // Waits for the test's go: one byte, or the test's end closed.
  void WaitGo() const;

 private:
  int out_, in_;
};

// What a station does in its process; what it answers is the process's exit status. An
// exception it lets out is written to standard error and the process exits 1.
using StationWork = std::function<int(const StationPipes&)>;

// The exit status of a station that was refused its host name.
inline constexpr int kNoHostOfItsOwn = 100;

// The test's side of a station. A station that is not ended when its object goes is
// killed and reaped.
class HeldStation {
 public:
  HeldStation() = default;
  HeldStation(HeldStation&& other) noexcept;
  HeldStation& operator=(HeldStation&& other) noexcept;
  HeldStation(const HeldStation&) = delete;
  HeldStation& operator=(const HeldStation&) = delete;
  ~HeldStation();

  pid_t pid() const { return pid_; }
  // The station's next byte; 0 when it ended without one or said nothing within
  // `timeout_ms`.
  char Next(int timeout_ms = 60000) const;
  // The line the station said (without its newline).
  std::string Line() const;
  // The go: one byte written to the station.
  void Go() const;
  // Waits for the station's end: its exit status (-1 when it did not exit).
  int End();

 private:
  friend HeldStation StartHeldStation(const std::string& host, const StationWork& work);
  void Close();
  void Release();  // the ends closed, the station killed and reaped when not ended
  pid_t pid_ = 0;
  int from_ = -1, to_ = -1;
};

// Starts a station running `work`. `host` is its host name ("": the test's); a station
// refused it exits kNoHostOfItsOwn (klv_test::StationsOfTheirOwn tells beforehand).
HeldStation StartHeldStation(const std::string& host, const StationWork& work);

// A go given to a held station later, from a thread of its own, while the test's own step
// waits for what the station holds (a lock, a transaction); the thread is joined however
// the step ends (a failed assertion, a message the script did not expect).
class LaterGo {
 public:
  LaterGo() = default;
  LaterGo(const LaterGo&) = delete;
  LaterGo& operator=(const LaterGo&) = delete;
  ~LaterGo() { Join(); }
  // Station `station` told to go `ms` milliseconds from now.
  void After(const HeldStation& station, int ms);
  // Waits until the go is given (nothing when none was asked for).
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

// What an answering station does in its process: it calls `hold` where it is to wait for
// the test's go, and answers a text for the test.
using AnsweringWork = std::function<std::string(const std::function<void()>& hold)>;

// A held station that answers a text: at `hold` it says 'r' and waits for the go; what its
// work answers is written to a file for the test, the reason of an exception it lets out to
// a file beside it (and it exits 1).
class AnsweringStation {
 public:
  // Waits until the station says it holds.
  void WaitHeld() const;
  // The go at its hold.
  void Go() const { station_.Go(); }
  // Waits for the station's end and answers what it answered (its files removed); a
  // station that did not finish, or said why it failed, fails the test.
  std::string End();

 private:
  friend AnsweringStation StartAnsweringStation(const std::string& name, const std::filesystem::path& folder,
                                                const AnsweringWork& work);
  HeldStation station_;
  std::string name_;
  std::filesystem::path answer_;
};

// Starts the station `name` running `work`; its answer goes to the file `name` in `folder`.
// The station has the host name `name` where the system gives a process one of its own, and
// the test's otherwise (a process of its own all the same).
AnsweringStation StartAnsweringStation(const std::string& name, const std::filesystem::path& folder,
                                       const AnsweringWork& work);

// Waits until both stations hold, then lets them go at the same moment.
void GoTogether(const AnsweringStation& a, const AnsweringStation& b);

}  // namespace klv_test
