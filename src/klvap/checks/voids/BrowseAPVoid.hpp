#pragma once
// "Automatic Check Voiding": the recorded, unposted check voids (APVOID), added, changed
// and viewed through UpdateAPVoid, and "Post Voided Checks", which hands them all to the
// posting controller (POSTTYPE 10) under the posting guard. Opened with GLOBALREPORTLIMIT
// not 0 (the vendor form: a check number, the vendor's id in JOBFIELD) it adds a void of
// that check at once.
namespace klvap {

void BrowseAPVoid();

}  // namespace klvap
