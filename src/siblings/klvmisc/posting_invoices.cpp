// Type 9: the unposted invoices of the tagged batches become posted invoices.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/INITEM.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/row_mark.hpp"
#include "platform/db/totals.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/value.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"
#include "siblings/klvmisc/committed_cost.hpp"
#include "siblings/klvmisc/long_work.hpp"
#include "siblings/klvmisc/posting_kinds.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvmisc::posting {

using namespace klvdata;

namespace {

[[noreturn]] void file_failure(std::string_view operation) {
  throw Refused(klv::db::error() + std::string(operation));
}

// One unposted invoice with what hangs on it, read before anything is written.
struct Unposted {
  APINVB_Record head;
  klv::db::RowMark head_mark;  // the invoice as read: removed by it without reading it again
  std::vector<APDETB_Record> lines;
  std::unordered_map<klv::rt::ULong, klv::db::RowMark> line_marks;  // by line id
  bool has_payment = false;
  APINVPMB_Record payment;
  klv::db::RowMark payment_mark;
  std::vector<APDETPMB_Record> shares;
  std::vector<klv::db::RowMark> share_marks;  // beside `shares`
  // The posted invoice that has its id (looked for unless the batch is repeating).
  bool id_posted = false;
  APINV_Record posted;
  std::vector<POREC_Record> links;    // its purchase order links
  std::vector<IMAGES_Record> images;  // its attachments
  std::vector<NOTES_Record> notes;
};

// A posted invoice whose retention the batch's lines release: as read with the batch, then
// as the releases leave it, and what each release took (the releasing invoice's name, the
// amount), for a row changed at another station meanwhile, which takes them again.
struct Released {
  APINV_Record row;
  klv::db::RowMark mark;
  std::vector<std::pair<std::string, Cents>> releases;
};

// A batch's unposted invoices, and the ids of their lines that posted lines have already;
// the posted invoices their lines release retention of, by id.
struct Batch {
  std::vector<Unposted> invoices;
  std::unordered_set<klv::rt::Long> taken_line_ids;
  std::unordered_map<klv::rt::ULong, Released> released;
};

std::string InvoiceName(const APINVB_Record& h) {
  return "Invoice " + h.InvoiceNo.clipped() + " of vendor " + std::to_string(h.VendorID) + " in batch " +
         h.BatchNo.clipped();
}

// A subcontract invoice entered on its own form has no distribution lines: the whole
// approved amount is the cost of its header's job and cost code (and change order), with
// the invoice's quantity as the units billed, charged to the subcontractor's default
// account. The posting takes it as that one line.
void ChargeToHeader(Unposted& u) {
  const APINVB_Record& h = u.head;
  if (!u.lines.empty() || h.Type.clipped() != "S" || h.JobID.blank()) return;
  APVENDOR.clear();
  APV.VendorID = h.VendorID;
  const std::string account = APVENDOR.get(APVENDOR.KeyVendorID) == 0 ? APV.DefaultAccount.clipped() : std::string();
  APDETB_Record l{};
  l.InvoiceID = h.InvoiceID;
  l.DetailType = "Job";
  l.JobID = h.JobID;
  l.CostCode = h.CostCode;
  l.ChangeOrderID = static_cast<klv::rt::ULong>(h.CODID);
  l.AccountDisplay = "Job: " + h.JobID.clipped() + " " + h.CostCode.clipped();
  l.ControlAccount = account;
  l.Description = h.Description;
  l.Amount = h.ApprovedAmount;
  l.TotalAmount = h.ApprovedAmount;
  l.Quantity.set_units(h.Quantity.units() * 100);
  u.lines.push_back(l);
}

// The retention payment invoice form writes each line with the posted invoice it releases
// and the amount only. Such a line is the cost of that amount on the retention account:
// the released retention moves from there to the payable.
void ChargeReleasedRetention(Unposted& u, const std::string& company_retention_account) {
  if (u.head.Type.clipped() != "R") return;
  const std::string account = u.head.SPAccount.blank() ? company_retention_account : u.head.SPAccount.clipped();
  for (APDETB_Record& l : u.lines) {
    if (l.RecInvID == 0 || !l.TotalAmount.is_zero() || !l.Amount.is_zero()) continue;
    if (l.DetailType.blank()) l.DetailType = "G/L Account";
    if (l.ControlAccount.blank()) l.ControlAccount = account;
    l.Amount = l.AmtRec;
    l.TotalAmount = l.AmtRec;
  }
}

// The rows of `file` whose field `name` holds one of `values` (written as the expression
// language writes them), and `also` (a further condition, or empty), in `key`'s order; `each`
// is called with each row in the file's buffer. A view for each part of the list: on a
// server a batch's related rows take a statement or two where a scan for each invoice took
// one each. The parts are padded to a few sizes (by repeating the last value) so that the
// statements prepared for them are few.
//
// `reading`, when not empty, is what the posting's window says meanwhile (told at every row,
// so that it shows past the posting's first seconds even while a large batch is read).
void EachRowIn(klv::db::File& file, klv::db::Key& key, const std::string& name, const std::vector<std::string>& values,
               const std::string& also, const std::function<void()>& each, std::string_view operation,
               const std::string& reading = {}) {
  constexpr std::size_t kPart = 256;
  LongWork* const work = reading.empty() ? nullptr : CurrentLongWork();
  const auto tell = [&] {
    if (work) work->at(0, 0, [&] { return reading; });
  };
  for (std::size_t from = 0; from < values.size(); from += kPart) {
    tell();
    const std::size_t to = std::min(values.size(), from + kPart);
    std::size_t padded = 1;
    while (padded < to - from) padded *= 2;
    std::string filter = "INLIST(" + file.prefix() + ":" + name;
    for (std::size_t i = 0; i < padded; ++i) filter += ", " + values[std::min(from + i, to - 1)];
    filter += ")";
    if (!also.empty()) filter = also + " AND " + filter;
    klv::db::View view(file);
    view.order(key).filter(filter).page_size(512);
    int rc = view.open();
    while (rc == 0 && (rc = view.next()) == 0) {
      each();
      tell();
    }
    if (rc != klv::db::RecordNotAvailable) file_failure(operation);
  }
}

// Reads the batch's unposted invoices and everything the posting takes from the files
// they hang on, each file read for the whole batch at once. Posting one invoice writes
// nothing another invoice of the batch reads here: its lines, payments, links,
// attachments and notes stay under their own invoice ids, and a posted invoice takes its
// own id or one above every invoice id.
Batch LoadBatch(const std::string& batch_no, bool repeating) {
  Batch batch;
  std::vector<Unposted>& out = batch.invoices;
  const std::string retention_account = CompanyDefaults().retention;
  // A large batch takes seconds to read: the posting's window says so meanwhile.
  LongWork* const work = CurrentLongWork();
  const std::string reading_heads = "Reading the invoices of batch " + batch_no;
  APINVB.clear();
  APIB.BatchNo = batch_no;
  if (work) work->at(0, 0, [&] { return reading_heads; });
  if (APINVB.set(APINVB.KeyBatchNo, APINVB.KeyBatchNo) != 0) return batch;
  while (APINVB.next() == 0 && APIB.BatchNo.clipped() == batch_no) {
    Unposted u;
    u.head = APIB;
    u.head_mark = klv::db::row_mark(APINVB);
    out.push_back(std::move(u));
    if (work) work->at(0, 0, [&] { return reading_heads; });
  }
  if (out.empty()) return batch;
  const std::string reading = "Reading the " + CountText(static_cast<std::int64_t>(out.size())) +
                              (out.size() == 1 ? " invoice" : " invoices") + " of batch " + batch_no;

  std::unordered_map<klv::rt::ULong, std::size_t> at;  // invoice id: its place in `out`
  std::unordered_map<std::string, std::size_t> at_text;
  std::vector<std::string> ids, quoted_ids;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::string id = std::to_string(out[i].head.InvoiceID);
    at.emplace(out[i].head.InvoiceID, i);
    at_text.emplace(id, i);
    ids.push_back(id);
    quoted_ids.push_back("'" + id + "'");
  }
  auto of = [&](auto id) -> Unposted* {
    const auto it = at.find(static_cast<klv::rt::ULong>(id));
    return it == at.end() ? nullptr : &out[it->second];
  };

