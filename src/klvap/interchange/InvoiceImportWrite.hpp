#pragma once
// The invoice import's writing: the invoices and lines a reading kept, written into an
// invoice batch with what the file leaves out completed from the vendor, the batch and the
// company, prepaid invoices with their payment and its share per line, and the job cost
// codes the batch pushes over budget gathered in OverBudgetQ. Everything is written in one
// transaction over the batch's files: either all of it or, on any failure, nothing.
#include <string>
#include <string_view>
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

// An import's writing at this station, for its whole length: the process lock "<what>
// import of COMPANY" (`what` "invoice" or "purchase order"), noting the user. Another
// station's import holding it is waited for `seconds` (one that ended lets it go with its
// program), then refused naming that station and user: "User ADM at station STATION-B is
// importing invoices and kept them longer than this station waits.|Nothing was
// imported.|Please try again when that import has finished."
class ImportAtWork {
 public:
  ImportAtWork(std::string_view what, double seconds);
  ~ImportAtWork();
  ImportAtWork(const ImportAtWork&) = delete;
  ImportAtWork& operator=(const ImportAtWork&) = delete;
  // Empty when the import may write.
  const std::string& refusal() const { return refusal_; }

 private:
  std::string name_, refusal_;
  bool held_ = false;
};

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
