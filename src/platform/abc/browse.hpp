#pragma once
// BrowseClass: a list control fed from a data file through a view.
//
//   BrowseClass brw(thisWindow, "?BROWSE:1", APVENDOR);
//   brw.AddSortOrder(APVENDOR.KeyVendorName);
//   brw.SetFilter("((ShowActive AND APV:Active) OR (ShowInactive AND ~APV:Active))");
//   brw.AddLocator(LocatorKind::Incremental, "APV:VendorName", "?VENDORLOCATOR", rt::ref(VendorLocator));
//   brw.AddResetField(rt::ref(ShowActive));
//   brw.AddField("APV:VendorID");                 // one source per list column, in order
//   brw.AddField("APV:VendorName");
//   brw.InsertControl = "?INSERT:2"; ...
//   brw.UpdateProcedure = [](int request) { return UpdateAPVendor(request); };
//
// The browse keeps the record position of every row the view yields under the active
// order, ranges and filter, and the values of only the rows around the visible ones (the
// loaded page). The list control reads its rows through the browse's ListSource, so the
// window's own list keys (arrows, Page Up/Down, Home, End) move over all rows; a page is
// loaded whenever a row outside the loaded one is shown. docs/browse.md is the contract.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/abc/form.hpp"
#include "platform/db/file.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/value.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"

namespace klv::abc {

using ui::Level;

class EIPManager;

enum class LocatorKind { None, Step, Incremental, Entry };

// What ValidateRecord answers for a row read through the view.
enum class RecordStatus { OK, Filtered, OutOfRange };

// One loaded row: per list column its value, its four colours (normal text, normal
// background, selected text, selected background; -1 none), its icon number and style.
struct BrowseRow {
  std::vector<rt::Value> values;
  std::vector<std::array<rt::Long, 4>> colours;
  std::vector<rt::Long> icons;
  std::vector<rt::Long> styles;
};

// Where a browse keeps its tags: the ids of the tagged records, in ascending order. By
// default each browse has its own; a procedure hands it a store shared with other
// windows (the program's id queue) through SetTagQueue or SetTagStore.
class TagStore {
 public:
  virtual ~TagStore() = default;
  virtual bool Has(const rt::Value& id) const = 0;
  virtual void Add(const rt::Value& id) = 0;     // nothing when it is there
  virtual void Remove(const rt::Value& id) = 0;  // nothing when it is not
  virtual void Clear() = 0;
  virtual std::vector<rt::Value> Ids() const = 0;  // ascending
  virtual long Count() const = 0;
};

// Tags kept as the rows of an id queue (one row per id, numeric ids, in ascending order),
// so that what any browse tags is what the program's later steps read from the queue.
// Rows other code added out of order are still found; ids are added in order.
template <class Row, class Id>
class QueueTagStore final : public TagStore {
 public:
  QueueTagStore(rt::Queue<Row>& queue, Id Row::*id) : q_(queue), id_(id) {}
  bool Has(const rt::Value& id) const override { return find(id); }
  void Add(const rt::Value& id) override {
    if (find(id)) return;
    const Row keep = q_.buf;
    q_.buf.*id_ = to_id(id);
    q_.add(rt::by(id_));
    q_.buf = keep;
  }
  void Remove(const rt::Value& id) override {
    if (find(id)) q_.del();
  }
  void Clear() override { q_.free(); }
  std::vector<rt::Value> Ids() const override {
    std::vector<rt::Value> out;
    out.reserve(static_cast<std::size_t>(q_.records()));
    for (const Row* r : q_.rows()) out.emplace_back(r->*id_);
    std::sort(out.begin(), out.end(), [](const rt::Value& a, const rt::Value& b) { return rt::compare(a, b) < 0; });
    return out;
  }
  long Count() const override { return static_cast<long>(q_.records()); }