  EachRowIn(APDETB, APDETB.KeyInvoiceID, "InvoiceID", ids, "", [&] {
    if (Unposted* u = of(APDB.InvoiceID)) {
      u->lines.push_back(APDB);
      u->line_marks[APDB.DetailID] = klv::db::row_mark(APDETB);
    }
  }, " Getting APDetB", reading);
  for (Unposted& u : out) {
    ChargeToHeader(u);
    ChargeReleasedRetention(u, retention_account);
  }
  // The first payment of each invoice, and its shares on the invoice's lines.
  EachRowIn(APINVPMB, APINVPMB.KeyInvoiceID, "InvoiceID", ids, "", [&] {
    Unposted* u = of(APIPB.InvoiceID);
    if (u && !u->has_payment) {
      u->has_payment = true;
      u->payment = APIPB;
      u->payment_mark = klv::db::row_mark(APINVPMB);
    }
  }, " Getting APInvPmB", reading);
  std::vector<std::string> paid_line_ids;
  for (const Unposted& u : out)
    if (u.has_payment)
      for (const APDETB_Record& l : u.lines)
        if (l.DetailID != 0) paid_line_ids.push_back(std::to_string(l.DetailID));  // the header's charge has none
  std::unordered_map<klv::rt::ULong, std::vector<std::pair<APDETPMB_Record, klv::db::RowMark>>> shares;
  EachRowIn(APDETPMB, APDETPMB.KeyDetailID, "DetailID", paid_line_ids, "",
            [&] { shares[APDPB.DetailID].emplace_back(APDPB, klv::db::row_mark(APDETPMB)); }, " Getting APDetPmB", reading);
  for (Unposted& u : out) {
    if (!u.has_payment) continue;
    for (const APDETB_Record& l : u.lines) {
      if (l.DetailID == 0) continue;
      const auto it = shares.find(l.DetailID);
      if (it == shares.end()) continue;
      for (const auto& [s, mark] : it->second)
        if (s.APIPID == u.payment.RecordID) {
          u.shares.push_back(s);
          u.share_marks.push_back(mark);
        }
    }
  }

  if (!repeating) {
    EachRowIn(APINV, APINV.KeyInvoiceID, "InvoiceID", ids, "", [&] {
      if (Unposted* u = of(API.InvoiceID)) {
        u->id_posted = true;
        u->posted = API;
      }
    }, " Getting APInv", reading);
    // The posted lines that hold ids of the batch's lines.
    std::vector<std::string> line_ids;
    for (const Unposted& u : out)
      for (const APDETB_Record& l : u.lines)
        if (l.DetailID != 0) line_ids.push_back(std::to_string(l.DetailID));
    EachRowIn(APDETAIL, APDETAIL.KeyDetailID, "DetailID", line_ids, "",
              [&] { batch.taken_line_ids.insert(APD.DetailID); }, " Getting APDetail", reading);
  }
  // The posted invoices whose retention the lines release.
  std::vector<std::string> released_ids;
  std::unordered_set<klv::rt::ULong> listed;
  for (const Unposted& u : out)
    for (const APDETB_Record& l : u.lines)
      if (l.RecInvID != 0 && l.AmtRec.units() != 0 && listed.insert(l.RecInvID).second)
        released_ids.push_back(std::to_string(l.RecInvID));
  EachRowIn(APINV, APINV.KeyInvoiceID, "InvoiceID", released_ids, "", [&] {
    Released& r = batch.released[static_cast<klv::rt::ULong>(API.InvoiceID)];
    r.row = API;
    r.mark = klv::db::row_mark(APINV);
  }, " Getting APInv", reading);
  EachRowIn(POREC, POREC.KeyInvoiceID, "InvoiceID", ids, "", [&] {
    if (Unposted* u = of(POR.InvoiceID)) u->links.push_back(POR);
  }, " Getting PORec", reading);
  EachRowIn(IMAGES, IMAGES.KeyTypeNumericID, "NumericID", ids, "IMG:Type = 'APInvB'", [&] {
    if (IMG.Type.clipped() != "APInvB") return;
    if (Unposted* u = of(IMG.NumericID)) u->images.push_back(IMG);
  }, " Getting Images", reading);
  EachRowIn(NOTES, NOTES.KeyEntityID, "EntityID", quoted_ids, "NOTE:FileName = 'APInvB'", [&] {
    if (NOTE.FileName.clipped() != "APInvB") return;
    const auto it = at_text.find(klv::rt::clip(klv::rt::left(NOTE.EntityID.str())));
    if (it != at_text.end()) out[it->second].notes.push_back(NOTE);
  }, " Getting Notes", reading);
  return batch;
}

}  // namespace

// The next id of the invoices' one sequence: above every posted and unposted invoice id
// and every id held for an invoice being entered.
klv::rt::Long FreshInvoiceId() {
  const APINVB_Record saved = APIB;
  klv::db::Reservation r;
  APINVB.clear();
  const int rc = klv::db::reserve_number(APINVB, APINVB.KeyInvoiceID, r);
  APIB = saved;
  if (rc != 0) file_failure(" Autoincrementing APInv");
  klv::db::release_number(r);  // inside the posting's transaction: the id is on file once it commits
  return static_cast<klv::rt::Long>(r.number);
}

