// Import sources in the JCLIMITS record buffer: their field maps read and written there,
// and the built-in source of each family.
#include "klvap/interchange/ImportSources.hpp"

#include "klvap/interchange/ImportText.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"

namespace klvap::interchange {

namespace {

constexpr std::string_view kInvoiceMap =
    "*00V00#00D00U00T00N00J00C00Q00X00S00E00R00P00A00###*00Q00U00A00J00C00E00Y00G00D00";
constexpr std::string_view kInvoiceMapGeneric = "*00V00#00D00U00T00N00Q00X00S00E00P00A00###*00Q00U00A00G00D00";
constexpr std::string_view kPurchaseOrderMap =
    "R100VI00PB00PD00PN00D100D200D300D400PT00TR00TA00PA00SN00S100S200SY00SS00SZ00SO00VA00SI00FO00TM00"
    "####R200TF00TX00II00DE00QO00UP00UN00AM00DT00AC00JB00CC00EQ00CT00D100D200D300";


}  // namespace

void LoadFieldMap(Family family, ColumnList& header, ColumnList& detail) {
  FieldMap m = FieldMap::Load(family, klvdata::JCL.FieldMap.str());
  header = std::move(m.header);
  detail = std::move(m.detail);
}

void SaveFieldMap(Family family, const ColumnList& header, const ColumnList& detail) {
  klvdata::JCL.FieldMap = FieldMap{family, header, detail}.Save();
}

std::string BuiltInTitle(Family family) {
  std::string title;
  if (klvdata::GENERIC != 0)
    title = std::string(family == Family::Invoice ? "*Invoices from " : "*Purchase Orders Exported from ") +
            klv::rt::clip(klvdata::GNAME.str());
  else
    title = family == Family::Invoice ? "*Invoices Exported from Kelvora" : "*Purchase Orders Exported from Kelvora";
  if (title.size() > 40) title.resize(40);
  return title;
}

std::string BuiltInMap(Family family) {
  if (family == Family::PurchaseOrder) return std::string(kPurchaseOrderMap);
  return std::string(klvdata::GENERIC != 0 ? kInvoiceMapGeneric : kInvoiceMap);
}

bool IsBuiltInTitle(Family family, std::string_view title) {
  title = ClipView(title);
  const std::string_view kelvora =
      family == Family::Invoice ? "*Invoices Exported from Kelvora" : "*Purchase Orders Exported from Kelvora";
  std::string product = std::string(family == Family::Invoice ? "*Invoices from " : "*Purchase Orders Exported from ") +
                        klv::rt::clip(klvdata::GNAME.str());
  if (product.size() > 40) product.resize(40);
  return title == kelvora || title == ClipView(product);
}

std::filesystem::path ImportFilePath(std::string_view name) {
  std::filesystem::path p{std::string(ClipView(name))};
  if (p.empty() || p.is_absolute()) return p;
  return std::filesystem::path(klv::rt::clip(klvdata::DATAPATH.str())) / p;
}

std::string ImportPickerStart(std::string_view name) {
  const std::filesystem::path named = ImportFilePath(name);
  if (!named.empty()) return named.string();
  const std::string company = klv::rt::clip(klvdata::DATAPATH.str());
  return company.empty() ? company : (std::filesystem::path(company) / "").string();
}

std::string EnsureBuiltInSource(Family family, bool* created) {
  using klvdata::JCL;
  using klvdata::JCLIMITS;
  if (created != nullptr) *created = false;
  const std::string kind(SourceKind(family));
  JCLIMITS.clear();
  JCL.Report = kind;
  if (JCLIMITS.set(JCLIMITS.KeyReport, JCLIMITS.KeyReport) == 0)
    while (JCLIMITS.next() == 0 && ClipView(JCL.Report.str()) == kind)
      if (IsBuiltInTitle(family, JCL.ReportTitle.str())) return {};

  JCLIMITS.clear();
  std::string error;
  if (JCLIMITS.prime_number(JCLIMITS.KeyLimitID) != 0) error = JCLIMITS.error() + " Auto Incrementing JCLimits";
  JCL.UserID = klvdata::USERID.str();
  JCL.ModifyDate = klv::rt::today();
  JCL.Report = kind;
  JCL.ReportTitle = BuiltInTitle(family);
  JCL.FieldMap = BuiltInMap(family);
  JCL.Skip = OneFileHeaderDetail;
  JCL.PrintOrder = std::string(CommaDelimited);
  JCL.JobTo = "MM/DD/YYYY";
  JCL.ChangeOrderDetail = 0;
  JCL.Orientation = "P";
  if (JCLIMITS.add() != 0) {
    if (!error.empty()) error += "\n";
    error += JCLIMITS.error() + " Inserting JCLimits";
    return error;
  }
  if (created != nullptr) *created = true;
  return error;
}

}  // namespace klvap::interchange
