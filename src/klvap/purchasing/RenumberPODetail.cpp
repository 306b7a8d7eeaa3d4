// The lines of one purchase order, or of every one, renumbered 1 to n in their key's order.
#include "klvap/purchasing/RenumberPODetail.hpp"

#include <optional>
#include <vector>

#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

using namespace klvdata;

namespace {

// The ids of the order's lines in POD:KeyPOID order; `mismatch` tells whether one of them
// is not numbered by its place.
std::vector<klv::rt::Long> LinesOf(klv::rt::Long POID, bool& mismatch) {
  std::vector<klv::rt::Long> lines;
  mismatch = false;
  PODETAIL.clear();
  POD.POID = POID;
  PODETAIL.set(PODETAIL.KeyPOID, PODETAIL.KeyPOID);
  while (PODETAIL.next() == 0 && POD.POID == POID) {
    lines.push_back(POD.DetailID);
    if (POD.SequenceNo != static_cast<klv::rt::Long>(lines.size())) mismatch = true;
  }
  return lines;
}

// Gives each listed line its place as its number; lines already right are not written.
void Number(const std::vector<klv::rt::Long>& lines) {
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

}  // namespace

void RenumberPODetail(klv::rt::Long POID) {
  klv::ui::WaitCursor wait;
  klv::abc::BufferGuard keep(POD);
  bool mismatch = false;
  const std::vector<klv::rt::Long> lines = LinesOf(POID, mismatch);
  if (mismatch) Number(lines);
}

void RenumberPODetail() {
  std::optional<klv::ui::WaitCursor> wait(std::in_place);
  if (klv::ui::message("Do you want to renumber the line items on|all Purchase Orders?", "Confirm Renumbering Line Items",
                       klv::ui::MessageIcon::Question, "&Yes|&No") != 1)
    return;
  klv::abc::BufferGuard keepOrder(POM);
  klv::abc::BufferGuard keepLine(POD);
  {
    // Without the transaction the run goes on and each line's write stands on its own.
    klv::db::Transaction tx;
    (void)tx.begin(5, {&PODETAIL});
    bool mismatch = false;
    POMASTER.clear();
    for (int rc = POMASTER.set(); rc == 0 && POMASTER.next() == 0;) Number(LinesOf(POM.POID, mismatch));
    if (tx.owns() && tx.commit() != 0) {
      wait.reset();
      klv::ui::message(klv::db::error() + " Saving PODetail");
      return;
    }
  }
  wait.reset();
  klv::ui::message("All Purchase Order Line Items have been renumbered.", "Process Complete-",
                   klv::ui::MessageIcon::None, "&OK");
}

}  // namespace klvap
