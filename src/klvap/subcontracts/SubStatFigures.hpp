#pragma once
// The figures the subcontract status reports share: which job cost lines a format admits
// (the fourteen tests in their order), the rows an invoice gives a cost line (the invoice
// row with its paid case, and a row per posted payment when there are two or more), and
// the completed-job test of "uncompleted contracts only" with its tolerance.
#include <string>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap::subcontracts {

// The selection of one format's cost lines. Made with the format in the APLIMITS buffer
// (its LIMLIST rows read once); Admits judges the line in the JCCOST buffer and leaves its
// job in JCHEADER and its subcontractor in APVENDOR (cleared when not on file).
class CostLineSelection {
 public:
  explicit CostLineSelection(klv::rt::Long manager);
  // The first test the line fails (1 to 14), 0 when it passes them all.
  int FirstFailed();
  bool Admits() { return FirstFailed() == 0; }

 private:
  klv::rt::Long manager_;
  bool vendor_tests_ = false, job_tests_ = false;
};

// One row of a cost line's invoices: an invoice, or (RECORDTYPE "Payment") one posted
// payment of an invoice with two or more.
struct InvoiceRow {
  klv::rt::Dec PAID;
  std::string INVOICENO;
  klv::rt::Long INVOICEDATE = 0;
  klv::rt::Long REFERENCENO = 0;
  klv::rt::Dec GROSS, WCHOLDING, RETENTIONWITHHELD, RETENTIONREMAINING, BACKCHARGED, NETAMOUNT;
  std::string CHECKNO;
  std::string PAYSTATUSFLAG;
  klv::rt::Dec PAYMENTAMOUNT;
  std::string RECORDTYPE;
  klv::rt::Dec REPORTPAYMENTAMOUNT;
};

// The rows the invoice in the APINV buffer gives the cost line of `job` and `costCode` (its
// entry mask): a subcontract or retention payment invoice by its header, any other invoice
// by its distribution lines on that cost line (none: no row). `single` takes the invoice as
// one with fewer than two payments (the completed-job test). `retentionPaid` counts the
// retention paid on the invoice's posted payments in a subcontract or retention invoice's
// PAID (the detailed report's rule; the summary and the completed-job test leave it out).
std::vector<InvoiceRow> InvoiceRows(const std::string& job, const std::string& costCode, bool single = false,
                                    bool retentionPaid = false);

// A job is completed when both balances lie within the tolerance, limits included.
bool WithinTolerance(const klv::rt::Dec& billed, const klv::rt::Dec& paid, const klv::rt::Dec& tolerance);

}  // namespace klvap::subcontracts
