#pragma once
// A read of every row of a file for a few of its fields, for the demo company's steps that
// look over a whole table for the rows their cases take (active jobs, budget lines, open
// invoices): only the fields named are read, the others left blank in the file's buffer.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/file.hpp"

namespace klvdata::demo {

// Reads the file's rows in the key's order (the file's own order when `key` is null) into
// its buffer, only `fields` (the file's field names), and calls `row` for each until it
// returns false or the rows end. 0, or the file error.
int read_fields(klv::db::File& file, klv::db::Key* key, std::vector<std::string> fields,
                const std::function<bool()>& row);

}  // namespace klvdata::demo
