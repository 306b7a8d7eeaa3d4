#pragma once
// The data library's question when the database server says nothing in the middle of a
// piece of work: "Keep Waiting" or "Give Up" (giving up rolls the work back, and nothing of
// it is saved or posted). On a thread without windows (the command-line host, a worker)
// nobody can be asked: the station says on standard error that it keeps waiting, and
// waits as long as the statement's time limit allows. Before the question, a statement
// that waits for data another station holds locked says so in the window "Waiting for
// Another Station", the window every wait for another station shows.
#include <functional>
#include <string>

#include "platform/db/server_wait.hpp"

namespace klvdata_lib {

// `why`: a server silent, one working without answering, or a lock another connection
// holds (then titled "Data Locked on the Database Server").
klv::db::ServerSilence AskAboutServerSilence(const std::string& server, int seconds,
                                             klv::db::ServerWait why = klv::db::ServerWait::Silent);

// The window "Waiting for Another Station": `waiting` (what is waited for) and `goes_on`
// (what happens when it ends), shown until `over` answers true; `over(ms)` waits at most
// `ms` milliseconds and answers whether the wait has ended. The window cannot be closed by
// the person: the wait's own time limit ends it. Without a window driver on the thread,
// `over` is waited for without a window.
void ShowWaitingForAnotherStation(const std::string& waiting, const std::string& goes_on,
                                  const std::function<bool(int ms)>& over);

// Makes it the data layer's question, and the window its wait for locked data
// (KLVDATA:INIT); `false` removes both (KLVDATA:KILL).
void InstallServerSilenceQuestion(bool on);

}  // namespace klvdata_lib
