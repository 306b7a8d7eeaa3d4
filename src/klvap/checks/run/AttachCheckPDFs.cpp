// The check and voucher PDF files of a posted run attached to the ledger entries the
// posting wrote (IMAGES rows, the range row and the stored copies in one transaction,
// entries that have their image left alone), the storing window, and the note that lets an
// unattached run be finished by the next check window.
#include "klvap/checks/run/AttachCheckPDFs.hpp"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/checks/run/PrintAPChecks.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"

namespace klvap::checks {

namespace {

namespace fs = std::filesystem;
using namespace klvap::window_names;

struct Attached {
  klv::rt::ULong row = 0;
  std::string file;
};

// Whether an entry already has a check image (a finished attachment of its journal).
bool has_attachment(klv::rt::ULong entry) {
  IMAGES.clear();
  IMG.Type = "GLTrans";
  IMG.NumericID = entry;
  if (IMAGES.set(IMAGES.KeyTypeNumericID, IMAGES.KeyTypeNumericID) != 0) return false;
  return IMAGES.next() == 0 && clip(IMG.Type.str()) == "GLTrans" && IMG.NumericID == entry;
}

// Attaches the files `run_files` to the entries of `journal` whose check number names one.
// The rows, the range row and the stored copies are made in one transaction: a process
// that ends part-way leaves no row, and the next check window attaches the files again.
// The files go once every row naming them was stored and committed. Entries that already
// have their image (an earlier attachment committed) are left as they are.
void attach_run_files(klv::rt::Long journal, const std::set<std::string>& run_files) {
  const klv::abc::BufferGuard keep_glt(GLT);
  const klv::abc::BufferGuard keep_img(IMG);
  const klv::abc::BufferGuard keep_apv(APV);
  if (journal == 0) return;

  // The journal's entries that carry a check number of this run's files.
  struct Entry {
    klv::rt::ULong id, vendor;
    std::string check_no;
  };
  std::vector<Entry> entries;
  GLTRANS.clear();
  GLT.JournalNo = journal;
  if (GLTRANS.set(GLTRANS.KeyJournalNo, GLTRANS.KeyJournalNo) == 0) {
    while (GLTRANS.next() == 0 && GLT.JournalNo.dec().to_int64() == journal) {
      const std::string number = clip(GLT.CheckNo.str());
      if (!number.empty()) entries.push_back({GLT.RecordID, GLT.VendorID, number});
    }
  }
  klv::db::Transaction tx;
  const int opened = tx.begin(5, {&IMAGES});
  if (opened != 0 && opened != klv::db::TransactionActive) {
    klv::ui::message(klv::db::error() + " Attaching check images", "Check Images");
    return;
  }
  std::vector<Attached> attached;
  std::set<std::string> done_before;  // files whose entries have their images already
  std::error_code ec;
  for (const auto& e : entries) {
    const bool voucher = e.check_no.rfind("EFT", 0) == 0;
    const std::string file = CheckPdfFileName(voucher, e.check_no);
    if (file.empty() || !run_files.count(file) || !fs::is_regular_file(file, ec)) continue;
    if (has_attachment(e.id)) {
      done_before.insert(file);
      continue;
    }
    APVENDOR.clear();
    APV.VendorID = e.vendor;
    const std::string vendor_name = APVENDOR.get(APVENDOR.KeyVendorID) == 0 ? clip(APV.VendorName.str()) : "";
    IMAGES.clear();
    IMG.RecordID = 0;
    IMG.Type = "GLTrans";
    IMG.NumericID = e.id;
    IMG.Caption = ((voucher ? "Voucher #" : "Check #") + e.check_no + ", Vendor (" + std::to_string(e.vendor) +
                   ") " + vendor_name)
                      .substr(0, 50);
    IMG.ImageType = "PDF";
    IMG.FileName = file;
    IMG.FileDate = klv::rt::today();
    IMG.FileTime = klv::rt::clock();
    if (IMAGES.add() != 0) {
      klv::ui::message("Error Inserting Images");
      continue;
    }
    attached.push_back({IMG.RecordID, file});
  }
  if (attached.empty()) {
    if (tx.owns() && tx.commit() != 0) return;
    for (const auto& file : done_before) fs::remove(file, ec);
    return;
  }

  // The range row: the request naming the rows just added.
  IMAGES.clear();
  IMG.RecordID = 0;
  IMG.IDRange = std::to_string(attached.front().row) + ":" + std::to_string(attached.back().row);
  if (IMAGES.add() != 0) klv::ui::message("Error Inserting Images");

  // Each of this run's rows stored; rows of other users inside the range are not ours.
  std::map<std::string, bool> stored;  // file -> every row naming it stored
  for (const auto& a : attached) {
    IMAGES.clear();
    IMG.RecordID = a.row;
    const bool ok = IMAGES.get(IMAGES.KeyRecordID) == 0 && klvmisc::STOREIMAGEFILE();
    auto [it, fresh] = stored.emplace(a.file, ok);
    if (!fresh) it->second = it->second && ok;
  }
  if (tx.owns() && tx.commit() != 0) {
    klv::ui::message(klv::db::error() + " Attaching check images", "Check Images");
    return;  // nothing attached: the files stay for the next check window
  }
  bool all = true;
  for (const auto& [file, ok] : stored) {
    if (ok) fs::remove(file, ec);
    all = all && ok;
  }
  for (const auto& file : done_before) fs::remove(file, ec);
  if (all) {
    fs::remove(fs::path(RunPdfFolder()) / "Checks.pdf", ec);
    fs::remove(fs::path(RunPdfFolder()) / "Vouchers.pdf", ec);
  }
}

// The run just posted: its journal is the company's latest, its files CheckPdfQueue's.
void attach_run_files() {
  const klv::abc::BufferGuard keep_sys(SYS);
  SYSTEMS.clear();
  if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) return;
  std::set<std::string> run_files;
  for (const auto& row : CheckPdfQueue) run_files.insert(clip(row.CMQFileName.str()));
  attach_run_files(SYS.LastJournalNo, run_files);
}

// A safe piece of a file name: letters and digits of a user or company id.
std::string name_piece(std::string_view s) {
  std::string out;
  for (char c : s)
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  return out.empty() ? std::string("_") : out;
}

struct StoringWindow : klv::ui::WindowController {
  klv::ui::Window w{"Storing Check Images ..."};

