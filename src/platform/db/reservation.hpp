#pragma once
// Number reservations: the number of a record being added (an AutoNumber key's last
// component) held from the time it is primed until the record is written or given up.
//
// The reservations are the data layer's own table in the company database (file, leading
// key values, number, station, process id, time). A row holds one number, or a block of
// numbers from `first` up to `number` (the numbers reserved ahead for a transaction's adds
// on a server, one row for each block). No view, scan or count of a file sees
// them; the automatic numbering (add() with 0, prime_number(), reserve_number()) skips
// every reserved number, so no other station or process is given one. Reserving runs in a
// write transaction of its own (inside the thread's transaction when one is open, and is
// then undone with it).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/file.hpp"

namespace klv::db {

// A number held for a record being added.
struct Reservation {
  std::string table;        // the file's table
  std::string scope;        // the values of the key's leading components ("" for one part),
                            // after "KeyName\x1e" for a file's second and later AutoNumber keys
  std::int64_t number = 0;
  // Given out of a block reserved ahead for the thread's transaction: the block's row holds
  // it and goes as the transaction ends, so it is never dropped on its own.
  bool in_block = false;
  bool valid() const { return number != 0; }
};

// One reserved number, as the reservation table holds it (a block's row stands for each of
// its numbers).
struct ReservationRow {
  Reservation reservation;
  std::string station;      // the host name of the process that made it
  std::int64_t pid = 0;
  std::int64_t time = 0;    // seconds since 1970
};

// Reserves a number of the AutoNumber key `k` within the leading components in the
// buffer and puts it in the buffer: the next number (above the highest on file or
// reserved) when `wanted` is 0, else `wanted` itself. 0; 40 when `wanted` is on file or
// reserved; 32 when the write lock is not had in time; 2 without a database.
[[nodiscard]] int reserve_number(File& f, Key& k, Reservation& out, std::int64_t wanted = 0);
// Drops a reservation (0 also when it was gone; 2 without a database).
int release_number(const Reservation& r);
// Drops the reservations of `table` and `scope` from `first` to `last` that the process
// `pid` of `station` made, in one statement: the numbers of a process that has ended, a
// run of them at once; a block goes whole with the run that holds its highest number
// (0; 2 without a database).
int release_process_numbers(const std::string& table, const std::string& scope, const std::string& station,
                            std::int64_t pid, std::int64_t first, std::int64_t last);
// The numbers reserved for `k` within the leading components in the buffer, ascending
// (each number of a block).
std::vector<std::int64_t> reserved_numbers(File& f, Key& k);
// Every reservation of the database, a row for each number (the table's notes of process
// locks' holders, process_lock.hpp, are none).
std::vector<ReservationRow> reservations();
// The reservations of processes of this station that are no longer running.
std::vector<ReservationRow> orphaned_reservations();
// Numbers a caller holds under names of its own: `table` names what they number (not a
// file of the database: "_check numbers"), `scope` what they are numbered within. One row
// for each number from `first` to `last` noting this station and process, written in two
// statements whatever their count, outside the thread's transaction on the server (on a
// connection of their own, committed at once) and in a transaction of their own on a
// company file when the thread has none (inside it otherwise, undone with it). A number
// another process holds is taken over: the caller has decided that program holds it no
// longer. 0, or the error (32 when the write lock is not had in time).
int hold_numbers(const std::string& table, const std::string& scope, std::int64_t first, std::int64_t last);
// Lets the numbers from `first` to `last` go, where hold_numbers wrote them (0 also when
// they were gone).
int release_held_numbers(const std::string& table, const std::string& scope, std::int64_t first, std::int64_t last);
// The row that holds `number`, when one does (`number` 0 in the answer when none).
ReservationRow number_holder(const std::string& table, const std::string& scope, std::int64_t number);
// This station's name (the host name) as reservations record it.
std::string station_name();
// The scope text of the leading components of `k` in the buffer of its file.
std::string reservation_scope(const File& f, const Key& k);
// The table under which the numbers of `k` are reserved: the file's own; for keys numbered
// together, the same one for all of them (the first in name order of their tables with an
// AutoNumber key), so a number reserved for one is reserved for all.
std::string reservation_table_of(const File& f, const Key& k);

}  // namespace klv::db
