#pragma once
// A designer host for the tests: records of a name, a state and an amount, bound by name,
// a view with the layout's filter (and "NAME" or "-NAME" as its order), current and
// previous buffers, and a log of the run time's calls to its operations.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/report/designer_runtime.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/render.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/text.hpp"

namespace klv::report::testing {

struct HostRecord {
  std::string name, state;
  rt::Long amount;
};

class RecordingHost : public CRuntimeReport {
 public:
  explicit RecordingHost(std::vector<HostRecord> records) : records_(std::move(records)) {
    scope_.bind("NAME", NAME);
    scope_.bind("STATE", STATE);
    scope_.bind("AMOUNT", AMOUNT);
  }

  rt::Text<20> NAME;
  rt::Text<2> STATE;
  rt::Long AMOUNT = 0;
  std::vector<std::string> log;
  std::vector<std::string> errors;
  std::vector<std::string> page_texts;  // the page files read back after the run, as text

  void OpenView() override {
    log.push_back("OpenView");
    filter_ = rt::Expression::compile(ViewFilter(), scope_);
    view_ = records_;
    if (ORDER == "NAME") std::sort(view_.begin(), view_.end(), [](auto& a, auto& b) { return a.name < b.name; });
    if (ORDER == "-NAME") std::sort(view_.begin(), view_.end(), [](auto& a, auto& b) { return a.name > b.name; });
    at_ = 0;
  }
  void NextRecord() override {
    log.push_back("NextRecord");
    while (at_ < view_.size()) {
      const auto& r = view_[at_++];
      NAME = r.name, STATE = r.state, AMOUNT = r.amount;
      if (!filter_ || filter_.expression->test()) {
        FETCHERRORCODE = 0;
        return;
      }
    }
    NAME = "", STATE = "", AMOUNT = 0;  // the view's end leaves the buffer blank
    FETCHERRORCODE = 33;
    if (RECORDCOUNTER == 0) NoRecordsMessage();
  }
  void CloseView() override { log.push_back("CloseView"); }
  void TakeRecord() override {
    log.push_back("TakeRecord");
    previous_ = current_;
    current_ = {NAME.clipped(), STATE.clipped(), AMOUNT};
  }
  void RestorePrevious() override {
    log.push_back("RestorePrevious");
    NAME = previous_.name, STATE = previous_.state, AMOUNT = previous_.amount;
  }
  void RestoreCurrent() override {
    log.push_back("RestoreCurrent");
    NAME = current_.name, STATE = current_.state, AMOUNT = current_.amount;
  }
  void OpenReport() override { log.push_back(REPORT ? "OpenReport" : "OpenReport without a report"); }
  void CloseReport() override { log.push_back("CloseReport"); }
  void PreviewReport() override {
    log.push_back("PreviewReport");
    for (const auto& f : *PRINTPREVIEWQUEUE) {
      const Page p = read_page_file(f);
      std::string text;
      for (const auto& item : p.items)
        if (auto* t = std::get_if<TextRun>(&item)) text += resolve_page_count(t->text, static_cast<Long>(PRINTPREVIEWQUEUE->size())) + "|";
      page_texts.push_back(text);
    }
  }

 protected:
  void ShowError(const std::string& text, const std::string& title) override { errors.push_back(title + ": " + text); }

 private:
  rt::Bindings& scope_ = rt::Bindings::current();
  std::vector<HostRecord> records_, view_;
  std::size_t at_ = 0;
  HostRecord current_{"", "", 0}, previous_{"", "", 0};
  rt::Expression::Compiled filter_;
};

}  // namespace klv::report::testing
