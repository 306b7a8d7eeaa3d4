#pragma once
// The company databases of a database server as wholes: whether one is there, and taking
// back one that a company's creation made or filled before it failed. The path is the
// data layer's connection URI (is_server_path()); the password comes from where the
// server library finds it (PGPASSWORD, a password file), never from the path.
#include <cstdint>
#include <string>
#include <vector>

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

// The role the office's stations connect as, set up by the owner of the company's tables
// (`path` names the company's database as that owner): made, when the server has no role
// of that name, as a login role with `password` (sent to the server hashed, never in the
// clear; set in `made`); an existing role keeps its password. Then given exactly what a
// station's work needs: to read, add, change and remove the rows of every table of the
// company's schema (those of `read_only` only to read), the sequences behind them, the
// layer's backup function (no other function of the schema's: an earlier grant on them all
// is taken back), and to read the backups kept inside the database (those there and, as
// default rights of the owner, those made later). It never owns a table: it may not alter,
// drop or make one (nor a temporary one, where the owner owns the database: that right is
// taken from every role but the owner). 0; else the file error (5: the owner may not make roles or
// grant; 40: the role is the owner itself). `owner` answers the owner's name as the server
// knows it. `temporary_kept`, when the role may still make temporary tables after this (a
// database the server's administrator made, whose rights only its owner changes), answers
// the statement that takes that right, for its owner to run (as the server quotes the
// names); else empty.
int set_up_station_role(const std::string& path, const std::string& role, const std::string& password,
                        const std::vector<std::string>& read_only, bool* made = nullptr,
                        std::string* owner = nullptr, std::string* temporary_kept = nullptr);

// Gives the stations' role `role` the password `password` again (sent hashed), as the
// owner of the company's tables who made the role (or the server's administrator): the
// role may change its own password on the server, which nothing on the server forbids.
// 0; else the file error (2: no such role; 5: the owner may not).
int set_station_password(const std::string& path, const std::string& role, const std::string& password);

// The round trips this process has made to database servers so far on the data layer's
// connections (files, views, transactions, numbering): each statement sent and waited for,
// one run with its savepoint counted once; bulk loading and the administration above
// aside. For tests and benchmarks that watch how many a piece of work takes.
std::uint64_t server_round_trips();

}  // namespace klv::db
