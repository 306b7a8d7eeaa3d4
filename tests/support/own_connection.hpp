#pragma once
// What another station sees: a connection of the test's own to the open company's
// database, opened beside the station's, on either backend. A test reads through it the
// rows other stations see committed (a count, a figure, every row of some tables) rather
// than through the station's own connection and buffers. The bodies are in
// own_connection.cpp (the library klv_test_support).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/db/backend.hpp"

namespace klv_test {

// A connection of its own to the open company's database; null (and the test failed with
// the reason) when it cannot be opened.
std::unique_ptr<klv::db::Connection> OwnConnection();

// One whole number (cents, a count) as a connection of its own reads it: the first column
// of the first row of `sql`, with `id` bound to its one parameter when it has one
// (`id` >= 0). -1 when there is no row or no connection.
std::int64_t OwnConnectionNumber(const std::string& sql, std::int64_t id = -1);

}  // namespace klv_test
