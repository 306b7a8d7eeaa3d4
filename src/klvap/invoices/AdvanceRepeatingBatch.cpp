// The repeating batches after a posting: each tagged repeating batch's unposted invoices
// moved on by the batch's frequency in days or months (the month's end carried), and the
// date arithmetic on its own.
#include "klvap/invoices/AdvanceRepeatingBatch.hpp"

#include <string>
#include <vector>

#include "klvap/invoices/BatchRules.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

using namespace klvdata;
using klv::rt::Long;

Long AdvanceBatchDate(Long date, int frequency_type, Long frequency) {
  if (frequency_type == 0) return date + frequency;
  return klv::rt::date(klv::rt::month(date) + frequency, klv::rt::day(date), klv::rt::year(date));
}

void AdvanceRepeatingBatch() {
  klv::ui::WaitCursor wait;
  std::vector<Long> batches;
  for (const TagRow& row : TAGQUE) batches.push_back(row.TAGID);
  for (Long batch : batches) {
    if (!invoices::ReadBatch(static_cast<unsigned>(batch))) continue;
    if (APB.REPEATING != 1) continue;
    int type = 0;
    Long frequency = 0;
    if (APB.FREQUENCYTYPE == 0 && APB.FREQUENCY.units() != 0) {
      frequency = static_cast<Long>(APB.FREQUENCY.units());
    } else if (APB.FREQUENCYTYPE == 1 && APB.FREQUENCY2 != 0) {
      type = 1;
      frequency = APB.FREQUENCY2;
    } else {
      continue;
    }
    // The batch's invoices through its key: the text of the batch number.
    APINVB.clear();
    APIB.BatchNo = invoices::BatchNoText(static_cast<unsigned>(batch));
    APINVB.set(APINVB.KeyBatchNo, APINVB.KeyBatchNo);
    std::vector<klv::rt::ULong> ids;
    while (APINVB.next() == 0 && klv::rt::clip(APIB.BatchNo) == invoices::BatchNoText(static_cast<unsigned>(batch)))
      ids.push_back(APIB.InvoiceID);
    for (klv::rt::ULong id : ids) {
      APINVB.clear();
      APIB.InvoiceID = id;
      if (APINVB.get(APINVB.KeyInvoiceID) != 0) continue;
      APIB.InvoiceDate = AdvanceBatchDate(APIB.InvoiceDate, type, frequency);
      if (APIB.DueDate != 0) APIB.DueDate = AdvanceBatchDate(APIB.DueDate, type, frequency);
      if (APIB.PaidDate != 0) APIB.PaidDate = AdvanceBatchDate(APIB.PaidDate, type, frequency);
      if (APIB.DiscountExpires != 0) APIB.DiscountExpires = AdvanceBatchDate(APIB.DiscountExpires, type, frequency);
      if (APINVB.put() != 0) klv::ui::message(APINVB.error() + " Saving APInvB");
    }
  }
}

}  // namespace klvap
