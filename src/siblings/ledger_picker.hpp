#pragma once
// The ledgers' pickers (equipment, inventory, tax codes, ship-to rows): the picker of
// picker.hpp with what these lists need besides: rows kept to fixed key values (the
// equipment's categories, a vendor's catalogue), files joined to each row for their
// descriptions, and columns computed from the row ("Inactive").
//
// GLOBALREQUEST SelectRecord makes it a picker positioned at the buffer's values (the
// range fields are put into the buffer first): the chosen row is left in the file's
// buffer with GLOBALRESPONSE RequestCompleted; Close answers RequestCancelled and leaves
// the buffer as the caller primed it. Any other request shows the list to look at,
// without Select.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/file.hpp"
#include "platform/rt/value.hpp"

namespace siblings {

struct LedgerColumn {
  std::string header;
  std::string field;    // "INV:CatalogID"; empty: `value` gives the column
  std::string picture;  // "@s20"
  int width = 100;
  bool right = false;
  std::function<klv::rt::Value()> value = {};
};

struct LedgerRange {
  std::string field;  // a leading component of the picker's key
  klv::rt::Value value;
};

struct LedgerJoin {
  klv::db::File* file = nullptr;
  klv::db::Key* key = nullptr;
  std::vector<std::string> links;  // the row's fields that give the key's first components
};

struct LedgerPicker {
  std::string title;
  klv::db::File* file = nullptr;
  klv::db::Key* key = nullptr;
  std::string locatorField;
  std::vector<LedgerColumn> columns;
  std::vector<LedgerRange> ranges = {};
  std::vector<LedgerJoin> joins = {};
  // Rows edited in the list: Insert, Change and Delete call it with the request (the row,
  // or for an insert the range fields, in the buffer) and take its response.
  std::function<int(int request)> update = {};
};

// Runs the picker with GLOBALREQUEST; answers in GLOBALRESPONSE.
void RunLedgerPicker(const LedgerPicker& picker);

}  // namespace siblings
