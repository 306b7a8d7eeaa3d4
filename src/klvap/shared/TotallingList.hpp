#pragma once
// A form's list that totals its rows each time it is filled: the sums cleared as the fill
// starts, each row read added to them, and the sums handed to the form when the fill read
// every row. The form gives the sums' type (a struct of figures, each zero to begin with),
// how a row adds to them and what it does with them.
#include <functional>
#include <string>
#include <utility>

#include "platform/abc/browse.hpp"

namespace klvap {

template <class Sums>
class TotallingList : public klv::abc::BrowseClass {
 public:
  // `add` adds the row in the record buffer; `done` takes the sums of a fill that read to the end.
  TotallingList(klv::ui::WindowController& form, std::string list_equate, klv::db::File& file,
                std::function<void(Sums&)> add, std::function<void(const Sums&)> done)
      : klv::abc::BrowseClass(form, std::move(list_equate), file), add_(std::move(add)), done_(std::move(done)) {}

  void ResetFromView() override { sums_ = {}; }
  void TakeViewRecord() override { add_(sums_); }
  void TakeViewEnd(bool ok) override {
    if (ok) done_(sums_);
  }

 private:
  std::function<void(Sums&)> add_;
  std::function<void(const Sums&)> done_;
  Sums sums_;
};

}  // namespace klvap
