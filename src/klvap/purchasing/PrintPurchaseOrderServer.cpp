// The one entry for printing purchase orders: what DECIMALVARIABLE asks for (one order, a
// batch, a blank or a sample) made into print rows and printed on the company's layout,
// built in or user-designed.
#include "klvap/purchasing/PrintPurchaseOrderServer.hpp"

#include "klvap/purchasing/CreatePOPrint.hpp"
#include "klvap/purchasing/PrintPurchaseOrder.hpp"
#include "klvap/purchasing/PrintPurchaseOrderStandard.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

namespace purchasing {

LayoutPath SplitLayoutPath(const std::string& path) {
  const std::string clipped = klv::rt::clip(path);
  const auto cut = clipped.find_last_of("\\/");
  if (cut == std::string::npos) return {"", clipped};
  return {clipped.substr(0, cut + 1), clipped.substr(cut + 1)};
}

}  // namespace purchasing

using namespace klvdata;
using namespace klvap::purchasing;
using klv::rt::clip;

void PrintPurchaseOrderServer() {
  for (auto* f : {static_cast<klv::db::File*>(&SYSTEMS), static_cast<klv::db::File*>(&USERFILE)}) {
    auto& manager = klv::abc::access(*f);
    if (manager.TryOpen() == klv::abc::Level::Benign) manager.Close();
    else klv::ui::message(klv::db::error() + (f == &SYSTEMS ? " Accessing Systems" : " Accessing UserFile"));
  }
  SYSTEMS.clear();
  if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) SYSTEMS.clear();
  PDFFILENAME = klv::report::join_path(PDFPATH.clipped(), "Purchase Order.pdf");
  EMAILME = 0;
  PdfRequested = 0;
  std::string message = "Please see attached Purchase Order.";
  {
    const klv::abc::BufferGuard keep(USR);
    USERFILE.clear();
    USR.UserID = USERID;
    if (USERFILE.get(USERFILE.KeyUserID) == 0 && !USR.EmailSignature.blank())
      message += "\r\r" + clip(USR.EmailSignature);
  }
  purchasing::MOD::SignatureBlock = message;
  if (clip(SYS.POForm) == "FormMaker") {
    const auto layout = SplitLayoutPath(SYS.POFormFile.str());
    // The run time's globals: a path longer than they hold is refused, never cut (a cut
    // name would run another layout, or none).
    if (layout.file.size() > klv::report::FRB::FILENAME_SIZE ||
        layout.folder.size() > klv::report::FRB::SEARCHPATH_SIZE) {
      klv::ui::message("FormMaker filename: " + clip(SYS.POFormFile) + " is too long.");
      GLOBALRESPONSE = 2;
      return;
    }
    klv::report::FRB::REPORTSEARCHPATH = layout.folder;
    klv::report::FRB::REPORTFILENAME = layout.file;
    klv::report::FRB::REPORTEDITACTION = 0;
    CreatePOPrint();
    PrintPurchaseOrder();
    return;
  }
  CreatePOPrint();
  PrintPurchaseOrderStandard();
}

}  // namespace klvap