 private:
  static Id to_id(const rt::Value& v) { return static_cast<Id>(v.as_int()); }
  // Whether the id is there; its row is then the queue's current one (the buffer kept).
  bool find(const rt::Value& id) const {
    const Row keep = q_.buf;
    q_.buf.*id_ = to_id(id);
    const bool found = q_.get(rt::by(id_)) == 0;
    q_.buf = keep;
    return found;
  }
  rt::Queue<Row>& q_;
  Id Row::*id_;
};

// A record count as lists show it: the number through `picture`, left-justified, then
// " Record" for exactly one and " Records" otherwise ("0 Records", "1,250 Records").
std::string RecordCountText(std::int64_t count, std::string_view picture = "@n20");

class BrowseClass {
 public:
  BrowseClass(ui::WindowController& manager, std::string list_equate, db::File& file);
  virtual ~BrowseClass();
  BrowseClass(const BrowseClass&) = delete;
  BrowseClass& operator=(const BrowseClass&) = delete;

  // ---- building -------------------------------------------------------------------------
  // A new sort order (numbered from 1); the calls below apply to the last one added.
  int AddSortOrder(db::Key& key);
  int AddSortOrder();                         // file order
  void AppendOrder(std::string text);         // "-API1:InvoiceDate,API1:InvoiceID"
  // The field equals the variable's value at each reset; or lies within low..high.
  void AddRange(std::string field, rt::Ref value);
  void AddRange(std::string field, rt::Value value);
  void AddRange(std::string field, rt::Ref low, rt::Ref high);
  void AddRange(std::string field, rt::Value low, rt::Value high);
  // The order's filter in the expression language; names the procedure bound are read at
  // their values at each reset.
  void SetFilter(std::string text);
  void AddLocator(LocatorKind kind, std::string field, std::string entry = {}, rt::Ref use = {});
  void AddResetField(rt::Ref variable);
  // A file joined to every row: the key's first components equal the link fields
  // ("APIB:VendorID"); a row without a match has the joined buffer cleared (Outer) or is
  // left out (Inner). The joined record is in its buffer with the row's.
  void AddJoin(db::File& file, db::Key& key, std::vector<std::string> links,
               db::JoinKind kind = db::JoinKind::Outer);
  // The value of list column n (the n-th call): a field ("APV:VendorName") or a computed value.
  void AddField(std::string field);
  void AddField(std::function<rt::Value()> value);
  // The order a header click on column `column` (from 1) uses; by default a column
  // showing a field of the file sorts by it (text fields by UPPER(field)). An empty text
  // makes the column unsortable.
  void SetColumnOrder(int column, std::string order);
  // A header click on `column` sorts by a value computed for each row (the row's record
  // and its joined records in their buffers), for a column that shows a computed value:
  // the view is read in full once (also by a paged browse) and the rows are ordered by
  // the value, ties keeping the order's own sequence in both directions.
  void SetColumnOrder(int column, std::function<rt::Value()> value);

  // ---- settings -----------------------------------------------------------------------------
  // Reads only the rows shown (plus the margin) through the view, positioning by key
  // values, instead of reading the whole view at each reset. Takes effect where the view
  // runs the whole filter in SQL and no TagDisplay is set; a browse that overrides
  // ValidateRecord or TakeViewRecord leaves it off (they need every row).
  bool PageThroughView = false;
  // File-loaded: every row of the view is kept with its values once the list is read (a
  // whole-list search or export walks them without reading the file again). Set it with
  // SetFileLoaded(), which reloads the list once.
  bool FileLoaded = false;
  int PageRows = 20;                    // rows loaded besides the margin
  int PageMargin = 10;                  // rows loaded above and below the page
  // Green bar: the colour (-1: none) and whether the odd rows (1st, 3rd...) take it.
  rt::Long GreenBarColour = -1;
  bool GreenBarOdd = true;
  // A header clicked again: false reverses it, true restores the order's own sort.
  bool SecondClickRestores = false;
  // Under a header sort the locator works on the sorted column; false keeps it on the
  // order's own locator field.
  bool LocatorFollowsSort = true;
  // Record counts: after each full reset the count is shown in the variable as the
  // number through the picture, left-justified, then " Record" or " Records".
  bool RecordCounts = false;
  rt::Ref RecordCountDisplay;
  std::string RecordCountPicture = "@n_10";
  // Update controls (equates; empty: none) and the update procedure.
  std::string InsertControl, ChangeControl, DeleteControl, SelectControl, ViewControl, CloseControl;
  // "Send List Contents To...": enabled only while the list has rows; pressing it offers
  // the targets (TakeSendTo), or runs SendToProcedure when the window sets one (its own
  // export of the list).
  std::string SendToControl;
  std::function<void()> SendToProcedure;
  // A sheet whose tabs choose the order: tab n shows order n.
  std::string SortSheet;
  std::function<int(int request)> UpdateProcedure;
  int UpdateNumber = 0;                 // or the window manager's procedure of this number
  // Asked before a delete is handed to the update procedure; empty: not asked.
  std::string DeleteQuestion;
  // Close answers RequestCancelled in every mode (not only when selecting).
  bool CloseAlwaysCancels = false;
  // The browse's request: SelectRecord makes it a picker, ViewRecord a look-only list.
  // Left 0, it is the window manager's Request when the window opens.
  int Request = 0;

