#include "klvap/frame/OpenWithShell.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

extern char** environ;

namespace klvap {

namespace {

std::mutex g_mutex;
std::string g_opener = "xdg-open";

constexpr int kSuccess = 33;
constexpr auto kWaitForOpener = std::chrono::seconds(5);

// "http://...", "mailto:..." and the like: a scheme of two or more letters before ':'.
bool is_address(std::string_view s) {
  const auto colon = s.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = s[i];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return false;
  }
  return true;
}

int from_exit_status(int status) {
  if (!WIFEXITED(status)) return 0;
  switch (WEXITSTATUS(status)) {
    case 0: return kSuccess;
    case 2: return 2;
    case 3:
    case 4: return 31;
    default: return 0;
  }
}

}  // namespace

void SetShellOpener(std::string program) {
  std::lock_guard<std::mutex> g(g_mutex);
  g_opener = std::move(program);
}

std::string ShellOpener() {
  std::lock_guard<std::mutex> g(g_mutex);
  return g_opener;
}

std::string ShellErrorText(int result) {
  switch (result) {
    case 0: return "Out of memory or file is corrupt when running program";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 5: return "Sharing violation";
    case 6: return "Data segment error";
    case 8: return "Not enough memory to run program";
    case 10: return "Incorrect Windows version";
    case 11: return "Invalid program file.  Non Windows or corrupt .exe file";
    case 12: return "Not a Windows program";
    case 13: return "MS-DOS 4.0 program";
    case 14: return "Unknown program type";
    case 15: return "Can not run a real mode program";
    case 16: return "This program is already running and can only have one instance running";
    case 19: return "This is a compressed program file";
    case 20: return "One or more run time libraries are missing or corrupt";
    case 21: return "This program requires 32bit extension for Windows";
    case 31: return "No program associated with this file";
    default: return {};
  }
}

int ShellOpen(std::string_view file_text) {
  std::string file = klv::rt::clip(file_text).substr(0, 255);
  if (file.empty()) return 2;
  if (!is_address(file)) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(file);
    if (!fs::exists(p, ec)) {
      const fs::path folder = p.parent_path();
      return !folder.empty() && !fs::is_directory(folder, ec) ? 3 : 2;
    }
    // A name that starts like an option is passed as a path.
    if (file[0] == '-') file = "./" + file;
  }
  std::string program = ShellOpener();
  std::vector<char*> argv = {program.data(), file.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return rc == ENOMEM || rc == EAGAIN ? 8 : 31;

  const auto deadline = std::chrono::steady_clock::now() + kWaitForOpener;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return from_exit_status(status);
    if (done < 0) return kSuccess;  // reaped elsewhere: it was started
    if (std::chrono::steady_clock::now() >= deadline) {
      // Still running: the program took the file. Reap it when it ends.
      std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
      }).detach();
      return kSuccess;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void OpenWithShell(klv::ui::Window* window, std::string_view file) {
  (void)window;
  const int result = ShellOpen(file);
  if (result > 32) return;
  const std::string text = ShellErrorText(result);
  if (text.empty()) return;
  klv::ui::message(text + "\r\n" + klv::rt::clip(file).substr(0, 255), "", klv::ui::MessageIcon::None);
}

}  // namespace klvap
