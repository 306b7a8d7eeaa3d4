// The relations between the data files: one row per parent and child file.
#include "klvdata/relations.hpp"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/CONTACT.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/MEMLIMIT.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PHONE.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/globals.hpp"
#include "klvdata/history_rows.hpp"
#include "klvdata/netuser_process.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/abc/relation_manager.hpp"
#include "platform/db/process_lock.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/text.hpp"

namespace klvdata {

using klv::abc::RI;

namespace {

struct Row {
  klv::db::File* parent;
  klv::db::File* child;
  klv::db::Key* child_key;  // its leading components are the child's linking fields
  std::vector<std::pair<std::string, std::string>> links;  // parent field (or 'constant'), child field
  RI on_update;
  RI on_delete;
};

// A vendor's history (invoices, payments, purchase orders, lien waivers, yearly amounts)
// keeps it from being deleted; the rows that only describe it go with it.
std::vector<Row> relation_table() {
  const std::vector<std::pair<std::string, std::string>> vendor{{"VendorID", "VendorID"}};
  return {
      // The vendor's history: restricted.
      {&APVENDOR, &APINV, &APINV.KeyVendorID, vendor, RI::Restrict, RI::Restrict},
      {&APVENDOR, &APINVB, &APINVB.KeyVendorID, vendor, RI::Restrict, RI::Restrict},
      {&APVENDOR, &APINVPMT, &APINVPMT.KeyVendorID, vendor, RI::Restrict, RI::Restrict},
      {&APVENDOR, &POMASTER, &POMASTER.KeyVendorID, vendor, RI::Restrict, RI::Restrict},
      {&APVENDOR, &APLIEN, &APLIEN.KeyVendorID, vendor, RI::Restrict, RI::Restrict},
      {&APVENDOR, &APHIST, &APHIST.KeyVendorID, vendor, RI::Restrict, RI::Restrict},
      // What describes the vendor: cascaded.
      {&APVENDOR, &CONTACT, &CONTACT.KeyVendorID, vendor, RI::Cascade, RI::Cascade},
      {&APVENDOR, &PHONE, &PHONE.KeyVendorID, vendor, RI::Cascade, RI::Cascade},
      {&APVENDOR, &EXPIRE, &EXPIRE.KeyVendorID, vendor, RI::Cascade, RI::Cascade},
      {&APVENDOR, &NOTES, &NOTES.KeyVendorID, vendor, RI::Cascade, RI::Cascade},
      {&APVENDOR, &ARSHIPTO, &ARSHIPTO.KeyVendorID, vendor, RI::Cascade, RI::Cascade},
      {&APVENDOR, &PRDDEP, &PRDDEP.KeyVendorID, vendor, RI::Cascade, RI::Cascade},
      {&APVENDOR, &IMAGES, &IMAGES.KeyTypeNumericID, {{"'APVendor'", "Type"}, {"VendorID", "NumericID"}},
       RI::Cascade, RI::Cascade},
      // A purchase order's lines, each line's serial numbers and invoice links, and the
      // order's notes and attachments go with it. A link names the line an invoice billed;
      // without the line it tells nothing (the posted invoice keeps its lines and the
      // order's id), and an order an unposted invoice bills is never deleted.
      {&POMASTER, &PODETAIL, &PODETAIL.KeyPOID, {{"POID", "POID"}}, RI::Cascade, RI::Cascade},
      {&PODETAIL, &PODETSER, &PODETSER.KeyDetailID, {{"DetailID", "DetailID"}}, RI::Cascade, RI::Cascade},
      {&PODETAIL, &POREC, &POREC.KeyDetailID, {{"DetailID", "DetailID"}}, RI::Cascade, RI::Cascade},
      {&POMASTER, &NOTES, &NOTES.KeyEntityID, {{"'POMaster'", "FileName"}, {"POID", "EntityID"}}, RI::Cascade,
       RI::Cascade},
      {&POMASTER, &IMAGES, &IMAGES.KeyTypeNumericID, {{"'POMaster'", "Type"}, {"POID", "NumericID"}}, RI::Cascade,
       RI::Cascade},
      // A saved report format's value lists and the favourites that start it go with it (an
      // id given to a format of older data that had none does not move other rows).
      {&APLIMITS, &LIMLIST, &LIMLIST.KeyLimit, {{"'APLimits'", "LimitFile"}, {"LimitID", "LimitID"}}, RI::None,
       RI::Cascade},
      {&GLLIMITS, &LIMLIST, &LIMLIST.KeyLimit, {{"'GLLimits'", "LimitFile"}, {"LimitID", "LimitID"}}, RI::None,
       RI::Cascade},
      {&POLIMITS, &LIMLIST, &LIMLIST.KeyLimit, {{"'POLimits'", "LimitFile"}, {"LimitID", "LimitID"}}, RI::None,
       RI::Cascade},
      {&APLIMITS, &MEMLIMIT, &MEMLIMIT.KeyLimit, {{"'APLimits'", "LimitFile"}, {"LimitID", "LimitID"}}, RI::None,
       RI::Cascade},
      {&GLLIMITS, &MEMLIMIT, &MEMLIMIT.KeyLimit, {{"'GLLimits'", "LimitFile"}, {"LimitID", "LimitID"}}, RI::None,
       RI::Cascade},
      {&POLIMITS, &MEMLIMIT, &MEMLIMIT.KeyLimit, {{"'POLimits'", "LimitFile"}, {"LimitID", "LimitID"}}, RI::None,
       RI::Cascade},
      {&JCLIMITS, &LIMLIST, &LIMLIST.KeyLimit, {{"'JCLimits'", "LimitFile"}, {"LimitID", "LimitID"}}, RI::None,
       RI::Cascade},
      {&JCLIMITS, &MEMLIMIT, &MEMLIMIT.KeyLimit, {{"'JCLimits'", "LimitFile"}, {"LimitID", "LimitID"}}, RI::None,
       RI::Cascade},
  };
}

// ---- why a vendor cannot be deleted, in a clerk's words --------------------------------

// A field of a buffer as text, without its blanks; "" for a zero number.
std::string field_text(const klv::db::File& f, const char* field) {
  const klv::rt::Ref r = f.field(field);
  if (!r) return {};
  std::string t = klv::rt::clip(r.text());
  t.erase(0, std::min(t.size(), t.find_first_not_of(' ')));
  return t == "0" ? std::string() : t;
}

// "6", "6 and 8", "6, 8 and 9"; past five, "6, 8, 9, 11, 12 and 3 others".
std::string listed_words(const std::vector<std::string>& items) {
  constexpr std::size_t kMost = 5;
  std::vector<std::string> named(items.begin(), items.begin() + static_cast<long>(std::min(items.size(), kMost)));
  if (items.size() > kMost) named.push_back(std::to_string(items.size() - kMost) + " others");
  std::string out;
  for (std::size_t i = 0; i < named.size(); ++i)
    out += (i == 0 ? "" : i + 1 == named.size() ? " and " : ", ") + named[i];
  return out;
}

// "1,234".
std::string counted_words(std::size_t n) {
  std::string digits = std::to_string(n);
  for (auto at = static_cast<long>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

// The distinct values of a field over the rows, in their order; blanks left out.
std::vector<std::string> distinct_values(klv::db::File& f, const std::vector<klv::db::Position>& rows, const char* field) {
  std::vector<std::string> out;
  for (const auto& p : rows) {
    if (f.get(p) != 0) continue;
    const std::string v = field_text(f, field);
    if (!v.empty() && std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  }
  return out;
}

// Why the vendor in the APVENDOR buffer cannot be deleted while `rows` of the relation's
// child hold it: what holds it and where to look. Empty for other relations.
std::string vendor_refusal(const klv::abc::Relation& r, const std::vector<klv::db::Position>& rows) {
  if (r.parent != &APVENDOR || rows.empty()) return {};
  const std::string name = field_text(APVENDOR, "VendorName");
  const std::string vendor = "Vendor " + field_text(APVENDOR, "VendorID") + (name.empty() ? "" : " (" + name + ")");
  const std::string refused = vendor + " cannot be deleted: ";
  const bool one = rows.size() == 1;
  const std::string n = counted_words(rows.size());
  // A vendor with history stays on file for it.
  const std::string kept = "|A vendor with history is kept for it; clear the vendor's Active box to stop using it.";
  klv::db::File& c = *r.child;
  if (&c == &APINVB) {
    const std::vector<std::string> batches = distinct_values(c, rows, "BatchNo");
    const std::string in = batches.empty() ? "" : (batches.size() == 1 ? " in batch " : " in batches ") + listed_words(batches);
    if (one) {
      (void)c.get(rows.front());
      const std::string number = field_text(c, "InvoiceNo");
      return refused + (number.empty() ? "an invoice without a number" : "invoice " + number) + in +
             " is not posted yet.|Post or delete it in Accounts Payable Invoices first.";
    }
    return refused + "it has " + n + " unposted invoices" + in +
           ".|Post or delete them in Accounts Payable Invoices first.";
  }
  if (&c == &APINV) {
    if (one) {
      (void)c.get(rows.front());
      const std::string number = field_text(c, "InvoiceNo");
      return refused + "it has a posted invoice" + (number.empty() ? "" : ", " + number) + "." + kept;
    }
    return refused + "it has " + n + " posted invoices." + kept;
  }
  if (&c == &APINVPMT) {
    const std::vector<std::string> checks = distinct_values(c, rows, "CheckNo");
    if (one) return refused + "it has a payment on file" + (checks.empty() ? "" : ", check " + checks.front()) + "." + kept;
    return refused + "it has " + n + " payments on file" +
           (checks.empty() ? "" : (checks.size() == 1 ? ", check " : ", checks ") + listed_words(checks)) + "." + kept;
  }
  if (&c == &POMASTER) {
    const std::vector<std::string> orders = distinct_values(c, rows, "PONumber");
    return refused + (one ? "it has a purchase order" : "it has " + n + " purchase orders") +
           (orders.empty() ? "" : ", " + listed_words(orders)) + ".|Delete " + (one ? "it" : "them") +
           " in Purchase Orders first, or clear the vendor's Active box to stop using it.";
  }
  if (&c == &APLIEN) {
    const std::vector<std::string> checks = distinct_values(c, rows, "CheckNumber");
    return refused + (one ? "it has a lien waiver on file" : "it has " + n + " lien waivers on file") +
           (checks.empty() ? "" : (checks.size() == 1 ? ", for check " : ", for checks ") + listed_words(checks)) + "." +
           kept;
  }
  if (&c == &APHIST) {
    const std::vector<std::string> years = distinct_values(c, rows, "Year");
    return refused + "it has 1099 history" + (years.empty() ? "" : " (the amounts paid in " + listed_words(years) + ")") +
           "." + kept;
  }
  return {};
}

}  // namespace

void declare_relations() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (Row& r : relation_table())
      klv::abc::add_relation(*r.parent, *r.child, *r.child_key, std::move(r.links), r.on_update, r.on_delete);
    klv::abc::SetRefusalWords(vendor_refusal);
  });
}

namespace {

// The file whose table is `table` (not an alias), or nullptr.
klv::db::File* file_of_table(const std::string& table) {
  for (klv::db::File* f : klv::db::all_files())
    if (!f->is_alias() && f->table() == table) return f;
  return nullptr;
}

// Rows a record being added writes under its number before the record itself, which no
// relation declares (deleting the record deletes them by other means): a new invoice's
// distribution lines are saved under its reserved id before its header. A station that
// died before the header was saved leaves them under a number that no invoice will ever
// hold; they are its unsaved work and go with its reservation, as a form's own copies of
// lines go with the form that made them.
std::vector<klv::abc::Relation> unsaved_rows_of(const klv::db::File& f) {
  std::vector<klv::abc::Relation> out;
  if (&f == &APINVB) {
    klv::abc::Relation r;
    r.parent = &APINVB;
    r.child = &APDETB;
    r.child_key = &APDETB.KeyInvoiceID;
    r.links = {{"InvoiceID", "InvoiceID"}};
    r.on_delete = RI::Cascade;
    out.push_back(std::move(r));
  }
  return out;
}

// Every relation through which rows hang on a number of `f`: the declared cascading and
// clearing ones, then the rows of records being added.
std::vector<klv::abc::Relation> hanging_rows_of(const klv::db::File& f) {
  std::vector<klv::abc::Relation> out;
  for (const klv::abc::Relation& r : klv::abc::child_relations(f))
    if (r.on_delete == RI::Cascade || r.on_delete == RI::Clear) out.push_back(r);
  for (klv::abc::Relation& r : unsaved_rows_of(f)) out.push_back(std::move(r));
  return out;
}

// The key a reservation numbers (named at the scope's start, or else the file's first
// AutoNumber key) and the leading values the scope holds; no file when the program does
// not know the table or key.
struct Reserved {
  klv::db::File* file = nullptr;
  klv::db::Key* key = nullptr;
  std::vector<std::string> lead;
};

Reserved reserved_key(const klv::db::Reservation& r) {
  Reserved out;
  out.file = file_of_table(r.table);
  std::string scope = r.scope, named;
  if (const auto mark = scope.find('\x1e'); mark != std::string::npos) {
    named = scope.substr(0, mark);
    scope.erase(0, mark + 1);
  }
  if (out.file)
    for (klv::db::Key* k : out.file->keys())
      if (k->autonumber() && (named.empty() || k->name() == named)) {
        out.key = k;
        break;
      }
  if (!out.key) out.file = nullptr;
  for (std::size_t at = 0, next; at <= scope.size() && !scope.empty(); at = next + 1) {
    next = scope.find('\x1f', at);
    if (next == std::string::npos) next = scope.size();
    out.lead.push_back(scope.substr(at, next - at));
  }
  return out;
}

// Puts the leading values and `number` into the buffer of the reserved key's file.
void put_number(const Reserved& k, std::int64_t number) {
  const auto& comps = k.key->components();
  k.file->clear();
  for (std::size_t i = 0; i + 1 < comps.size() && i < k.lead.size(); ++i)
    comps[i].field->ref(k.file->buffer(), comps[i].element).set(klv::rt::Value(k.lead[i]));
  comps.back().field->ref(k.file->buffer(), comps.back().element).set(klv::rt::Value(number));
}

// Whether a record holds `number` in the reserved key's file or in another file numbered
// from the same sequence (a posted invoice keeps its unposted id).
bool number_written(const Reserved& k, std::int64_t number) {
  put_number(k, number);
  bool written = k.file->get(*k.key) == 0;
  for (klv::db::Key* other : klv::db::numbered_together(*k.key)) {
    if (written) break;
    if (other == k.key || k.key->components().size() != 1) continue;
    klv::db::File& f = other->file();
    const klv::abc::RecordCopy keep(f);
    f.clear();
    other->components().back().field->ref(f.buffer(), other->components().back().element).set(klv::rt::Value(number));
    written = f.get(*other) == 0;
    keep.restore();
  }
  k.file->clear();
  return written;
}

// The attachments (IMAGES rows) that hang on `number`: their stored copies, kept in a
// folder of the company's attachments folder named by the row's id, go with the rows.
std::vector<std::int64_t> attachments_under(const Reserved& k, std::int64_t number) {
  std::vector<std::int64_t> ids;
  for (const klv::abc::Relation& r : hanging_rows_of(*k.file)) {
    if (r.child != &IMAGES || !r.child_key) continue;
    put_number(k, number);
    std::vector<klv::rt::Value> values;
    for (const auto& [pf, cf] : r.links)
      values.push_back(pf.size() >= 2 && pf.front() == '\'' && pf.back() == '\''
                           ? klv::rt::Value(pf.substr(1, pf.size() - 2))
                           : k.file->field(pf).get());
    const klv::abc::RecordCopy keep(IMAGES);
    IMAGES.clear();
    for (std::size_t i = 0; i < r.links.size(); ++i) IMAGES.field(r.links[i].second).set(values[i]);
    if (IMAGES.set(*r.child_key, *r.child_key) == 0)
      while (IMAGES.next() == 0) {
        bool match = true;
        for (std::size_t i = 0; i < r.links.size() && match; ++i)
          match = klv::rt::compare(IMAGES.field(r.links[i].second).get(), values[i]) == 0;
        if (!match) break;
        ids.push_back(static_cast<std::int64_t>(IMG.RecordID));
      }
    keep.restore();
  }
  k.file->clear();
  return ids;
}

// The stored copies of attachments whose rows are gone: their folders removed (a folder
// that is a link is removed as the link, never followed).
void remove_stored_copies(const std::vector<std::int64_t>& ids) {
  const std::filesystem::path root = std::filesystem::path(DATAPATH.clipped()) / CompanyAttachmentsName;
  for (const std::int64_t id : ids) {
    std::error_code ec;
    std::filesystem::remove_all(root / std::to_string(id), ec);
  }
}

// One ended reservation given back, with the rows that hung on its number; whether it was.
bool drop_one(const klv::db::Reservation& r) {
  const Reserved k = reserved_key(r);
  if (!k.file) {
    klv::db::release_number(r);
    return true;
  }
  // A record written under the number keeps its rows; only the reservation was left.
  if (number_written(k, r.number)) {
    klv::db::release_number(r);
    return true;
  }
  const std::vector<std::int64_t> attachments = attachments_under(k, r.number);
  const std::vector<klv::abc::Relation> unsaved = unsaved_rows_of(*k.file);
  std::vector<klv::db::File*> files{k.file};
  for (klv::db::File* f : klv::abc::relate(*k.file).cascade_files()) files.push_back(f);
  for (const klv::abc::Relation& u : unsaved) files.push_back(u.child);
  // The declared children and the unsaved rows in one transaction.
  klv::db::Transaction tx;
  (void)tx.begin(5, files);
  put_number(k, r.number);
  bool ok = klv::abc::relate(*k.file).DeleteChildren() == klv::abc::Level::Benign;
  for (const klv::abc::Relation& u : unsaved) {
    if (!ok) break;
    put_number(k, r.number);
    std::vector<klv::rt::Value> values;
    for (const auto& [pf, cf] : u.links) values.push_back(k.file->field(pf).get());
    klv::abc::RecordCopy keep(*u.child);
    std::vector<klv::db::Position> rows;
    u.child->clear();
    for (std::size_t i = 0; i < u.links.size(); ++i) u.child->field(u.links[i].second).set(values[i]);
    if (u.child->set(*u.child_key, *u.child_key) == 0)
      while (u.child->next() == 0) {
        bool match = true;
        for (std::size_t i = 0; i < u.links.size() && match; ++i)
          match = klv::rt::compare(u.child->field(u.links[i].second).get(), values[i]) == 0;
        if (!match) break;
        rows.push_back(u.child->position());
      }
    for (const klv::db::Position& p : rows)
      if (u.child->get(p) == 0 && klv::abc::relate(*u.child).Delete(false) != klv::abc::Level::Benign) {
        ok = false;
        break;
      }
    keep.restore();
  }
  k.file->clear();
  if (!ok) {
    if (tx.owns()) tx.rollback();
    return false;
  }
  if (tx.owns() && tx.commit() != 0) return false;
  remove_stored_copies(attachments);
  klv::db::release_number(r);
  return true;
}

// The numbers from `first` to `last` under which rows of relation `r` hang, read by the
// child's key a number at a time (a seek past each number met), so the reads follow the
// numbers that have rows, not the run's length. False when the child's key does not keep
// those rows together (the number not its last linking component, or a link to a field of
// the record the reservation does not tell): the caller then takes the numbers one by one.
bool numbers_with_rows(const klv::abc::Relation& r, const Reserved& k, std::int64_t first, std::int64_t last,
                       std::set<std::int64_t>& out) {
  const auto& parent = k.key->components();
  const auto& comps = r.child_key->components();
  const std::size_t n = r.links.size();
  if (n == 0 || comps.size() < n) return false;
  // Each link's value: a constant, a leading value of the reservation, or the number.
  std::vector<klv::rt::Value> values(n);
  std::size_t number_link = n;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& pf = r.links[i].first;
    if (pf.size() >= 2 && pf.front() == '\'' && pf.back() == '\'') {
      values[i] = klv::rt::Value(pf.substr(1, pf.size() - 2));
      continue;
    }
    std::size_t at = parent.size();
    for (std::size_t c = 0; c < parent.size(); ++c)
      if (parent[c].field->name == pf) at = c;
    if (at == parent.size()) return false;
    if (at + 1 == parent.size()) {
      number_link = i;
      continue;
    }
    if (at >= k.lead.size()) return false;
    values[i] = klv::rt::Value(k.lead[at]);
  }
  if (number_link == n) return false;
  // The number's field must be the last of the key's linking components, ascending.
  const klv::db::Key::Component& last_link = comps[n - 1];
  if (last_link.field->name != r.links[number_link].second || last_link.descending) return false;
  for (std::size_t c = 0; c + 1 < n; ++c) {
    bool linked = false;
    for (std::size_t i = 0; i < n; ++i)
      if (i != number_link && comps[c].field->name == r.links[i].second) linked = true;
    if (!linked) return false;
  }
  klv::db::File& child = *r.child;
  const klv::abc::RecordCopy keep(child);
  for (std::int64_t from = first; from <= last;) {
    child.clear();
    for (std::size_t i = 0; i < n; ++i)
      child.field(r.links[i].second).set(i == number_link ? klv::rt::Value(from) : values[i]);
    if (child.set(*r.child_key, *r.child_key) != 0 || child.next() != 0) break;
    bool same = true;
    for (std::size_t i = 0; i < n && same; ++i)
      if (i != number_link) same = klv::rt::compare(child.field(r.links[i].second).get(), values[i]) == 0;
    if (!same) break;
    const std::int64_t at = child.field(r.links[number_link].second).get().as_int();
    if (at < from || at > last) break;
    out.insert(at);
    from = at + 1;
  }
  keep.restore();
  return true;
}

}  // namespace