  Level Init() override {
    if (auto l = WindowController::Init(); l != Level::Benign) return l;
    ProcedureName = "AttachCheckPDFs";
    w.help = "html/AP_Print_Post_Checks.htm";
    window = &w;
    Open();
    return Level::Benign;
  }

  Level TakeWindowEvent() override {
    if (w.event() == Event::OpenWindow) {
      {
        const klv::ui::WaitCursor wait;
        attach_run_files();
      }
      w.post(Event::CloseWindow);
    }
    return WindowController::TakeWindowEvent();
  }
};

}  // namespace

void AttachCheckPDFs() {
  StoringWindow win;
  win.Run();
}

std::string UnattachedRunNotePath() {
  return (fs::path(RunPdfFolder()) / ("Unattached check files " + name_piece(clip(COMPANYID.str())) + " " +
                                      name_piece(clip(USERID.str())) + ".txt"))
      .string();
}

void NoteUnattachedRun(klv::rt::Long payment_id) {
  std::ofstream out(UnattachedRunNotePath(), std::ios::trunc);
  out << "pid " << ::getpid() << "\n";
  out << "station " << klv::db::station_name() << "\n";
  out << "payment " << payment_id << "\n";
  for (const auto& row : CheckPdfQueue) out << "file " << clip(row.CMQFileName.str()) << "\n";
}

void ForgetUnattachedRun() {
  std::error_code ec;
  fs::remove(UnattachedRunNotePath(), ec);
}

bool FinishUnattachedRun() {
  const std::string path = UnattachedRunNotePath();
  std::ifstream in(path);
  if (!in) return true;
  long long pid = 0;
  klv::rt::Long payment = 0;
  std::string line, station;
  std::set<std::string> files;
  // "<folder>/" and "<folder>/<file>" have the same parent.
  const fs::path folder = fs::path(RunPdfFolder()).lexically_normal().parent_path();
  while (std::getline(in, line)) {
    const auto blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string key = line.substr(0, blank), value = line.substr(blank + 1);
    if (key == "pid") pid = std::atoll(value.c_str());
    if (key == "station") station = value;
    if (key == "payment") payment = static_cast<klv::rt::Long>(std::atoll(value.c_str()));
    // Only a file of the run folder itself, whatever the note says.
    if (key == "file" && fs::path(value).lexically_normal().parent_path() == folder) files.insert(value);
  }
  in.close();
  // A run of a process still going on this station is not finished yet.
  if (pid > 0 && pid != ::getpid() && station == klv::db::station_name() && ::kill(static_cast<pid_t>(pid), 0) == 0)
    return false;
  // The run's posting is committed when its payment is posted: the journal is its own.
  klv::rt::Long journal = 0;
  {
    const klv::abc::BufferGuard keep(APIP);
    APINVPMT.clear();
    APIP.RecordID = payment;
    if (payment != 0 && APINVPMT.get(APINVPMT.KeyRecordID) == 0 && APIP.Posted == 1) journal = APIP.PostedJournalNo;
  }
  if (journal != 0 && !files.empty()) {
    const klv::ui::WaitCursor wait;
    attach_run_files(journal, files);
  }
  ForgetUnattachedRun();
  return true;
}

}  // namespace klvap::checks
