#pragma once
// The failures of the company's data itself, counted per thread: a read or write the engine
// or the database server refused (90: a damaged page, a lost connection) or a file that is
// no database (47); never a record not found or the end of a scan. A loop that stops at the
// first read not answered 0 compares the count before and after it to tell whether it read
// everything. Kept by the data layer's error recording (errors.cpp).
#include "platform/db/errors.hpp"

namespace klv::db {

unsigned long data_failures();
// The latest of them, as last_failure() tells a failure (`run` 0).
Failure last_data_failure();

}  // namespace klv::db