namespace {

void CopyHead(const APINVB_Record& h, APINV_Record& a) {
  a.VendorID = static_cast<klv::rt::Long>(h.VendorID);
  a.Type = h.Type;
  a.InvoiceNo = h.InvoiceNo;
  a.InvoiceDate = h.InvoiceDate;
  a.DueDate = h.DueDate;
  a.PayStatusFlag = h.PayStatusFlag.blank() ? klv::rt::Text<1>("O") : h.PayStatusFlag;
  a.JobID = h.JobID;
  a.CostCode = h.CostCode;
  a.ApprovedAmount = h.ApprovedAmount;
  a.Retention = h.Retention;
  a.RetentionPayments = h.RetentionPayments;
  a.RetentionBillingsApplied = h.RetentionBillingsApplied;
  a.Discount = h.Discount;
  a.DiscountExpires = h.DiscountExpires;
  a.NotApproved = h.NotApproved;
  a.HoldPayment = h.HoldPayment;
  a.HoldReason = h.HoldReason;
  a.APAccount = h.APAccount;
  a.SPAccount = h.SPAccount;
  a.Attachments = h.Attachments;
  a.BackChargeAccount = h.BackChargeAccount;
  a.BackChargeAccountType = h.BackChargeAccountType;
  a.BackCharged = h.BackCharged;
  a.BatchNo = h.BatchNo;
  a.CODID = static_cast<klv::rt::ULong>(h.CODID);
  a.Description = h.Description;
  a.DisputedReason = h.DisuptedReason;
  a.EnterDate = h.EnterDate;
  a.LineItemCheckStub = h.LineItemCheckStub;
  a.NonDiscountable = h.NonDiscountable;
  a.OneCheck = h.OneCheck;
  a.POID = static_cast<klv::rt::Long>(h.POID);
  a.PrePaid = h.Prepaid;
  a.PreTaxAmount = h.PreTaxAmount;
  a.PSTAmount = h.PSTAMOUNT;
  a.PSTProvince = h.PSTPROVINCE;
  a.PurchaseOrderID = h.PurchaseOrderID;
  a.Quantity = h.Quantity;
  a.RemitToID = h.RemitToID;
  a.Tax = h.Tax;
  a.Terms = h.Terms;
  a.UPBInvoiceID = static_cast<klv::rt::Long>(h.UPBINVOICEID);
  a.VATaxAmount = h.VATAXAMOUNT;
  a.WCSurchargeAccount = h.WCSurchargeAccount;
  a.WCSurchargeAmount = h.WCSurchargeAmount;
}

void CopyLine(const APDETB_Record& l, APDETAIL_Record& d) {
  d.DetailType = l.DetailType;
  d.JobID = l.JobID;
  d.CostCode = l.CostCode;
  d.AccountDisplay = l.AccountDisplay;
  d.Description = l.Description;
  d.Quantity = l.Quantity;
  d.Amount = l.Amount;
  d.TaxAmount = l.TaxAmount;
  d.TotalAmount = l.TotalAmount;
  d.AmtRec = l.AmtRec;
  d.BinID = l.BinID;
  d.ControlAccount = l.ControlAccount;
  d.CostCategory = l.CostCategory;
  d.EquipmentID = l.EquipmentID;
  d.ItemID = l.ItemID;
  d.LocationID = l.LocationID;
  d.PSTAmount = l.PSTAmount;
  d.RecInvID = static_cast<klv::rt::Long>(l.RecInvID);
  d.SerialID = static_cast<klv::rt::Long>(l.SerialID);
  d.Taxable = l.Taxable;
  d.UnitCost = l.UnitCost;
  d.UnitName = l.UnitName;
  d.INVQuantity = l.Quantity;
}

// Job cost to date of a line's job and cost code (the cost code is the budget line's
// entry mask), and of its change order.
void AddJobCost(const APDETB_Record& l) {
  MoveJobCost(l.JobID.clipped(), l.CostCode.clipped(), l.ChangeOrderID, l.TotalAmount.units(), l.Quantity.units());
}

// What a packing slip moved on an invoice's order lines and no other posted invoice bills,
// by item (stocking units, 1/10000): units received into stock, and units a return line
// sent back (below 0).
struct SlipStock {
  std::int64_t received = 0;
  std::int64_t returned = 0;
};
using StockOnSlips = std::unordered_map<std::string, SlipStock>;

// Stock arriving with an inventory line (`sign` 1), or leaving with its void (-1): the
// item's quantities and its location and bin, in the item's stocking unit (the line's
// quantity by its unit's factor). Units its order line received into stock already, or
// sent back already (a return line billed by a credit), are counted once: the slip moved
// them, and the invoice neither adds nor takes them off (`slips`, taken as used).
void MoveInventory(const std::string& item, const std::string& unit, const std::string& location,
                   const std::string& bin, std::int64_t quantity, int sign, StockOnSlips& slips) {
  if (item.empty() || quantity == 0) return;
  const double factor = StockFactor(item, unit);
  std::int64_t units = std::llround(static_cast<double>(quantity) * factor);
  INMASTER.clear();
  INM.ItemID = item;
  if (INMASTER.get(INMASTER.KeyItemID) != 0 || INM.NoQuantityTracking != 0) return;
  SlipStock& moved = slips[item];
  if (units > 0) {
    const std::int64_t taken = std::min(units, moved.received);
    moved.received -= taken;
    units -= taken;
  } else {
    const std::int64_t taken = std::max(units, moved.returned);
    moved.returned -= taken;
    units -= taken;
  }
  units *= sign;
  if (units == 0) return;
  INM.QtyOnHand.set_units(INM.QtyOnHand.units() + units);
  INM.QtyReceivedToDate.set_units(INM.QtyReceivedToDate.units() + units);
  if (INMASTER.put() != 0) file_failure(" Saving INMaster");
  INITEM.clear();
  INI.ItemID = item;
  if (location.empty()) INI.LocationID = INM.DefaultLocationID;
  else INI.LocationID = location;
  if (bin.empty()) INI.BinID = INM.DefaultBinID;
  else INI.BinID = bin;
  if (INITEM.get(INITEM.KeyItemLocBin) == 0) {
    INI.QtyOnHand.set_units(INI.QtyOnHand.units() + units);
    INI.QtyAvailable.set_units(INI.QtyAvailable.units() + units);
    if (INITEM.put() != 0) file_failure(" Saving INItem");
  } else {
    INI.QtyOnHand.set_units(units);
    INI.QtyAvailable.set_units(units);
    if (INITEM.add() != 0) file_failure(" Adding INItem");
  }
}

void AddInventory(const APDETB_Record& l, StockOnSlips& slips) {
  MoveInventory(l.ItemID.clipped(), l.UnitName.clipped(), l.LocationID.clipped(), l.BinID.clipped(), l.Quantity.units(), 1,
                slips);
}

// The commitment of a billed purchase order line moves from what it was to what it is now
// on its budget line, and on its change order.
void RelieveCommitment(const PODETAIL_Record& before, const PODETAIL_Record& after) {
  if (const std::string failed = MoveLineCommitment(before, after); !failed.empty()) file_failure(failed);
}

// What one link bills (quantity in ten-thousandths, total in cents). Each invoice form
// fills its own set of a link's fields: the trade invoice form the reconciled quantity
// and total, the subcontract commitment invoice form (its invoices are 'S') only the
// total this invoice, with no quantity.
struct Billed {
  std::int64_t quantity = 0;
  Cents total = 0;
};

Billed BilledBy(const POREC_Record& link, bool commitment) {
  if (commitment) return {link.QtyThisInvoice.units(), link.TotalThisInvoice.units()};
  return {link.QtyReconciled.units(), link.TotalReconciled.units()};
}

// What the invoice's links bill of stock packing slips moved already, by item (stocking
// units, 1/10000): of each Inventory line billed, its units received and not yet invoiced
// (a return line's: sent back and not yet credited), at most what the link bills. Read
// before the links are billed; for a void (`voided`), after, with the voided invoice's
// billing taken off the line, as when it was posted (units a slip moved since are counted
// too: they came or went with their slip, so the void leaves them).
StockOnSlips StockMovedOnSlips(const std::vector<POREC_Record>& links, bool commitment, bool voided) {
  StockOnSlips slips;
  for (const POREC_Record& link : links) {
    PODETAIL.clear();
    POD.DetailID = static_cast<klv::rt::Long>(link.DetailID);
    if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) continue;
    const std::int64_t billed = BilledBy(link, commitment).quantity;
    PODETAIL_Record line = POD;
    if (voided) line.QtyInvoiced.set_units(line.QtyInvoiced.units() - billed);
    const std::int64_t on_slips = LineStockNotInvoiced(line);
    const double factor = StockFactor(line.ItemID.clipped(), line.UnitName.clipped());
    const std::int64_t units = std::llround(static_cast<double>(billed) * factor);
    SlipStock& moved = slips[line.ItemID.clipped()];
    if (units > 0 && on_slips > 0) moved.received += std::min(on_slips, units);
    if (units < 0 && on_slips < 0) moved.returned += std::max(on_slips, units);
  }
  return slips;
}

// The purchase order lines the invoice billed (its POREC links): invoiced quantity and
// amount, reconciliation, the order's reconciled totals, the commitments relieved and, for
// an Inventory line fully invoiced, what it held on order.
// The links then name the posted invoice. An invoice that stays in a repeating batch keeps
// its links for its next posting, and the posted copy gets links of its own billing the
// same, so that its void finds what it billed and takes it back.
void BillOrderLines(const std::vector<POREC_Record>& links, klv::rt::Long new_id, bool keep_links, bool commitment) {
  for (const POREC_Record& link : links) {
    PODETAIL.clear();
    POD.DetailID = static_cast<klv::rt::Long>(link.DetailID);
    if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) continue;
    const PODETAIL_Record before = POD;
    const Billed billed = BilledBy(link, commitment);
    POD.QtyInvoiced.set_units(POD.QtyInvoiced.units() + billed.quantity);
    POD.AmountInvoiced.set_units(POD.AmountInvoiced.units() + billed.total);
    // Fully invoiced lines are fully reconciled (2); others billed in part (1).
    if (POD.Reconciliation != 2) POD.Reconciliation = LineFullyInvoiced(POD) ? 2 : 1;
    POD.QtyThisInvoice = 0;
    POD.PriceThisInvoice = 0;
    POD.PreTaxThisInvoice = 0;
    POD.TaxThisInvoice = 0;
    POD.FreightThisInvoice = 0;
    POD.TotalThisInvoice = 0;
    POD.PSTThisInvoice = 0;
    if (PODETAIL.put() != 0) file_failure(" Saving PODetail");
    const PODETAIL_Record line = POD;
    POMASTER.clear();
    POM.POID = line.POID;
    if (POMASTER.get(POMASTER.KeyPOID) == 0) {
      POM.QuantityReconciled.set_units(POM.QuantityReconciled.units() + billed.quantity / 100);
      POM.AmountReconciled.set_units(POM.AmountReconciled.units() + billed.total);
      if (POMASTER.put() != 0) file_failure(" Saving POMaster");
    }
    RelieveCommitment(before, line);
    // An Inventory line fully invoiced holds nothing on order for its item any more.
    if (const std::string failed = MoveLineOnOrder(before, line); !failed.empty()) file_failure(failed);
    if (keep_links) {
      POREC.clear();
      POR = link;
      POR.RecordID = 0;
      POR.InvoiceID = static_cast<klv::rt::ULong>(new_id);
      if (POREC.add() != 0) file_failure(" Adding PORec");
    } else {
      POREC.clear();
      POR.RecordID = link.RecordID;
      if (POREC.get(POREC.KeyRecordID) == 0) {
        POR.InvoiceID = static_cast<klv::rt::ULong>(new_id);
        if (POREC.put() != 0) file_failure(" Saving PORec");
      }
    }
  }
}

