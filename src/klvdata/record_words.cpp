// The words a clerk knows a record by ("vendor 41", "batch 6", "invoice A-12 of vendor 41"),
// and a file's records as a whole ("the vendors"), for the boxes that tell a failure of the
// data layer: one table of the files the program writes, read from the record buffer as it
// stands when the failure is told. Installed as a company opens (record_words.hpp).
#include "klvdata/record_words.hpp"

#include <cctype>
#include <map>
#include <string>

#include "platform/abc/error_class.hpp"
#include "platform/db/file.hpp"
#include "platform/db/server_wait.hpp"
#include "platform/rt/text.hpp"

namespace klvdata {

namespace {

// A field of the buffer as text, without its trailing blanks; "" for a zero number.
std::string shown(const klv::db::File& f, const char* field) {
  const klv::rt::Ref r = f.field(field);
  if (!r) return {};
  std::string t = klv::rt::clip(r.text());
  const auto first = t.find_first_not_of(' ');
  t = first == std::string::npos ? std::string() : t.substr(first);
  return t == "0" ? std::string() : t;
}

struct Words {
  const char* noun;     // "vendor"; "{}" where the key goes in it
  const char* records;  // "the vendors"
  const char* key;      // the field that tells which one ("VendorID"), nullptr: none
  const char* owner;    // a vendor the record belongs to ("VendorID"), nullptr: none
};

const std::map<std::string, Words, std::less<>>& table() {
  static const std::map<std::string, Words, std::less<>> words{
      {"APVENDOR", {"vendor", "the vendors", "VendorID", nullptr}},
      {"APBATCH", {"batch", "the invoice batches", "BatchID", nullptr}},
      {"APINVB", {"invoice", "the unposted invoices", "InvoiceNo", "VendorID"}},
      {"APINV", {"invoice", "the posted invoices", "InvoiceNo", "VendorID"}},
      {"APDETB", {"distribution line", "the unposted invoices' distribution lines", nullptr, nullptr}},
      {"APDETAIL", {"distribution line", "the posted invoices' distribution lines", nullptr, nullptr}},
      {"APINVPMB", {"payment", "the payments of unposted invoices", "CheckNo", "VendorID"}},
      {"APINVPMT", {"payment", "the invoice payments", "CheckNo", "VendorID"}},
      {"APHIST", {"1099 history", "the vendors' 1099 history", "Year", "VendorID"}},
      {"APCPRINT", {"check", "the checks to print", "CheckNumber", nullptr}},
      {"APCHIST", {"check", "the check history", "CheckNumber", nullptr}},
      {"APLIEN", {"lien waiver", "the lien waivers", "CheckNumber", "VendorID"}},
      {"APVOID", {"check void", "the check voids", nullptr, nullptr}},
      {"CONTACT", {"contact", "the vendors' contacts", nullptr, "VendorID"}},
      {"NOTES", {"note", "the notes", nullptr, nullptr}},
      {"IMAGES", {"attachment", "the attachments", nullptr, nullptr}},
      {"POMASTER", {"purchase order", "the purchase orders", "PONumber", nullptr}},
      {"PODETAIL", {"purchase order line", "the purchase order lines", nullptr, nullptr}},
      {"POREC", {"received order line", "the order lines billed", nullptr, nullptr}},
      {"JCHEADER", {"job", "the jobs", "JobID", nullptr}},
      {"GLMASTER", {"account", "the general ledger accounts", "Account", nullptr}},
      {"USERFILE", {"user", "the users", "UserID", nullptr}},
      {"NETUSER", {"the user's sign-in record at this station", "the stations signed in", nullptr, nullptr}},
      {"APLIMITS", {"the saved settings of the {} report", "the saved report settings", "Report", nullptr}},
      {"SYSTEMS", {"the company's settings", "the company's settings", nullptr, nullptr}},
      {"CONTROL", {"the company's settings", "the company's settings", nullptr, nullptr}},
  };
  return words;
}

klv::abc::RecordWords words_of(const klv::db::File& f) {
  const auto it = table().find(f.label());
  if (it == table().end()) return {};
  const Words& w = it->second;
  std::string record = w.noun;
  if (const auto at = record.find("{}"); at != std::string::npos) {
    const std::string key = w.key ? shown(f, w.key) : std::string();
    record = key.empty() ? w.records : record.replace(at, 2, key);
  } else if (w.key) {
    const std::string key = shown(f, w.key);
    // A record not yet numbered is the new one.
    record = key.empty() ? "the new " + record : record + " " + key;
  } else if (record.rfind("the ", 0) != 0 && record.rfind("this ", 0) != 0) {
    record = "a " + record;
  }
  if (w.owner) {
    const std::string owner = shown(f, w.owner);
    if (!owner.empty()) record += " of vendor " + owner;
  }
  return {record, w.records};
}

// A table's records as a whole, for the server's wait window ("the vendors"); the server
// may give the table's name in lower case.
std::string records_of(const std::string& name) {
  std::string label = name;
  for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto it = table().find(label);
  return it == table().end() ? std::string() : it->second.records;
}

}  // namespace

void InstallRecordWords() {
  klv::abc::SetRecordNamer(words_of);
  klv::db::set_table_words(records_of);
}

}  // namespace klvdata
