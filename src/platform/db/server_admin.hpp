#pragma once
// The company databases of a database server as wholes: whether one is there, and taking
// back one that a company's creation made or filled before it failed. The path is the
// data layer's connection URI (is_server_path()); the password comes from where the
// server library finds it (PGPASSWORD, a password file), never from the path.
#include <cstdint>
#include <string>

namespace klv::db {

// Whether the server holds the database `path` names: 1 yes, 0 no, -1 when the server
// cannot tell (not reached, no right to look); the thread's file error says why.
int server_database_exists(const std::string& path);

// Drops the database `path` names, ending any connection still open to it (another
// station's too: only for a database nobody uses yet, such as one a failed creation
// made). 0, also when it is not there; else the file error (5 without the right).
int drop_server_database(const std::string& path);

// Empties the database `path` names: drops every table, view, function and collation
// this user made in it (for a database an administrator made, empty, for a company whose
// creation failed). 0; else the file error.
int empty_server_database(const std::string& path);

// Makes the database `to` names (on the server `from` names) as a copy of the database
// `from` names, which nobody may be connected to meanwhile (the tests' template company).
// 0; else the file error (40 when `to` is there already).
int copy_server_database(const std::string& from, const std::string& to);

// The round trips this process has made to database servers so far on the data layer's
// connections (files, views, transactions, numbering): each statement sent and waited for,
// one run with its savepoint counted once; bulk loading and the administration above
// aside. For tests and benchmarks that watch how many a piece of work takes.
std::uint64_t server_round_trips();

}  // namespace klv::db
