#pragma once
// The signed-in stations of a company: every process signed in to the company has a
// NETUSER row of its own (its user, the host name, the process id and the process's start),
// so that one user signed in on two stations, or twice on one, has two rows, and a claim
// made by one of them is never taken for the other's. Whether the process a row names
// still runs is told the same way wherever a row is read.
#include <cstdint>
#include <string>

#include "klvdata/files/NETUSER.hpp"

namespace klvdata {

// The start of a process of this station as rows record it: the boot and the process's
// start time since the boot ("<boot>:<ticks>"); empty when it cannot be read (the process
// has ended).
std::string process_start(std::int64_t pid);

// The process a row names has ended: a row of this station whose process id no longer
// runs, or runs a later process than the one that made the row (its start differs). Rows
// without a process (older data) and rows of another station are never called ended:
// they stand until their own station clears them.
bool netuser_process_ended(const NETUSER_Record& r);

// The row is this process's own: USERID, COMPANYID, this station and this process.
bool is_own_netuser_row(const NETUSER_Record& r);

// Names this station and process (and its start) in the row.
void mark_netuser_process(NETUSER_Record& r);

// Reads this process's own row of USERID and COMPANYID into NET and answers 0. Without
// one, a row of the user that names no process (older data) or a process of this station
// that has ended is taken over. Otherwise NET holds a new own row, not yet added, and the
// answer is the file error of the read (35). In every case NET names this process.
int get_own_netuser_row();

}  // namespace klvdata
