#pragma once
// The company's named locks for writes that rest on what they read: a number free, a
// batch still there. Each is taken inside the writer's open transaction, before it reads
// what it relies on, and held to its commit or rollback, so that two stations' writes on
// the same thing run one after the other and the second reads what the first wrote. On
// the server an advisory lock of the transaction; a company file's transaction already
// holds the file's write lock (klv::db::hold_transaction_lock). Each answers 0, or that
// function's code (32 when the lock was not had within the transaction's time-out).
//
// Order: a writer that takes several takes the numbers' lock before a batch's, the
// batches' locks in ascending batch order, and a batch's before an order's.
#include <string>

namespace klvmisc {

// The invoice numbers of the company's vendors: taken by a writer that adds invoices
// after checking that their numbers are free.
int HoldInvoiceNumbersLock();

// One invoice batch: taken by a writer that adds invoices to the batch after checking
// that it is on file, and by the posting or removal of the batch before it reads the
// batch's invoices.
int HoldInvoiceBatchLock(long batch);

// The same for a posting that waits at most `seconds`: past 2 seconds a window says
// `waiting`, what it waits for ("Waiting for another station's import into batch 5."), until
// the lock is had or the time is up (AwaitTelling).
int HoldInvoiceBatchLockTelling(long batch, double seconds, const std::string& waiting);

// One purchase order: taken by a writer that links an invoice to the order after checking
// that it is on file, and by the order's delete before it reads the invoices reconciling it.
int HoldPurchaseOrderLock(long poid);

// The purchase order numbers: taken by a writer that adds orders under numbers it checked
// are free.
int HoldOrderNumbersLock();

// One vendor, as the owner of its attachments and notes: taken by the vendor's delete
// before it reads anything, and by a writer that adds an attachment or note to the vendor
// before it reads the vendor again.
int HoldVendorLock(long vendor);

// The check numbers of one checking account: taken by the save of a hand check before it
// looks for its number on the account, and by an instant check around the publishing and
// the test of its number, so that whichever comes second sees the first.
int HoldCheckNumbersLock(const std::string& account);

// The lien waivers of one check: taken by a writer that adds a waiver for a check after
// checking that the check has none.
int HoldLienWaiverCheckLock(const std::string& check);
// One vendor's 1099 history rows: taken by a writer that adds a vendor's row for a year
// after checking that the vendor has none for it, or changes or deletes one of the vendor's
// rows (the history form's save, the vendor form's list of amounts paid, the recalculation
// of the vendor's payments).
// It waits for a writer that holds every vendor's rows (below) and keeps it waiting.
int HoldVendorHistoryLock(long vendor);

// Every vendor's 1099 history rows: taken by a writer that reads them all and writes them
// on what it read (the recalculation from the books), before its first read or write, and
// by a posting that may add a vendor's row for a year, before it reads which rows there
// are and before it writes any vendor (after its first batch's lock; a posting of several
// batches before its first write, so it never waits for this lock holding a vendor row);
// by the vendor payments' recalculation of every vendor, before its first read.
// One lock for the run, not one a vendor: the server's table of locks is shared by all its
// connections, and a company's vendors may be many thousands.
int HoldEveryVendorHistoryLock();

}  // namespace klvmisc
