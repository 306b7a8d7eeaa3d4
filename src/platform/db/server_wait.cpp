// The question put to the person when the database server says nothing in the middle of a
// statement, and its hand-over from a working thread to the thread that started it.
#include "platform/db/server_wait.hpp"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace klv::db {

namespace {

std::mutex g_silence_mutex;
ServerSilenceQuestion g_silence_question;

// The relay the calling thread hands its questions to (none: it asks itself).
thread_local SilenceRelay* t_silence_relay = nullptr;

ServerSilence ask_here(const std::string& server, int seconds) {
  ServerSilenceQuestion q;
  {
    std::lock_guard<std::mutex> lock(g_silence_mutex);
    q = g_silence_question;
  }
  return q ? q(server, seconds) : ServerSilence::KeepWaiting;
}

}  // namespace

void set_server_silence_question(ServerSilenceQuestion question) {
  std::lock_guard<std::mutex> lock(g_silence_mutex);
  g_silence_question = std::move(question);
}

ServerSilence ask_about_server_silence(const std::string& server, int seconds) {
  if (SilenceRelay* r = t_silence_relay) return r->ask(server, seconds);
  return ask_here(server, seconds);
}

struct SilenceRelay::State {
  std::mutex m;
  std::condition_variable cv;
  bool finished = false;
  std::optional<std::pair<std::string, int>> question;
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

ServerSilence SilenceRelay::ask(const std::string& server, int seconds) {
  std::unique_lock<std::mutex> lock(s_->m);
  s_->answer.reset();
  s_->question.emplace(server, seconds);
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
      const auto [server, seconds] = *s_->question;
      s_->question.reset();
      lock.unlock();
      // Asked as the serving thread would ask its own (itself perhaps handing it on).
      const ServerSilence a = ask_about_server_silence(server, seconds);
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

void run_beside(const std::function<void()>& work) {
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
  relay.serve_until_done();
  worker.join();
  if (failed) std::rethrow_exception(failed);
}

}  // namespace klv::db