std::size_t drop_orphaned_reservations() {
  std::vector<klv::db::ReservationRow> ended = ended_reservations();
  // A process that died in a large import leaves tens of thousands of numbers, nearly all
  // in runs, which go a run at a time (consecutive numbers of one process, in one statement),
  // whether or not records were written under them: a record keeps its rows, and a number
  // without one has none. Of a file with rows hanging on its numbers, each run is first
  // read through the child files' keys for the numbers that have such rows (a seek for each
  // number met); those go one by one, each with the rows that hung on it (or its record
  // kept), and the rest of the run a stretch at a time. So the time taken follows the
  // runs and the numbers with rows, not the numbers.
  std::sort(ended.begin(), ended.end(), [](const klv::db::ReservationRow& a, const klv::db::ReservationRow& b) {
    return std::tie(a.reservation.table, a.reservation.scope, a.station, a.pid, a.reservation.number) <
           std::tie(b.reservation.table, b.reservation.scope, b.station, b.pid, b.reservation.number);
  });
  std::size_t dropped = 0;
  const auto release = [&](const klv::db::ReservationRow& of, std::int64_t from, std::int64_t to) {
    if (from > to) return;
    if (klv::db::release_process_numbers(of.reservation.table, of.reservation.scope, of.station, of.pid, from, to) ==
        0)
      dropped += static_cast<std::size_t>(to - from + 1);
  };
  for (std::size_t i = 0; i < ended.size();) {
    const klv::db::ReservationRow& first = ended[i];
    std::size_t end = i + 1;
    while (end < ended.size() && ended[end].reservation.table == first.reservation.table &&
           ended[end].reservation.scope == first.reservation.scope && ended[end].station == first.station &&
           ended[end].pid == first.pid && ended[end].reservation.number == ended[end - 1].reservation.number + 1)
      ++end;
    const std::int64_t low = first.reservation.number, high = ended[end - 1].reservation.number;
    const Reserved k = reserved_key(first.reservation);
    const std::vector<klv::abc::Relation> hanging = k.file ? hanging_rows_of(*k.file) : std::vector<klv::abc::Relation>{};
    std::set<std::int64_t> with_rows;
    bool read = true;
    for (const klv::abc::Relation& r : hanging)
      if (!(read = numbers_with_rows(r, k, low, high, with_rows))) break;
    if (!read) {
      // A key that does not keep the rows together: each number on its own, as before.
      for (std::size_t j = i; j < end; ++j)
        if (drop_one(ended[j].reservation)) ++dropped;
      i = end;
      continue;
    }
    std::int64_t from = low;
    for (const std::int64_t number : with_rows) {
      release(first, from, number - 1);
      klv::db::Reservation one = first.reservation;
      one.number = number;
      if (drop_one(one)) ++dropped;
      from = number + 1;
    }
    release(first, from, high);
    i = end;
  }
  return dropped;
}

void prepare_company_data() {
  declare_relations();
  drop_orphaned_reservations();
  // A process lock's holder killed while it held the lock (a retention edit's copy of its
  // lines) left its note; the lock went with the process.
  (void)klv::db::drop_ended_lock_notes();
  repair_duplicate_history();
}

}  // namespace klvdata
