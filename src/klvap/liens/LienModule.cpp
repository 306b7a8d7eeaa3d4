// The lien waiver procedures' shared rules: the module's values, a waiver's status from its
// two dates, the company's lien waiver settings, the form style and file of each waiver
// type, the current run cleared (but for the waivers a run at another station still
// prints), the payer block, this station's print queue rebuilt in one
// transaction, the leftovers of designed-form samples whose program ended, and the printing
// of the chosen types.
#include "klvap/liens/LienModule.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "klvap/linked.hpp"
#include "klvap/shared/CheckRunLock.hpp"
#include "klvap/shared/HeldPrintRows.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APLIENP.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/process_lock.hpp"
#include "platform/db/transaction.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

using namespace klvdata;

namespace {

// The queue rows (APLIENP) each program queued, held by it under the company: one station's
// queue is its own although another station is signed in as the same user.
HeldPrintRows QueueHolds() { return HeldPrintRows("_lien print queue rows", "lien print queue of"); }

LienModuleValues& values() {
  static LienModuleValues v;
  return v;
}
}  // namespace

LienModuleValues& LienModule() { return values(); }
void ClearLienModule() { values() = LienModuleValues{}; }

LienStatus StatusOf(klv::rt::Long dateSent, klv::rt::Long dateSigned) {
  if (dateSigned > 0) return LienStatus::Received;
  return dateSent > 0 ? LienStatus::Sent : LienStatus::NotSent;
}

const char* StatusText(LienStatus status) {
  switch (status) {
    case LienStatus::Received: return "Signed waiver received";
    case LienStatus::Sent: return "Waiver sent";
    default: return "Not yet sent";
  }
}

const char* CodeOf(LienType type) {
  static constexpr const char* kCodes[] = {"CP", "CF", "UP", "UF"};
  return kCodes[static_cast<int>(type)];
}

bool ReadLienSettings(bool create) {
  APLIMITS.clear();
  APL.Report = "Lien Waivers";
  if (APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0 &&
      APL.Report.clipped() == "Lien Waivers")
    return true;
  if (!create) {
    APLIMITS.clear();
    return false;
  }
  APLIMITS.clear();
  APL.Report = "Lien Waivers";
  APL.PayStatusOpen = 1;
  APL.PayStatusReady = 1;
  APL.PayStatusPaid = 1;
  APL.PayStatusAsOf = 1;
  if (APLIMITS.add() != 0) {
    klv::ui::message(klv::db::error() + " Inserting APLimits");
    return false;
  }
  return true;
}

int FormStyle(LienType type) {
  switch (type) {
    case LienType::CP: return APL.PayStatusOpen;
    case LienType::UP: return APL.PayStatusReady;
    case LienType::CF: return APL.PayStatusPaid;
    default: return APL.PayStatusAsOf;
  }
}

std::string FormFile(LienType type) {
  switch (type) {
    case LienType::CP: return APL.LienCPFilename.clipped();
    case LienType::UP: return APL.LienUPFilename.clipped();
    case LienType::CF: return APL.LienCFFilename.clipped();
    default: return APL.LienUFFilename.clipped();
  }
}

void CopyPayerBlock() {
  SYSTEMS.clear();
  if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) SYSTEMS.clear();
  LienModuleValues& m = values();
  m.CompanyName = SYS.CompanyName.clipped();
  m.CompanyAddress1 = SYS.Address1.clipped();
  m.CompanyAddress2 = SYS.Address2.clipped();
  m.CompanyCity = SYS.City.clipped().substr(0, 20);
  m.CompanyState = SYS.State.clipped();
  m.CompanyZip = SYS.Zip.clipped();
  m.CompanyPhone = SYS.Phone.clipped();
}

std::string LienSampleLock(klv::rt::ULong id) {
  return "lien waiver sample " + std::to_string(id) + " of " + COMPANYID.clipped();
}

bool IsLienSample(const APLIEN_Record& w) {
  return w.CheckNumber.clipped() == kLienSampleCheck && w.CurrentRun == 0 &&
         klv::rt::Dec(w.Amount) == klv::rt::Dec::from_parts(9999999, 2);
}

