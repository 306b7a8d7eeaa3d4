// Purchase order import files from the fuzzer: any text read by the built-in source and by a
// fixed-position map, in each format and file type (the first byte picks them), never
// crashes, lists only messages of at most 50 characters on lines of the file, keeps no value
// wider than its field, and keeps no line of an order it dropped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "klvap/interchange/ImportSources.hpp"
#include "klvap/interchange/POImportRead.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace klvap::interchange;
  if (size == 0) return 0;
  const unsigned pick = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  static const std::string builtin =
      "R100VI00PB00PD00PN00D100D200D300D400PT00TR00TA00PA00SN00S100S200SY00SS00SZ00SO00VA00SI00FO00TM00"
      "####R200TF00TX00II00DE00QO00UP00UN00AM00DT00AC00JB00CC00EQ00CT00D100D200D300";
  POSourceLayout l;
  l.Format = pick % 3 == 0 ? "C" : pick % 3 == 1 ? "T" : "F";
  l.FileType = static_cast<int>((pick / 3) % 3);
  l.LineImport = (pick / 9) % 4 == 1;
  l.HeaderTitleLine = (pick & 0x40) != 0;
  l.DetailTitleLine = (pick & 0x80) != 0;
  l.Map = FieldMap::Load(Family::PurchaseOrder,
                         l.Format == "F" ? "PO05VI06PN08PA12de20tx30####PO05DN08TF01TX40QO09AM10DT02AC06" : builtin);
  // The detail file of a two-file source is the same text read again.
  POTextLines header(text), detail(text);
  POImportChecks keep_all;
  const POReading r = ReadPurchaseOrderFiles(l, header, &detail, keep_all, 4);
  std::set<std::uint32_t> orders;
  for (const POImportRow& o : r.Orders) {
    if (o.PONumber.size() > 15 || o.Text.size() > 1000 || o.ShipToState.size() > 2 || o.DetailDescription.size() > 60)
      std::abort();
    orders.insert(o.POID);
  }
  for (const PODetailRow& d : r.Details) {
    if (d.PONumber.size() > 20 || d.Text.size() > 1000 || d.Description.size() > 60) std::abort();
    if (l.FileType == OneFileHeaderDetail && d.POID != 0 && !orders.contains(d.POID)) std::abort();
  }
  for (const POImportError& e : r.Errors)
    if (e.Text.empty() || e.Text.size() > POErrorTextWidth || e.Line < 0) std::abort();
  if (r.Stopped && (!r.Orders.empty() || !r.Details.empty())) std::abort();
  return 0;
}
