#pragma once
// Several files opened at once, as a window opens the files it works with: what
// File::open() does for each of them, with their tables looked for in one question to the
// engine (on a database server one round trip for all of them, where each open asks on
// its own whether its table is still there).
#include <vector>

#include "platform/db/file.hpp"

namespace klv::db {

// Opens those of the files that are not open yet and whose tables are there; answers how
// many it opened. A file whose table is missing, or that cannot be opened now, is left
// closed and no error is set: its own open() then reports it as ever.
int open_files(const std::vector<File*>& files);

}  // namespace klv::db