void SettleEndedLienSamples() {
  std::vector<klv::rt::ULong> ended;
  bool running = false;
  for (const auto& w : klv::db::rows(APLIEN, APLIEN.KeyCheck, std::string(kLienSampleCheck))) {
    if (!IsLienSample(w)) continue;
    if (klv::db::process_lock_held(LienSampleLock(w.RecordID))) running = true;
    else ended.push_back(w.RecordID);
  }
  for (const klv::rt::ULong id : ended) {
    APLIEN.clear();
    APLW.RecordID = id;
    if (APLIEN.get(APLIEN.KeyRecordID) == 0 && APLIEN.remove() != 0)
      klv::ui::message(klv::db::error() + " Deleting APLien");
  }
  // A sample that runs may have parked them: its own end puts them back.
  if (running) return;
  std::vector<klv::rt::ULong> parked;
  for (const auto& w : klv::db::rows(APLIEN, APLIEN.KeyPrint, klv::rt::Byte{99})) parked.push_back(w.RecordID);
  RemarkWaivers(parked, 99, 1);
}

void RemarkWaivers(const std::vector<klv::rt::ULong>& ids, klv::rt::Byte from, klv::rt::Byte to) {
  for (const klv::rt::ULong id : ids) {
    APLIEN.clear();
    APLW.RecordID = id;
    if (APLIEN.get(APLIEN.KeyRecordID) != 0 || APLW.Print != from) continue;
    APLW.Print = to;
    if (APLIEN.put() != 0) klv::ui::message(klv::db::error() + " Saving APLien");
  }
}

long BuildLienPrintQueue(int run) {
  klv::ui::set_cursor(klv::ui::Cursor::Wait);
  // In one transaction when it can be had within 5 seconds; else the same writes without.
  // Left by an exception, the transaction rolls back.
  klv::db::Transaction transaction;
  (void)transaction.begin(5, {&APLIEN, &APLIENP});
  SettleEndedLienSamples();
  CopyPayerBlock();
  const std::string user = USERID.clipped();
  // This program's queue of the user goes as a whole, with the rows of the user that no
  // program holds (a queue of before the rows were held) and every queue a program that
  // ended left (a station killed or lost before it printed). The queue of another program
  // that still runs stays, whichever user it is: that station prints its own, even signed
  // in as this user.
  HeldPrintRows holds = QueueHolds();
  holds.Start();
  std::vector<klv::rt::Long> gone;
  APLIENP.clear();
  if (APLIENP.set(APLIENP.KeyRowNumber) == 0)
    while (APLIENP.next() == 0)
      if (holds.Removes(APLP.RowNumber, APLP.UserID.clipped() == user)) gone.push_back(APLP.RowNumber);
  for (const klv::rt::Long row : gone) {
    APLIENP.clear();
    APLP.RowNumber = row;
    if (APLIENP.get(APLIENP.KeyRowNumber) == 0) (void)APLIENP.remove();
  }
  holds.LetGo(gone);
  // The waivers chosen, read from the tags, in the order of their ids.
  std::vector<klv::rt::ULong> chosen;
  for (const TagRow& tag : TAGQUE) {
    APLIEN.clear();
    APLW.RecordID = static_cast<klv::rt::ULong>(tag.TAGID);
    if (APLIEN.get(APLIEN.KeyRecordID) != 0) continue;
    if (run >= 0 && APLW.CurrentRun != run) continue;
    chosen.push_back(APLW.RecordID);
  }
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  // The marks settled: 1 on the waivers chosen, 0 on every other waiver marked 1. A waiver
  // a designed form's sample parked at 99 (at another station, or left by a sample whose
  // program ended, settled above) is the sample's, not this queue's.
  std::vector<klv::rt::ULong> marked;
  for (const auto& w : klv::db::rows(APLIEN, APLIEN.KeyPrint, klv::rt::Byte{1}))
    if (!std::binary_search(chosen.begin(), chosen.end(), w.RecordID)) marked.push_back(w.RecordID);
  RemarkWaivers(marked, 1, 0);
  long queued = 0;
  std::vector<klv::rt::Long> rows;
  for (const klv::rt::ULong id : chosen) {
    APLIEN.clear();
    APLW.RecordID = id;
    if (APLIEN.get(APLIEN.KeyRecordID) != 0) continue;
    if (APLW.Print != 1) {
      APLW.Print = 1;
      if (APLIEN.put() != 0) klv::ui::message(klv::db::error() + " Saving APLien");
    }
    APLIENP.clear();
    APLP.LienRecordID = id;
    APLP.UserID = user;
    if (APLIENP.add() == 0) {
      ++queued;
      rows.push_back(APLP.RowNumber);
    }
  }
  holds.Hold(rows);
  if (transaction.owns()) (void)transaction.commit();
  klv::ui::set_cursor(klv::ui::Cursor::Normal);
  return queued;
}

