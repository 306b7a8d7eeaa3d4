// The accounts of the company's job cost and equipment cost records, for both imports.
#include "klvap/interchange/ImportCostAccounts.hpp"

#include <algorithm>

#include "klvdata/files/EQCOST.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "platform/abc/buffer_guard.hpp"

namespace klvap::interchange {

using namespace klvdata;


std::optional<std::string> JobCostAccountOnFile(std::string_view job, std::string_view cost_code) {
  const klv::abc::BufferGuard keep(JCC);
  JCCOST.clear();
  JCC.JobID = job;
  JCC.EntryMask = cost_code;
  const std::string want_job = klv::rt::clip(JCC.JobID.view()), want_code = klv::rt::clip(JCC.EntryMask.view());
  if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) != 0 || JCCOST.next() != 0) return std::nullopt;
  if (klv::rt::clip(JCC.JobID.view()) != want_job || klv::rt::clip(JCC.EntryMask.view()) != want_code) return std::nullopt;
  return klv::rt::clip(JCC.GLAccount.view());
}

std::optional<std::string> EquipmentCostAccountOnFile(std::string_view equipment, std::string_view category) {
  const klv::abc::BufferGuard keep(EQC);
  EQCOST.clear();
  std::string id = klv::rt::clip(equipment.substr(0, std::min<std::size_t>(equipment.size(), 10)));
  id.resize(10, ' ');
  EQC.RecordID = id + klv::rt::clip(category);
  if (EQCOST.get(EQCOST.KeyRecordID) != 0) return std::nullopt;
  return klv::rt::clip(EQC.GLAccount.view());
}

}  // namespace klvap::interchange
