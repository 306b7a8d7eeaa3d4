// Files and addresses handed to the desktop's opener: web and mail addresses told from
// files, files that would run something refused by their name and first bytes, the opener
// program tests replace, and the failure explained in plain words.
#include "klvap/frame/OpenWithShell.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

extern char** environ;

namespace klvap {

namespace {

std::mutex g_shell_mutex;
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

// Files that run something when the desktop opens them: programs, scripts and launchers.
bool runs_something(const std::string& file) {
  static const char* const kExtensions[] = {
      "desktop", "sh",   "bash", "zsh",  "csh", "ksh", "fish", "command", "py",  "pyw", "pyc", "pyz",
      "pl",      "pm",   "rb",   "lua",  "tcl", "bat", "cmd",  "com",     "exe", "msi", "scr", "pif",
      "cpl",     "vbs",  "vbe",  "js",   "jse", "wsf", "wsh",  "ps1",     "psm1", "jar", "jnlp", "appimage",
      "run",     "bin",  "lnk",  "reg",  "hta", "elf", "out",  "x86_64",  "flatpakref"};
  namespace fs = std::filesystem;
  const fs::path p(file);
  std::string ext = p.extension().string();
  if (!ext.empty()) {
    ext.erase(0, 1);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* e : kExtensions)
      if (ext == e) return true;
  }
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  if (S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) return true;
  // A script or a program by its first bytes, whatever its name says.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  char head[4] = {};
  const ssize_t n = S_ISREG(st.st_mode) ? ::read(fd, head, sizeof head) : 0;
  ::close(fd);
  return (n >= 2 && head[0] == '#' && head[1] == '!') || (n == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0);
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
  std::lock_guard<std::mutex> g(g_shell_mutex);
  g_opener = std::move(program);
}

std::string ShellOpener() {
  std::lock_guard<std::mutex> g(g_shell_mutex);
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
    case kShellRefusedProgram:
      return "This file is a program, a script or a launcher: it is not opened, so that nothing in it runs";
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
    if (runs_something(file)) return kShellRefusedProgram;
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
  if (result > 32 && result != kShellRefusedProgram) return;
  const std::string text = ShellErrorText(result);
  if (text.empty()) return;
  klv::ui::message(text + "\r\n" + klv::rt::clip(file).substr(0, 255), "", klv::ui::MessageIcon::None);
}

}  // namespace klvap
