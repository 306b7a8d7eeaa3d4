#pragma once
// A company database copied whole into a new database of either engine (the embedded file
// or the database server), for a company that moves from one to the other.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace klv::db {

// One table as copied: its rows and a digest of every row's values in position order
// (positions and row versions included), read back from the target after the copy and
// found equal to the source's.
struct TableCopy {
  std::string table;
  std::int64_t rows = 0;
  std::string digest;  // SHA-256, 64 hex digits
};

// Copies every row of every file's table of the database at `source` into a new database
// at `target` (a path or server URI as Database::open takes them), with the rows' positions
// and versions and the tables' position counters, so that positions are never given twice
// and automatic numbers continue after the highest copied. The target is made by the data
// layer (every table of the files defined in the process) and must hold no rows; the
// source is only read, in one snapshot. The rows are written in one transaction (on the
// server with COPY), then each table's count and digest are read back from the target and
// compared with the source's. No database may be open in the process (Database::open).
//
// Refused (DbError 47) when the source has a table that no file defined in the process
// names (its rows would be left behind) or a file's table lacks a column. Throws DbError on
// any failure; what was written to the target is then left to the caller to remove (the
// target is a new database). `progress` is told of each table once it is written.
std::vector<TableCopy> copy_company_database(const std::string& source, const std::string& target,
                                             const std::function<void(const TableCopy&)>& progress = {});

// The count and digest of every file's table of the database at `path`, as
// copy_company_database() computes them (for comparing two databases).
std::vector<TableCopy> digest_company_database(const std::string& path);

// Renaming a database on the server named by a connection URI (as the data layer's paths;
// without a password), through a connection of its own to the server's maintenance
// database ("postgres"); throws DbError. Whether one exists and dropping one: server_admin.hpp.
// Renames the database named by the URI (nobody may be connected to it) to `name`; fails
// when the server has a database of that name.
void rename_server_database(const std::string& uri, const std::string& name);

}  // namespace klv::db
