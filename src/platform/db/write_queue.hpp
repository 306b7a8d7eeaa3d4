#pragma once
// The queue of writers of one company file: the stations (processes, and connections within
// a process) that want the file's write lock are served in the order they asked for it.
// The engine's own wait for its lock is a poll with growing sleeps, so a writer that has
// waited long sleeps longest and the one that arrived last usually wins: with six stations
// at work one of them could wait past its whole busy time-out while the others kept
// writing. Here each writer takes a ticket and waits until the writer before it has ended
// its turn; only then does it ask the engine for the lock, which is then free or about to
// be. The queue only orders: the engine's lock stays what keeps writers apart.
//
// The queue lives in a small file beside the database ("<database>-writers"): a counter of
// tickets (the first eight bytes) and, for each ticket, one byte further on that its
// holder keeps locked (an open-file-description lock of Linux) from the moment it takes
// the ticket until its turn ends. A station that dies lets go of its byte with its
// process, so a killed station never blocks the queue; one that hangs while it waits is
// passed over once the waiting writer's time is up (it then asks the engine without
// waiting, as a writer without a queue would).
#include <chrono>
#include <cstdint>
#include <string>

namespace klv::db {

class WriteQueue {
public:
  // The queue of the database file `database` (its file made beside it by the first
  // enter(), with the mode of the database file). A database that is not a file, or a
  // folder where the file cannot be made, has no queue: enter() then answers at once.
  explicit WriteQueue(const std::string& database);
  ~WriteQueue();
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;

  // Takes a ticket and waits until every writer that took one before has ended its turn, or
  // until `deadline`. Answers whether the turn came in time; either way the caller then asks
  // the engine for its lock (with no wait when the time is up), and ends the turn with
  // leave() once the write is over (or refused).
  bool enter(std::chrono::steady_clock::time_point deadline);
  // After an enter() that answered false: waits on with the ticket taken (or, when none was
  // had, takes one) until `deadline`, and answers whether the turn has come.
  bool await_turn(std::chrono::steady_clock::time_point deadline);
  void leave();
  bool held() const { return held_; }

private:
  void open_file();
  std::uint32_t* turns_ended() const;
  std::string database_;
  bool opened_ = false;
  int fd_ = -1;
  void* page_ = nullptr;  // the file's first page, shared by every station's mapping
  std::uint64_t ticket_ = 0;
  bool held_ = false;
};

// How many tickets the queue of the database file has given out (0 without a queue):
// tests wait on it to know that a station is waiting in the queue.
std::uint64_t write_queue_tickets(const std::string& database);

}  // namespace klv::db
