// The demo history's invoice batches: each month's batch entered as a clerk enters it
// (suppliers' invoices billing jobs and purchase order lines, subcontract progress
// billings with retention, backcharges and insurance surcharges, prepaid invoices, the
// release of retention withheld) and posted in the month's period.
#include "demo/demo_history_parts.hpp"

namespace klvap::demo_history {

// The month's batch, entered and posted in the month's period; answers what a check run
// pays next month.
std::vector<Payable> History::post_month(const Period& p, Date end, int m, std::vector<Payable>& retained) {
  const int batch = static_cast<int>(next_batch_++);
  std::vector<Payable> out;
  // The clerk's entry in one transaction, committed before the posting takes over.
  transaction("Entering the batch", [&] {
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(batch);
    APB.SortID = static_cast<klv::rt::ULong>(batch);
    APB.UserID = "ADM";
    APB.Description = "History " + two(klv::rt::month(p.start)) + "/" + two(klv::rt::year(p.start) % 100);
    APB.CheckingAccount = kChecking;
    APB.CreditCardAccount = kCard;
    must(APBATCH.add(), "Adding APBatch");
    ++sum_.batches;
    const Date span = std::max<Date>(1, end - p.start + 1);
    auto day = [&](int k) { return p.start + static_cast<Date>((3 + 5 * k) % span); };
    for (int k = 0; k < per_month_; ++k) {
      // A supplier's invoice: material on a job and an overhead line.
      Vendor& s = suppliers_[static_cast<std::size_t>(supplier_turn_++) % suppliers_.size()];
      const BudgetLine& mb = materials_[static_cast<std::size_t>(draws_.next() % materials_.size())];
      std::vector<Line> lines{{"5100", amount(200, 4000), &mb, 0, "Materials"},
                              {"6500", amount(20, 300), nullptr, 0, "Delivery and handling"}};
      klv::rt::ULong id = enter(batch, s, 'T', day(k), lines, 0, 0, "Materials");
      out.push_back({id, s.id, lines[0].amount + lines[1].amount, 0, false});
      // A subcontractor's progress billing with 10 % retention withheld.
      Vendor& sub = subs_[static_cast<std::size_t>(sub_turn_++) % subs_.size()];
      const BudgetLine& sb = subcontracts_[static_cast<std::size_t>(draws_.next() % subcontracts_.size())];
      const Cents billed = amount(2000, 25000);
      const Cents held = billed / 10;
      // Every fourth month the first one carries a standard backcharge (cleanup the
      // company did for the subcontractor) and an insurance surcharge of 2 % for a lapsed
      // certificate: the approved amount, which the lines add up to, is the gross less
      // both; the posting charges both to the job on top and credits their accounts.
      Backcharges bc;
      std::vector<Line> sub_lines{{"5200", billed, &sb, 0, "Progress billing"}};
      if (k == 0 && m % 4 == 1) {
        bc.backcharge = amount(100, 600);
        bc.surcharge = billed * 2 / 100;
        sub_lines.front().amount = billed - bc.backcharge - bc.surcharge;
        ++sum_.backcharges;
      }
      // Every other one is entered on the subcontract invoice form, without lines.
      id = enter(batch, sub, 'S', day(k + 1), sub_lines, held, 0, "Progress billing", bc, (m + k) % 2 == 1);
      const Cents approved = billed - bc.backcharge - bc.surcharge;
      out.push_back({id, sub.id, approved - held, held, true});
      retained.push_back({id, sub.id, 0, held, true});
    }
    // In even months a supplier bills one of its purchase order lines in full: the
    // invoice names the order, its line the order line's job and cost code, and the link
    // (POREC 'I') lets the posting bill the line and relieve its commitment.
    if (m % 2 == 0 && next_order_line_ < order_lines_.size()) {
      const OrderLine& ol = order_lines_[next_order_line_++];
      Vendor* s = nullptr;
      for (Vendor& v : suppliers_)
        if (v.id == ol.vendor) s = &v;
      const BudgetLine line{ol.job, ol.cost_code};
      const klv::rt::ULong id = enter(batch, *s, 'T', day(4), {{ol.account.empty() ? "5100" : ol.account, ol.total,
                                                                &line, 0, "Purchase order " + std::to_string(ol.poid)}},
                                      0, 0, "Purchase order " + std::to_string(ol.poid));
      APINVB.clear();
      APIB.InvoiceID = id;
      must(APINVB.get(APINVB.KeyInvoiceID), "Reading APInvB");
      APIB.POID = static_cast<klv::rt::ULong>(ol.poid);
      APIB.PurchaseOrderID = std::to_string(ol.poid);
      must(APINVB.put(), "Saving APInvB");
      POREC.clear();
      POR.DetailID = static_cast<klv::rt::ULong>(ol.detail);
      POR.InvoiceID = id;
      POR.LinkType = "I";
      POR.QtyReconciled.set_units(ol.quantity);
      POR.QtyThisInvoice.set_units(ol.quantity);
      POR.PreTaxReconciled.set_units(ol.pretax);
      POR.PreTaxThisInvoice.set_units(ol.pretax);
      POR.TaxReconciled.set_units(ol.tax);
      POR.TaxThisInvoice.set_units(ol.tax);
      POR.TotalReconciled.set_units(ol.total);
      POR.TotalThisInvoice.set_units(ol.total);
      must(POREC.add(), "Adding PORec");
      out.push_back({id, ol.vendor, ol.total, 0, false});
      ++sum_.order_lines;
    }
    // Prepaid invoices: a hand check in one month, the company card in the next.
    if (m % 3 != 2) {
      Vendor& s = suppliers_[static_cast<std::size_t>(supplier_turn_++) % suppliers_.size()];
      const bool card = m % 3 == 1;
      enter(batch, s, 'T', day(2), {{card ? "6300" : "6500", amount(40, 600), nullptr, 0, card ? "Fuel" : "Supplies"}}, 0,
            card ? 2 : 1, card ? "Fuel (card)" : "Supplies (hand check)");
    }
    // Every third month the oldest retention withheld is billed by a retention payment
    // invoice, which the next check run pays.
    if (m % 3 == 2 && !retained.empty()) {
      const Payable r = retained.front();
      retained.erase(retained.begin());
      Vendor* sub = nullptr;
      for (Vendor& v : subs_)
        if (v.id == r.vendor) sub = &v;
      const klv::rt::ULong id =
          enter(batch, *sub, 'R', day(3), {{kRetention, r.retention, nullptr, r.id, "Retention release"}}, 0, 0,
                "Retention release");
      out.push_back({id, r.vendor, r.retention, 0, false});
      ++sum_.retention_invoices;
    }
  });
  TAGQUE.free();
  ToggleTag(TAGQUE, static_cast<klv::rt::Long>(batch));
  POSTTYPE = 9;
  klvmisc::PostUnasked();
  if (POSTTYPE != 99) fail("the batch of " + std::to_string(klv::rt::month(p.start)) + "/" +
                           std::to_string(klv::rt::year(p.start)) + " was not posted");
  POSTTYPE = 0;
  return out;
}

// One invoice of the month's batch; answers its id.
// `header_only`: a subcontract invoice as its form writes it, without distribution
// lines; its one line's job, cost code and amount are the header's (one unit billed).
klv::rt::ULong History::enter(int batch, Vendor& v, char type, Date date, const std::vector<Line>& lines, Cents retention,
                     int prepaid, const std::string& description, Backcharges bc, bool header_only) {
  const klv::db::Reservation held = new_invoice_id();
  const klv::rt::ULong id = static_cast<klv::rt::ULong>(held.number);
  Cents total = 0;
  for (const Line& l : lines) {
    if (header_only) {
      total += l.amount;
      continue;
    }
    APDETB.clear();
    APDB.DetailID = static_cast<klv::rt::ULong>(next_detail_++);
    APDB.InvoiceID = id;
    APDB.Description = l.description;
    APDB.ControlAccount = l.account;
    APDB.Amount.set_units(l.amount);
    APDB.TotalAmount.set_units(l.amount);
    APDB.Quantity.set_units(10000);
    if (l.budget) {
      APDB.DetailType = "Job";
      APDB.JobID = l.budget->job;
      APDB.CostCode = l.budget->mask;
    } else {
      APDB.DetailType = "G/L Account";
    }
    if (l.rec_inv) {
      APDB.RecInvID = l.rec_inv;
      APDB.AmtRec.set_units(l.amount);
    }
    must(APDETB.add(), "Adding APDetB");
    total += l.amount;
  }
  ++v.invoices;
  APINVB.clear();
  APIB.InvoiceID = id;
  APIB.BatchNo = std::to_string(batch);
  APIB.VendorID = v.id;
  APIB.Type = std::string(1, type);
  APIB.InvoiceNo = std::string(type == 'S' ? "PB-" : type == 'R' ? "RET-" : "H-") + std::to_string(id);
  APIB.InvoiceDate = date;
  APIB.EnterDate = date;
  APIB.DueDate = date + 30;
  APIB.Terms = "Net 30";
  APIB.Description = description;
  APIB.APAccount = kPayable;
  APIB.SPAccount = kRetention;
  APIB.PayStatusFlag = "O";
  if (lines.front().budget) {
    APIB.JobID = lines.front().budget->job;
    APIB.CostCode = lines.front().budget->mask;
  }
  if (header_only) APIB.Quantity.set_units(100);
  APIB.PreTaxAmount.set_units(total);
  APIB.ApprovedAmount.set_units(total);
  APIB.Retention.set_units(retention);
  APIB.BackChargeAccountType = "None";
  if (bc.backcharge) {
    APIB.BackChargeAccountType = "G/L Account";
    APIB.BackChargeAccount = kBackchargeAccount;
    APIB.BackCharged.set_units(bc.backcharge);
  }
  if (bc.surcharge) {
    APIB.WCSurchargeAccount = kSurchargeAccount;
    APIB.WCSurchargeAmount.set_units(bc.surcharge);
  }
  if (prepaid) {
    APIB.Prepaid = static_cast<klv::rt::Byte>(prepaid);
    APIB.PaidDate = date;
    if (prepaid == 1) {
      APIB.CheckNo = std::to_string(next_check_++);
      APIB.CheckingAccount = kChecking;
    } else {
      APIB.CheckNo = "Card";
      APIB.CheckingAccount = kCard;
    }
    APIB.Payments.set_units(total);
    APIB.PayStatusFlag = "P";
    ++sum_.prepaid;
  }
  must(APINVB.add(), "Adding APInvB");
  klv::db::release_number(held);
  ++sum_.invoices;
  return id;
}

}  // namespace klvap::demo_history
