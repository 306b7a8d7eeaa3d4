#pragma once
// The change-order lines of a job that count toward its budget: lines (JCCOD) whose
// change order (JCCOH) is "Approved" or "Internal". Lines of "Pending" or "Rejected"
// change orders, and lines whose change order is missing, are never offered.
#include <string>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvjc {

struct ChangeOrderLine {
  klv::rt::Long codid = 0;
  klv::rt::Long coid = 0;
  std::string number;       // JCCOH:ChangeOrderNo
  std::string description;  // JCCOH:Description
  std::string status;       // "Approved" or "Internal"
  std::string cost_code;    // JCCOD:CostCode: the cost code with its type
  klv::rt::Decimal<15, 2> amount;
};

bool CountsTowardBudget(std::string_view status);

// The job's counted lines in cost code order, then change order and line; with
// `cost_code` only that cost code's. The JCCOD and JCCOH buffers are kept.
std::vector<ChangeOrderLine> CountedChangeOrderLines(const std::string& job, const std::string& cost_code = {});

}  // namespace klvjc
