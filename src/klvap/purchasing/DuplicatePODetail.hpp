#pragma once
// The picking half of copying purchase order lines: the purchase orders on file and the
// lines of the highlighted one, lines tagged into TAGQUE (POD:DetailID, ascending; emptied
// as the window opens). OK closes with RequestCompleted and the tags in TAGQUE; Cancel
// closes with RequestCancelled and TAGQUE empty. Nothing is written to any file.

namespace klvap {

void DuplicatePODetail();

}  // namespace klvap
