// The batch rules the batch browse, its commands and the batch form share: the tag list,
// the claim of another station, the signed-in check, the batch's read, its count
// and total summed by the engine, and the activity line.
#include "klvap/invoices/BatchRules.hpp"

#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/totals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap::invoices {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Long;

std::string BatchNoText(unsigned batch) { return std::to_string(batch); }

bool IsBatchTagged(Long batch) {
  for (const TagRow& row : TAGQUE)
    if (row.TAGID == batch) return true;
  return false;
}

void TagBatchId(Long batch) {
  if (!IsBatchTagged(batch)) ToggleTag(TAGQUE, batch);
}

void UntagBatchId(Long batch) {
  if (IsBatchTagged(batch)) ToggleTag(TAGQUE, batch);
}

bool SecuredFromMe() { return clip(APB.UserID) != clip(USERID) && APB.SECURE != 0; }

bool ClaimedByOther() {
  const std::string by = clip(APB.InUseBy);
  return !by.empty() && by != clip(USERID);
}

bool SignedIn(const std::string& user) {
  klv::abc::BufferGuard keep(NET);
  NETUSER.clear();
  NET.UserID = user;
  NET.CompanyID = COMPANYID;
  return NETUSER.get(NETUSER.KeyUserCompany) == 0;
}

bool ReadBatch(unsigned batch) {
  APBATCH.clear();
  APB.BatchID = static_cast<klv::rt::UShort>(batch);
  return APBATCH.get(APBATCH.KeyBatchID) == 0;
}

namespace {

// The data layer's failure while the batch was asked for: its sentence (a server's) and what
// was not done, or its error and what it was doing.
std::string Unreadable(const char* doing, std::string_view not_done) {
  if (const std::string sentence = klv::db::error_sentence(); !sentence.empty())
    return sentence + "|" + std::string(not_done);
  return klv::db::error() + doing;
}

}  // namespace

std::string BatchStillOnFile(std::string_view batch_no, std::string_view not_done) {
  const std::string text = klv::rt::clip(batch_no);
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return {};
  const unsigned batch = static_cast<unsigned>(std::stoul(text));
  // A write that goes on without its transaction (not had in time) reads the batch all the same.
  if (const int rc = klvmisc::HoldInvoiceBatchLock(static_cast<long>(batch)); rc != 0 && rc != klv::db::NoTransaction)
    return Unreadable(" Locking APBatch", not_done);
  klv::abc::BufferGuard keep(APB);
  if (ReadBatch(batch)) return {};
  // A read that failed (the server lost) says nothing of the batch.
  if (klv::db::errorcode() != klv::db::RecordNotFound) return Unreadable(" Reading APBatch", not_done);
  return BatchNotOnFile(text, not_done);
}

std::string BatchNotOnFile(std::string_view batch_no, std::string_view not_done) {
  return "Batch " + std::string(batch_no) + " is no longer on file: it was posted or deleted at another station.|" +
         std::string(not_done);
}

std::string InvoiceStillUnposted(klv::rt::ULong invoice, std::string_view batch_no, std::string_view invoice_no,
                                 bool saved, std::string_view not_done) {
  const std::string text = klv::rt::clip(batch_no);
  if (!text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos)
    if (const int rc = klvmisc::HoldInvoiceBatchLock(std::stol(text)); rc != 0 && rc != klv::db::NoTransaction)
      return Unreadable(" Locking APBatch", not_done);
  {
    klv::abc::BufferGuard keep(APIB);
    APINVB.clear();
    APIB.InvoiceID = invoice;
    if (APINVB.get(APINVB.KeyInvoiceID) == 0) return {};
    if (klv::db::errorcode() != klv::db::RecordNotFound) return Unreadable(" Reading APInvB", not_done);
  }
  bool posted = false;
  {
    klv::abc::BufferGuard keep(API);
    APINV.clear();
    API.InvoiceID = static_cast<decltype(API.InvoiceID)>(invoice);
    posted = APINV.get(APINV.KeyInvoiceID) == 0;
    if (!posted && klv::db::errorcode() != klv::db::RecordNotFound) return Unreadable(" Reading APInv", not_done);
  }
  if (!posted && !saved) return {};  // a new invoice, not saved yet
  const std::string number = klv::rt::clip(invoice_no);
  const std::string which = number.empty() ? std::string("This invoice") : "Invoice " + number;
  if (posted)
    return which + " was posted at another station while it was open here.|" + std::string(not_done) +
           "  Close the invoice: the posted invoice keeps the attachments and notes it had when it was posted.";
  return which + " was deleted at another station while it was open here.|" + std::string(not_done) +
         "  Close the invoice.";
}

void BatchCountAndTotal(unsigned batch, long& count, klv::rt::Decimal<15, 2>& total) {
  klv::abc::BufferGuard keep(APIB);
  count = 0;
  total = 0;
  // One grouped total in the engine (the sum kept exact in the field's own type).
  klv::db::Totals t(APINVB);
  t.by("BatchNo").where("BatchNo", klv::rt::Value(BatchNoText(batch))).sum("ApprovedAmount");
  if (t.open() == 0 && t.next() == 0) {
    count = static_cast<long>(t.count());
    total = APIB.ApprovedAmount;
  }
}

void BeepIfAudible() {
  if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
}

}  // namespace klvap::invoices
