#pragma once
// SQL run on a company file straight through the engine, behind the data layer's back: the
// tests' way of damaging, changing or setting up a file as another program or a broken disk
// would.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace klv_test {

// Runs `sql` (one or more statements) on the database file at `path`; a failure fails the
// test with the engine's words and the statement.
inline void raw_exec(const std::filesystem::path& path, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(path.string().c_str(), &h), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << " in " << sql;
  sqlite3_free(err);
  sqlite3_close(h);
}

}  // namespace klv_test
