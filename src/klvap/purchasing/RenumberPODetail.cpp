// The lines of one purchase order renumbered 1 to n in their key's order.
#include "klvap/purchasing/RenumberPODetail.hpp"

#include <vector>

#include "klvdata/files/PODETAIL.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

using namespace klvdata;

void RenumberPODetail(klv::rt::Long POID) {
  klv::ui::WaitCursor wait;
  klv::abc::BufferGuard keep(POD);
  std::vector<klv::rt::Long> lines;
  bool mismatch = false;
  PODETAIL.clear();
  POD.POID = POID;
  PODETAIL.set(PODETAIL.KeyPOID, PODETAIL.KeyPOID);
  while (PODETAIL.next() == 0 && POD.POID == POID) {
    lines.push_back(POD.DetailID);
    if (POD.SequenceNo != static_cast<klv::rt::Long>(lines.size())) mismatch = true;
  }
  if (!mismatch) return;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    PODETAIL.clear();
    POD.DetailID = lines[i];
    if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) continue;
    const auto number = static_cast<klv::rt::Long>(i + 1);
    if (POD.SequenceNo == number) continue;
    POD.SequenceNo = number;
    PODETAIL.put();
  }
}

}  // namespace klvap
