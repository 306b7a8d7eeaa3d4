// The purchase order import's preview and import on the source in the JCLIMITS buffer: its
// layout, its files read and checked, the messages listed for the user to proceed or cancel,
// and the writing of what was kept.
#include "klvap/interchange/POImportRun.hpp"

#include <filesystem>
#include <type_traits>

#include "klvap/interchange/ImportLists.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/date.hpp"

namespace klvap::interchange {

using namespace klvdata;

namespace {

// The order lines are imported into: the one in the buffer (the order form's, with what
// was typed on it; a new order is not on file yet), else the one on file.
LineImportOrder OrderOf(klv::rt::Long poid) {
  if (poid != 0 && POM.POID == poid) return {static_cast<std::uint32_t>(POM.VendorID), klv::rt::clip(POM.DefaultJob.view())};
  const klv::abc::BufferGuard keep(POM);
  POMASTER.clear();
  POM.POID = poid;
  if (poid == 0 || POMASTER.get(POMASTER.KeyPOID) != 0) return {};
  return {static_cast<std::uint32_t>(POM.VendorID), klv::rt::clip(POM.DefaultJob.view())};
}

void FillErrQuePO(const POReading& reading) {
  auto& q = ErrQuePO();
  q.free();
  for (const POImportError& e : reading.Errors) {
    q.buf.EQRecord = static_cast<std::remove_cvref_t<decltype(q.buf.EQRecord)>>(e.Line);
    q.buf.EQDescription = e.Text;
    q.add();
  }
}

}  // namespace

POSourceLayout POSourceOfBuffer(bool line_import) {
  POSourceLayout l;
  const std::string format = klv::rt::clip(JCL.PrintOrder.view());
  l.Format = format.empty() ? std::string(CommaDelimited) : format;
  l.FileType = JCL.Skip;
  l.HeaderTitleLine = JCL.TypeB != 0;
  l.DetailTitleLine = JCL.TypeL != 0;
  l.DateFormat = klv::rt::clip(JCL.JobTo.view());
  l.Map = FieldMap::Load(Family::PurchaseOrder, JCL.FieldMap.view());
  l.LineImport = line_import;
  return l;
}

POReading PreviewPurchaseOrders(bool line_import, klv::rt::Long poid) {
  const POSourceLayout layout = POSourceOfBuffer(line_import);
  CompanyPOLookups lookups;
  POImportCheck check(lookups, line_import ? OrderOf(poid) : LineImportOrder{});
  POFileLines header(ImportFilePath(JCL.NameFrom.view()));
  POReading r;
  const std::filesystem::path detail_name = ImportFilePath(JCL.NameTo.view());
  if (!line_import && layout.FileType == TwoSeparateFiles && !detail_name.empty()) {
    POFileLines detail(detail_name);
    r = ReadPurchaseOrderFiles(layout, header, &detail, check, klv::rt::today());
  } else {
    r = ReadPurchaseOrderFiles(layout, header, nullptr, check, klv::rt::today());
  }
  if (!line_import && !r.Stopped) CheckImportedOrders(r, lookups, check.LinkedByNumber());
  FillErrQuePO(r);
  if (!r.Errors.empty()) {
    ErrQuePOProceed = 1;
    BrowseErrQuePO();
    if (ErrQuePOProceed == 0 || r.Stopped) {
      r.Orders.clear();
      r.Details.clear();
    }
  }
  return r;
}

std::string ImportPreviewed(const POReading& preview, bool line_import, int file_type, klv::rt::Long poid,
                            std::vector<std::string>* refused) {
  if (line_import) return WriteImportedLines(preview, poid, 5);
  return WriteImportedOrders(preview, file_type, 5, nullptr, refused);
}

std::string RefusedOrdersText(const std::vector<std::string>& refused) {
  constexpr std::size_t kShown = 10;
  const std::size_t n = refused.size();
  std::string text = std::to_string(n) + (n == 1 ? " purchase order was" : " purchase orders were") +
                     " not imported: another station entered or imported the number meanwhile.";
  for (std::size_t k = 0; k < n && k < kShown; ++k) text += "|" + refused[k];
  if (n > kShown) text += "|... and " + std::to_string(n - kShown) + " more.";
  return text;
}

}  // namespace klvap::interchange
