#pragma once
// Views: a primary file with joined files, a projection, an order, ranges and a filter,
// read page by page into the files' record buffers.
//
//   View v(APINV);
//   v.join(APVENDOR, APVENDOR.KeyVendorID, {"API:VendorID"});
//   v.order(APINV.KeyVendorID).order("-API:InvoiceDate,API:InvoiceID");
//   v.filter("API:PayStatusFlag='O' AND APV:Active=1");
//   if (v.open() == 0) while (v.next() == 0) { ... API and APV hold the row ... }
//
// The filter is written in the expression language over the fields of the view's files
// (bound by the view under their "PFX:Field" names) and any names the caller has bound.
// Where it can be written in SQL exactly it is run by the engine; otherwise the parts
// that can are, and the whole filter is evaluated on each row read. The rows are the
// same either way.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/file.hpp"
#include "platform/rt/expr.hpp"

namespace klv::db {

// Binds every field of the file's calling-thread buffer under "PFX:Field" (array
// elements as "PFX:Field[i]").
void bind_record(rt::Bindings& bindings, const File& file);

enum class JoinKind {
  Outer,  // a primary row without joined rows gives one row with an empty (cleared) joined part
  Inner,  // a primary row without joined rows gives no row
};

enum : int { InvalidFilter = 801 };  // the filter or order text cannot be used

class View {
public:
  explicit View(File& primary);
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Joins `file` on `key`: the key's first components equal the values of `links`,
  // field names of files already in the view ("APIB:VendorID"). Several rows may match
  // (children); further key components order them.
  View& join(File& file, Key& key, std::vector<std::string> links, JoinKind kind = JoinKind::Outer);
  // Reads only these fields of the file; the others are left blank or zero.
  View& project(File& file, std::vector<std::string> fields);
  // The order: a key of the primary file (the last one given counts), then an order
  // text of comma-separated field names or UPPER(field), each led by "+" or "-".
  View& order(Key& key);
  View& order(std::string text);
  // The filter text; empty selects every row.
  View& filter(std::string text);
  // Only rows whose field ("PFX:Field") lies within low..high.
  View& range(std::string field, rt::Value low, rt::Value high);
  View& page_size(int rows);
  // Read forward from the first row, the view runs its query once, to its end, on a
  // connection of its own that only reads: for a long read in an order no key serves,
  // which the engine then sorts once rather than again for each page. The rows are those
  // of the moment its first row is read; rows written after, by this thread too, are not
  // seen. Read any other way (previous(), seek(), a position kept), it reads by pages as
  // usual. Where the engine is a server it reads by pages throughout (streams() false).
  View& stream();
  // Whether the open view reads forward by one query (stream()).
  bool streams() const;

  // Prepares the view and sets it to its first row. 0, or InvalidFilter (the reason in
  // filter_error()), or a file error.
  int open();
  int set();     // back to the first row, reading bound names' values again
  int next();      // 0 with the row in the buffers; 33 at the end
  int previous();  // the row before the last one returned (from the last row when none was); 33 at the start
  // Positions the view on the records now in the files' buffers (a row read from the
  // file, a row just added): next() reads that row, or the first after it in the view's
  // order, previous() that row or the last before it.
  int reset_to_current();
  // Positions the view at values of the leading parts of its order, as many as given
  // (texts as stored: a NoCase part matches without regard to case): next() reads the
  // first row at or after them in the view's order, previous() the last row at or before
  // them. Values past the order's parts are ignored.
  int seek(const std::vector<rt::Value>& values);
  // The place of the row last returned, and a return to it: after resume(mark) next()
  // reads the row after that row and previous() the row before it, as if it had just
  // been read (also when it has since been deleted or changed).
  struct Mark {
    std::shared_ptr<const void> keys;
    explicit operator bool() const { return keys != nullptr; }
  };
  Mark mark() const;
  int resume(const Mark& mark);
  // The row at `mark` put back in the buffers, and made each file's current record, as
  // next() left it, from the page last read and without reading again: for a caller that
  // wants once more a row it has just read. False, and nothing changed, when that row is
  // not among the page's rows or the page may be out of date (a write on this thread
  // since, another connection, a filter tested on each row); the caller then reads the
  // record itself. The view's place is not moved.
  bool recall(const Mark& mark);
  // Rows before the row last returned, in the view's order, counted by the engine; -1
  // when the filter is not run by the engine wholly or no row was read.
  std::int64_t count_before();
  int close();
  // Rows the view yields (the view is read to count them and then set to its start).
  std::int64_t records();
  // Rows the view yields: counted by the engine when it runs the whole filter (the
  // view's position is kept), else as records(). -1 on an error.
  std::int64_t count();
  // Rows read from the store through this view so far (each row of each page read, also
  // those a per-row filter then drops): how much a caller's reading cost.
  std::int64_t rows_read() const;

  // How the filter is run: true when the engine runs all of it.
  bool filter_in_sql() const;
  const std::string& filter_error() const;
  const std::string& sql() const;  // the query (for diagnostics)

  struct Impl;

private:
  int prepare();
  int rewind();
  int step(bool forward);
  std::unique_ptr<Impl> impl_;
};

}  // namespace klv::db
