// File drops: a drop list or typed combo filled from a data file, the choice found by its
// value (case-blind for texts), and the chosen row primed into the buffer.
#include "platform/abc/browse_drop.hpp"

#include <cctype>
#include <cstring>

#include "platform/ui/dialogs.hpp"

namespace klv::abc {

namespace {
// Trailing spaces go before the upper-casing, so "Rent  " and "rent" both become "RENT", while
// leading spaces still count. Text made only of spaces comes back empty, which TakeTyped uses as
// its test for nothing entered.
std::string upper_clip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // toupper is undefined for negative values other than EOF, which a signed char holding an
  // accented letter would give without the cast.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

FileDropClass::FileDropClass(ui::Window& window, std::string equate, db::File& file, db::Key& key,
                             std::string value_field, rt::Ref target)
    : window_(window), equate_(std::move(equate)), file_(file), key_(key), value_field_(std::move(value_field)),
      target_(target) {
  // Refusing an unknown name here lets Reset and TakeTyped use the field reference without testing
  // it again.
  if (!db::field_ref(value_field_)) throw std::invalid_argument("the drop's value names no field: " + value_field_);
}

void FileDropClass::AddRange(std::string field, rt::Value value) { ranges_.emplace_back(std::move(field), std::move(value)); }

void FileDropClass::AddField(std::string field) {
  if (!db::field_ref(field)) throw std::invalid_argument("the drop's field names no field: " + field);
  fields_.push_back(std::move(field));
}

long FileDropClass::Reset() {
  // The read loop overwrites the file's buffer with each row, so the current record is set aside
  // and put back whether or not the view opens.
  std::vector<unsigned char> saved(file_.record_ops().size);
  std::memcpy(saved.data(), file_.buffer(), saved.size());
  db::View view(file_);
  view.order(key_);
  // The same value as low and high bound turns the range into an equality test.
  for (const auto& [f, v] : ranges_) view.range(f, v, v);
  view.filter(filter_);
  records_.clear();
  values_.clear();
  auto rows = std::make_shared<ui::RowsSource>();
  long result = 0;
  if (view.open() == 0) {
    const rt::Ref value = db::field_ref(value_field_);
    while (view.next() == 0) {
      std::vector<unsigned char> rec(file_.record_ops().size);
      std::memcpy(rec.data(), file_.buffer(), rec.size());
      records_.push_back(std::move(rec));
      std::vector<rt::Value> row{value.get()};
      for (const auto& f : fields_) row.push_back(db::field_ref(f).get());
      // records_, values_ and the source's rows grow together, so index i in each of them is list
      // row i + 1; TakeChoice and find rely on this.
      values_.push_back(row.front());
      rows->rows.push_back(std::move(row));
    }
    result = Rows();
  } else {
    result = -1;
  }
  // This must come before the find below: a target that lives in this buffer would otherwise be
  // compared with what the loop left there.
  file_.record_ops().copy(file_.buffer(), saved.data());
  ui::Control& c = window_.control(equate_);
  c.source = rows;
  c.selected = target_ ? find(target_.get()) : 0;
  if (window_.is_open()) window_.display(equate_);
  return result;
}

// The first match wins: with "Rent" in row 2 and "RENT" in row 5, typing "rent" gives 2.
long FileDropClass::find(const rt::Value& v) const {
  const std::string want = upper_clip(v.as_text());
  for (std::size_t i = 0; i < values_.size(); ++i)
    if (upper_clip(values_[i].as_text()) == want) return static_cast<long>(i) + 1;
  return 0;
}

// The range values are set after the clear, which would wipe them, so that a new record falls
// within the ranges Reset reads.
void FileDropClass::prime() {
  file_.clear();
  for (const auto& [f, v] : ranges_) db::field_ref(f).set(v);
}

void FileDropClass::TakeChoice(long row) {
  // Row 0, meaning no selection, and rows past the end leave the buffer and the target untouched.
  if (row < 1 || row > Rows()) return;
  file_.record_ops().copy(file_.buffer(), records_[static_cast<std::size_t>(row - 1)].data());
  if (target_) target_.set(values_[static_cast<std::size_t>(row - 1)]);
  window_.control(equate_).selected = row;
  if (window_.is_open()) window_.display(equate_);
}

ui::Level FileDropClass::TakeEvent() {
  if (window_.field() != equate_) return ui::Level::Benign;
  const ui::Event e = window_.event();
  if (e == ui::Event::NewSelection || e == ui::Event::Accepted) TakeChoice(window_.control(equate_).selected);
  return ui::Level::Benign;
}

bool FileDropComboClass::TakeTyped() {
  const rt::Value typed = target_.get();
  if (upper_clip(typed.as_text()).empty()) return true;
  if (long row = find(typed)) {
    TakeChoice(row);
    return true;
  }
  // With AllowAdd off the question is never asked; with it on and no question text the value is
  // added at once. Answer 1 is the Yes button.
  if (!AllowAdd || (!AddQuestion.empty() &&
                    ui::message(AddQuestion, "Add", ui::MessageIcon::Question, "&Yes|&No") != 1)) {
    ui::beep();
    window_.select(equate_);
    return false;
  }
  prime();
  // Set after prime(), whose clear would erase it, and before PrimeNew, so that hook can use the
  // value.
  db::field_ref(value_field_).set(typed);
  if (PrimeNew) PrimeNew();
  if (UpdateProcedure) {
    if (UpdateProcedure(ui::InsertRecord) != ui::RequestCompleted) {
      window_.select(equate_);
      return false;
    }
  } else if (file_.add() != 0) {
    ui::message(file_.error(), "Add", ui::MessageIcon::Exclamation);
    window_.select(equate_);
    return false;
  }
  std::vector<unsigned char> added(file_.record_ops().size);
  std::memcpy(added.data(), file_.buffer(), added.size());
  Reset();
  file_.record_ops().copy(file_.buffer(), added.data());
  // The search uses the value now in the buffer, since PrimeNew or the update procedure may have
  // changed it. If a filter keeps the new record out of the list, no row is chosen and the answer
  // is still true.
  if (const long row = find(db::field_ref(value_field_).get())) TakeChoice(row);
  return true;
}

ui::Level FileDropComboClass::TakeEvent() {
  if (window_.field() != equate_) return ui::Level::Benign;
  const ui::Event e = window_.event();
  if (e == ui::Event::NewSelection) {
    TakeChoice(window_.control(equate_).selected);
    return ui::Level::Benign;
  }
  if (e == ui::Event::Accepted) return TakeTyped() ? ui::Level::Benign : ui::Level::Notify;
  return ui::Level::Benign;
}

}  // namespace klv::abc
