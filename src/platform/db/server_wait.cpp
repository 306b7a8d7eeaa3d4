// The question put to the person when the database server says nothing in the middle of a
// statement, and its hand-over from a working thread to the thread that started it; the
// window that tells a wait for locked data before the question.
#include "platform/db/server_wait.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace klv::db {

namespace {

std::mutex g_silence_mutex;
ServerSilenceQuestion g_silence_question;
ServerWaitWindow g_wait_window;

// The relay the calling thread hands its questions to (none: it asks itself).
thread_local SilenceRelay* t_silence_relay = nullptr;

// Whether the calling thread's waits are told at once (TellWaitsAtOnce).
thread_local bool t_tell_at_once = false;
constexpr int kTellAtOnceMs = 250;

ServerSilence ask_here(const std::string& server, int seconds, ServerWait why) {
  ServerSilenceQuestion q;
  {
    std::lock_guard<std::mutex> lock(g_silence_mutex);
    q = g_silence_question;
  }
  if (q) return q(server, seconds, why);
  // Nobody to ask (a program that installed no question, or not yet: a company being
  // opened): the wait is said all the same.
  std::fprintf(stderr, "%s; still waiting for it.\n", server_wait_words(server, seconds, why).c_str());
  std::fflush(stderr);
  return ServerSilence::KeepWaiting;
}

}  // namespace

void set_server_silence_question(ServerSilenceQuestion question) {
  std::lock_guard<std::mutex> lock(g_silence_mutex);
  g_silence_question = std::move(question);
}

std::string server_wait_words(const std::string& server, int seconds, ServerWait why) {
  const std::string n = std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  switch (why) {
    case ServerWait::Working: return server + " has been working on this station's request for " + n + " without answering";
    case ServerWait::Locked: {
      std::string named = server;
      if (named.rfind("The ", 0) == 0) named[0] = 't';
      return "This station has waited " + n + " for data that another connection to " + named + " holds locked";
    }
    case ServerWait::Silent: break;
  }
  return server + " has not answered for " + n;
}

int server_wait_quiet_ms() { return t_tell_at_once ? kTellAtOnceMs : kServerWaitTellSeconds * 1000; }

TellWaitsAtOnce::TellWaitsAtOnce() : before_(t_tell_at_once) { t_tell_at_once = true; }
TellWaitsAtOnce::~TellWaitsAtOnce() { t_tell_at_once = before_; }

void set_server_wait_window(ServerWaitWindow window) {
  std::lock_guard<std::mutex> lock(g_silence_mutex);
  g_wait_window = std::move(window);
}

bool server_wait_told() {
  if (t_silence_relay) return false;
  std::lock_guard<std::mutex> lock(g_silence_mutex);
  return static_cast<bool>(g_wait_window);
}

void tell_server_wait(const std::string& waiting, const std::function<bool(int ms)>& over) {
  ServerWaitWindow w;
  if (!t_silence_relay) {
    std::lock_guard<std::mutex> lock(g_silence_mutex);
    w = g_wait_window;
  }
  if (w) {
    w(waiting, over);
    return;
  }
  while (!over(200)) {
  }
}

namespace {
std::mutex g_table_words_mutex;
TableWords g_table_words;
}  // namespace

void set_table_words(TableWords words) {
  std::lock_guard<std::mutex> lock(g_table_words_mutex);
  g_table_words = std::move(words);
}

std::string locked_wait_words(const std::string& table) {
  std::string records;
  if (!table.empty()) {
    TableWords words;
    {
      std::lock_guard<std::mutex> lock(g_table_words_mutex);
      words = g_table_words;
    }
    if (words) records = words(table);
  }
  if (records.empty()) return "Waiting for data that another station is changing.";
  return "Waiting for one of " + records + ", which another station is changing.";
}

ServerSilence ask_about_server_silence(const std::string& server, int seconds, ServerWait why) {
  if (SilenceRelay* r = t_silence_relay) return r->ask(server, seconds, why);
  return ask_here(server, seconds, why);
}

struct SilenceRelay::State {
  std::mutex m;
  std::condition_variable cv;
  bool finished = false;
  struct Question {
    std::string server;
    int seconds = 0;
    ServerWait why = ServerWait::Silent;
  };
  std::optional<Question> question;
  std::optional<ServerSilence> answer;
};

SilenceRelay::SilenceRelay() : s_(std::make_shared<State>()) {}
SilenceRelay::~SilenceRelay() = default;

void SilenceRelay::adopt() { t_silence_relay = this; }

void SilenceRelay::done() {
  if (t_silence_relay == this) t_silence_relay = nullptr;
  std::lock_guard<std::mutex> lock(s_->m);
  s_->finished = true;
  s_->cv.notify_all();
}

void SilenceRelay::reopen() {
  std::lock_guard<std::mutex> lock(s_->m);
  s_->finished = false;
}

ServerSilence SilenceRelay::ask(const std::string& server, int seconds, ServerWait why) {
  std::unique_lock<std::mutex> lock(s_->m);
  s_->answer.reset();
  s_->question.emplace(State::Question{server, seconds, why});
  s_->cv.notify_all();
  s_->cv.wait(lock, [&] { return s_->answer.has_value(); });
  const ServerSilence a = *s_->answer;
  s_->answer.reset();
  return a;
}

void SilenceRelay::serve_until(const std::function<bool()>& ready) {
  std::unique_lock<std::mutex> lock(s_->m);
  for (;;) {
    if (s_->question) {
      const State::Question q = *s_->question;
      s_->question.reset();
      lock.unlock();
      // Asked as the serving thread would ask its own (itself perhaps handing it on).
      const ServerSilence a = ask_about_server_silence(q.server, q.seconds, q.why);
      lock.lock();
      s_->answer = a;
      s_->cv.notify_all();
      continue;
    }
    if (s_->finished) return;
    lock.unlock();
    const bool now = ready();
    lock.lock();
    if (now && !s_->question) return;
    s_->cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return s_->finished || s_->question.has_value(); });
  }
}

void SilenceRelay::serve_until_done() {
  serve_until([] { return false; });
}

void run_beside(const std::function<void()>& work, const std::function<void()>& meanwhile) {
  SilenceRelay relay;
  std::exception_ptr failed;
  std::thread worker([&] {
    relay.adopt();
    try {
      work();
    } catch (...) {
      failed = std::current_exception();
    }
    relay.done();
  });
  if (meanwhile) {
    meanwhile();  // as the work starts, then while it runs
    relay.serve_until([&] {
      meanwhile();
      return false;
    });
  } else {
    relay.serve_until_done();
  }
  worker.join();
  if (failed) std::rethrow_exception(failed);
}

}  // namespace klv::db
