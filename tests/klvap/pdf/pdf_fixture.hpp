#pragma once
// Page files in a folder of the test's own, and the poppler tools run without a shell.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/report/page_file.hpp"

namespace pdftest {

namespace fs = std::filesystem;

// A folder of its own, removed at the end; TMPDIR points at it meanwhile, so temporary
// part files land there and can be counted.
struct TempDir {
  std::string path;
  std::string old_tmp;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "klvpdfXXXXXX").string();
    path = mkdtemp(t.data());
    if (const char* o = getenv("TMPDIR")) old_tmp = o;
    setenv("TMPDIR", path.c_str(), 1);
  }
  ~TempDir() {
    if (old_tmp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", old_tmp.c_str(), 1);
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
  // Files in the folder whose names start with `prefix` and end with `suffix`.
  int count(const std::string& prefix, const std::string& suffix) const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(path)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        ++n;
    }
    return n;
  }
};

// Writes `n` letter pages, each with the text "Page <k> body", into `dir`.
inline std::vector<std::string> make_pages(const std::string& dir, int n, klv::report::Long width = 8500,
                                           klv::report::Long height = 11000) {
  std::vector<std::string> files;
  for (int k = 1; k <= n; ++k) {
    klv::report::Page p;
    p.width = width;
    p.height = height;
    p.number = k;
    klv::report::TextRun t;
    t.x = 1000;
    t.y = 1000;
    t.text = "Page " + std::to_string(k) + " body";
    p.items.push_back(t);
    const std::string f = dir + "/page" + std::to_string(k) + ".klvpage";
    klv::report::write_page_file(f, p);
    files.push_back(f);
  }
  return files;
}

// Runs a program with its arguments (no shell) and answers what it wrote.
inline std::string run(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t r;
  while ((r = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(r));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

inline std::string pdfinfo(const std::string& pdf) { return run({"pdfinfo", pdf}); }
inline std::string pdftext(const std::string& pdf) { return run({"pdftotext", "-layout", pdf, "-"}); }
inline int pdfpages(const std::string& pdf) {
  const std::string info = pdfinfo(pdf);
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

}  // namespace pdftest
