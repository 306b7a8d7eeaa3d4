#include "platform/db/backup.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <thread>

#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"

namespace klv::db {

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int code = 0;
  int driver_code = 0;
  std::string message;
};

// Runs the copy on a thread of its own: its own connection reads one snapshot of the
// committed data, whatever transaction the calling thread has open.
Outcome copy_into(const fs::path& temp) {
  Outcome out;
  std::thread worker([&] {
    try {
      Connection& c = connection();
      Statement& s = c.prepare(c.dialect().backup_into);
      s.bind_text(1, temp.string());
      while (s.step()) {
      }
      s.reset();
    } catch (const DbError& e) {
      out = {e.code() == 0 ? DriverError : e.code(), e.driver_code(), e.what()};
    } catch (const std::exception& e) {
      out = {DriverError, 0, e.what()};
    }
    release_thread();
  });
  worker.join();
  return out;
}

std::string stamp(std::chrono::system_clock::time_point t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  ::localtime_r(&secs, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d-%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
  return buf;
}

bool is_generation_name(const std::string& name, std::string_view stem) {
  // <stem>-YYYYMMDD-HHMMSS-mmm.db
  const std::string head = std::string(stem) + "-";
  if (name.size() != head.size() + 19 + 3 || name.compare(0, head.size(), head) != 0) return false;
  if (name.compare(name.size() - 3, 3, ".db") != 0) return false;
  const std::string mid = name.substr(head.size(), 19);
  for (std::size_t i = 0; i < mid.size(); ++i) {
    const bool dash = i == 8 || i == 15;
    if (dash ? mid[i] != '-' : (mid[i] < '0' || mid[i] > '9')) return false;
  }
  return true;
}

}  // namespace

int backup_database(const fs::path& target) {
  if (!Database::is_open()) {
    set_error(FileNotFound);
    return FileNotFound;
  }
  std::error_code ec;
  if (fs::exists(target, ec)) {
    set_error(AccessDenied, nullptr, 0, "the backup file exists: " + target.string());
    return AccessDenied;
  }
  const fs::path temp = target.string() + ".partial";
  fs::remove(temp, ec);
  const Outcome out = copy_into(temp);
  if (out.code != 0) {
    fs::remove(temp, ec);
    set_error(out.code, nullptr, out.driver_code, out.message);
    return out.code;
  }
  ::chmod(temp.c_str(), 0640);
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    set_error(AccessDenied, nullptr, 0, "the backup could not be put in place: " + target.string());
    return AccessDenied;
  }
  set_error(0);
  return 0;
}

std::vector<fs::path> backup_generations(const fs::path& folder, std::string_view stem) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && is_generation_name(it->path().filename().string(), stem)) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

int backup_generation(const fs::path& folder, std::string_view stem, int keep, fs::path* made) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    set_error(AccessDenied, nullptr, 0, "the backup folder cannot be made: " + folder.string());
    return AccessDenied;
  }
  // A name not taken yet: a later millisecond when two backups fall in the same one.
  auto when = std::chrono::system_clock::now();
  fs::path target;
  for (;;) {
    target = folder / (std::string(stem) + "-" + stamp(when) + ".db");
    if (!fs::exists(target, ec) && !fs::exists(target.string() + ".partial", ec)) break;
    when += std::chrono::milliseconds(1);
  }
  if (int rc = backup_database(target); rc != 0) return rc;
  if (made) *made = target;
  auto all = backup_generations(folder, stem);
  const std::size_t k = static_cast<std::size_t>(std::max(keep, 1));
  for (std::size_t i = 0; i + k < all.size(); ++i) fs::remove(all[i], ec);
  set_error(0);
  return 0;
}

}  // namespace klv::db
