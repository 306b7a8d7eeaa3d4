#pragma once
// Backups of the company database: a consistent copy as of one moment, taken while other
// stations and threads go on writing (their transactions neither wait for it nor appear
// half in it), and dated generations of such copies in a folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace klv::db {

class File;

// Copies the open company database to `target`, which must not exist. The copy is made
// beside the target under a temporary name and renamed into place when complete, so a
// failed backup leaves no file. 0; 2 when no database is open; 5 when the target exists
// or cannot be written; 90 for an engine error. A failure is the thread's file error.
int backup_database(const std::filesystem::path& target);

// The backups of `stem` in `folder` (<stem>-YYYYMMDD-HHMMSS-mmm.db), oldest first.
std::vector<std::filesystem::path> backup_generations(const std::filesystem::path& folder, std::string_view stem);

// Backs the database up into `folder` (made when missing) as <stem> followed by the local
// date and time, then removes the oldest backups of `stem` beyond `keep` (at least 1).
// 0 with the new file in `made`, or the error of backup_database() (no backup removed).
int backup_generation(const std::filesystem::path& folder, std::string_view stem, int keep,
                      std::filesystem::path* made = nullptr);

// A copy of some files only: their tables, as of one moment (every table of one snapshot),
// in a database file of their own at `target` (which must not exist), with the rows and
// columns as stored. Codes as backup_database(); 2 also when a file's table is missing.
int backup_files(const std::vector<File*>& files, const std::filesystem::path& target);

// backup_files() as a dated generation in `folder`, keeping the newest `keep` (as
// backup_generation()).
int backup_files_generation(const std::vector<File*>& files, const std::filesystem::path& folder,
                            std::string_view stem, int keep, std::filesystem::path* made = nullptr);

// BYTES(file): the size of the file as its records take it, the number of records times
// the record's length; -1 when the file cannot be counted (the file error is set).
std::int64_t bytes(File& f);

// EMPTY(file): removes every record of the file at once (in the thread's transaction when
// one is open, and undone with it). 0 or the file error.
int empty(File& f);

// REMOVE(file) of a table file: drops its table, keys and recorded definition (in the
// thread's transaction when one is open, and undone with it). The next use of the file,
// or create_table(), makes it again, empty. 0; 2 when the table is not there; or the
// file error.
int remove_table(File& f);

}  // namespace klv::db