  // ---- state -----------------------------------------------------------------------------------
  int CurrentOrder() const;
  long Records() const;
  bool Paged() const;                   // the last reset paged through the view
  std::int64_t ViewRowsRead() const;     // rows read through the browse's views so far
  long Selected() const;               // the highlighted row, from 1; 0 none
  std::int64_t RecordCount() const;
  // The rows kept with their values now (the loaded page).
  long LoadedFirst() const;
  long LoadedRows() const;
  // A kept row (from 1), loading its page when needed; null outside the list.
  const BrowseRow* Row(long row) const;
  // Switches the list to hold all its rows (file-loaded) and reloads it, keeping the
  // highlighted record.
  void SetFileLoaded();
  const std::string& LocatorText() const;
  // The header sort: the column (0 none) and its direction.
  int SortColumn() const;
  bool SortDescending() const;
  db::File& File() const;
  ui::Control& ListControl() const;
  ui::WindowController& Manager() const;

  // ---- operations --------------------------------------------------------------------------
  // Chooses the order (from 1) and resets when it changed or when forced; a change of
  // order clears the header sort. Answers whether the list was reloaded.
  virtual bool SetSort(int order, bool force = false);
  // Picks the active order (the default keeps it) and resets when the reset fields
  // changed or when forced.
  virtual bool ResetSort(bool force);
  // Reloads the list and highlights the row of the record in the file's buffer (the one
  // last read or written), or the first row at or after its values in the order.
  virtual void ResetFromFile();
  // Reloads the list and highlights the first row at or after the buffer's values.
  virtual void ResetFromBuffer();
  // Reloads keeping the highlighted record when it is still listed.
  virtual void ResetQueue(bool keep_selection = true);
  // Leaves the header sort for the order's own sort and reloads.
  void ClearHeaderSort();
  // A press on the header of `column` (from 1): sorts by it, or reverses (or restores,
  // SecondClickRestores) when it is the sorted column. For a list whose procedure takes
  // the mouse clicks itself (an alerted MouseLeft) and hands on those on a header.
  void TakeHeaderPress(int column);
  // Highlights a row (from 1) and loads its record into the buffer.
  void SelectRow(long row);
  // Loads the highlighted row's record into the file's buffer; false when there is none.
  virtual bool TakeNewSelection();
  // Locates the first row at or after the value in the active locator's field.
  void Locate(const rt::Value& value);
  // The event of the window manager's loop, offered to the browse first: Notify when the
  // browse handled it.
  virtual Level TakeEvent();
  // The reset fields of the active order changed since the last reset.
  bool ResetFieldsChanged() const;

  // Update hand-shake: each loads or primes the buffer, runs the update procedure and
  // re-reads the list. They answer the procedure's response.
  virtual int Ask(int request);
  virtual int RunUpdate(int request);
  // Prime a new record: the buffer cleared, the range fields set to their values.
  virtual void PrimeRecord();
  // Select mode: the highlighted record in the buffer, RequestCompleted, close.
  virtual void TakeSelect();

