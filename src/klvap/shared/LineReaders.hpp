#pragma once
// The one-record reads of the line forms (the invoice batch's distribution line and the
// purchase order line): a job, a budget line, an account, a piece of equipment, a cost
// category, an equipment cost row, an item, a stock location and a bin, each by its key
// into the file's buffer. Each answers true when the record was found (the buffer then
// holds it). And the search of their job entry in the company's job list.
#include <string>
#include <string_view>

#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"

namespace klvap::line_reads {

bool ReadJob(std::string_view job);
// The budget line of a job and entry mask (cost code and type), by JCC:KeyJobCodeType.
bool ReadBudget(std::string_view job, std::string_view mask);
// The same line by its record id (JCC:KeyRecordID): the job in 10 characters, the cost code
// part of the mask (COSTCODELEN characters) in 10 and the type part.
bool ReadBudgetByRecord(std::string_view job, std::string_view mask);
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
bool ReadLocation(std::string_view id);
bool ReadBin(std::string_view location, std::string_view bin);

// A job text typed into the entry `equate` that is no job id: the job search list
// (JOBSEARCHQ, filled when empty, else sorted by id) is searched for ids that begin with it
// and, failing that (the list then sorted by name), for names that contain it in either
// case. One match is taken; several are offered in the job pick list (SELECTJOBBYNAME,
// placed below the entry through GLO:Increment). False when the pick list was left
// without a choice: the entry is then selected. True otherwise, `job` then holding the id
// taken (JOBIDLEN characters of the row) or the text as typed; a blank text or a job on
// file is left as it is (JCH holds what was read).
bool SearchJob(klv::ui::Window& w, const std::string& equate, klv::rt::Text<10>& job);

}  // namespace klvap::line_reads
