#pragma once
// After a check posting: every check and voucher PDF file of the run becomes an attachment
// ("GLTrans" IMAGES row) of each general-ledger entry the posting wrote for it, the
// attachment store takes a copy, and the files are deleted from the run's folder.
//
// The journal is the company's latest (SYS:LastJournalNo, which the posting just took).
// Only the run's own files are attached: those CheckPdfQueue lists (the layout dispatch's
// files of this run), for the entries of that journal whose check number names them.
// After the rows are in, a range row "first:last" records them, and each row's file is
// handed to the store; the rows, the range row and the stored copies are one transaction,
// so a process that ends part-way leaves no row. A file is deleted only once every row
// naming it was stored and committed, and the run PDFs ("Checks.pdf", "Vouchers.pdf")
// only when every row was. A journal without such entries attaches nothing and deletes
// nothing. Shows "Storing Check Images ..." with the wait cursor while it works.
#include <string>

#include "platform/rt/types.hpp"

namespace klvap::checks {

void AttachCheckPDFs();

// The note of a run whose files are still to be attached, in the run folder: written
// just before the posting (the process, the station, one payment of the run and the run's
// files), forgotten once the files were attached or the run was not posted. A note left
// by a process that ended in between is finished by the next check window.
std::string UnattachedRunNotePath();
void NoteUnattachedRun(klv::rt::Long payment_id);
void ForgetUnattachedRun();
// The check window's opening: a note left by a process that no longer runs is finished:
// when that run's payment is posted, its files are attached to its journal (entries that
// have their images already are left alone), and the note goes. False when the note's
// process still runs on this station (its files are its own).
bool FinishUnattachedRun();

}  // namespace klvap::checks
