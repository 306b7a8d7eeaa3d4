#pragma once
// What the subcontract and retention payment invoice forms share on their windows: the
// entry wizard, which leads the clerk through the form's four areas one at a time (the
// vendor group, the header group, the sheet, the totals group with "&Finish"), and the
// search of a typed job by its id or name.
#include <string>
#include <vector>

#include "platform/rt/text.hpp"
#include "platform/ui/window_manager.hpp"

namespace klv::ui {
class Window;
}

namespace klvap::subcontracts {

// A form's wizard: its required-entry marks and the ini entry ("APSubInvEntryWizard") that
// keeps the switch. The four areas are the window's "?VENDORGROUP", "?HEADERGROUP",
// "?SHEET1" and "?TOTALGROUP", each step selecting "?APIB:JOBID", "?APIB:PURCHASEORDERID",
// the sheet and "?OK"; the window has the check box "?ENTRYWIZARD", the buttons "?BACK",
// "?NEXT" and "?OK" and the legend "?REQUIREDFIELDLEGEND".
struct WizardLayout {
  std::vector<const char*> marks;
  const char* ini_entry;
};

inline constexpr int LastWizardStep = 4;

// The switch as the user left it (section "Brintacor Kelvora" of the setup ini), and kept.
bool WizardSetting(const WizardLayout& layout);
void SaveWizardSetting(const WizardLayout& layout, bool on);
// The wizard turned on (Back, Next, "&Finish", the legend and the marks, the current step)
// or off (every area open, "&OK").
void SetUpEntryWizard(klv::ui::Window& w, const WizardLayout& layout, bool on, int& step);
// Step `step` (kept between 1 and the last): only its area open and in bold (the sheet
// never bold), Back and Next as far as they go, OK only on the last step.
void ShowWizardStep(klv::ui::Window& w, int& step);
// Step `to` shown (and kept in `step`) when the wizard is on: a refusal that names a step
// shows it first.
void WizardTo(klv::ui::Window& w, bool on, int& step, int to);
// A refusal of the form's save or check: step `to` shown as WizardTo does and the entry
// `equate` (when given) selected; answers Notify.
klv::ui::Level RefuseAt(klv::ui::Window& w, bool on, int& step, int to, const char* equate);

// The job typed into `equate` searched by id, then by name: an existing job id stays; else
// the jobs whose id begins with the text, or failing that whose name contains it (either
// case), are offered in the pick list (at the entry's place, GLO:Increment) when more than
// one, taken when one, and the text stays when none. Notify (the entry selected) when the
// pick list was left without a choice.
klv::ui::Level SearchJobByName(klv::ui::Window& w, const std::string& equate, klv::rt::Text<10>& job);

}  // namespace klvap::subcontracts
