#pragma once
// The window "Create a Lien Waiver from a Previous Payment": the job payments of recent
// checks, one row per check, paid date, vendor and job, without the checks that already
// have a waiver; the row chosen becomes one waiver of an earlier run.

namespace klvap {

void LookupAPLien();

}  // namespace klvap