// The order lines a voided invoice billed, as they would stand had it never been posted:
// invoiced quantity and amount less what its links billed, the order's reconciled totals
// likewise, the reconciliation made again from what is still invoiced (a line reconciled
// by hand before it was fully invoiced stays reconciled), the commitment and what an
// Inventory line holds on order moved back.
void UnbillOrderLines(const std::vector<POREC_Record>& links, bool commitment) {
  for (const POREC_Record& link : links) {
    PODETAIL.clear();
    POD.DetailID = static_cast<klv::rt::Long>(link.DetailID);
    if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) continue;
    const PODETAIL_Record before = POD;
    const Billed billed = BilledBy(link, commitment);
    POD.QtyInvoiced.set_units(POD.QtyInvoiced.units() - billed.quantity);
    POD.AmountInvoiced.set_units(POD.AmountInvoiced.units() - billed.total);
    const bool by_hand = before.Reconciliation == 2 && !LineFullyInvoiced(before);
    if (!by_hand) {
      if (POD.QtyInvoiced.units() == 0 && POD.AmountInvoiced.units() == 0) POD.Reconciliation = 0;
      else POD.Reconciliation = LineFullyInvoiced(POD) ? 2 : 1;
    }
    if (PODETAIL.put() != 0) file_failure(" Saving PODetail");
    const PODETAIL_Record line = POD;
    POMASTER.clear();
    POM.POID = line.POID;
    if (POMASTER.get(POMASTER.KeyPOID) == 0) {
      POM.QuantityReconciled.set_units(POM.QuantityReconciled.units() - billed.quantity / 100);
      POM.AmountReconciled.set_units(POM.AmountReconciled.units() - billed.total);
      if (POMASTER.put() != 0) file_failure(" Saving POMaster");
    }
    RelieveCommitment(before, line);
    if (const std::string failed = MoveLineOnOrder(before, line); !failed.empty()) file_failure(failed);
  }
}

// A release of `amount` of a posted invoice's retention: it moves from RetentionToBePosted
// to RetentionBillingsApplied and the status is made again.
void Release(APINV_Record& invoice, Cents amount) {
  invoice.RetentionToBePosted.set_units(std::max<Cents>(0, invoice.RetentionToBePosted.units() - amount));
  invoice.RetentionBillingsApplied.set_units(invoice.RetentionBillingsApplied.units() + amount);
  const Cents open = invoice.ApprovedAmount.units() - invoice.Payments.units() - invoice.DiscountTaken.units() -
                     invoice.RetentionBillingsApplied.units();
  invoice.PayStatusFlag = open == 0 ? "P" : "O";
}

std::string NotPosted(const std::string& releasing, klv::rt::ULong id) {
  return releasing + " releases the retention of invoice id " + std::to_string(id) + ", which is not posted.";
}

// The fields a release writes.
const std::vector<std::string_view> kReleaseFields{"RetentionToBePosted", "RetentionBillingsApplied", "PayStatusFlag"};

// The posted invoices whose retention the batch released, written after its invoices many in
// a statement (on a server the invoices' own rows reach it in bulk, no write waited for
// between them). One changed at another station since the batch was read is read again and
// released as its lines say; one gone refuses the posting.
void WriteReleases(const Batch& batch, const std::vector<klv::rt::ULong>& order) {
  std::vector<klv::db::RowMark> marks;
  std::vector<const void*> rows;
  std::unordered_map<std::int64_t, klv::rt::ULong> id_of;  // by the mark's position
  for (const klv::rt::ULong id : order) {
    const Released& r = batch.released.at(id);
    marks.push_back(r.mark);
    rows.push_back(&r.row);
    id_of[r.mark.pos] = id;
  }
  std::vector<klv::db::RowMark> left;
  if (klv::db::put_marked(APINV, marks, rows, kReleaseFields, &left) != 0) file_failure(" Saving APInv");
  for (const klv::db::RowMark& m : left) {
    const klv::rt::ULong id = id_of.at(m.pos);
    const Released& r = batch.released.at(id);
    APINV.clear();
    API.InvoiceID = static_cast<klv::rt::Long>(id);
    if (APINV.get(APINV.KeyInvoiceID) != 0) throw Refused(NotPosted(r.releases.front().first, id));
    for (const auto& [name, amount] : r.releases) Release(API, amount);
    if (APINV.put() != 0) file_failure(" Saving APInv");
  }
}

// The withheld amounts of an unposted invoice, posted with it.
void PostWithheld(const Unposted& u, const Row& row, const std::vector<Cents>& weights, Journal& journal) {
  const APINVB_Record& h = u.head;
  Withheld w;
  w.name = InvoiceName(h);
  w.invoice_no = h.InvoiceNo.clipped();
  w.type = h.BackChargeAccountType.clipped();
  w.target = h.BackChargeAccount.str();
  w.back = h.BackCharged.units();
  w.surcharge = h.WCSurchargeAmount.units();
  w.surcharge_account = h.WCSurchargeAccount.clipped();
  for (std::size_t k = 0; k < u.lines.size(); ++k) {
    const APDETB_Record& l = u.lines[k];
    w.lines.push_back({l.ControlAccount.clipped(), l.JobID.clipped(), l.CostCode.clipped(), l.ChangeOrderID, weights[k]});
  }
  PostWithheldAmounts(w, row, 1, journal);
}

// Attachments and notes of the unposted invoice become the posted invoice's.
void MoveAttachmentsAndNotes(const Unposted& u, klv::rt::Long new_id) {
  for (const IMAGES_Record& image : u.images) {
    IMAGES.clear();
    IMG.RecordID = image.RecordID;
    if (IMAGES.get(IMAGES.KeyRecordID) != 0) continue;
    IMG.Type = "APInv";
    IMG.NumericID = static_cast<klv::rt::ULong>(new_id);
    if (IMAGES.put() != 0) file_failure(" Saving Images");
  }
  for (const NOTES_Record& note : u.notes) {
    NOTES.clear();
    NOTE.RecordID = note.RecordID;
    if (NOTES.get(NOTES.KeyRecordID) != 0) continue;
    NOTE.FileName = "APInv";
    NOTE.EntityID = std::to_string(new_id);
    if (NOTES.put() != 0) file_failure(" Saving Notes");
  }
}

// A repeating batch keeps its invoice, so the posted copy gets copies of its attachments
// (with their stored files) and notes.
void CopyAttachmentsAndNotes(const Unposted& u, klv::rt::Long new_id) {
  for (const IMAGES_Record& original : u.images) {
    IMG = original;
    const std::string stored = klvmisc::StoredImageFile();
    IMG.RecordID = 0;
    IMG.Type = "APInv";
    IMG.NumericID = static_cast<klv::rt::ULong>(new_id);
    if (IMAGES.add() != 0) file_failure(" Adding Images");
    if (!stored.empty() && klv::rt::clip(original.IDRange.str()).empty()) {
      // The copy's own stored file, from the original's (its name is kept).
      const IMAGES_Record added = IMG;
      IMG.FileName = stored;
      (void)klvmisc::STOREIMAGEFILE();
      IMG = added;
    }
  }
  for (const NOTES_Record& original : u.notes) {
    NOTE = original;
    NOTE.RecordID = 0;
    NOTE.FileName = "APInv";
    NOTE.EntityID = std::to_string(new_id);
    if (NOTES.add() != 0) file_failure(" Adding Notes");
  }
}

// Removes rows by the marks taken when they were read, many in a statement. A row changed
// or gone since is looked up by its key (`find`, given the row's mark) and removed as it
// now stands, when it is there.
void RemoveMarked(klv::db::File& file, const std::vector<klv::db::RowMark>& marks,
                  const std::function<int(const klv::db::RowMark&)>& find, std::string_view operation) {
  std::vector<klv::db::RowMark> left;
  if (klv::db::remove_marked(file, marks, &left) != 0) file_failure(operation);
  for (const klv::db::RowMark& m : left)
    if (find(m) == 0 && file.remove() != 0) file_failure(operation);
}

