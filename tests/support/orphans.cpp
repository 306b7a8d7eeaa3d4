// The company read for rows whose owner is gone: a table of every parent and child the
// program relies on, each turned into one query that lists the children without a parent.
#include "support/orphans.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/own_connection.hpp"

namespace klv_test {

namespace {

// One parent and child. The child's `link` (an expression over the child's columns, `c.`)
// names the owner's `key` in `parent`, or in `or_parent` when the owner may be either (an
// order's invoice link names an unposted or a posted invoice); `when` limits the children
// that have an owner at all (a vendor's note, not a job's); `text` compares the key as
// text (a note's entity and an invoice's batch are held as text). `id` is the child's own
// key, named in the report.
struct Pair {
  const char* child;
  const char* id;
  const char* link;
  const char* when;
  const char* parent;
  const char* key;
  const char* or_parent = nullptr;
  bool text = false;
};

// Columns are quoted: both databases keep the names as the files spell them.
#define C(name) "c.\"" name "\""

const Pair kPairs[] = {
    // An unposted invoice: its batch, its vendor, its order; its lines, their payment
    // shares, its prepaid payment; the posted invoice a retention payment's line pays.
    {"APINVB", "InvoiceID", "TRIM(" C("BatchNo") ")", "1 = 1", "APBATCH", "BatchID", nullptr, true},
    {"APINVB", "InvoiceID", C("VendorID"), C("VendorID") " <> 0", "APVENDOR", "VendorID"},
    {"APINVB", "InvoiceID", C("POID"), C("POID") " <> 0", "POMASTER", "POID"},
    {"APDETB", "DetailID", C("InvoiceID"), "1 = 1", "APINVB", "InvoiceID"},
    {"APDETB", "DetailID", C("RecInvID"), C("RecInvID") " <> 0", "APINV", "InvoiceID"},
    {"APDETPMB", "RecordID", C("DetailID"), "1 = 1", "APDETB", "DetailID"},
    {"APDETPMB", "RecordID", C("APIPID"), C("APIPID") " <> 0", "APINVPMB", "RecordID"},
    {"APINVPMB", "RecordID", C("InvoiceID"), "1 = 1", "APINVB", "InvoiceID"},
    // A posted invoice: its vendor, lines, payments and their shares.
    {"APINV", "InvoiceID", C("VendorID"), C("VendorID") " <> 0", "APVENDOR", "VendorID"},
    {"APDETAIL", "DetailID", C("InvoiceID"), "1 = 1", "APINV", "InvoiceID"},
    {"APINVPMT", "RecordID", C("InvoiceID"), "1 = 1", "APINV", "InvoiceID"},
    {"APDETPMT", "RecordID", C("DetailID"), "1 = 1", "APDETAIL", "DetailID"},
    {"APDETPMT", "RecordID", C("APIPID"), C("APIPID") " <> 0", "APINVPMT", "RecordID"},
    // What describes a vendor, and its history.
    {"CONTACT", "ContactID", C("VendorID"), "1 = 1", "APVENDOR", "VendorID"},
    {"PHONE", "RecordID", C("VendorID"), "1 = 1", "APVENDOR", "VendorID"},
    {"EXPIRE", "ExpireID", C("VendorID"), "1 = 1", "APVENDOR", "VendorID"},
    {"ARSHIPTO", "RecordID", C("VendorID"), C("VendorID") " <> 0", "APVENDOR", "VendorID"},
    {"PRDDEP", "RecordID", C("VendorID"), C("VendorID") " <> 0", "APVENDOR", "VendorID"},
    {"APHIST", "RecordID", C("VendorID"), "1 = 1", "APVENDOR", "VendorID"},
    {"APLIEN", "RecordID", C("VendorID"), C("VendorID") " <> 0", "APVENDOR", "VendorID"},
    {"APLIENP", "RowNumber", C("LienRecordID"), C("LienRecordID") " <> 0", "APLIEN", "RecordID"},
    {"NOTES", "RecordID", C("VendorID"), C("VendorID") " <> 0", "APVENDOR", "VendorID"},
    // Notes and attachments of invoices and orders.
    {"NOTES", "RecordID", "TRIM(" C("EntityID") ")", "TRIM(" C("FileName") ") = 'APInvB'", "APINVB", "InvoiceID",
     nullptr, true},
    {"NOTES", "RecordID", "TRIM(" C("EntityID") ")", "TRIM(" C("FileName") ") = 'APInv'", "APINV", "InvoiceID",
     nullptr, true},
    {"NOTES", "RecordID", "TRIM(" C("EntityID") ")", "TRIM(" C("FileName") ") = 'POMaster'", "POMASTER", "POID",
     nullptr, true},
    {"IMAGES", "RecordID", C("NumericID"), "TRIM(" C("Type") ") = 'APInvB'", "APINVB", "InvoiceID"},
    {"IMAGES", "RecordID", C("NumericID"), "TRIM(" C("Type") ") = 'APInv'", "APINV", "InvoiceID"},
    {"IMAGES", "RecordID", C("NumericID"), "TRIM(" C("Type") ") = 'APVendor'", "APVENDOR", "VendorID"},
    {"IMAGES", "RecordID", C("NumericID"), "TRIM(" C("Type") ") = 'POMaster'", "POMASTER", "POID"},
    // An order (or commitment): its vendor, lines, the lines' serial numbers, receipts and
    // invoice links.
    {"POMASTER", "POID", C("VendorID"), C("VendorID") " <> 0", "APVENDOR", "VendorID"},
    {"PODETAIL", "DetailID", C("POID"), "1 = 1", "POMASTER", "POID"},
    {"PODETSER", "RecordID", C("DetailID"), "1 = 1", "PODETAIL", "DetailID"},
    {"POREC", "RecordID", C("DetailID"), "1 = 1", "PODETAIL", "DetailID"},
    {"POREC", "RecordID", C("InvoiceID"), C("InvoiceID") " <> 0 AND TRIM(" C("LinkType") ") = 'I'", "APINVB", "InvoiceID", "APINV"},
    // What receiving and the budget keep of an order line: its receipt rows (the stock a
    // packing slip brought in) and the budget line's note of the line it last committed.
    {"INPURCH", "RecordID", C("PODetailID"), C("PODetailID") " <> 0", "PODETAIL", "DetailID"},
    {"JCCOST", "RecordID", C("PODetailID"), C("PODetailID") " <> 0", "PODETAIL", "DetailID"},
    // A saved report format's value lists and favourites.
    {"LIMLIST", "RecordID", C("LimitID"), "TRIM(" C("LimitFile") ") = 'APLimits'", "APLIMITS", "LimitID"},
    {"LIMLIST", "RecordID", C("LimitID"), "TRIM(" C("LimitFile") ") = 'POLimits'", "POLIMITS", "LimitID"},
    {"LIMLIST", "RecordID", C("LimitID"), "TRIM(" C("LimitFile") ") = 'GLLimits'", "GLLIMITS", "LimitID"},
    {"LIMLIST", "RecordID", C("LimitID"), "TRIM(" C("LimitFile") ") = 'JCLimits'", "JCLIMITS", "LimitID"},
    {"MEMLIMIT", "RecordID", C("LimitID"), "TRIM(" C("LimitFile") ") = 'APLimits'", "APLIMITS", "LimitID"},
    {"MEMLIMIT", "RecordID", C("LimitID"), "TRIM(" C("LimitFile") ") = 'POLimits'", "POLIMITS", "LimitID"},
    {"MEMLIMIT", "RecordID", C("LimitID"), "TRIM(" C("LimitFile") ") = 'GLLimits'", "GLLIMITS", "LimitID"},
    {"MEMLIMIT", "RecordID", C("LimitID"), "TRIM(" C("LimitFile") ") = 'JCLimits'", "JCLIMITS", "LimitID"},
};

// The parent's key as the child's link compares it.
std::string key_of(const Pair& p) {
  const std::string key = std::string("p.\"") + p.key + "\"";
  return p.text ? "CAST(" + key + " AS TEXT)" : key;
}

std::string missing(const Pair& p, const char* parent) {
  return std::string("NOT EXISTS (SELECT 1 FROM \"") + parent + "\" p WHERE " + key_of(p) + " = " + p.link +
         ")";
}

}  // namespace

std::vector<std::string> orphans(klv::db::Connection& c) {
  std::vector<std::string> out;
  for (const Pair& p : kPairs) {
    // A file the company never wrote has no table yet: no rows, no orphans.
    if (c.table_columns(p.child).empty() || c.table_columns(p.parent).empty()) continue;
    if (p.or_parent && c.table_columns(p.or_parent).empty()) continue;
    std::string sql = std::string("SELECT CAST(c.\"") + p.id + "\" AS TEXT), CAST(" + p.link + " AS TEXT) FROM \"" +
                      p.child + "\" c WHERE " + p.when + " AND " + missing(p, p.parent);
    if (p.or_parent) sql += " AND " + missing(p, p.or_parent);
    sql += std::string(" ORDER BY c.\"") + p.id + "\"";
    klv::db::Statement& st = c.prepare(sql);
    while (st.step()) {
      const std::string owner = p.or_parent ? std::string(p.parent) + " or " + p.or_parent : std::string(p.parent);
      out.push_back(std::string(p.child) + " " + p.id + " " + std::string(st.column_text(0)) + ": its owner " + owner +
                    " " + p.key + " " + std::string(st.column_text(1)) + " is not on file");
    }
    st.reset();
  }
  return out;
}

std::vector<std::string> orphans() {
  const std::unique_ptr<klv::db::Connection> c = OwnConnection();
  if (!c) return {"no connection of the test's own to the company"};
  return orphans(*c);
}

void expect_no_orphans(const std::string& when) {
  const std::vector<std::string> found = orphans();
  if (found.empty()) return;
  std::string text = (when.empty() ? std::string("Rows whose owner is gone") : "Rows whose owner is gone " + when) +
                     " (" + std::to_string(found.size()) + "):";
  for (const std::string& f : found) text += "\n  " + f;
  ADD_FAILURE() << text;
}

}  // namespace klv_test
