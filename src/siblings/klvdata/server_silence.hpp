#pragma once
// The data library's question when the database server says nothing in the middle of a
// piece of work: "Keep Waiting" or "Give Up" (giving up rolls the work back, and nothing of
// it is saved or posted). On a thread without windows (the command-line host, a worker)
// nobody can be asked: the station says on standard error that it keeps waiting, and
// waits as long as the statement's time limit allows.
#include <string>

#include "platform/db/server_wait.hpp"

namespace klvdata_lib {

// `why`: a server silent, one working without answering, or a lock another connection
// holds (then titled "Data Locked on the Database Server").
klv::db::ServerSilence AskAboutServerSilence(const std::string& server, int seconds,
                                             klv::db::ServerWait why = klv::db::ServerWait::Silent);

// Makes it the data layer's question (KLVDATA:INIT); `false` removes it (KLVDATA:KILL).
void InstallServerSilenceQuestion(bool on);

}  // namespace klvdata_lib
