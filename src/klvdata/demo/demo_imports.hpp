#pragma once
// The demo company's invoice import sources and their files in the company's import/
// folder: a source of each format (comma, tab, fixed position) and file type (two files,
// one file of header and detail lines, one record per line), one file holding every kind
// of line the import rejects, and the built-in source's layout.
#include <cstdint>

#include "platform/rt/types.hpp"

namespace klvdata::demo {

// The sources' and files' names, for the tests and scripts that use them.
inline constexpr const char* DemoTwoFileSource = "Supplier invoices (two files)";
inline constexpr const char* DemoTwoFileHeaders = "import/supplier-invoices.csv";
inline constexpr const char* DemoTwoFileLines = "import/supplier-invoice-lines.csv";
inline constexpr const char* DemoTabSource = "Equipment rental (tab, one per row)";
inline constexpr const char* DemoFixedSource = "Fixed-position invoices";
inline constexpr const char* DemoRejectedSource = "Sample of rejected lines";

// Writes the sources (into the open company, made by ADM) and their files. `vendor` and
// `vendor2`: vendors that exist; the job cost lines go to the case job's budget lines.
// Throws std::runtime_error when a row or a file cannot be written.
void write_invoice_import_sources(klv::rt::Date today, std::uint32_t vendor, std::uint32_t vendor2);

}  // namespace klvdata::demo
