#include "klvap/frame/ds_FileOpen.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "platform/db/backend.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

namespace {

using klv::db::Connection;
using klv::db::DbError;
using klv::db::Dialect;
using klv::db::Field;
using klv::db::File;

// Runs fn and records its result (or the engine's failure) as the thread's error.
template <class Fn>
int guarded(File& file, Fn&& fn) {
  try {
    int rc = fn();
    klv::db::set_error(rc, rc ? &file : nullptr);
    return rc;
  } catch (const DbError& e) {
    klv::db::set_error(e.code(), &file, e.driver_code(), e.what());
    return e.code();
  } catch (const std::exception& e) {
    klv::db::set_error(klv::db::DriverError, &file, 0, e.what());
    return klv::db::DriverError;
  }
}

// 0 when every index of the file's table agrees with its rows, 46 when not.
int check_keys(Connection& conn, const File& file) {
  klv::db::Statement& st = conn.prepare("PRAGMA integrity_check(" + conn.dialect().quote(file.table()) + ")");
  bool ok = st.step() && st.column_text(0) == "ok";
  st.reset();
  return ok ? 0 : klv::db::KeysMustBeRebuilt;
}

std::string column_decl(const Dialect& d, const Field& f) {
  using T = klv::rt::Ref::Type;
  switch (f.type) {
    case T::Text:
    case T::CText: return d.text_type + " NOT NULL DEFAULT ''";
    case T::SReal:
    case T::Real: return d.real_type + " NOT NULL DEFAULT 0";
    case T::Decimal: return f.wide ? d.text_type + " NOT NULL DEFAULT '0'" : d.integer_type + " NOT NULL DEFAULT 0";
    default: return d.integer_type + " NOT NULL DEFAULT 0";
  }
}

bool is_text(const Field& f) {
  return f.type == klv::rt::Ref::Type::Text || f.type == klv::rt::Ref::Type::CText;
}

}  // namespace

int ds_FileOpen(File& file, int mode) {
  (void)mode;
  int rc = file.open();
  if (rc != 0) return rc;
  return guarded(file, [&]() -> int {
    int checked = check_keys(klv::db::connection(), file);
    if (checked != 0) file.close();
    return checked;
  });
}

int SendDriverCommand(File& file, std::string_view command) {
  constexpr std::string_view kRecover = "recover=";
  const std::string cmd = klv::rt::lower(klv::rt::clip(command));
  if (cmd.rfind(kRecover, 0) != 0) {
    klv::db::set_error(klv::db::DriverError, &file, 0, "unknown driver command");
    return klv::db::DriverError;
  }
  const long seconds = std::clamp(static_cast<long>(klv::rt::to_number(cmd.substr(kRecover.size())).to_int64()), 0L, 3600L);
  return guarded(file, [&]() -> int {
    Connection& conn = klv::db::connection();
    if (conn.in_transaction()) return 0;  // this station holds the lock itself
    conn.begin(static_cast<int>(seconds * 1000));
    conn.rollback();
    return 0;
  });
}

int CreateDataFile(File& file) {
  return guarded(file, [&]() -> int {
    Connection& conn = klv::db::connection();
    const Dialect& d = conn.dialect();
    const std::string& table = file.table();
    // The file that owns the table defines its columns; every file on the table (its
    // aliases) brings its keys.
    std::vector<File*> files;
    for (File* f : klv::db::all_files())
      if (f->table() == table) files.push_back(f);
    std::stable_sort(files.begin(), files.end(), [](File* a, File* b) { return !a->is_alias() && b->is_alias(); });
    if (files.empty()) files.push_back(&file);

    std::string create = "CREATE TABLE IF NOT EXISTS " + d.quote(table) + " (" + d.quote("_pos") + " " +
                         d.position_column + ", " + d.quote("_ver") + " " + d.integer_type + " NOT NULL DEFAULT 1";
    for (const Field& f : files.front()->fields())
      for (int e = 0; e < f.count; ++e) create += ", " + d.quote(f.column(e)) + " " + column_decl(d, f);
    create += ")";

    const bool own_tx = !conn.in_transaction();
    if (own_tx) conn.begin(10000);
    try {
      conn.exec(create);
      std::set<std::string> seen;
      for (File* f : files) {
        for (klv::db::Key* k : f->keys()) {
          const std::string name = table + "_" + k->name();
          if (!seen.insert(name).second) continue;
          std::string sql = std::string("CREATE ") + (k->unique() ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
                            d.quote(name) + " ON " + d.quote(table) + " (";
          std::string empty = "NOT (";
          bool first = true;
          for (const auto& c : k->components()) {
            if (!first) {
              sql += ", ";
              empty += " AND ";
            }
            first = false;
            sql += d.quote(c.field->column(c.element));
            if (c.nocase) sql += d.nocase;
            if (c.descending) sql += " DESC";
            empty += d.quote(c.field->column(c.element)) + (is_text(*c.field) ? "=''" : "=0");
          }
          sql += ")";
          if (k->exclude_empty()) sql += " WHERE " + empty + ")";
          conn.exec(sql);
        }
      }
      if (own_tx) conn.commit();
    } catch (...) {
      if (own_tx) {
        try {
          conn.rollback();
        } catch (...) {
        }
      }
      throw;
    }
    return 0;
  });
}

int BuildKeys(File& file) {
  return guarded(file, [&]() -> int {
    Connection& conn = klv::db::connection();
    conn.exec("REINDEX " + conn.dialect().quote(file.table()));
    return check_keys(conn, file);
  });
}

}  // namespace klvap
