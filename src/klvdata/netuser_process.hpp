#pragma once
// The signed-in stations of a company: every process signed in to the company has a
// NETUSER row of its own (its user, the host name, the process id and the process's start),
// so that one user signed in on two stations, or twice on one, has two rows, and a claim
// made by one of them is never taken for the other's. Whether the process a row names
// still runs is told the same way wherever a row is read.
#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "klvdata/files/NETUSER.hpp"
#include "platform/db/reservation.hpp"

namespace klvdata {

// The start of a process of this station as rows record it: the boot and the process's
// start time since the boot ("<boot>:<ticks>"); empty when it cannot be read (the process
// has ended).
std::string process_start(std::int64_t pid);

// The process a station, process id and start name has ended. Of this station: its id no
// longer runs, or runs a later process than the one named (its start differs). Of another
// station: it no longer holds the process lock every process takes as it names itself in
// a row (mark_netuser_process), which the system lets go when the process ends, however it
// ends (killed, or its station losing power). A process without an id (older data) is
// never called ended.
bool named_process_ended(std::string_view station, std::int64_t pid, std::string_view start);

// The name of the process lock the process of a station, id and start holds while it runs.
std::string running_lock(std::string_view station, std::int64_t pid, std::string_view start);

// The process a row names has ended (named_process_ended of its station, id and start):
// rows without a process (older data) stand until they are cleared by hand.
bool netuser_process_ended(const NETUSER_Record& r);

// The row is this process's own: USERID, COMPANYID, this station and this process.
bool is_own_netuser_row(const NETUSER_Record& r);

// The number reservations (invoice ids, check print numbers, ...) whose process has ended:
// of this station, a process whose id no longer runs; of another station, a process that a
// NETUSER row names (its station and id) and that named_process_ended() calls ended, as the
// row's own claims are cleared. A reservation of another station's process that no row
// names is held: nothing tells whether that process runs.
std::vector<klv::db::ReservationRow> ended_reservations();

// Names this station and process (and its start) in the row, and takes the process lock
// that tells the other stations this process runs (held until it ends).
void mark_netuser_process(NETUSER_Record& r);

// Reads this process's own row of USERID and COMPANYID into NET and answers 0. Without
// one, a row of the user that names no process (older data) or a process of this station
// that has ended is taken over. Otherwise NET holds a new own row, not yet added, and the
// answer is the file error of the read (35). In every case NET names this process.
int get_own_netuser_row();

// Noted as this process signs in (its row written): the server's sessions it had lost so
// far. Then: the words of a session of this process the server ended since (a restart, its
// sessions ended from outside), which took with it what showed this process alive, so its
// sign-in row may be gone; empty when none was lost since.
void note_signed_in_sessions();
std::string session_lost_since_sign_in();

}  // namespace klvdata
