// The entry wizard of the subcontract and retention payment forms: its setting kept per
// user, its steps shown one area at a time, and the job search by name the forms share.
#include "klvap/subcontracts/EntryWizard.hpp"

#include <array>

#include "klvap/shared/JobEntry.hpp"
#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/value.hpp"
#include "platform/ui/window.hpp"

namespace klvap::subcontracts {

using namespace klvdata;
using klv::rt::clip;
using klv::ui::Level;

namespace {

// The four areas a step opens one at a time, and the control each step selects.
constexpr std::array<const char*, LastWizardStep> kAreas{"?VENDORGROUP", "?HEADERGROUP", "?SHEET1", "?TOTALGROUP"};
constexpr std::array<const char*, LastWizardStep> kFocus{"?APIB:JOBID", "?APIB:PURCHASEORDERID", "?SHEET1", "?OK"};

}  // namespace

bool WizardSetting(const WizardLayout& layout) {
  const std::string v =
      klv::rt::getini("Brintacor Kelvora", layout.ini_entry, "0", klvdata::ini_file(klvdata::SetupIniName));
  return klv::rt::to_number(v).to_double() != 0;
}

void SaveWizardSetting(const WizardLayout& layout, bool on) {
  klv::rt::putini("Brintacor Kelvora", layout.ini_entry, on ? "1" : "0", klvdata::ini_file(klvdata::SetupIniName));
}

void SetUpEntryWizard(klv::ui::Window& w, const WizardLayout& layout, bool on, int& step) {
  w.control("?BACK").hidden = !on;
  w.control("?NEXT").hidden = !on;
  w.control("?REQUIREDFIELDLEGEND").hidden = !on;
  for (const char* m : layout.marks) w.control(m).hidden = !on;
  if (auto* ok = w.find("?OK")) ok->text = on ? "&Finish" : "&OK";
  if (on) {
    ShowWizardStep(w, step);
    return;
  }
  if (auto* ok = w.find("?OK")) ok->disabled = false;
  for (const char* a : kAreas) w.control(a).disabled = false;
  for (int i : {0, 1, 3}) w.control(kAreas[i]).font_weight = 400;
  w.display();
}

void ShowWizardStep(klv::ui::Window& w, int& step) {
  step = std::clamp(step, 1, LastWizardStep);
  for (int i = 0; i < LastWizardStep; ++i) w.control(kAreas[i]).disabled = i + 1 != step;
  for (int i : {0, 1, 3}) w.control(kAreas[i]).font_weight = 400;
  if (step != 3) w.control(kAreas[step - 1]).font_weight = 700;
  w.control("?BACK").disabled = step == 1;
  w.control("?NEXT").disabled = step == LastWizardStep;
  if (auto* ok = w.find("?OK")) ok->disabled = step != LastWizardStep;
  const char* first = kFocus[step - 1];
  if (auto* c = w.find(first); c && c->focusable()) w.select(first);
  w.display();
}

void WizardTo(klv::ui::Window& w, bool on, int& step, int to) {
  if (!on) return;
  step = to;
  ShowWizardStep(w, step);
}

Level RefuseAt(klv::ui::Window& w, bool on, int& step, int to, const char* equate) {
  WizardTo(w, on, step, to);
  if (equate) w.select(equate);
  return Level::Notify;
}

Level SearchJobByName(klv::ui::Window& w, const std::string& equate, klv::rt::Text<10>& job) {
  return klvap::SearchJobByName(w, equate, job, JobSearchOrder::Sorted);
}

}  // namespace klvap::subcontracts