// Removes the posted batch's unposted invoices, their lines and the payments entered with
// them and their shares (after the invoices were posted: nothing the posting reads on the
// way is in them).
// `removing` is what the posting's window says meanwhile.
void RemoveUnposted(const Batch& batch, const std::string& removing) {
  LongWork* const work = CurrentLongWork();
  const auto tell = [&] {
    if (work) work->at(1, 1, [&] { return removing; });
  };
  tell();
  auto share_by_id = [](klv::rt::ULong id) {
    APDETPMB.clear();
    APDPB.RecordID = id;
    return APDETPMB.get(APDETPMB.KeyRecordID);
  };
  auto payment_by_id = [](klv::rt::ULong id) {
    APINVPMB.clear();
    APIPB.RecordID = id;
    return APINVPMB.get(APINVPMB.KeyRecordID);
  };
  std::vector<klv::db::RowMark> share_marks, payment_marks;
  std::unordered_map<std::int64_t, klv::rt::ULong> share_of, payment_of;  // by the mark's position
  for (const Unposted& u : batch.invoices) {
    for (std::size_t k = 0; k < u.shares.size(); ++k) {
      const klv::db::RowMark& mark = u.share_marks[k];
      if (mark) {
        share_marks.push_back(mark);
        share_of[mark.pos] = u.shares[k].RecordID;
      } else if (share_by_id(u.shares[k].RecordID) == 0 && APDETPMB.remove() != 0) {
        file_failure(" Deleting APDetPmB");
      }
    }
    if (!u.has_payment) continue;
    if (u.payment_mark) {
      payment_marks.push_back(u.payment_mark);
      payment_of[u.payment_mark.pos] = u.payment.RecordID;
    } else if (payment_by_id(u.payment.RecordID) == 0 && APINVPMB.remove() != 0) {
      file_failure(" Deleting APInvPmB");
    }
  }
  RemoveMarked(APDETPMB, share_marks, [&](const klv::db::RowMark& m) { return share_by_id(share_of.at(m.pos)); },
               " Deleting APDetPmB");
  RemoveMarked(APINVPMB, payment_marks, [&](const klv::db::RowMark& m) { return payment_by_id(payment_of.at(m.pos)); },
               " Deleting APInvPmB");

  auto line_by_id = [](klv::rt::ULong id) {
    APDETB.clear();
    APDB.DetailID = id;
    return APDETB.get(APDETB.KeyDetailID);
  };
  auto invoice_by_id = [](klv::rt::ULong id) {
    APINVB.clear();
    APIB.InvoiceID = id;
    return APINVB.get(APINVB.KeyInvoiceID);
  };
  std::vector<klv::db::RowMark> line_marks, head_marks;
  std::unordered_map<std::int64_t, klv::rt::ULong> line_of, invoice_of;  // by the mark's position
  for (const Unposted& u : batch.invoices) {
    tell();
    for (const APDETB_Record& l : u.lines) {
      if (l.DetailID == 0) continue;  // the header's charge is no row
      const auto mark = u.line_marks.find(l.DetailID);
      if (mark != u.line_marks.end() && mark->second) {
        line_marks.push_back(mark->second);
        line_of[mark->second.pos] = l.DetailID;
      } else if (line_by_id(l.DetailID) == 0 && APDETB.remove() != 0) {
        file_failure(" Deleting APDetB");
      }
    }
    if (u.head_mark) {
      head_marks.push_back(u.head_mark);
      invoice_of[u.head_mark.pos] = u.head.InvoiceID;
    } else if (invoice_by_id(u.head.InvoiceID) == 0 && APINVB.remove() != 0) {
      file_failure(" Deleting APInvB");
    }
  }
  tell();
  RemoveMarked(APDETB, line_marks, [&](const klv::db::RowMark& m) { return line_by_id(line_of.at(m.pos)); },
               " Deleting APDetB");
  tell();
  RemoveMarked(APINVB, head_marks, [&](const klv::db::RowMark& m) { return invoice_by_id(invoice_of.at(m.pos)); },
               " Deleting APInvB");
}

// What a batch's invoices owe their vendors and what those paid on entry paid them, by
// vendor in the order first met: every vendor's balance, paid this year and paid in each
// year's history moved in a statement or two after the batch's invoices (on a server the
// invoices' own rows then reach it many in a statement, no read between them). A vendor a
// statement left (not on file, or a figure too large for its field) is moved on its own,
// which refuses the posting in words.
class VendorBalances {
 public:
  void add(klv::rt::ULong vendor, Cents balance) { moves_.emplace_back(vendor, balance); }
  // A payment on entry of `paid` on `paid_date` (not 0).
  void pay(klv::rt::ULong vendor, Cents paid, klv::rt::Long paid_date) {
    const int year = static_cast<int>(klv::rt::year(paid_date));
    if (year == klv::rt::year(klv::rt::today())) this_year_.emplace_back(vendor, paid);
    const auto [it, first] = history_at_.emplace(std::make_pair(static_cast<std::int64_t>(vendor), year), history_.size());
    if (first)
      history_.push_back({static_cast<std::int64_t>(vendor), year, paid});
    else
      history_[it->second].paid += paid;
  }
  // `history_held`: whether this posting holds every vendor's history rows already.
  void write(klv::db::BulkAdd& added, bool& history_held) {
    if (!history_.empty()) HoldHistoryRows(history_held);
    std::vector<std::int64_t> left;
    if (klv::db::add_to_rows(APVENDOR, "VendorID", "CurrentBalance", moves_, &left) != 0) file_failure(" Saving APVendor");
    std::unordered_map<std::int64_t, Cents> owed;
    for (const auto& [vendor, balance] : moves_) owed[vendor] += balance;
    for (const std::int64_t vendor : left) MoveVendor(static_cast<klv::rt::ULong>(vendor), owed[vendor], 0, 0);
    moves_.clear();

    left.clear();
    if (klv::db::add_to_rows(APVENDOR, "VendorID", "PaidThisYear", this_year_, &left) != 0) file_failure(" Saving APVendor");
    std::unordered_map<std::int64_t, Cents> paid;
    for (const auto& [vendor, amount] : this_year_) paid[vendor] += amount;
    for (const std::int64_t vendor : left) {
      APVENDOR.clear();
      APV.VendorID = static_cast<klv::rt::ULong>(vendor);
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0)
        throw Refused("Vendor " + std::to_string(vendor) + " is not on file. Nothing was posted.");
      APV.PaidThisYear.set_units(APV.PaidThisYear.units() + paid[vendor]);
      if (APVENDOR.put() != 0) file_failure(" Saving APVendor");
    }
    this_year_.clear();
    WriteHistory(added);
  }

 private:
  struct Paid {
    std::int64_t vendor = 0;
    int year = 0;
    Cents paid = 0;
  };

  // What the vendor paid in the year added to its history row of the year on its own (the
  // first in key order; one added when there is none).
  static void AddToHistory(const Paid& p) {
    APHIST.clear();
    APH.VendorID = static_cast<klv::rt::ULong>(p.vendor);
    APH.Year = static_cast<klv::rt::Short>(p.year);
    if (APHIST.get(APHIST.KeyVendorYear) == 0) {
      APH.Amount.set_units(APH.Amount.units() + p.paid);
      if (APHIST.put() != 0) file_failure(" Saving APHist");
      return;
    }
    APHIST.clear();
    APH.VendorID = static_cast<klv::rt::ULong>(p.vendor);
    APH.Year = static_cast<klv::rt::Short>(p.year);
    APH.Amount.set_units(p.paid);
    if (APHIST.add() != 0) file_failure(" Adding APHist");
  }

  // Each vendor's history row of the year (the first in key order) takes what was paid in
  // it: those on file in a statement by their ids, the others added; a row the statement
  // left (removed meanwhile, or a sum too large for its field) on its own.
  void WriteHistory(klv::db::BulkAdd& added) {
    if (history_.empty()) return;
    std::vector<std::string> vendors;
    std::unordered_set<std::int64_t> listed;
    for (const Paid& p : history_)
      if (listed.insert(p.vendor).second) vendors.push_back(std::to_string(p.vendor));
    std::map<std::pair<std::int64_t, int>, klv::rt::ULong> row_of;  // vendor and year: the row's id
    EachRowIn(APHIST, APHIST.KeyVendorYear, "VendorID", vendors, "", [&] {
      row_of.emplace(std::make_pair(static_cast<std::int64_t>(APH.VendorID), static_cast<int>(APH.Year)), APH.RecordID);
    }, " Getting APHist");
    std::vector<std::pair<std::int64_t, std::int64_t>> on_file;  // row id, paid
    std::vector<const Paid*> by_row;
    for (const Paid& p : history_) {
      const auto it = row_of.find({p.vendor, p.year});
      if (it != row_of.end()) {
        on_file.emplace_back(it->second, p.paid);
        by_row.push_back(&p);
        continue;
      }
      APHIST.clear();
      APH.VendorID = static_cast<klv::rt::ULong>(p.vendor);
      APH.Year = static_cast<klv::rt::Short>(p.year);
      APH.Amount.set_units(p.paid);
      if (added.add(APHIST) != 0) file_failure(" Adding APHist");
    }
    std::vector<std::int64_t> left;
    if (klv::db::add_to_rows(APHIST, "RecordID", "Amount", on_file, &left) != 0) file_failure(" Saving APHist");
    const std::unordered_set<std::int64_t> left_ids(left.begin(), left.end());
    for (std::size_t k = 0; k < on_file.size(); ++k)
      if (left_ids.count(on_file[k].first)) AddToHistory(*by_row[k]);
    history_.clear();
    history_at_.clear();
  }

  std::vector<std::pair<std::int64_t, std::int64_t>> moves_;      // vendor, balance
  std::vector<std::pair<std::int64_t, std::int64_t>> this_year_;  // vendor, paid this year
  std::vector<Paid> history_;
  std::map<std::pair<std::int64_t, int>, std::size_t> history_at_;
};

