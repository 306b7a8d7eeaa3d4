#include "klvap/checks/run/AttachCheckPDFs.hpp"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/checks/run/PrintAPChecks.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window_manager.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"

namespace klvap::checks {

namespace {

namespace fs = std::filesystem;
using namespace klvdata;
using klv::rt::clip;
using klv::ui::Event;
using klv::ui::Level;

struct Attached {
  klv::rt::ULong row = 0;
  std::string file;
};

void attach_run_files() {
  const klv::abc::BufferGuard keep_sys(SYS);
  const klv::abc::BufferGuard keep_glt(GLT);
  const klv::abc::BufferGuard keep_img(IMG);
  const klv::abc::BufferGuard keep_apv(APV);
  SYSTEMS.clear();
  if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) return;
  const klv::rt::Long journal = SYS.LastJournalNo;
  if (journal == 0) return;
  std::set<std::string> run_files;
  for (const auto& row : CheckPdfQueue) run_files.insert(clip(row.CMQFileName.str()));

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
  std::vector<Attached> attached;
  std::error_code ec;
  for (const auto& e : entries) {
    const bool voucher = e.check_no.rfind("EFT", 0) == 0;
    const std::string file = CheckPdfFileName(voucher, e.check_no);
    if (file.empty() || !run_files.count(file) || !fs::is_regular_file(file, ec)) continue;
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
  if (attached.empty()) return;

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
  bool all = true;
  for (const auto& [file, ok] : stored) {
    if (ok) fs::remove(file, ec);
    all = all && ok;
  }
  if (all) {
    fs::remove(fs::path(RunPdfFolder()) / "Checks.pdf", ec);
    fs::remove(fs::path(RunPdfFolder()) / "Vouchers.pdf", ec);
  }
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

}  // namespace klvap::checks
