#pragma once
// A subcontract at a glance, read-only: the budget line of the job in JOBFIELD and the
// cost code (with its type letter) in CODETYPEGROUPFIELD, its subcontractor, the
// original contract, the change orders by status (count and amount), the current
// contract, and what was billed, paid and is held as retention on the job's posted
// invoices to that cost code. No such line: "There is no subcontract for job <job>,
// cost code <code>." The callers' record buffers are left as they were.
#include <string>
#include <vector>

#include "platform/rt/decimal.hpp"

namespace klvmisc {

void VIEWSUBCONTRACT();

struct SubcontractFigures {
  bool found = false;
  long vendorId = 0;
  std::string vendorName;
  std::string description;
  klv::rt::Dec original, current, billed, paid, retention;
  struct ChangeOrders {
    std::string status;
    long count = 0;
    klv::rt::Dec amount;
  };
  std::vector<ChangeOrders> changeOrders;  // by status, in the order of the statuses' names
};
SubcontractFigures ReadSubcontract(const std::string& job, const std::string& code);

}  // namespace klvmisc