// A retention payment invoice's lines release the retention of the invoices they name (as
// read with the batch, `released`): noted on them, in `order` first met, and what each
// released moves its vendor's balance.
void ApplyRetentionRelease(const Unposted& u, Batch& batch, std::vector<klv::rt::ULong>& order, VendorBalances& vendors) {
  for (const APDETB_Record& l : u.lines) {
    if (l.RecInvID == 0 || l.AmtRec.units() == 0) continue;
    const auto it = batch.released.find(l.RecInvID);
    if (it == batch.released.end()) throw Refused(NotPosted(InvoiceName(u.head), l.RecInvID));
    Released& r = it->second;
    if (r.releases.empty()) order.push_back(l.RecInvID);
    Release(r.row, l.AmtRec.units());
    r.releases.emplace_back(InvoiceName(u.head), l.AmtRec.units());
    vendors.add(static_cast<klv::rt::ULong>(r.row.VendorID), -l.AmtRec.units());
  }
}

// The prepaid payment of an invoice paid on entry by hand check (1) or card (2): what it
// paid and the discount taken.
struct Prepaid {
  Cents paid = 0, discount = 0;
};
Prepaid PrepaidOf(const Unposted& u) {
  const APINVB_Record& h = u.head;
  Prepaid p;
  if (h.Prepaid != 1 && h.Prepaid != 2) return p;
  if (u.has_payment) {
    p.paid = u.payment.AmountPaid.units();
    p.discount = u.payment.DiscountTaken.units();
  } else {
    p.discount = h.DiscountToBePosted.units();
    p.paid = h.Payments.units() != 0 ? h.Payments.units() : h.ApprovedAmount.units() - h.Retention.units() - p.discount;
  }
  return p;
}

// Posts one unposted invoice. `repeating`: it stays in its batch and the posted copy
// takes a new id. `taken_line_ids`: the ids of the batch's lines that posted lines have
// (with those of the lines posted since). Its new rows go through the journal's bulk add;
// what it owes its vendor, unless paid on entry, is gathered in `vendors`.
void PostInvoice(const Unposted& u, bool repeating, Journal& journal, const Defaults& defaults,
                 const Periods& periods, Batch& batch, std::vector<klv::rt::ULong>& released, VendorBalances& vendors) {
  std::unordered_set<klv::rt::Long>& taken_line_ids = batch.taken_line_ids;
  const APINVB_Record& h = u.head;
  const Period period = periods.of(h.InvoiceDate);
  if (!period.found) {
    throw Refused(InvoiceName(h) + " is dated " + klv::rt::format(klv::rt::Value(h.InvoiceDate), "@d02") +
                  ", which lies in no fiscal period. Nothing was posted.");
  }
  if (!period.open) {
    throw Refused(InvoiceName(h) + " is dated in fiscal period " + period.label +
                  ", which is not open. Nothing was posted.");
  }
  if (h.Posted != 0) throw Refused(InvoiceName(h) + " has already been posted. Nothing was posted.");

  // The id of the posted invoice: its own, unless it stays in a repeating batch. Invoice
  // ids are one sequence over the posted and unposted invoices, so only data written
  // before that can hold an unposted invoice whose id a posted invoice has: the same
  // invoice posted before is refused; another invoice takes a new id, unless purchase
  // order links stand under that id (whose they are cannot be told, and moving the
  // posted invoice's links would bill its order again).
  klv::rt::Long id = static_cast<klv::rt::Long>(h.InvoiceID);
  bool fresh = repeating;
  if (!repeating && u.id_posted) {
    const APINV_Record& posted = u.posted;
    if (static_cast<klv::rt::ULong>(posted.VendorID) == h.VendorID && posted.InvoiceNo.clipped() == h.InvoiceNo.clipped())
      throw Refused(InvoiceName(h) + " has already been posted. Nothing was posted.");
    if (!u.links.empty()) {
      throw Refused(InvoiceName(h) + " has the id " + std::to_string(id) + " of the posted invoice " +
                    posted.InvoiceNo.clipped() + " of vendor " + std::to_string(posted.VendorID) +
                    ", and the purchase order links of that id cannot be told apart. Nothing was posted.");
    }
    fresh = true;
  }
  if (fresh) id = FreshInvoiceId();

  Cents lines_total = 0;
  for (const APDETB_Record& l : u.lines) lines_total += l.TotalAmount.units();
  const Cents approved = h.ApprovedAmount.units();
  const Cents retention = h.Retention.units();
  if (lines_total != approved) {
    throw Refused(InvoiceName(h) + ": its lines total " + klv::rt::Dec::from_parts(lines_total, 2).to_string() +
                  ", not its approved amount " + klv::rt::Dec(h.ApprovedAmount).to_string() + ". Nothing was posted.");
  }
  const std::string ap = h.APAccount.blank() ? defaults.ap : h.APAccount.clipped();
  const std::string ret_account = h.SPAccount.blank() ? defaults.retention : h.SPAccount.clipped();
  const std::string text = Clip60(h.InvoiceNo.clipped() + " " + h.Description.clipped());

  Row row;
  row.vendor = h.VendorID;
  row.date = h.InvoiceDate;
  row.period = period;
  row.description = text;

  // What a prepaid payment pays on each line: the shares entered with it, else in
  // proportion to the lines; written with the posted lines.
  const bool prepaid = h.Prepaid == 1 || h.Prepaid == 2;
  const Prepaid payment = PrepaidOf(u);
  std::vector<Cents> weights;
  for (const APDETB_Record& l : u.lines) weights.push_back(l.TotalAmount.units());
  std::vector<Cents> parts = Split(payment.paid, weights);
  if (prepaid && !u.shares.empty()) {
    std::fill(parts.begin(), parts.end(), 0);
    for (const APDETPMB_Record& s : u.shares)
      for (std::size_t k = 0; k < u.lines.size(); ++k)
        if (u.lines[k].DetailID == s.DetailID) parts[k] += s.AmountPaid.units();
  }

  // Its lines: each debits its account; the vendor is owed the rest.
  klv::db::BulkAdd& added = journal.rows_added();
  std::vector<klv::rt::Long> detail_ids;
  StockOnSlips slips = StockMovedOnSlips(u.links, h.Type.clipped() == "S", false);
  for (const APDETB_Record& l : u.lines) {
    APDETAIL.clear();
    APD.InvoiceID = id;
    CopyLine(l, APD);
    Row debit = row;
    debit.account = l.ControlAccount.clipped();
    debit.side = 'D';
    debit.amount = l.TotalAmount.units();
    if (!l.Description.blank()) debit.description = Clip60(h.InvoiceNo.clipped() + " " + l.Description.clipped());
    APD.GLTID = static_cast<klv::rt::Long>(journal.post(debit));
    // The line keeps its id when no posted line has it.
    APD.DetailID = static_cast<klv::rt::Long>(l.DetailID);
    if (repeating || taken_line_ids.count(APD.DetailID) != 0) APD.DetailID = 0;
    if (prepaid) APD.Payments.set_units(parts[detail_ids.size()]);
    if (added.add(APDETAIL) != 0) file_failure(" Adding APDetail");
    taken_line_ids.insert(APD.DetailID);  // a line numbered anew may take a later line's id
    detail_ids.push_back(APD.DetailID);
    AddJobCost(l);
    AddInventory(l, slips);
  }
  Row owed = row;
  owed.account = ap;
  owed.side = 'C';
  owed.amount = approved - retention;
  journal.post(owed);
  Row held = row;
  held.account = ret_account;
  held.side = 'C';
  held.amount = retention;
  journal.post(held);
  PostWithheld(u, row, weights, journal);

  // The prepaid payment: by hand check (1) or card (2).
  Cents paid = 0, discount = 0;
  klv::rt::Long paid_date = 0;
  if (prepaid) {
    paid = payment.paid;
    discount = payment.discount;
    paid_date = h.PaidDate != 0 ? h.PaidDate : h.InvoiceDate;
    const Period pay_period = periods.of(paid_date);
    if (!pay_period.found || !pay_period.open) {
      throw Refused(InvoiceName(h) + " was paid on a date that is not in an open fiscal period. Nothing was posted.");
    }
    std::string check = (u.has_payment ? u.payment.CheckNo.clipped() : h.CheckNo.clipped());
    if (check.empty() && h.Prepaid == 2) check = "Card";
    std::string cash = (u.has_payment ? u.payment.CheckingAccount.clipped() : h.CheckingAccount.clipped());
    if (cash.empty()) {
      // A card payment is credited to its card account only; the company's checking
      // account would take a charge that was never drawn on it.
      if (h.Prepaid == 2) throw Refused(InvoiceName(h) + " was paid by card but names no card account. Nothing was posted.");
      cash = defaults.checking;
    }

    Row pay = row;
    pay.date = paid_date;
    pay.period = pay_period;
    pay.check_no = check;
    pay.description = Clip60((h.Prepaid == 2 ? "Card " : "Check ") + check + " " + h.InvoiceNo.clipped());
    pay.account = ap;
    pay.side = 'D';
    pay.amount = paid + discount;
    journal.post(pay);
    pay.account = cash;
    pay.side = 'C';
    pay.amount = paid;
    const klv::rt::ULong cash_row = journal.post(pay);
    // A discount lowers the cost of the lines it was taken on.
    const std::vector<Cents> discount_parts = Split(discount, weights);
    for (std::size_t k = 0; k < u.lines.size(); ++k) {
      Row d = pay;
      d.account = u.lines[k].ControlAccount.clipped();
      d.side = 'C';
      d.amount = discount_parts[k];
      d.description = Clip60("Discount " + h.InvoiceNo.clipped());
      journal.post(d);
    }

    APINVPMT.clear();
    APIP.VendorID = static_cast<klv::rt::Long>(h.VendorID);
    APIP.InvoiceID = id;
    APIP.PaidDate = paid_date;
    APIP.Posted = 1;
    APIP.HandCheck = h.Prepaid;
    APIP.CheckNo = check;
    APIP.CheckingAccount = cash;
    APIP.AmountPaid.set_units(paid);
    APIP.DiscountTaken.set_units(discount);
    APIP.JobID = h.JobID;
    APIP.FiscalPeriod = pay_period.number;
    APIP.FPPosted = static_cast<klv::rt::UShort>(pay_period.number);
    APIP.GLTID = cash_row;
    APIP.PostedJournalNo = static_cast<klv::rt::Long>(journal.number());
    if (added.add(APINVPMT) != 0) file_failure(" Adding APInvPmt");
    const klv::rt::Long payment_id = APIP.RecordID;

    // Its shares on the lines (the posted lines hold theirs already).
    for (std::size_t k = 0; k < u.lines.size(); ++k) {
      APDETPMT.clear();
      APDP.APIPID = payment_id;
      APDP.DetailID = detail_ids[k];
      APDP.CheckNo = check;
      APDP.Posted = 1;
      APDP.AmountPaid.set_units(parts[k]);
      if (added.add(APDETPMT) != 0) file_failure(" Adding APDetPmt");
    }
  }

  APINV.clear();
  API.InvoiceID = id;
  CopyHead(h, API);
  API.Posted = 1;
  API.FPPosted = period.number;
  API.FPPostedLabel = period.label;
  API.PostedJournalNo = static_cast<klv::rt::Long>(journal.number());
  API.Payments.set_units(paid);
  API.PendingPayments = 0;
  API.DiscountTaken.set_units(discount);
  API.DiscountToBePosted = 0;
  API.RetentionToBePosted = 0;
  API.RetentionPayments = 0;
  API.RetentionBillingsApplied = 0;
  if (paid_date != 0) {
    API.PaidDate = paid_date;
    API.CheckNo = h.CheckNo;
    API.CheckingAccount = h.CheckingAccount;
    API.DueDate = 0;
  }
  const Cents open = approved - paid - discount;
  API.PayStatusFlag = open == 0 ? "P" : "O";
  if (added.add(APINV) != 0) file_failure(" Adding APInv");

  ApplyRetentionRelease(u, batch, released, vendors);
  BillOrderLines(u.links, id, repeating, h.Type.clipped() == "S");
  if (repeating) {
    CopyAttachmentsAndNotes(u, id);
  } else {
    MoveAttachmentsAndNotes(u, id);
  }
  vendors.add(h.VendorID, approved - paid - discount);
  if (paid != 0) vendors.pay(h.VendorID, paid, paid_date);
}

}  // namespace

