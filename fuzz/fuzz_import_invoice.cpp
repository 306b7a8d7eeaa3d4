// Invoice import files from the fuzzer: any bytes read by the built-in maps (or the generic
// one) in each format and file type, with stand-in lookups, never crash; every error text
// fits its list, every kept line belongs to a kept invoice, and the invoices' line counts
// add up to the lines kept. The first byte picks format, file type and map; a NUL byte
// divides a header file from a detail file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>

#include "klvap/interchange/InvoiceImportRead.hpp"
#include "platform/rt/date.hpp"

namespace {

using namespace klvap::interchange;

class Lenient : public InvoiceLookups {
public:
  bool VendorExists(std::uint32_t v) override { return v % 2 == 0; }
  bool JobExists(std::string_view j) override { return j.size() % 2 == 0; }
  std::optional<std::string> CostCodeAccount(std::string_view, std::string_view c) override {
    if (c.empty() || c[0] == 'x') return std::nullopt;
    return std::string("5000");
  }
  std::optional<std::string> EquipmentAccount(std::string_view e, std::string_view) override {
    if (e.empty() || e[0] == 'x') return std::nullopt;
    return std::string("5100");
  }
  bool AccountExists(std::string_view a) override { return !a.empty() && a[0] != 'x'; }
  bool PostedInvoiceNumberTaken(std::uint32_t, std::string_view n) override { return n == "TAKEN"; }
  std::optional<std::string> UnpostedInvoiceBatch(std::uint32_t, std::string_view n) override {
    return n == "WAITING" ? std::optional<std::string>("7") : std::nullopt;
  }
  std::string ProductName() override { return "Payables"; }
};

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::string_view kMaps[] = {
      "*00V00#00D00U00T00N00J00C00Q00X00S00E00R00P00A00###*00Q00U00A00J00C00E00Y00G00D00",
      "*00V00#00D00U00T00N00Q00X00S00E00P00A00###*00Q00U00A00G00D00",
      "I03V04#10D08X06A08###I03G04A08E05Y04J04C06D20",
  };
  const std::uint8_t pick = data[0];
  InvoiceSourceLayout layout;
  layout.Format = std::string(1, "CTF"[pick % 3]);
  layout.FileType = (pick / 3) % 3;
  layout.Map = FieldMap::Load(Family::Invoice, kMaps[(pick / 9) % 3]);
  layout.HeaderTitleLine = (pick & 0x80) != 0;
  layout.DateFormat = (pick & 0x40) != 0 ? "DDMMYY" : "MM/DD/YYYY";
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t nul = text.find('\0');
  TextLines header(text.substr(0, nul));
  TextLines detail(nul == std::string_view::npos ? std::string_view() : text.substr(nul + 1));
  Lenient lookups;
  const InvoiceReading r = ReadInvoiceFiles(layout, header, &detail, lookups, klv::rt::date(12, 14, 2026));
  check(r.Errors.size() <= MostImportErrors + 1);
  for (const ImportError& e : r.Errors) check(e.Text.size() <= ErrorTextWidth);
  std::map<std::uint32_t, unsigned> lines;
  for (const ImportInvoice& iq : r.Invoices) check(lines.emplace(iq.InvoiceID, 0).second);
  for (const ImportDetail& dq : r.Details) {
    auto it = lines.find(dq.InvoiceID);
    check(it != lines.end());
    ++it->second;
  }
  for (const ImportInvoice& iq : r.Invoices) check(lines[iq.InvoiceID] == iq.DetailCount);
  return 0;
}
