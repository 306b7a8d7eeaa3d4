#pragma once
// EIPManager: edit in place over the cells of a browse.
//
//   EIPManager eip(brw);                  // an entry "?EIP" is laid over the edited cell
//   eip.AddColumn(2, "APDB:Description");
//   eip.AddColumn(5, "APDB:AmtRec", "@n-14.2");
//
// With a manager attached, the browse's insert and change open the first editable cell of
// a new (primed) row or of the highlighted row instead of an update form. In the cell:
// Tab and Shift+Tab move to the next or previous editable column (Tab on the last one
// saves), Enter, Up and Down save, Esc cancels and puts the record back as it was.
// Moving the focus out of the cell saves as well. Saving writes the record through the
// file (add for a new row, put for a changed one); a failed write shows the file's error
// and the cell stays open. After a save the browse re-reads and highlights the row. A
// caller that writes the row its own way (a transaction, a lock, a check) sets Write.
#include <functional>
#include <string>
#include <vector>

#include "platform/abc/browse.hpp"

namespace klv::abc {

class EIPManager {
 public:
  explicit EIPManager(BrowseClass& browse, std::string entry = "?EIP");
  virtual ~EIPManager();
  EIPManager(const EIPManager&) = delete;
  EIPManager& operator=(const EIPManager&) = delete;

  // Column `column` of the list (from 1) edits the field ("PFX:Field") through `picture`
  // (the column's picture when empty); `upper` forces upper case.
  void AddColumn(int column, std::string field, std::string picture = {}, bool upper = false);

  // What a write of the caller's own made of the row in the buffer.
  enum class Outcome {
    Written,      // the row is on file
    KeepEditing,  // not written, the clerk told: the cell stays open as it is
    Dropped,      // not written, the clerk told: the edit is put back and the rows read again
  };
  // When set, the save writes the row through it (with the request, InsertRecord or
  // ChangeRecord) in place of the file's add or put.
  std::function<Outcome(int request)> Write;

  bool Active() const { return active_; }
  int Column() const { return active_ ? columns_[static_cast<std::size_t>(at_)].column : 0; }
  int Request() const { return request_; }

  // Opens the first editable cell of a new row (InsertRecord) or of the highlighted row
  // (ChangeRecord). False when there is nothing to edit.
  virtual bool Edit(int request);
  // Writes the record and closes the cell; false (cell left open) when the write failed.
  virtual bool Save();
  // Closes the cell and puts the record back as it was.
  virtual void Cancel();
  // Offered each event before the browse: Notify when taken.
  virtual Level TakeEvent();

 private:
  struct EditColumn {
    int column;
    std::string field;
    std::string picture;
    bool upper;
  };
  void open_cell();
  void close_cell();
  ui::Control& entry();

  BrowseClass& browse_;
  std::string equate_;
  std::vector<EditColumn> columns_;
  bool active_ = false;
  int request_ = 0;
  int at_ = 0;
  std::vector<unsigned char> before_;
};

}  // namespace klv::abc
