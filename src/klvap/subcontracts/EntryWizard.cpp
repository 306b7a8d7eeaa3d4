#include "klvap/subcontracts/EntryWizard.hpp"

#include <algorithm>

#include "klvdata/company.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/value.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klvjc/FILLJOBSEARCHQ.hpp"
#include "siblings/klvjc/SELECTJOBBYNAME.hpp"

namespace klvap::subcontracts {

using namespace klvdata;
using klv::rt::clip;
using klv::ui::Level;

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
    ShowWizardStep(w, layout, step);
    return;
  }
  if (auto* ok = w.find("?OK")) ok->disabled = false;
  for (const char* a : layout.areas) w.control(a).disabled = false;
  for (int i : {0, 1, 3}) w.control(layout.areas[i]).font_weight = 400;
  w.display();
}

void ShowWizardStep(klv::ui::Window& w, const WizardLayout& layout, int& step) {
  step = std::clamp(step, 1, LastWizardStep);
  for (int i = 0; i < LastWizardStep; ++i) w.control(layout.areas[i]).disabled = i + 1 != step;
  for (int i : {0, 1, 3}) w.control(layout.areas[i]).font_weight = 400;
  if (step != 3) w.control(layout.areas[step - 1]).font_weight = 700;
  w.control("?BACK").disabled = step == 1;
  w.control("?NEXT").disabled = step == LastWizardStep;
  if (auto* ok = w.find("?OK")) ok->disabled = step != LastWizardStep;
  const char* first = layout.focus[step - 1];
  if (auto* c = w.find(first); c && c->focusable()) w.select(first);
  w.display();
}

Level SearchJobByName(klv::ui::Window& w, const std::string& equate, klv::rt::Text<10>& job) {
  const std::string typed = clip(job);
  {
    const klv::abc::BufferGuard keep(JCH);
    JCHEADER.clear();
    JCH.JobID = typed;
    if (!typed.empty() && JCHEADER.get(JCHEADER.KeyJobID) == 0) return Level::Benign;
  }
  if (JOBSEARCHQ.records() == 0) klvjc::FILLJOBSEARCHQ();
  RXQUEUE.free();
  auto add = [](const JobSearchRow& r) {
    RXQUEUE.clear();
    RXQUEUE.buf.RXLINE = clip(r.JOBID) + " - " + clip(r.JOBNAME);
    RXQUEUE.add();
  };
  std::vector<const JobSearchRow*> rows;
  for (long i = 1; i <= JOBSEARCHQ.records(); ++i) rows.push_back(&JOBSEARCHQ.at(i));
  std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return clip(a->JOBID) < clip(b->JOBID); });
  for (auto* r : rows)
    if (clip(r->JOBID).rfind(typed, 0) == 0) add(*r);
  if (RXQUEUE.records() == 0) {
    std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return clip(a->JOBNAME) < clip(b->JOBNAME); });
    const std::string up = klv::rt::upper(typed);
    for (auto* r : rows)
      if (klv::rt::upper(r->JOBNAME.str()).find(up) != std::string::npos) add(*r);
    if (RXQUEUE.records() == 0) return Level::Benign;
  }
  if (RXQUEUE.records() > 1) {
    const auto& c = w.control(equate);
    GLO::Increment = (w.place.x + c.x + 5) + (w.place.y + c.y + 30) / 1000.0;
    klvjc::SELECTJOBBYNAME();
  } else {
    RXQUEUE.get(1);
  }
  const std::string line = RXQUEUE.buf.RXLINE.str();
  job = line.substr(0, std::min<std::size_t>(line.size(), static_cast<std::size_t>(JOBIDLEN > 0 ? JOBIDLEN : 10)));
  if (clip(job).empty()) {
    w.display(equate);
    w.select(equate);
    return Level::Notify;
  }
  return Level::Benign;
}

}  // namespace klvap::subcontracts
