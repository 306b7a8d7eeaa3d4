// Entries the demo history leaves unposted, as their forms leave them: a retention
// payment invoice releasing a subcontract's retention, and progress billings of
// subcontract budget lines.
#include "demo/demo_history_parts.hpp"

namespace klvap::demo_history {

// A retention payment invoice entered and not posted, as its form leaves it: in a batch
// of its own, it releases in full the retention that the posted invoices of one
// subcontract (no change order) still hold, and each of them carries the release as
// pending ('U').
void History::unposted_retention_release() {
  std::string job, code;
  APINV.clear();
  must(APINV.set(APINV.KeyInvoiceID), "Reading APInv");
  while (APINV.next() == 0)
    if (API.Posted == 1 && API.CODID == 0 && API.Type.clipped() == "S" && API.RetentionToBePosted.is_zero() &&
        API.Retention.units() > API.RetentionBillingsApplied.units() && !API.JobID.clipped().empty() &&
        !API.CostCode.clipped().empty()) {
      job = API.JobID.clipped();
      code = API.CostCode.clipped();
      break;
    }
  if (job.empty()) return;
  struct Release {
    klv::rt::Long invoice;
    klv::rt::ULong vendor;
    Cents amount;
  };
  std::vector<Release> released;
  APINV.clear();
  API.JobID = job;
  API.CostCode = code;
  must(APINV.set(APINV.KeyJobCostCode, APINV.KeyJobCostCode), "Reading APInv");
  while (APINV.next() == 0 && API.JobID.clipped() == job && API.CostCode.clipped() == code)
    if (API.Posted == 1 && API.CODID == 0 && API.RetentionToBePosted.is_zero() &&
        API.Retention.units() != API.RetentionBillingsApplied.units())
      released.push_back({API.InvoiceID, static_cast<klv::rt::ULong>(API.VendorID),
                          API.Retention.units() - API.RetentionBillingsApplied.units()});
  klv::rt::ULong vendor = released.front().vendor;
  JCCOST.clear();
  JCC.JobID = job;
  JCC.EntryMask = code;
  if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) == 0 && JCCOST.next() == 0 &&
      JCC.JobID.clipped() == job && JCC.EntryMask.clipped() == code && JCC.VendorNo != 0)
    vendor = static_cast<klv::rt::ULong>(JCC.VendorNo);

  transaction("Entering the retention payment", [&] {
    const int batch = static_cast<int>(next_batch_++);
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(batch);
    APB.SortID = static_cast<klv::rt::ULong>(batch);
    APB.UserID = "ADM";
    APB.Description = "Retention release";
    APB.CheckingAccount = kChecking;
    APB.CreditCardAccount = kCard;
    must(APBATCH.add(), "Adding APBatch");
    const klv::db::Reservation held = new_invoice_id();
    const klv::rt::ULong id = static_cast<klv::rt::ULong>(held.number);
    Cents total = 0;
    for (const Release& r : released) {
      APDETB.clear();
      APDB.DetailID = static_cast<klv::rt::ULong>(next_detail_++);
      APDB.InvoiceID = id;
      APDB.RecInvID = static_cast<klv::rt::ULong>(r.invoice);
      APDB.AmtRec.set_units(r.amount);
      must(APDETB.add(), "Adding APDetB");
      total += r.amount;
      APINV.clear();
      API.InvoiceID = r.invoice;
      must(APINV.get(APINV.KeyInvoiceID), "Reading APInv");
      API.RetentionToBePosted.set_units(API.RetentionToBePosted.units() + r.amount);
      API.PayStatusFlag = "U";
      must(APINV.put(), "Saving APInv");
    }
    APINVB.clear();
    APIB.InvoiceID = id;
    APIB.BatchNo = std::to_string(batch);
    APIB.VendorID = vendor;
    APIB.Type = "R";
    APIB.InvoiceNo = "RET-" + std::to_string(id);
    APIB.InvoiceDate = as_of_;
    APIB.EnterDate = as_of_;
    APIB.DueDate = as_of_ + 30;
    APIB.Description = "Retention release";
    APIB.JobID = job;
    APIB.CostCode = code;
    APIB.APAccount = kPayable;
    APIB.SPAccount = kRetention;
    APIB.PayStatusFlag = "O";
    APIB.BackChargeAccountType = "None";
    APIB.ApprovedAmount.set_units(total);
    must(APINVB.add(), "Adding APInvB");
    klv::db::release_number(held);
  });
}

// Progress billings entered on the subcontract invoice form and not posted yet: a batch
// of its own with a header-only invoice (10 % retention) for each of up to two
// subcontract budget lines.
void History::unposted_progress_billings() {
  transaction("Entering the progress billings", [&] {
    const int batch = static_cast<int>(next_batch_++);
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(batch);
    APB.SortID = static_cast<klv::rt::ULong>(batch);
    APB.UserID = "ADM";
    APB.Description = "Progress billings";
    APB.CheckingAccount = kChecking;
    APB.CreditCardAccount = kCard;
    must(APBATCH.add(), "Adding APBatch");
    const std::size_t count = std::min<std::size_t>(2, subcontracts_.size());
    for (std::size_t k = 0; k < count; ++k) {
      Vendor& sub = subs_[static_cast<std::size_t>(sub_turn_++) % subs_.size()];
      const BudgetLine& sb = subcontracts_[static_cast<std::size_t>(draws_.next() % subcontracts_.size())];
      const Cents billed = amount(2000, 25000);
      enter(batch, sub, 'S', as_of_, {{"5200", billed, &sb, 0, "Progress billing"}}, billed / 10, 0, "Progress billing",
            {}, true);
      --sum_.invoices;  // counted as unposted
      ++sum_.unposted_subcontract_invoices;
    }
  });
}

}  // namespace klvap::demo_history
