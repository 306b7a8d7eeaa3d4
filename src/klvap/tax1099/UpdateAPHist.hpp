#pragma once
// The 1099 history record form ("Form APHist"): one vendor-year row of APHIST added,
// corrected or shown, with the vendor's 1099 type, box and federal id, and on a change the
// note of what changed, as the company's change-note setting asks.
#include <string>

#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"

namespace klvap::tax1099 {

// What a change request found when it started, for the change note.
struct HistoryNoteValues {
  klv::rt::Decimal<15, 2> amount;
  klv::rt::Byte type = 0, box = 0;
  std::string federalId;
};

// The note's text for the differences between `was` and `now` (empty when none): amount,
// federal id (masked), 1099 type and box, in that order, under the heading that counts
// them. `year` is the tax year the amount line quotes.
std::string HistoryChangeNote(const HistoryNoteValues& was, const HistoryNoteValues& now, int year);

// GLOBALREQUEST InsertRecord, ChangeRecord (the row in APH) or ViewRecord; a delete is
// refused. Inserting or changing needs the right to change vendors: without it an insert
// is refused with "Access Denied" and a change only shows the row. The answer is left in
// GLOBALRESPONSE.
void UpdateAPHist();

}  // namespace klvap::tax1099