  // ---- tagging -----------------------------------------------------------------------------
  // Tags by the value of `id_field` ("API:InvoiceID"), read through the unique `id_key`
  // whose only component it is. The tag column (from 1) shows icon `on` or `off`.
  void SetTagging(std::string id_field, db::Key& id_key, int column, rt::Long on, rt::Long off);
  bool IsTagged() const;               // the highlighted row
  bool IsTagged(const rt::Value& id) const;
  void ToggleTag();                    // the highlighted row
  void TagAll();                       // every row of the current view
  void UntagAll();
  void ReverseTags();                  // every row of the current view flips
  // The tagged ids in ascending order.
  std::vector<rt::Value> Tagged() const;
  // Loads each tagged record into the buffer in id order and calls `fn`; ids no longer
  // in the file are skipped. Answers the number visited.
  long ForEachTagged(const std::function<void()>& fn);
  // Keeps the tags in an id queue shared with other windows (TAGQUE): tags made here are
  // rows of the queue, rows the queue holds are tagged here, and UntagAll empties it.
  // Tags then outlive the browse. Ids are numeric.
  template <class Row, class Id>
  void SetTagQueue(rt::Queue<Row>& queue, Id Row::*id) {
    SetTagStore(std::make_shared<QueueTagStore<Row, Id>>(queue, id));
  }
  // Another store of tags (null: the browse's own, empty).
  void SetTagStore(std::shared_ptr<TagStore> store);
  TagStore& Tags() const;
  long TagCount() const;
  // Display mode: 0 all rows, 1 tagged only, 2 untagged only.
  int TagDisplay = 0;

  // ---- send-to ---------------------------------------------------------------------------------
  // The list's visible columns for every row of the view: the header line first when
  // asked, each cell as the column shows it.
  std::vector<std::vector<std::string>> ExportRows(bool headers = true);
  std::string ExportText();            // tab-separated lines
  std::string ExportCsv();             // comma-separated, quoted where needed
  enum class SendTarget { Text, Csv, Clipboard, Printer };
  // Writes the rows to `file` (text, CSV) or hands them to the clipboard or printer hook.
  // False when there is nothing to send or the target failed.
  bool SendTo(SendTarget target, const std::string& file = {});
  // Offers the targets in a pop-up menu, asks for the file, sends.
  bool TakeSendTo();
  std::function<bool(const std::string& text)> Clipboard;
  std::function<bool(const std::vector<std::vector<std::string>>& rows)> Printer;

  // ---- hooks for procedures -----------------------------------------------------------------
  // Fills the row of the record in the buffer (values of the columns, colours, icons).
  virtual void SetQueueRecord(BrowseRow& row);
  // Whether a row read through the view belongs in the list.
  virtual RecordStatus ValidateRecord();
  // Sets the view's filter for the active order (the order's filter text by default).
  virtual void ApplyFilter(db::View& view);
  virtual void ApplyRange(db::View& view);
  // After a page is loaded: green bar.
  virtual void Fetch(long first, std::vector<BrowseRow>& rows);
  // Before the view is read at a full reset, and for each row the reset lists (the row's
  // record in the buffer): totals over the whole view, not only the loaded page.
  virtual void ResetFromView() {}
  virtual void TakeViewRecord() {}
  // After that read: whether it went through to the end of the view (false when the view
  // could not be opened or a read failed on the way).
  virtual void TakeViewEnd(bool ok) { (void)ok; }

  // The view's open error of the last reset (0 none).
  int LastError() const;

  // The browse's internals (browse.cpp).
  struct Impl;

 private:
  friend class BrowseSource;
  friend class EIPManager;
  std::unique_ptr<Impl> d_;
  void attach_eip(EIPManager* eip, bool on);
};

// A window manager (with the class library's form handling) that offers each event to
// its browses first and checks their reset fields after every event.
class BrowseWindow : public WindowManager {
 public:
  using WindowManager::WindowManager;
  void AddBrowse(BrowseClass& b) { browses_.push_back(&b); }
  Level TakeEvent() override;

 private:
  std::vector<BrowseClass*> browses_;
};

}  // namespace klv::abc
