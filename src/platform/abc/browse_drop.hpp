#pragma once
// File drops: a drop list, or a combo with typed entry, filled from a data file.
//
//   FileDropClass drop(window, "?APV:Category", DROPLIST, DROPLIST.KeyListValue,
//                      "DPL:StringVal", rt::ref(APV.Category));
//   drop.AddRange("DPL:ListName", "Category");
//
// The rows are the records the file yields in the key's order within the ranges and the
// filter; the control shows the value field (and any further fields added) and stores
// the value field in the target variable. Choosing a row also leaves its record in the
// file's buffer. A combo (FileDropComboClass) takes typed text as well: a typed value is
// looked up without regard to case and takes the stored spelling; a value that is not
// in the file is added when adding is allowed (after the question when one is set),
// otherwise refused with a beep and the combo keeps the focus. The new record is added
// directly or through an update procedure.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/file.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/value.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"

namespace klv::abc {

class FileDropClass {
 public:
  FileDropClass(ui::Window& window, std::string equate, db::File& file, db::Key& key, std::string value_field,
                rt::Ref target);
  virtual ~FileDropClass() = default;
  FileDropClass(const FileDropClass&) = delete;
  FileDropClass& operator=(const FileDropClass&) = delete;

  // Rows whose field equals the value; the value is also primed into new records.
  void AddRange(std::string field, rt::Value value);
  void SetFilter(std::string text) { filter_ = std::move(text); }
  // A further field shown in the row after the value.
  void AddField(std::string field);

  // Re-reads the rows and marks the row of the target's value. Answers the row count or
  // -1 when the file could not be read.
  virtual long Reset();
  // The event of the window's loop: Notify when taken.
  virtual ui::Level TakeEvent();
  // Leaves the record of row `row` (from 1) in the buffer and its value in the target.
  virtual void TakeChoice(long row);

  long Rows() const { return static_cast<long>(records_.size()); }
  const std::string& Equate() const { return equate_; }

 protected:
  // The row (from 1) whose value equals `v` without regard to case; 0 none.
  long find(const rt::Value& v) const;
  void prime();

  ui::Window& window_;
  std::string equate_;
  db::File& file_;
  db::Key& key_;
  std::string value_field_;
  rt::Ref target_;
  std::vector<std::pair<std::string, rt::Value>> ranges_;
  std::string filter_;
  std::vector<std::string> fields_;
  std::vector<std::vector<unsigned char>> records_;
  std::vector<rt::Value> values_;
};

class FileDropComboClass : public FileDropClass {
 public:
  using FileDropClass::FileDropClass;
  // Typed values not in the file are added (after `AddQuestion`, when set, is answered Yes).
  bool AllowAdd = false;
  std::string AddQuestion;
  // Fills the rest of a new record before it is added (the value and ranges are set).
  std::function<void()> PrimeNew;
  // When set, a new value is added by this update procedure, called with InsertRecord and
  // the primed record in the buffer; it answers RequestCompleted when it added the record
  // (left in the buffer), which then is listed and chosen.
  std::function<int(int request)> UpdateProcedure;
  ui::Level TakeEvent() override;
  // Looks the typed value up; adds it when allowed. False when refused.
  virtual bool TakeTyped();
};

}  // namespace klv::abc
