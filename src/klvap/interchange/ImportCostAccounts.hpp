#pragma once
// The accounts the company's cost records hold, as both imports read them: a job cost
// record's (JCCOST, by job and cost code) and an equipment cost record's (EQCOST, by the
// equipment id in 10 characters followed by the category). The record buffers are kept.
#include <optional>
#include <string>
#include <string_view>

namespace klvap::interchange {

// The cost record's account without trailing blanks (blank when it holds none); nullopt when
// there is no such record.
std::optional<std::string> JobCostAccountOnFile(std::string_view job, std::string_view cost_code);
std::optional<std::string> EquipmentCostAccountOnFile(std::string_view equipment, std::string_view category);

}  // namespace klvap::interchange
