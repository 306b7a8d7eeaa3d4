#pragma once
// A company file damaged as a failing disk leaves it, for the tests of what a clerk is
// told then: beside damage_root_page (company_fixture.hpp), the last page of a table's
// rows. The body is in company_fixture.cpp (the library klv_test_support).
#include <cstdint>
#include <filesystem>
#include <string>

namespace klv_test {

// Overwrites the last page of `table`'s rows (the right-most child of its root) in the
// closed company database `db_file` with junk, so that a scan in the table's order reads
// the rows before it and fails there. The table must span more than one page. Answers the
// page's number.
std::int64_t damage_last_page(const std::filesystem::path& db_file, const std::string& table);

}  // namespace klv_test