void PostWithheldAmounts(const Withheld& w, const Row& row, int sign, Journal& journal) {
  if (w.lines.empty()) return;
  const Cents back = (w.type == "G/L Account" || w.type == "Job") ? w.back : 0;
  const Cents surcharge = w.surcharge;
  if (back == 0 && surcharge == 0) return;
  if (surcharge != 0 && w.surcharge_account.empty()) {
    throw Refused(w.name + " has an insurance surcharge but no surcharge account. Nothing was posted.");
  }
  const char in = sign > 0 ? 'D' : 'C', out = sign > 0 ? 'C' : 'D';
  std::vector<Cents> weights;
  for (const Withheld::Line& l : w.lines) weights.push_back(l.weight);
  const std::vector<Cents> parts = Split(back + surcharge, weights);
  for (std::size_t k = 0; k < w.lines.size(); ++k) {
    const Withheld::Line& l = w.lines[k];
    Row debit = row;
    debit.account = l.account;
    debit.side = in;
    debit.amount = parts[k];
    if (sign > 0) debit.description = Clip60("Backcharges " + w.invoice_no);
    journal.post(debit);
    MoveJobCost(l.job, l.code, l.change_order, sign * parts[k], 0);
  }
  if (back != 0) {
    Row credit = row;
    credit.side = out;
    credit.amount = back;
    if (sign > 0) credit.description = Clip60("Backcharge " + w.invoice_no);
    if (w.type == "G/L Account") {
      credit.account = klv::rt::clip(w.target.substr(0, std::min<std::size_t>(12, w.target.size())));
    } else {
      const std::size_t job_len = static_cast<std::size_t>(std::clamp<long>(klvdata::JOBIDLEN, 1, 10));
      const std::string job = klv::rt::clip(w.target.substr(0, std::min(job_len, w.target.size())));
      const std::string code = klv::rt::clip(klv::rt::left(w.target.substr(std::min(job_len, w.target.size()))));
      if (job.empty()) throw Refused(w.name + " is back charged to a job but names none. Nothing was posted.");
      credit.account = w.lines.front().account;
      MoveJobCost(job, code, 0, -sign * back, 0);
    }
    journal.post(credit);
  }
  if (surcharge != 0) {
    Row credit = row;
    credit.side = out;
    credit.amount = surcharge;
    credit.account = w.surcharge_account;
    if (sign > 0) credit.description = Clip60("Insurance surcharge " + w.invoice_no);
    journal.post(credit);
  }
}

namespace {

// The job cost a posting moved, by budget line, job and change order, in the order first
// met; written by WriteJobCosts() once for each.
struct JobCostMove {
  std::string job, code;
  Cents total = 0;
  std::int64_t quantity = 0;
};
struct ChangeOrderMove {
  klv::rt::ULong id = 0;
  Cents total = 0;
  std::int64_t quantity = 0;
};
struct JobCostMoves {
  std::vector<JobCostMove> lines;
  std::vector<std::pair<std::string, Cents>> jobs;
  std::vector<ChangeOrderMove> change_orders;
};
JobCostMoves& job_cost_moves() {
  static JobCostMoves moves;
  return moves;
}

}  // namespace

void MoveJobCost(const std::string& job, const std::string& code, klv::rt::ULong change_order, Cents total,
                 std::int64_t quantity) {
  if (job.empty()) return;
  JobCostMoves& m = job_cost_moves();
  auto line = std::find_if(m.lines.begin(), m.lines.end(), [&](const JobCostMove& l) { return l.job == job && l.code == code; });
  if (line == m.lines.end()) {
    m.lines.push_back({job, code, total, quantity});
  } else {
    line->total += total;
    line->quantity += quantity;
  }
  auto head = std::find_if(m.jobs.begin(), m.jobs.end(), [&](const auto& j) { return j.first == job; });
  if (head == m.jobs.end())
    m.jobs.emplace_back(job, total);
  else
    head->second += total;
  if (change_order != 0) {
    auto co = std::find_if(m.change_orders.begin(), m.change_orders.end(),
                           [&](const ChangeOrderMove& c) { return c.id == change_order; });
    // The change order counts whole units.
    if (co == m.change_orders.end())
      m.change_orders.push_back({change_order, total, quantity / 100});
    else {
      co->total += total;
      co->quantity += quantity / 100;
    }
  }
}

void ForgetJobCosts() { job_cost_moves() = JobCostMoves{}; }

