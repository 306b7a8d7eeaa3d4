#pragma once
// Waiting for a killed station to count as ended: the server ends a killed program's
// session (and the lock that says it runs) a moment after it ended, as a clerk at another
// station comes a moment later. The station's signed-in rows are read for their processes.
#include <chrono>
#include <string>
#include <thread>

#include "klvdata/files/NETUSER.hpp"
#include "klvdata/netuser_process.hpp"

namespace klv_test {

// Waits (10 seconds at most) until no signed-in row of `station` names a running process.
inline void WaitTillStationEnded(const std::string& station) {
  for (int i = 0; i < 200; ++i) {
    bool ended = true;
    klvdata::NETUSER.clear();
    if (klvdata::NETUSER.set() == 0)
      while (klvdata::NETUSER.next() == 0)
        if (klvdata::NET.Station.clipped() == station && !klvdata::netuser_process_ended(klvdata::NET)) ended = false;
    if (ended) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace klv_test
