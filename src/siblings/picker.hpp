#pragma once
// The sibling libraries' pickers (customers, contacts, employees, accounts, jobs): a list
// over one file in one key's order, with a locator on its name field, Select and Close.
// GLOBALREQUEST SelectRecord makes it a picker positioned at the buffer's values: the
// chosen row is left in the file's buffer and GLOBALRESPONSE is RequestCompleted; Close
// answers RequestCancelled. Any other request shows the list to look at.
#include <string>
#include <vector>

#include "platform/db/file.hpp"

namespace siblings {

struct PickerColumn {
  std::string header;
  std::string field;    // "ARC:CustomerName"
  std::string picture;  // "@s50"
  int width = 100;
  bool right = false;
};

struct Picker {
  std::string title;
  klv::db::File* file = nullptr;
  klv::db::Key* key = nullptr;
  std::string locatorField;  // the field the typed text locates on
  std::vector<PickerColumn> columns;
};

// Runs the picker with GLOBALREQUEST; answers in GLOBALRESPONSE.
void RunPicker(const Picker& picker);

}  // namespace siblings