void WriteJobCosts() {
  JobCostMoves moves;
  std::swap(moves, job_cost_moves());
  for (const JobCostMove& l : moves.lines) {
    if (l.total == 0 && l.quantity == 0) continue;
    JCCOST.clear();
    JCC.JobID = l.job;
    JCC.EntryMask = l.code;
    if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) == 0 && JCCOST.next() == 0 &&
        JCC.JobID.clipped() == l.job && JCC.EntryMask.clipped() == l.code) {
      JCC.CostToDate.set_units(JCC.CostToDate.units() + l.total);
      JCC.UnitsToDate.set_units(JCC.UnitsToDate.units() + l.quantity);
      if (JCCOST.put() != 0) file_failure(" Saving JCCost");
    }
  }
  for (const auto& [job, total] : moves.jobs) {
    if (total == 0) continue;
    JCHEADER.clear();
    JCH.JobID = job;
    if (JCHEADER.get(JCHEADER.KeyJobID) == 0) {
      JCH.TotalCostToDate.set_units(JCH.TotalCostToDate.units() + total);
      if (JCHEADER.put() != 0) file_failure(" Saving JCHeader");
    }
  }
  for (const ChangeOrderMove& c : moves.change_orders) {
    if (c.total == 0 && c.quantity == 0) continue;
    JCCOD_FILE.clear();
    JCCOD.CODID = static_cast<klv::rt::Long>(c.id);
    if (JCCOD_FILE.get(JCCOD_FILE.KeyCODID) == 0) {
      JCCOD.CostToDate.set_units(JCCOD.CostToDate.units() + c.total);
      JCCOD.UnitsToDate.set_units(JCCOD.UnitsToDate.units() + c.quantity);
      if (JCCOD_FILE.put() != 0) file_failure(" Saving JCCOD");
    }
  }
}

void HoldHistoryRows(bool& held) {
  if (held) return;
  if (HoldEveryVendorHistoryLock() != 0) file_failure(" Locking APHist");
  held = true;
}

void MoveVendor(klv::rt::ULong vendor, Cents balance, Cents paid, klv::rt::Long paid_date) {
  APVENDOR.clear();
  APV.VendorID = vendor;
  if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) {
    throw Refused("Vendor " + std::to_string(vendor) + " is not on file. Nothing was posted.");
  }
  APV.CurrentBalance.set_units(APV.CurrentBalance.units() + balance);
  const int year = paid_date != 0 ? static_cast<int>(klv::rt::year(paid_date)) : 0;
  if (paid != 0 && year == klv::rt::year(klv::rt::today())) APV.PaidThisYear.set_units(APV.PaidThisYear.units() + paid);
  if (APVENDOR.put() != 0) file_failure(" Saving APVendor");
  if (paid == 0) return;
  APHIST.clear();
  APH.VendorID = vendor;
  APH.Year = static_cast<klv::rt::Short>(year);
  if (APHIST.get(APHIST.KeyVendorYear) == 0) {
    APH.Amount.set_units(APH.Amount.units() + paid);
    if (APHIST.put() != 0) file_failure(" Saving APHist");
  } else {
    APHIST.clear();
    APH.VendorID = vendor;
    APH.Year = static_cast<klv::rt::Short>(year);
    APH.Amount.set_units(paid);
    if (APHIST.add() != 0) file_failure(" Adding APHist");
  }
}

void TakeBackInvoice(klv::rt::Long invoice, bool commitment, const std::vector<APDETAIL_Record>& lines,
                     klv::rt::ULong copy) {
  const std::vector<POREC_Record> links =
      klv::db::rows(POREC, POREC.KeyInvoiceID, static_cast<klv::rt::ULong>(invoice));
  StockOnSlips slips = StockMovedOnSlips(links, commitment, true);
  for (const APDETAIL_Record& l : lines)
    MoveInventory(l.ItemID.clipped(), l.UnitName.clipped(), l.LocationID.clipped(), l.BinID.clipped(), l.Quantity.units(),
                  -1, slips);
  UnbillOrderLines(links, commitment);
  for (const POREC_Record& link : links) {
    POREC.clear();
    POR.RecordID = link.RecordID;
    if (POREC.get(POREC.KeyRecordID) != 0) continue;
    if (copy != 0) {
      POR.InvoiceID = copy;
      if (POREC.put() != 0) file_failure(" Saving PORec");
    } else if (POREC.remove() != 0) {
      file_failure(" Deleting PORec");
    }
  }
}

std::string PostInvoiceBatches(Journal& journal) {
  const Defaults defaults = CompanyDefaults();
  const Periods periods;
  std::vector<long> batches;
  for (long i = 1; i <= TAGQUE.records(); ++i) {
    TAGQUE.get(i);
    batches.push_back(TAGQUE.buf.TAGID);
  }
  std::sort(batches.begin(), batches.end());
  batches.erase(std::unique(batches.begin(), batches.end()), batches.end());
  int invoices = 0;
  std::string names;
  // Told in the posting's window, once the posting has gone on for a while.
  LongWork* const work = CurrentLongWork();
  const std::int64_t shown = static_cast<std::int64_t>(ShownCount());
  std::int64_t posted = 0;
  const auto posting_words = [&] {
    return "Posting invoice " + CountText(posted) + (shown > 0 ? " of " + CountText(shown) : std::string());
  };
  bool history_held = false;
  for (const long batch : batches) {
    // An import into the batch at another station writes under the same lock: the batch is
    // read once that import is committed, with all it wrote, or the posting is refused.
    if (const int rc = HoldInvoiceBatchLockTelling(
            batch, BatchLockWaitSeconds, "Waiting for another station's import into batch " + std::to_string(batch) + ".");
        rc != 0)
      throw Refused(rc == klv::db::FileLocked
                        ? "Invoices are being imported into batch " + std::to_string(batch) +
                              " at another station.  Nothing was posted.|Please try again when the import is finished."
                        : klv::db::error() + " Locking APBatch");
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(batch);
    if (APBATCH.get(APBATCH.KeyBatchID) != 0) throw Refused("Batch " + std::to_string(batch) + " is not on file. Nothing was posted.");
    const bool repeating = APB.REPEATING == 1;
    Batch loaded = LoadBatch(std::to_string(batch), repeating);
    // What is posted is what the clerk was shown: the batch as read under its lock.
    Figures read{batch, loaded.invoices.size(), 0, {}};
    std::vector<klv::rt::Long> dates;
    for (const Unposted& u : loaded.invoices) {
      read.total += u.head.ApprovedAmount.units();
      dates.push_back(u.head.InvoiceDate);
    }
    ReadAsShown(read, dates);
    // A posting of several batches holds the history rows before its first write: a later
    // batch may hold an invoice paid on entry, and taking them only then, with vendors
    // written, would have it wait for a history save at another station that waits for
    // one of those vendors. A single batch takes them when it writes its vendors, if it
    // has such an invoice.
    if (batches.size() > 1) HoldHistoryRows(history_held);
    VendorBalances vendors;
    std::vector<klv::rt::ULong> released;  // ids of the posted invoices released, in the order first met
    for (const Unposted& u : loaded.invoices) {
      ++posted;
      if (work) work->at(posted, shown, posting_words);
      PostInvoice(u, repeating, journal, defaults, periods, loaded, released, vendors);
    }
    // What follows the invoices takes seconds of its own on a large batch: told as it goes.
    const auto tell = [&](const std::string& words) {
      if (work) work->at(1, 1, [&] { return words; });
    };
    const std::string saving = "Saving the posted invoices of batch " + std::to_string(batch);
    tell(saving);
    WriteReleases(loaded, released);
    tell(saving);
    vendors.write(journal.rows_added(), history_held);
    tell(saving);
    // The batch's posted rows reach the server before anything reads past them.
    if (journal.rows_added().flush() != 0) file_failure(" Adding APInv");
    if (!repeating) RemoveUnposted(loaded, "Removing the posted invoices from batch " + std::to_string(batch));
    invoices += static_cast<int>(loaded.invoices.size());
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(batch);
    if (APBATCH.get(APBATCH.KeyBatchID) != 0) file_failure(" Getting APBatch");
    if (repeating) {
      APB.DATELASTPOSTING = klv::rt::today();
      if (APBATCH.put() != 0) file_failure(" Saving APBatch");
    } else if (APBATCH.remove() != 0) {
      file_failure(" Deleting APBatch");
    }
    names += (names.empty() ? "" : ", ") + std::to_string(batch);
  }
  return "Posted A/P invoice batches " + names + ": " + std::to_string(invoices) + " invoices";
}

}  // namespace klvmisc::posting
