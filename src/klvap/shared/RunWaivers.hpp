#pragma once
// The waivers a check run or an instant check writes for its run (APLIEN's current-run flag)
// held by that run while its clerk prints them: one reservation a waiver under the company,
// so that another station's run, clearing the flag of earlier runs, leaves them alone; a
// program that ended holds them no longer.
#include "platform/rt/types.hpp"

namespace klvap {

// Clears the current-run flag of every waiver (before a check run or an instant check
// writes the waivers of its own run), but for the waivers a run of another program that
// still runs holds (HoldRunWaiver): that run's clerk is printing them. This program's own
// are let go first. A failed save is shown and the walk goes on.
void ClearCurrentRun();
// Holds the waiver `id` for this program's run, from before it is written until the run's
// clerk has done with its waivers (ReleaseRunWaivers); a program that ends holds it no
// longer. False when the hold could not be written (the waiver is then only unheld).
bool HoldRunWaiver(klv::rt::ULong id);
void ReleaseRunWaivers();

}  // namespace klvap
