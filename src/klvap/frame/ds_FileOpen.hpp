#pragma once
// The suite's file-open service and the file driver's repair operations, on the data
// layer. Each leaves its result as the thread's file error (klv::db::errorcode()), as an
// ordinary open does.
#include <string_view>

#include "platform/db/file.hpp"

namespace klvap {

// Opens a data file: the data layer's open (0, 52 already open on this thread, 2 no
// table or no company database, 32 locked...), then a check of the file's keys: keys
// that do not agree with the records give 46 (the file is left closed). The mode (low
// nibble the access, high nibble the sharing) is accepted as the suite passes it; the
// company database is shared by all stations, so it restricts nothing.
int ds_FileOpen(klv::db::File& file, int mode);

// A command to the file driver. "Recover=<seconds>": waits up to that many seconds for
// the company database's write lock and lets it go again: a lock held by a station that
// died is released by the system and the next station takes the database over (an
// interrupted transaction of the dead station is rolled back). Answers 0 or the error.
int SendDriverCommand(klv::db::File& file, std::string_view command);

// Creates the file's table with its key indexes when it is missing.
int CreateDataFile(klv::db::File& file);

// Rebuilds all keys of the file.
int BuildKeys(klv::db::File& file);

}  // namespace klvap
