#pragma once
// The demo company's purchase order import sources, each with its files in the company's
// import folder: the built-in source (comma-separated, one file of order and line records)
// reading a file of good orders and of every kind of bad line, a tab-separated source of a
// header file and a detail file, a fixed-position source of one line per order, and a
// source of order lines for the order form's import. Fixed data: the same every time.
#include <cstdint>

#include "platform/rt/types.hpp"

namespace klvdata::demo {

struct POImportDemoSummary {
  std::int64_t sources = 0, files = 0;
};

// The folder under the company folder that holds the demo's import files.
inline constexpr const char* ImportFolderName = "import";

// Writes the sources and files into the open company (its folder in DATAPATH); the built-in
// source, when the demo made it already, is completed rather than made again. Dates lie
// around `today`. Throws std::runtime_error when a row or a file cannot be written.
POImportDemoSummary write_demo_po_imports(klv::rt::Date today);

}  // namespace klvdata::demo