std::vector<klv::rt::Long> QueueRowsOfOtherStations() { return QueueHolds().OfOtherPrograms(); }

std::pair<std::string, std::string> SplitFormPath(std::string_view path) {
  const std::size_t at = path.find_last_of("\\/");
  if (at == std::string_view::npos) return {std::string(), std::string(path)};
  return {std::string(path.substr(0, at + 1)), std::string(path.substr(at + 1))};
}

bool FormFileExists(std::string_view stored) {
  std::string path(stored);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty()) return false;
  std::filesystem::path p(path);
  if (p.is_relative()) p = klvdata::company_folder() / p;
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

bool UseFormFile(const std::string& file) {
  if (!FormFileExists(file)) {
    klv::ui::message("FormMaker filename: " + file + " does not exist.");
    return false;
  }
  const auto [folder, name] = SplitFormPath(file);
  values().FormFileName = name;
  values().FormSearchPath = folder;
  return true;
}

bool PointDesignerAt(std::string_view stored) {
  const std::string file = klv::rt::clip(std::string(stored));
  if (!file.empty() && !FormFileExists(file)) {
    klv::ui::message("FormMaker filename: " + file + " does not exist.");
    return false;
  }
  const auto [folder, name] = SplitFormPath(file);
  if (name.size() > klv::report::FRB::FILENAME_SIZE || folder.size() > klv::report::FRB::SEARCHPATH_SIZE) {
    klv::ui::message("FormMaker filename: " + file + " is too long.");
    return false;
  }
  klv::report::FRB::REPORTSEARCHPATH = folder;
  klv::report::FRB::REPORTFILENAME = name;
  klv::report::FRB::REPORTEDITACTION = 1;
  return true;
}

void PrintLienTypes(unsigned types, int run, const std::array<LienType, 4>& order) {
  LienModuleValues& m = values();
  std::string codes;
  bool builtIn = false;
  for (const LienType t : kLienTypes) {
    if (!(types & (1u << static_cast<int>(t)))) continue;
    codes += CodeOf(t);
    if (FormStyle(t) < 3) builtIn = true;
  }
  m.LienTypes = codes;
  DECIMALVARIABLE = run;
  if (builtIn) {
    OpenLinked("PrintAPLienRelease", "The printing of the built-in lien waiver forms");
    // The run walks the whole settings file: the buffer may hold another row now.
    ReadLienSettings(false);
  }
  for (const LienType t : order) {
    if (!(types & (1u << static_cast<int>(t))) || FormStyle(t) != 3) continue;
    // Settings may have been read again by the built-in run: read them for each type.
    const std::string file = FormFile(t);
    BuildLienPrintQueue(run);
    if (!UseFormFile(file)) continue;
    const auto [folder, name] = SplitFormPath(file);
    // The run time's globals: a path longer than they hold is refused, never cut.
    if (name.size() > klv::report::FRB::FILENAME_SIZE || folder.size() > klv::report::FRB::SEARCHPATH_SIZE) {
      klv::ui::message("FormMaker filename: " + file + " is too long.");
      continue;
    }
    klv::report::FRB::REPORTFILENAME = name;
    klv::report::FRB::REPORTSEARCHPATH = folder;
    klv::report::FRB::REPORTEDITACTION = 0;
    OpenLinked("PrintAPLienReleaseFM", "The user-designed lien waiver form");
  }
  if (GLO::PrintPreview == 0) GLO::PrintPreview = 1;
}

}  // namespace klvap
