// The check form's field dictionary built from its tables (captions by rule, with the
// exceptions listed here), the binding of every listed name to its variable, and the parse
// of a dictionary text back into entries for the tests and the designer.
#include "klvap/checks/CheckDictionary.hpp"

#include <cstdlib>
#include <map>

#include "klvap/checks/CheckDictionaryData.hpp"
#include "klvap/checks/CheckModule.hpp"
#include "klvap/pdf/DesignedFormHost.hpp"
#include "platform/db/file.hpp"
#include "platform/report/dictionary.hpp"
#include "platform/rt/expr.hpp"

namespace klvap::checks {

namespace {

using dictionary_data::FieldRow;

// Captions of the check form's dictionary that the rule does not give.
const std::map<std::string, std::string>& dictionary_caption_exceptions() {
  // Built on the first call and kept for the rest of the run, so the loop and the user-field
  // additions below are done once.
  static const std::map<std::string, std::string> m = [] {
    std::map<std::string, std::string> e = {
        {"APCP:CheckNumber", "Check No"},
        {"APCP:CheckDate", "Paid Date"},
        {"JCC:ChangeOrders", "Change Order Total"},
        {"APV:DBA", "Vendor is an individual Doing Business As a company name"},
        {"APV:WarnInvoice", "Warn when Invoice Date exceeds Expiration Date"},
        {"APV:WarnAdvance", "Warn 30 Days in Advance of Expiration"},
        {"JCH:Closed", "Job is Closed"},
        {"JCH:DefaultAIARetainage", "Default AIA Retainage"},
        {"StubContinued", "Stub Continued Note"},
    };
    // Keys "APCP:Invoice1" to "APCP:Invoice17" become "Invoice No 1" to "Invoice No 17"; the rule
    // alone would give "Invoice 1".
    for (int n = 1; n <= 17; ++n) e["APCP:Invoice" + std::to_string(n)] = "Invoice No " + std::to_string(n);
    AddUserFieldCaptions(e, "APV:");
    AddUserFieldCaptions(e, "JCH:");
    return e;
  }();
  return m;
}

// The single fields come first, then ten families of 17 numbered fields each, 170 rows, one family
// after the other: Invoice1 to Invoice17, then Date1 and so on. The upper bound 17 matches the
// numbered captions above and must change with them.
std::vector<FieldRow> apcprint_fields() {
  // A copy, since rows are appended and the shared table must stay as it is.
  std::vector<FieldRow> rows = dictionary_data::APCPrintSingles();
  struct Family {
    const char* stem;
    const char* picture;
  };
  const Family families[] = {{"Invoice", "@s30"},    {"Date", "@d17"},       {"Description", "@s60"},
                             {"Gross", "@n-17.2"},   {"DiscBkchg", "@n-21.2"}, {"Retained", "@n-21.2"},
                             {"NotPaid", "@n-21.2"}, {"Discount", "@n-21.2"}, {"Backcharge", "@n-21.2"},
                             {"NetAmount", "@n-21.2"}};
  for (const auto& f : families)
    for (int n = 1; n <= 17; ++n) {
      std::string picture = f.picture;
      // Two exceptions to the family pictures: Gross1 to Gross14 keep "@n-17.2" while Gross15 to
      // Gross17 take the wider one, and Discount5 alone of its family takes the narrower one.
      if (std::string(f.stem) == "Gross" && n >= 15) picture = "@n-21.2";
      if (std::string(f.stem) == "Discount" && n == 5) picture = "@n-17.2";
      rows.push_back({"APCP:" + std::string(f.stem) + std::to_string(n), picture});
    }
  return rows;
}

// The order of the calls is the order of the text: each lookup opens its file at level 2 and the
// fields added right after it go under it at level 3, so a file and its fields must stay together.
std::string dictionary_text() {
  klv::report::DictionaryBuilder b(dictionary_caption_exceptions());
  b.processed_files(CHECK_FORM_REPORT_TYPE).primary("APCPrint");
  AddDictionaryFields(b, apcprint_fields());
  b.lookup("JCCost", 2);
  AddDictionaryFields(b, dictionary_data::JCCostFields(), 3);
  b.lookup("APVendor", 2);
  AddDictionaryFields(b, dictionary_data::APVendorFields(), 3);
  b.lookup("JCHeader", 2);
  AddDictionaryFields(b, dictionary_data::JCHeaderFields(), 3);
  b.others();
  AddDictionaryFields(b, dictionary_data::DataFields());
  return b.text();
}

// Names here carry no prefix. An unlisted name gives an empty reference, which the binding skips,
// so a new "@Data" field needs a line here to show a value.
klv::rt::Ref data_value(const std::string& name) {
  using klv::rt::ref;
  if (name == "CompanyName") return ref(CoName);
  if (name == "CompanyAddress1") return ref(CompanyAddress1);
  if (name == "CompanyAddress2") return ref(CompanyAddress2);
  if (name == "CompanyCity") return ref(CompanyCity);
  if (name == "CompanyState") return ref(CompanyState);
  if (name == "CompanyZipCode") return ref(CompanyZipCode);
  if (name == "CompanyPhone") return ref(CompanyPhone);
  if (name == "StubContinued") return ref(MOD::StubContinued);
  return {};
}

}  // namespace

const std::string& CheckFormDictionary() {
  static const std::string text = dictionary_text();
  return text;
}

// Empty items are kept, because an item's place among the five decides its meaning. Text after the
// last "|" is dropped, and so is an incomplete group at the end: 12 items give two entries and the
// last two are ignored. A kind or level that is no number reads as 0.
std::vector<DictionaryEntry> ParseDictionary(std::string_view text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '|') {
      items.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  std::vector<DictionaryEntry> out;
  for (std::size_t i = 0; i + 5 <= items.size(); i += 5)
    out.push_back({items[i], std::atoi(items[i + 1].c_str()), std::atoi(items[i + 2].c_str()), items[i + 3], items[i + 4]});
  return out;
}

std::string DictionaryCaption(std::string_view name) { return klv::report::field_caption(name); }

int BindCheckFormDictionary() {
  auto& b = klv::rt::Bindings::current();
  int bound = 0;
  for (const auto& e : ParseDictionary(CheckFormDictionary())) {
    if (e.kind != 5) continue;
    // The colon tells a file field ("APCP:CheckDate") from an "@Data" name ("CompanyCity").
    const klv::rt::Ref r = e.name.find(':') != std::string::npos ? klv::db::field_ref(e.name) : data_value(e.name);
    // A name that resolves to nothing is left unbound and uncounted, so the result can be less
    // than the number of field entries.
    if (!r) continue;
    b.bind(e.name, r);
    ++bound;
  }
  return bound;
}

}  // namespace klvap::checks
