// The relations between the data files: one row per parent and child file.
#include "klvdata/relations.hpp"

#include <algorithm>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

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
#include "klvdata/history_rows.hpp"
#include "klvdata/netuser_process.hpp"
#include "platform/abc/relation_manager.hpp"
#include "platform/db/reservation.hpp"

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

}  // namespace

void declare_relations() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (Row& r : relation_table())
      klv::abc::add_relation(*r.parent, *r.child, *r.child_key, std::move(r.links), r.on_update, r.on_delete);
  });
}

namespace {

// The file whose table is `table` (not an alias), or nullptr.
klv::db::File* file_of_table(const std::string& table) {
  for (klv::db::File* f : klv::db::all_files())
    if (!f->is_alias() && f->table() == table) return f;
  return nullptr;
}

// Whether deleting a record of `f` reaches other rows (a cascade or a clearing relation).
bool has_dependent_rows(const klv::db::File& f) {
  for (const klv::abc::Relation& r : klv::abc::child_relations(f))
    if (r.on_delete == RI::Cascade || r.on_delete == RI::Clear) return true;
  return false;
}

// One ended reservation given back, with the rows that hung on its number; whether it was.
bool drop_one(const klv::db::Reservation& r) {
  klv::db::File* file = file_of_table(r.table);
  // The key reserved: named at the scope's start, or else the file's first AutoNumber key.
  std::string scope = r.scope, named;
  if (const auto mark = scope.find('\x1e'); mark != std::string::npos) {
    named = scope.substr(0, mark);
    scope.erase(0, mark + 1);
  }
  klv::db::Key* key = nullptr;
  if (file)
    for (klv::db::Key* k : file->keys())
      if (k->autonumber() && (named.empty() || k->name() == named)) {
        key = k;
        break;
      }
  if (!file || !key) {
    klv::db::release_number(r);
    return true;
  }
  // The record as it would have been: its leading key values and its number.
  const auto& comps = key->components();
  std::vector<std::string> lead;
  for (std::size_t at = 0, next; at <= scope.size() && !scope.empty(); at = next + 1) {
    next = scope.find('\x1f', at);
    if (next == std::string::npos) next = scope.size();
    lead.push_back(scope.substr(at, next - at));
  }
  file->clear();
  for (std::size_t i = 0; i + 1 < comps.size() && i < lead.size(); ++i)
    comps[i].field->ref(file->buffer(), comps[i].element).set(klv::rt::Value(lead[i]));
  comps.back().field->ref(file->buffer(), comps.back().element).set(klv::rt::Value(r.number));
  // A record written under the number keeps its rows; only the reservation was left.
  bool dropped = false;
  const bool written = file->get(*key) == 0;
  if (written || klv::abc::relate(*file).DeleteChildren() == klv::abc::Level::Benign) {
    klv::db::release_number(r);
    dropped = true;
  }
  file->clear();
  return dropped;
}

}  // namespace

std::size_t drop_orphaned_reservations() {
  std::vector<klv::db::ReservationRow> ended = ended_reservations();
  // A process that died in a large import leaves tens of thousands of numbers, nearly all
  // in runs: a run of a file that no other rows hang on (or of a file this program does not
  // know) goes in one statement, whether or not records were written under its numbers
  // (a record keeps its rows, and a number without one has none), so the time taken follows
  // the runs, not the numbers. Those of a file with dependent rows go one by one, each with
  // the rows that hung on it.
  std::sort(ended.begin(), ended.end(), [](const klv::db::ReservationRow& a, const klv::db::ReservationRow& b) {
    return std::tie(a.reservation.table, a.reservation.scope, a.station, a.pid, a.reservation.number) <
           std::tie(b.reservation.table, b.reservation.scope, b.station, b.pid, b.reservation.number);
  });
  std::size_t dropped = 0;
  for (std::size_t i = 0; i < ended.size();) {
    const klv::db::ReservationRow& first = ended[i];
    const klv::db::File* file = file_of_table(first.reservation.table);
    if (file && has_dependent_rows(*file)) {
      if (drop_one(first.reservation)) ++dropped;
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < ended.size() && ended[end].reservation.table == first.reservation.table &&
           ended[end].reservation.scope == first.reservation.scope && ended[end].station == first.station &&
           ended[end].pid == first.pid && ended[end].reservation.number == ended[end - 1].reservation.number + 1)
      ++end;
    if (klv::db::release_process_numbers(first.reservation.table, first.reservation.scope, first.station, first.pid,
                                         first.reservation.number, ended[end - 1].reservation.number) == 0)
      dropped += end - i;
    i = end;
  }
  return dropped;
}

void prepare_company_data() {
  declare_relations();
  drop_orphaned_reservations();
  repair_duplicate_history();
}

}  // namespace klvdata
