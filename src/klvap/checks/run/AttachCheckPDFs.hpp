#pragma once
// After a check posting: every check and voucher PDF file of the run becomes an attachment
// ("GLTrans" IMAGES row) of each general-ledger entry the posting wrote for it, the
// attachment store takes a copy, and the files are deleted from the run's folder.
//
// The journal is the company's latest (SYS:LastJournalNo, which the posting just took).
// Only the run's own files are attached: those CheckPdfQueue lists (the layout dispatch's
// files of this run), for the entries of that journal whose check number names them.
// After the rows are in, a range row "first:last" records them, and each row's file is
// handed to the store; a file is deleted only once every row naming it was stored, and
// the run PDFs ("Checks.pdf", "Vouchers.pdf") only when every row was. A journal without
// such entries attaches nothing and deletes nothing. Shows "Storing Check Images ..."
// with the wait cursor while it works.
namespace klvap::checks {

void AttachCheckPDFs();

}  // namespace klvap::checks
