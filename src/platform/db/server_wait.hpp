#pragma once
// A database server that says nothing in the middle of a statement. After
// kServerSilenceLookSeconds without a word, the station looks at the server on a second
// connection: a server that answers there and is still running the statement (a long copy
// of a backup) is waited for as long as the statement's time limit allows; one that does
// not answer there either (its processes stopped, its machine hung, the network gone) is
// the person's to wait for or give up on, asked through the question installed here
// (within kServerSilenceAskSeconds of the last word). Giving up closes the connection: the
// server rolls the transaction back once it runs again, and the statement fails with 90
// and the connection's lost text ("... this station stopped waiting for it: what was being
// written was not saved.").
//
// The question is asked on the thread that waits. A thread the data layer starts for a
// piece of work (a backup's copy) hands its question to the thread that started it and
// waits for it (`run_beside`), so that a person who started the work is the one asked.
// The same question comes when the server answers but keeps the statement waiting: after
// kServerSilenceAskSeconds of a statement it names running (its process perhaps stopped)
// or waiting for a lock that another connection holds (a table locked by another program),
// the person is asked again whether to keep waiting. Without a question installed, the
// station says on standard error that it keeps waiting, and keeps waiting (until the
// statement's limit).
#include <functional>
#include <memory>
#include <string>

namespace klv::db {

// When the station looks at a silent server, and when at the latest it asks.
inline constexpr int kServerSilenceLookSeconds = 10;
inline constexpr int kServerSilenceAskSeconds = 15;

enum class ServerSilence { KeepWaiting, GiveUp };

// What keeps the station waiting: a server that says nothing (not even on a second
// connection), one that names the statement running without answering it, or a lock
// another connection holds.
enum class ServerWait { Silent, Working, Locked };

// `server`: the server in words ("The database server HOST"); `seconds`: how long it has
// said nothing. Process-wide; set it once at start-up, an empty function removes it.
using ServerSilenceQuestion = std::function<ServerSilence(const std::string& server, int seconds, ServerWait why)>;
void set_server_silence_question(ServerSilenceQuestion question);

// The wait in one sentence, without its full stop: "The database server HOST has not
// answered for N seconds", "... has been working on this station's request for N seconds
// without answering", "This station has waited N seconds for data that another connection
// to the database server HOST holds locked".
std::string server_wait_words(const std::string& server, int seconds, ServerWait why);

// Asks the question for the calling thread (handed on to the thread that started it when
// it runs beside one); without one installed, says on standard error that the station
// keeps waiting, and answers KeepWaiting.
ServerSilence ask_about_server_silence(const std::string& server, int seconds, ServerWait why = ServerWait::Silent);

// Runs `work` on a thread of its own and waits for it; a question the work asks meanwhile
// is asked on the calling thread. `meanwhile`, when given, is called on the calling thread
// about ten times a second while the work runs (to tell a person how far it has come).
void run_beside(const std::function<void()>& work, const std::function<void()>& meanwhile = {});

// A statement that waits for data another connection holds locked is told before the
// question: past kServerWaitTellSeconds the window installed here says what it waits for
// until the wait is over (the statement answered or failed) or the question is due, then
// closes itself. Nothing is told without a window installed, nor on a thread that hands
// its questions to another (run_beside), which has no window of its own to show.
inline constexpr int kServerWaitTellSeconds = 2;

// Shows `waiting` ("Waiting for one of the invoice batches, which another station is changing.")
// until `over` answers true; `over(ms)` waits at most `ms` milliseconds for the wait to end
// and answers whether it has. Process-wide; an empty function removes it.
using ServerWaitWindow = std::function<void(const std::string& waiting, const std::function<bool(int ms)>& over)>;
void set_server_wait_window(ServerWaitWindow window);

// How long the calling thread's wait goes untold: kServerWaitTellSeconds, or a quarter of a
// second within a TellWaitsAtOnce.
int server_wait_quiet_ms();

// Within its scope the calling thread's waits for another station are told a quarter of a
// second into them, not after kServerWaitTellSeconds: the person has already waited and
// chosen to wait on (a form's save past the company's wait), so the window comes back as
// soon as the wait goes on.
class TellWaitsAtOnce {
public:
  TellWaitsAtOnce();
  ~TellWaitsAtOnce();
  TellWaitsAtOnce(const TellWaitsAtOnce&) = delete;
  TellWaitsAtOnce& operator=(const TellWaitsAtOnce&) = delete;

private:
  bool before_;
};

// Whether a wait of the calling thread is told (a window installed, the thread asking its
// own questions).
bool server_wait_told();

// Tells the calling thread's wait through the window installed (see above); without one,
// waits for `over` silently.
void tell_server_wait(const std::string& waiting, const std::function<bool(int ms)>& over);

// What a statement waiting for locked data waits for, in one sentence: the table whose
// record it waits for ("" when the server did not say), in the words the program installed
// for the table's records ("the vendors"); a table without words is not named.
std::string locked_wait_words(const std::string& table);

// The clerk's words for a table's records ("APVENDOR" -> "the vendors"; "" when it has
// none), installed by the program (process-wide; an empty function removes them).
using TableWords = std::function<std::string(const std::string& table)>;
void set_table_words(TableWords words);

// The hand-over of one working thread's questions, for a thread that is started now and
// waited for later (BackupBeside): the worker calls `adopt()` first and `done()` last; the
// starter calls `serve_until_done()` (asking the questions on its own thread) before it
// joins the worker.
class SilenceRelay {
public:
  SilenceRelay();
  ~SilenceRelay();
  SilenceRelay(const SilenceRelay&) = delete;
  SilenceRelay& operator=(const SilenceRelay&) = delete;
  void adopt();
  void done();
  // Before a further worker is started with the same relay.
  void reopen();
  void serve_until_done();
  // Answers what is asked until `ready()` is true (checked whenever something happens or
  // every 100 ms); `ready` true at once answers nothing.
  void serve_until(const std::function<bool()>& ready);
  ServerSilence ask(const std::string& server, int seconds, ServerWait why);

private:
  struct State;
  std::shared_ptr<State> s_;
};

}  // namespace klv::db
