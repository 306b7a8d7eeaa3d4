#pragma once
// The sibling libraries' pickers: a list over one file in one key's order, with a locator
// on its name field, Select and Close.
// GLOBALREQUEST SelectRecord makes it a picker positioned at the buffer's values: the
// chosen row is left in the file's buffer (and its joined files' buffers) and
// GLOBALRESPONSE is RequestCompleted; Close answers RequestCancelled. Any other request
// shows the list to look at, without Select.
//
// A picker may narrow its rows: key ranges whose values are read from globals when the
// list opens (a job's budget lines: JCC:JobID = JOBFIELD), and a filter in the expression
// language whose data values are bound names (never written into the text). Joined files
// give columns of their own. `chosen` runs after a choice with the row's records in their
// buffers, for results a caller reads beyond the buffer (TEST, RXQUEUE...).
//
// RunRowPicker is the same window over rows made in memory (a queue's rows, lines grouped
// under their heads): it answers the chosen row.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/file.hpp"
#include "platform/rt/value.hpp"

namespace siblings {

struct PickerColumn {
  std::string header;
  std::string field;    // "ARC:CustomerName"
  std::string picture;  // "@s50"
  int width = 100;
  bool right = false;
  std::function<klv::rt::Value()> value = {};  // a computed column instead of a field
};

// A key component equal to a value read when the list opens.
struct PickerRange {
  std::string field;                       // "JCC:JobID"
  std::function<klv::rt::Value()> value;   // [] { return Value(JOBFIELD.clipped()); }
};

// A name the filter text uses, bound to a value read at every reset.
struct PickerBinding {
  std::string name;
  std::function<klv::rt::Value()> value;
};

// A file joined to every row by the first components of its key.
struct PickerJoin {
  klv::db::File* file = nullptr;
  klv::db::Key* key = nullptr;
  std::vector<std::string> links;  // the row's fields, in the key's order
};

struct Picker {
  std::string title;
  klv::db::File* file = nullptr;
  klv::db::Key* key = nullptr;
  std::string locatorField;  // the field the typed text locates on
  std::vector<PickerColumn> columns;
  std::vector<PickerRange> ranges = {};
  std::string filter = {};                  // "GLM:AccountType = PickType"
  std::vector<PickerBinding> bindings = {};
  std::vector<PickerJoin> joins = {};
  std::function<void()> chosen = {};        // after a choice, the row in the buffers
};

// Runs the picker with GLOBALREQUEST; answers in GLOBALRESPONSE.
void RunPicker(const Picker& picker);

// A picker over rows made in memory. Each row holds one value per column; a row that
// `selectable` refuses (a heading) cannot be chosen.
struct RowPicker {
  std::string title;
  std::vector<PickerColumn> columns;  // header, picture, width, alignment
  std::vector<std::vector<klv::rt::Value>> rows;
  long start = 0;                     // the row highlighted first (0: the first)
  std::function<bool(long row)> selectable = {};
  int x = 0, y = 0;                   // where the window opens (0, 0: where it likes)
};

// Shows the rows; with `selecting` (GLOBALREQUEST SelectRecord for the callers) Select
// answers the highlighted row (from 1); Close, or any run without `selecting`, answers 0.
// GLOBALRESPONSE is RequestCompleted after a choice and RequestCancelled otherwise.
long RunRowPicker(const RowPicker& picker, bool selecting);

}  // namespace siblings
