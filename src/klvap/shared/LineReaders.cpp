// The one-record reads the invoice and purchase order line forms share: each clears the
// file's buffer, primes the key from the clipped text and gets the record.
#include "klvap/shared/LineReaders.hpp"

#include <string>

#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/EQCOST.hpp"
#include "klvdata/files/EQHEADER.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "platform/rt/text.hpp"

namespace klvap::line_reads {

using namespace klvdata;
using klv::rt::clip;

bool ReadJob(std::string_view job) {
  JCHEADER.clear();
  JCH.JobID = clip(job);
  return JCHEADER.get(JCHEADER.KeyJobID) == 0;
}

bool ReadBudget(std::string_view job, std::string_view mask) {
  JCCOST.clear();
  JCC.JobID = clip(job);
  JCC.EntryMask = clip(mask);
  if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) != 0 || JCCOST.next() != 0) return false;
  return clip(JCC.JobID.str()) == clip(job) && clip(JCC.EntryMask.str()) == clip(mask);
}

bool ReadAccount(std::string_view account) {
  GLMASTER.clear();
  GLM.Account = clip(account);
  return GLMASTER.get(GLMASTER.KeyAccount) == 0;
}

bool ReadEquipment(std::string_view id) {
  EQHEADER.clear();
  EQH.EquipmentID = clip(id);
  return EQHEADER.get(EQHEADER.KeyEquipmentID) == 0;
}

bool ReadCategory(std::string_view id) {
  EQCODE.clear();
  EQD.CategoryID = clip(id);
  return EQCODE.get(EQCODE.KeyCategoryID) == 0;
}

bool ReadEquipmentCost(std::string_view equipment, std::string_view category) {
  EQCOST.clear();
  EQC.EquipmentID = clip(equipment);
  EQC.CostCategory = clip(category);
  return EQCOST.get(EQCOST.KeyEquipCategory) == 0;
}

bool ReadEquipmentCostByRecord(std::string_view equipment, std::string_view category) {
  std::string id = clip(equipment);
  id.resize(10, ' ');
  EQCOST.clear();
  EQC.RecordID = id + clip(category);
  return EQCOST.get(EQCOST.KeyRecordID) == 0;
}

bool ReadItem(std::string_view item, BlankItem blank) {
  INMASTER.clear();
  INM.ItemID = clip(item);
  if (blank == BlankItem::Refused && clip(item).empty()) return false;
  return INMASTER.get(INMASTER.KeyItemID) == 0;
}

}  // namespace klvap::line_reads
