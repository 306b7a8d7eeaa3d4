// BrowseClass tagging rows (its own tag store or one given, a column showing the tag,
// tagging all, none or the reverse, and going through the tagged rows) and sending its
// list elsewhere (a text or CSV file, the clipboard, the printer).
#include "platform/abc/browse_impl.hpp"

namespace klv::abc {

using klv::rt::trim;
using namespace browse_rules;

// ---------------------------------------------------------------- tagging

void BrowseClass::SetTagging(std::string id_field, db::Key& id_key, int column, rt::Long on, rt::Long off) {
  // The field is resolved and checked before the other settings are stored. The key is held by
  // address and must outlive the browse.
  d_->tag_ref_ = db::field_ref(id_field);
  if (!d_->tag_ref_) throw std::invalid_argument("the tag field names no field: " + id_field);
  d_->tag_field_ = std::move(id_field);
  d_->tag_key_ = &id_key;
  d_->tag_column_ = column;
  d_->tag_on_ = on;
  d_->tag_off_ = off;
}

void BrowseClass::SetTagStore(std::shared_ptr<TagStore> store) {
  // A null store gives the browse a fresh store of its own, so tags_ can be dereferenced after the
  // call. The loaded rows carry tag icons and are dropped so that they are built again from the
  // new store.
  d_->tags_ = store ? std::move(store) : std::make_shared<OwnTags>();
  d_->loaded_.clear();
  d_->redraw();
}

void BrowseClass::attach_eip(EIPManager* eip, bool on) {
  // Detaching works only for the manager that is attached, so a late detach by an earlier one does
  // not remove its successor.
  if (on) d_->eip_ = eip;
  else if (d_->eip_ == eip) d_->eip_ = nullptr;
}

TagStore& BrowseClass::Tags() const { return *d_->tags_; }

long BrowseClass::TagCount() const { return d_->tags_->Count(); }

bool BrowseClass::IsTagged() const {
  // Reads the selected row's record to get its id and then puts the buffers back, so asking does
  // not disturb the current record.
  const long r = Selected();
  if (!r || d_->tag_field_.empty()) return false;
  const auto saved = d_->save_buffer();
  const bool ok = d_->read_row(r);
  const bool t = ok && IsTagged(d_->tag_ref_.get());
  d_->restore_buffer(saved);
  return t;
}

void BrowseClass::ToggleTag() {
  // The id is taken from the record buffer, so the selection has to be read successfully first.
  if (d_->tag_field_.empty() || !TakeNewSelection()) return;
  const rt::Value id = d_->tag_ref_.get();
  if (d_->tags_->Has(id)) d_->tags_->Remove(id);
  else d_->tags_->Add(id);
  // The tag icon is part of each loaded row, so the rows are dropped to be filled again with the
  // new state.
  d_->loaded_.clear();
  d_->redraw();
}

void BrowseClass::TagAll() {
  if (d_->tag_field_.empty()) return;
  ui::WaitCursor wait;
  const auto saved = d_->save_buffer();
  // Goes through the rows the browse lists, not the whole file; a paged list loads window after
  // window on the way. Rows that cannot be read are skipped.
  for (long r = 1; r <= Records(); ++r)
    if (d_->read_row(r)) d_->tags_->Add(d_->tag_ref_.get());
  d_->restore_buffer(saved);
  d_->loaded_.clear();
  d_->redraw();
}

void BrowseClass::UntagAll() {
  d_->tags_->Clear();
  d_->loaded_.clear();
  d_->redraw();
}

void BrowseClass::ReverseTags() {
  if (d_->tag_field_.empty()) return;
  ui::WaitCursor wait;
  const auto saved = d_->save_buffer();
  // The view's ids first: flipping as they are read would flip an id listed twice back.
  std::vector<rt::Value> ids;
  for (long r = 1; r <= Records(); ++r)
    if (d_->read_row(r)) ids.push_back(d_->tag_ref_.get());
  d_->restore_buffer(saved);
  // unique() removes only neighbours, so equal ids are brought together first. Ids 5, 3, 5 become
  // 3, 5, and each is flipped once.
  std::sort(ids.begin(), ids.end(), [](const rt::Value& x, const rt::Value& y) { return rt::compare(x, y) < 0; });
  ids.erase(std::unique(ids.begin(), ids.end(), [](const rt::Value& x, const rt::Value& y) { return rt::compare(x, y) == 0; }),
            ids.end());
  for (const rt::Value& id : ids) {
    if (d_->tags_->Has(id)) d_->tags_->Remove(id);
    else d_->tags_->Add(id);
  }
  d_->loaded_.clear();
  d_->redraw();
}

// Calls `fn` with each tagged record in the primary buffer and returns how many were found: three
// tags with one record deleted give two calls and 2. The tags need not be among the rows listed.
// The buffer is not put back, so a caller that needs its content must save it.
long BrowseClass::ForEachTagged(const std::function<void()>& fn) {
  if (d_->tag_field_.empty() || !d_->tag_key_) return 0;
  rt::Ref id = d_->tag_ref_;
  // Works on a copy of the ids, so `fn` may tag or untag records without upsetting the loop.
  const std::vector<rt::Value> ids = d_->tags_->Ids();
  long n = 0;
  for (const auto& v : ids) {
    d_->file_.clear();
    id.set(v);
    if (d_->file_.get(*d_->tag_key_) != 0) continue;
    fn();
    ++n;
  }
  return n;
}

// ---------------------------------------------------------------- send-to

std::vector<std::vector<std::string>> BrowseClass::ExportRows(bool headers) {
  std::vector<std::vector<std::string>> out;
  ui::Control& list = ListControl();
  const auto& cols = list.format.columns;
  if (headers) {
    // The headers saved at the first rebuild are preferred to the list's current ones, which
    // mark_headers() may have altered. Hidden columns are left out here and in the rows below,
    // which keeps the two aligned.
    std::vector<std::string> h;
    for (std::size_t i = 0; i < cols.size(); ++i)
      if (!cols[i].hidden()) h.push_back(i < d_->base_headers_.size() && d_->base_headers_[i] ? *d_->base_headers_[i] : cols[i].header.value_or(""));
    out.push_back(std::move(h));
  }
  for (long r = 1; r <= Records(); ++r) {
    std::vector<std::string> line;
    // The text comes from the list's own cells, so the export has what the list gives for each
    // row, without the padding.
    for (std::size_t i = 0; i < cols.size(); ++i)
      if (!cols[i].hidden()) line.push_back(trim(list.cell(r, static_cast<int>(i) + 1)));
    out.push_back(std::move(line));
  }
  return out;
}

std::string BrowseClass::ExportText() {
  std::string out;
  for (const auto& line : ExportRows()) {
    for (std::size_t i = 0; i < line.size(); ++i) out += (i ? "\t" : "") + line[i];
    out += "\n";
  }
  return out;
}

std::string BrowseClass::ExportCsv() {
  std::string out;
  for (const auto& line : ExportRows()) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i) out += ",";
      const std::string& c = line[i];
      // A cell is quoted only when it holds a comma, a quote or a line break, and quotes inside it
      // are doubled: Smith, "Al" is written as "Smith, ""Al""".
      if (c.find_first_of(",\"\n\r") == std::string::npos) {
        out += c;
      } else {
        out += '"';
        for (char ch : c) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        out += '"';
      }
    }
    out += "\r\n";
  }
  return out;
}

