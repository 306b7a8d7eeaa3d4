// The process-wide vendor list behind the vendor drop lists: loaded in name order under the
// user's active and inactive filter (kept in the ini file), and the green of an inactive
// vendor declared on a queue list.
#include "klvap/vendors/VendorQueue.hpp"

#include <string>

#include "klvdata/company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

klv::rt::Queue<VendorRow> VendorQueue;

namespace {

std::string KelvoraIni() { return klvdata::ini_file(klvdata::SuiteIniName); }

klv::rt::Byte DigitAt(const std::string& s, std::size_t i) {
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return 0;
  return static_cast<klv::rt::Byte>(s[i] - '0');
}

}  // namespace

void ReadVendorFilter(klv::rt::Byte& showActive, klv::rt::Byte& showInactive) {
  const std::string value =
      klv::rt::getini("Brintacor Kelvora", "APVendors", "", KelvoraIni()).substr(0, 32);
  if (klv::rt::clip(value).empty()) {
    showActive = 1;
    showInactive = 1;
    return;
  }
  showActive = DigitAt(value, 0);
  showInactive = DigitAt(value, 1);
}

void WriteVendorFilter(klv::rt::Byte showActive, klv::rt::Byte showInactive) {
  const std::string value = std::to_string(showActive % 10) + std::to_string(showInactive % 10);
  klv::rt::putini("Brintacor Kelvora", "APVendors", value, KelvoraIni());
}

klv::abc::CellColours VendorColours(const VendorRow& row) {
  klv::abc::CellColours c;
  if (row.VQActive == 0) {
    c.normal_fg = InactiveVendorForeground;
    c.selected_fg = InactiveVendorSelected;
  }
  return c;
}

void DeclareVendorColours(klv::abc::QueueList<VendorRow>& list) {
  list.SetRowColours([](const VendorRow& row, long) { return VendorColours(row); });
}

namespace {

// The vendors `view` reads, those of the states shown, then the blank row the list ends with.
void FillVendorQueue(klv::db::View& view, bool showActive, bool showInactive) {
  using namespace klvdata;
  if (view.open() == 0) {
    while (view.next() == 0) {
      if (APV.Active && !showActive) continue;
      if (!APV.Active && !showInactive) continue;
      VendorQueue.clear();
      VendorQueue.buf.VQVendorName = APV.VendorName;
      VendorQueue.buf.VQVendorID = APV.VendorID;
      VendorQueue.buf.VQActive = APV.Active ? 1 : 0;
      VendorQueue.add();
    }
  }
  VendorQueue.clear();
  VendorQueue.add();
}

}  // namespace

void LoadVendorQueue() {
  using namespace klvdata;
  klv::rt::Byte showActive = 1, showInactive = 1;
  ReadVendorFilter(showActive, showInactive);
  if (VendorQueue.records() > 0) return;
  klv::ui::WaitCursor busy;
  klv::db::View view(APVENDOR);
  view.order(APVENDOR.KeyVendorName);
  FillVendorQueue(view, showActive != 0, showInactive != 0);
}

void RebuildVendorQueue() {
  using namespace klvdata;
  klv::ui::WaitCursor busy;
  VendorQueue.free();
  klv::db::View view(APVENDOR);
  view.project(APVENDOR, {"VendorName", "VendorID", "Active"});
  view.order(APVENDOR.KeyVendorName);
  FillVendorQueue(view, true, true);
}

}  // namespace klvap
