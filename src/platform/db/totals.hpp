#pragma once
// Set-based work on a file: totals of groups of rows and updates of many rows at once,
// for passes over a whole file whose result does not depend on the order of the rows.
// See docs/data-files.md ("Grouped totals and set updates") for when a procedure may use
// them in place of a row-by-row loop.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/file.hpp"
#include "platform/rt/value.hpp"

namespace klv::db {

enum class Total { Sum, Max, Min, First };  // First: the value of the group's first row in record order

// Totals of the rows of `source` grouped by some of its fields:
//
//   Totals t(APINV);
//   t.by("VendorID").where("Posted", 1).sum("ApprovedAmount").sum("Payments");
//   for (int rc = t.open(); rc == 0 && (rc = t.next()) == 0;)
//     ... API.VendorID, API.ApprovedAmount, API.Payments hold the group and its sums
//
// The group's fields and each total are placed in the source's buffer (a total in the
// field it totals), so totals keep the field's type: decimals add up exactly. Groups come
// in the order of their fields. A decimal of more than 18 digits cannot be totalled.
class Totals {
public:
  explicit Totals(File& source);
  ~Totals();
  Totals(const Totals&) = delete;
  Totals& operator=(const Totals&) = delete;

  Totals& by(std::string_view field);                      // a group field ("Phone[2]" for an element)
  Totals& where(std::string_view field, rt::Value value);  // only rows whose field equals the value
  Totals& sum(std::string_view field) { return total(Total::Sum, field); }
  Totals& max(std::string_view field) { return total(Total::Max, field); }
  Totals& min(std::string_view field) { return total(Total::Min, field); }
  Totals& first(std::string_view field) { return total(Total::First, field); }
  Totals& total(Total kind, std::string_view field);

  // Runs the query: 0, or the error (a field that is not there: 90 with its name).
  int open();
  // The next group into the buffer: 0, or 33 after the last.
  int next();
  // Rows in the current group.
  std::int64_t count() const;

  // Sets `target_field` of every row of `target` to the first total of its group: the
  // group whose fields equal the target's fields named in `match` (target field, group
  // field), in the order of the group fields; rows without a group get `absent`. Only the
  // rows whose value differs are written (their version goes up as a put's would).
  // Inside a transaction the target's file must be among the transaction's files. Returns
  // 0 or the error; `changed` gets the number of rows written.
  int update(File& target, std::string_view target_field, const std::vector<std::string_view>& match,
             rt::Value absent, std::int64_t* changed = nullptr);

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};

// Adds amounts to a decimal field of many rows at once, each row found by a whole-number
// field (its id): every row whose field `match` holds the first of a pair gets the second,
// in the field's stored units (a cent of a two-place decimal is 1), added to `field`.
// Pairs of the same value add up. Each row written gets a new version as a put() would (a
// buffer holding it then gets 89 on its put()), and scans and views of the file read
// afresh after it. A row is left as it is, its value added to `not_written`, when no row
// has the value or the sum would not fit the field's digits. Inside a transaction the
// file must be among the transaction's files (otherwise 90 and nothing is written).
// 0 or the error (90 for a field of another kind). On the database server one statement
// for all the rows (Dialect::pairs_from_arrays); on a database file a statement a value.
//
//   klv::db::add_to_rows(APVENDOR, "VendorID", "CurrentBalance", {{12, 150000}, {40, -2500}}, &left);
int add_to_rows(File& target, std::string_view match, std::string_view field,
                const std::vector<std::pair<std::int64_t, std::int64_t>>& amounts,
                std::vector<std::int64_t>* not_written = nullptr);

}  // namespace klv::db