bool BrowseClass::SendTo(SendTarget target, const std::string& file) {
  // Checked before the file is opened, so an empty list does not truncate an existing file.
  if (Records() == 0) return false;
  switch (target) {
    case SendTarget::Text:
    case SendTarget::Csv: {
      // Binary mode keeps the line ends as the export functions wrote them.
      std::ofstream os(file, std::ios::binary | std::ios::trunc);
      if (!os) return false;
      os << (target == SendTarget::Text ? ExportText() : ExportCsv());
      return static_cast<bool>(os);
    }
    // Clipboard and Printer are optional hooks; when one is not set, sending to it returns false.
    case SendTarget::Clipboard: return Clipboard && Clipboard(ExportText());
    case SendTarget::Printer: return Printer && Printer(ExportRows());
  }
  return false;
}

bool BrowseClass::TakeSendTo() {
  if (Records() == 0) return false;
  // The choices are numbered in menu order from 1, and any other result, such as leaving the menu,
  // sends nothing.
  const int choice = ui::popup("&Text File|&CSV File|C&lipboard|&Printer");
  if (choice == 3) return SendTo(SendTarget::Clipboard);
  if (choice == 4) return SendTo(SendTarget::Printer);
  if (choice != 1 && choice != 2) return false;
  std::string file = choice == 1 ? "list.txt" : "list.csv";
  const char* filter = choice == 1 ? "Text files|*.txt" : "CSV files|*.csv";
  if (!ui::file_dialog("Send List Contents To...", file, filter, true)) return false;
  return SendTo(choice == 1 ? SendTarget::Text : SendTarget::Csv, file);
}

}  // namespace klv::abc
