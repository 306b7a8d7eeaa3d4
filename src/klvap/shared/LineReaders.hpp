#pragma once
// The one-record reads of the line forms (the invoice batch's distribution line and the
// purchase order line): a job, a budget line, an account, a piece of equipment, a cost
// category, an equipment cost row and an item, each by its key into the file's buffer.
// Each answers true when the record was found (the buffer then holds it).
#include <string_view>

namespace klvap::line_reads {

bool ReadJob(std::string_view job);
// The budget line of a job and entry mask (cost code and type), by JCC:KeyJobCodeType.
bool ReadBudget(std::string_view job, std::string_view mask);
bool ReadAccount(std::string_view account);
bool ReadEquipment(std::string_view id);
bool ReadCategory(std::string_view id);
// The cost row of a piece of equipment and cost category, by the pair's key
// (EQC:KeyEquipCategory).
bool ReadEquipmentCost(std::string_view equipment, std::string_view category);
// The same row by its record id (EQC:KeyRecordID): the equipment id in 10 characters
// followed by the category.
bool ReadEquipmentCostByRecord(std::string_view equipment, std::string_view category);

// Whether a blank item id is looked up like any other or names no item.
enum class BlankItem { Read, Refused };
bool ReadItem(std::string_view item, BlankItem blank = BlankItem::Read);

}  // namespace klvap::line_reads
