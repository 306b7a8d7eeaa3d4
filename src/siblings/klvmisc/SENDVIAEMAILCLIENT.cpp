// The desktop's mail program opened on a new message to an address, started with an
// argument vector (no shell).
#include "siblings/klvmisc/SENDVIAEMAILCLIENT.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>

#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

extern char** environ;

namespace klvmisc {

namespace {

std::mutex g_mutex;
std::function<bool(const std::vector<std::string>&)> g_starter;

// The desktop's mail program is started directly with its arguments (no shell). The
// child is reaped by a thread of its own, so it never lingers.
bool spawn(const std::vector<std::string>& args) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

// A mailto address: every byte outside the plain address characters is written as %XX,
// so no part of it can become a header, a second recipient or an option.
std::string mailto(std::string_view address) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out = "mailto:";
  for (unsigned char c : address) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '@' || c == '.' || c == '-' ||
        c == '_' || c == '+') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

void SetMailClientStarter(std::function<bool(const std::vector<std::string>&)> starter) {
  std::lock_guard lock(g_mutex);
  g_starter = std::move(starter);
}

bool SENDVIAEMAILCLIENT(std::string_view address, std::string_view name) {
  (void)name;  // the desktop's mail program shows the address book's name for the address
  std::string a = klv::rt::clip(address);
  while (!a.empty() && a.front() == ' ') a.erase(0, 1);
  const std::vector<std::string> args = {"xdg-email", mailto(a)};
  std::function<bool(const std::vector<std::string>&)> starter;
  {
    std::lock_guard lock(g_mutex);
    starter = g_starter;
  }
  const bool started = starter ? starter(args) : spawn(args);
  if (!started)
    klv::ui::message("The desktop's mail program could not be started.", "E-mail", klv::ui::MessageIcon::Exclamation);
  return started;
}

}  // namespace klvmisc
