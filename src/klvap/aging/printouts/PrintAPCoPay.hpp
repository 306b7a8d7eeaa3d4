#pragma once
// The "Co-Payee Report": for every vendor named as co-payee on posted payments of posted
// invoices, those payments (the invoice's own vendor, job, invoice, check and amount), a
// total per co-payee and a report total, from the saved format in REPORTFILTER. It selects
// its payments itself, co-payee by co-payee, and writes its own limits lines.
#include <functional>
#include <string>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "platform/rt/value.hpp"

namespace klvap {

void PrintAPCoPay();

namespace aging {

// One payment listed (CoPayeeQueue).
struct CoPayeeRow {
  klv::rt::ULong QVENDORID = 0;
  std::string QVENDORNAME, QSORTNAME, QINVOICENO;
  klv::rt::Long QINVOICEDATE = 0;
  std::string QCHECKNO;  // 15 characters kept
  klv::rt::Long QCHECKDATE = 0;
  klv::rt::Decimal<15, 2> QAMOUNT;
  std::string QVENDORNAME2, QJOBID, QVENDORPHONE;
};

// The limits lines of the format in the APLIMITS buffer (at most twelve, each cut to 100):
// title, fiscal periods, vendors, active vendors, jobs, reference numbers, invoice type,
// vendor type, job or non-job, dates, and "Jobs managed by " name " only" when
// `managerName` is not blank.
std::vector<std::string> CoPayeeLimitLines(const std::string& managerName);

// Whether the payment in the APINVPMT buffer, with its invoice in the APINV buffer, is
// listed under the format in the APLIMITS buffer. `managerJobs` tells whether a job is one
// the signed-in manager manages (null: no manager limit).
bool TestCoPayeePayment(const std::function<bool(const std::string&)>* managerJobs);

// The payments listed, in print order: posted payments naming a co-payee, co-payee by
// co-payee (by name and id, or by id), each co-payee's in the order they were read.
std::vector<CoPayeeRow> GatherCoPayees(const std::function<bool(const std::string&)>* managerJobs);

}  // namespace aging

}  // namespace klvap
