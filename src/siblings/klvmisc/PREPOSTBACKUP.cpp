// The backup before a posting: a dated generation of the company database written into its
// backups folder, as many kept as the company's ini file asks (five unless it says
// otherwise), and a failure told; and the posting's waits (for the opening's check, for
// another station's write) told in a window past 2 seconds.
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "klvdata/company.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/driver.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klvdata/server_silence.hpp"
#include "siblings/klvmisc/long_work.hpp"

namespace klvmisc {

namespace {

// A damaged company file is not posted into (the posting would commit beside the damage)
// nor copied as a generation (it would push a whole one out): the message says so in the
// data layer's words (not the engine's finding, which says nothing a clerk can act on),
// with the newest backup to put in its place and what putting it back undoes.
std::string damaged_message(const std::filesystem::path& folder) {
  return std::string(klv::db::DamagedDataWords) + " Nothing was posted.|" + klvdata::backup_to_put_back(folder, true);
}

// How far the backup has come, in the words of its window: "Copied 120 MB of 994 MB of the
// company's data"; a copy inside the server tells only how long it has been at it.
std::string BackupWords(const klv::db::BackupProgress& p, std::chrono::steady_clock::duration taken) {
  if (p.inside)
    return "Copying the company's data on the database server: " +
           CountText(std::chrono::duration_cast<std::chrono::seconds>(taken).count()) + " seconds so far";
  constexpr std::int64_t MB = 1024 * 1024;
  const auto mb = [](std::int64_t bytes) {
    // Tenths below 10 MB, so that a small company's copy is seen to go on.
    return bytes < 10 * MB ? std::to_string(bytes / MB) + "." + std::to_string(bytes % MB * 10 / MB) + " MB"
                           : CountText(bytes / MB) + " MB";
  };
  return "Copied " + mb(p.bytes) + (p.of >= p.bytes ? " of " + mb(p.of) : std::string()) + " of the company's data";
}

// Set by a check that found the company sound, taken by the posting that follows it.
thread_local bool t_found_sound = false;

}  // namespace

bool TakeSoundCheck() {
  const bool was = t_found_sound;
  t_found_sound = false;
  return was;
}

void AwaitOpeningCheck() {
  using klv::db::Database;
  if (Database::damage_finding_within(std::chrono::milliseconds(0))) return;
  // Without a window driver (a posting of the command line or a program's own) there is
  // nobody to tell: the check's finding is waited for as it is.
  if (!klv::ui::installed_driver()) return;
  klv::ui::WaitCursor busy;
  if (Database::damage_finding_within(std::chrono::seconds(2))) return;
  klv::ui::Window w("Checking the Company");
  w.timer = 10;
  w.place.width = 224;
  w.place.height = 40;
  w.add(klv::ui::ControlKind::String, "?Checking", "The company's file is being checked before the posting.")
      .place(8, 8, 208, 10);
  w.add(klv::ui::ControlKind::String, "?GoesOn", "The posting goes on by itself when the check has ended.")
      .place(8, 22, 208, 10);
  bool ended = false;
  while (w.accept()) {
    if (w.event() == klv::ui::Event::Timer && !ended && Database::damage_finding_within(std::chrono::milliseconds(50))) {
      ended = true;
      w.timer = 0;
      w.post(klv::ui::Event::CloseWindow);
    } else if (w.event() == klv::ui::Event::CloseWindow && !ended) {
      w.cycle();  // the check cannot be left: the posting needs its finding
    }
  }
}

int AwaitTelling(double seconds, const std::string& waiting, const std::function<int(double)>& attempt) {
  constexpr double Silent = 2;
  if (!klv::ui::installed_driver() || seconds <= Silent) return attempt(seconds);
  klv::ui::WaitCursor busy;
  const auto started = std::chrono::steady_clock::now();
  int rc = attempt(Silent);
  if (rc != klv::db::FileLocked) return rc;
  klvdata_lib::ShowWaitingForAnotherStation(waiting, "The posting goes on by itself when that station has finished.",
                                            [&](int ms) {
                                              // Asked again in short turns; the whole wait is no
                                              // longer than the caller allows.
                                              const double left = seconds - std::chrono::duration<double>(
                                                                                std::chrono::steady_clock::now() - started)
                                                                                .count();
                                              rc = attempt(std::clamp(left, 0.0, ms / 1000.0));
                                              return rc != klv::db::FileLocked || left <= 0;
                                            });
  return rc;
}

int BeginPostingWrite(klv::db::Transaction& tx, double seconds, const std::vector<klv::db::File*>* files) {
  return AwaitTelling(seconds, "Waiting for another station that is writing to the company's files.",
                      [&](double s) { return files ? tx.begin(s, *files) : tx.begin_all(s); });
}

int PrePostCheck() {
  t_found_sound = false;
  // The check that the opening started behind it, kept for the opening: a posting does
  // not read the whole file itself, and waits for the check in flight when none has
  // finished yet. One for a company that was made, not opened, is started here. A check
  // that failed for another reason than damage (or was stopped) is made here, as before.
  klv::db::Database::start_damage_check();
  AwaitOpeningCheck();
  const klv::db::Database::DamageFinding found = klv::db::Database::damage_finding(true);
  const bool found_here = found.finished && (found.code == 0 || klv::db::error_is_damage());
  const int damaged = found_here ? found.code : klv::db::Database::quick_check();
  if (damaged == 0) {
    t_found_sound = true;
    return 0;
  }
  klv::ui::message(damaged_message(klvdata::company_folder()), "Backup Data Files",
                   klv::ui::MessageIcon::Exclamation);
  return damaged;
}

std::string DamagedMessage() { return damaged_message(klvdata::company_folder()); }

int PrepareToPost(bool backup_wanted) { return backup_wanted ? PREPOSTBACKUP() : PrePostCheck(); }

int PREPOSTBACKUP() {
  const std::filesystem::path folder = klvdata::company_folder();
  int rc = 0;
  if (folder.empty()) {
    klv::db::set_error(klv::db::FileNotFound);
    rc = klv::db::FileNotFound;
  } else if (const int damaged = PrePostCheck(); damaged != 0) {
    return damaged;
  } else {
    // Past its first seconds the copy says how far it has come (a large company's takes
    // minutes on a busy machine).
    LongWork work("Backup Data Files");
    const auto started = std::chrono::steady_clock::now();
    const std::function<void(const klv::db::BackupProgress&)> told = [&](const klv::db::BackupProgress& p) {
      work.at(p.bytes, p.of, [&] { return BackupWords(p, std::chrono::steady_clock::now() - started); });
    };
    rc = klv::db::backup_generation(folder / "backups", klvdata::PostingBackupStem, klvdata::backup_generations_setting(folder),
                                    nullptr, klv::ui::installed_driver() ? told : nullptr);
  }
  if (rc == 0) return 0;
  // Damage the copy met (arisen since the check): told as the check tells it, with the
  // newest backup to put back. A server's sentence is told whole; anything else after
  // what could not be done.
  if (klv::db::error_is_damage())
    klv::ui::message(damaged_message(folder), "Backup Data Files",
                     klv::ui::MessageIcon::Exclamation);
  else if (const std::string sentence = klv::db::error_sentence(); !sentence.empty())
    klv::ui::message("The data files could not be backed up. " + sentence + " Nothing was posted.", "Backup Data Files",
                     klv::ui::MessageIcon::Exclamation);
  else
    klv::ui::message("The data files could not be backed up. Nothing was posted.|" + klv::db::error(),
                     "Backup Data Files", klv::ui::MessageIcon::Exclamation);
  return rc;
}

}  // namespace klvmisc
