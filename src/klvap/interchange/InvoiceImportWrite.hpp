#pragma once
// The invoice import's writing: the invoices and lines a reading kept, written into an
// invoice batch with what the file leaves out completed from the vendor, the batch and the
// company, prepaid invoices with their payment and its share per line, and the job cost
// codes the batch pushes over budget gathered in OverBudgetQ. Everything is written in one
// transaction over the batch's files: either all of it or, on any failure, nothing.
#include <string>
#include <vector>

#include "klvap/interchange/InvoiceImportRead.hpp"
#include "platform/rt/types.hpp"

namespace klvap::interchange {

struct ImportTarget {
  long BatchID = 0;                 // APB:BatchID
  std::string CheckingAccount;      // APB:CheckingAccount
  std::string CreditCardAccount;    // APB:CreditCardAccount
  int FileType = OneFileHeaderDetail;
  int Grouping = InvoicePerVendor;  // file type 2: JCL:TypeE
  bool MultipleJobs = false;        // JCL:JCJournal 1: "Allow multiple jobs per invoice"
};

// Why nothing was imported when the import's files or its lock could not be had within its
// wait: another station's import or posting of `what` ("invoices"), or another write, kept
// them; said in words (the station and its work where the company knows them), never by a
// file's name or a code. Also a server's sentence when the server refused.
std::string ImportKeptOut(std::string_view what);

struct ImportWritten {
  std::string error;  // empty when everything was written and committed
  long invoices = 0;  // invoices added
  long lines = 0;     // lines added
  // The invoices left out because their vendor has their number since the reading (another
  // station imported or entered it meanwhile): each number's refusal, as the reading words it.
  std::vector<ImportError> refused;
};

// "Batch N is no longer on file: it was posted or deleted at another station.  Nothing was
// imported."
std::string BatchGoneText(long batch);

// Writes the reading into the batch (the reading's lists are consumed) and fills
// OverBudgetQ, sorted by job and cost code, with the codes pushed over budget. Waits up to
// `seconds` for the files. Inside its transaction, under the locks another station's import
// or posting of the batch takes too, it checks again what the reading checked against the
// files: the batch must still be on file (else nothing is written and `error` tells), and
// where the company keeps invoice numbers unique, an invoice whose number its vendor has by
// now is left out and listed in `refused`.
ImportWritten WriteImportedBatch(InvoiceReading& reading, const ImportTarget& target, klv::rt::Date today,
                                 double seconds = 5);

}  // namespace klvap::interchange
