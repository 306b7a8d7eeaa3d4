// The demo generator's purchase orders and subcontract commitments, each line committing
// its cost to its job's budget line.
#include "klvdata/demo/demo_generator.hpp"

namespace klvdata::demo::generator {

// ---- purchase orders and subcontract commitments
void Generator::purchase_orders() {
  Writer w({&POMASTER, &PODETAIL});
  int count = std::clamp(o_.invoices / 10, 10, 50000);
  std::int32_t detail_id = 0;
  std::int64_t po_number = 24001;
  for (int p = 0; p < count; ++p) {
    Job& job = some_job(true);
    Vendor& v = some_vendor();
    int k = budget_for(job, v);
    if (k < 0) continue;
    bool commitment = v.type == 'S';
    Date issued = today_ - static_cast<Date>(rng_.between(1, 360));
    POMASTER.clear();
    POM.POID = p + 1;
    POM.VendorID = static_cast<std::int32_t>(v.id);
    POM.PONumber = fmt_int(po_number++, 5);
    POM.IssueDate = issued;
    POM.PreparedDate = issued;
    POM.PreparedBy = rng_.chance(50) ? "Alex Morgan" : "Jordan Lee";
    POM.DeliveryDate = issued + 14;
    POM.DefaultJob = job.id;
    POM.ShipToType = "Job";
    POM.ShipToJob = job.id;
    POM.ShipToName = job.name;
    POM.ShipToAddress1 = std::to_string(rng_.between(100, 9999)) + " " + rng_.pick(kStreets);
    POM.ShipToCity = places_[static_cast<std::size_t>(job.place)].city;
    POM.ShipToState = places_[static_cast<std::size_t>(job.place)].state;
    POM.ShipToZip = places_[static_cast<std::size_t>(job.place)].zip;
    POM.Terms = "Net 30";
    POM.FOB = "Job site";
    POM.PrintFlag = rng_.chance(70) ? "1" : "0";
    POM.Active = 1;
    POM.SubCommitment = commitment ? 1 : 0;
    POM.Taxable = commitment ? 0 : 1;
    POM.TaxRate = commitment ? 0.0 : tax_rate_ / 100.0;
    int lines = commitment ? 1 : static_cast<int>(rng_.between(1, 4));
    Cents pre = 0, tax = 0, total = 0, invoiced = 0;
    std::int64_t qty_invoiced_sum = 0;
    int fully = 0;
    // How far along the order is: not invoiced, partly, or fully.
    int state = static_cast<int>(rng_.below(3));
    if (commitment) POM.InvoiceNumber = entry_mask(job.budgets[static_cast<std::size_t>(k)]);
    for (int l = 0; l < lines; ++l) {
      int kk = l == 0 ? k : budget_for(job, v);
      if (kk < 0) kk = k;
      Budget& b = job.budgets[static_cast<std::size_t>(kk)];
      PODETAIL.clear();
      POD.POID = POM.POID;
      POD.DetailID = ++detail_id;
      POD.SequenceNo = l + 1;
      POD.DetailType = "Job";
      POD.JobID = job.id;
      POD.CostCode = entry_mask(b);
      POD.Account = b.type == 'S' ? "5200" : "5100";
      std::int64_t qty = commitment ? 1 : rng_.between(1, 200);
      Cents price = commitment ? rng_.between(100, 3000) * 10000 : rng_.between(200, 50000);
      // A commitment stays within what its budget line's contract leaves uncommitted (in
      // whole hundreds); a line with nothing left gets a commitment of 0.00.
      if (commitment) price = std::min(price, std::max<Cents>(b.original + b.change_orders - b.committed, 0) / 10000 * 10000);
      Cents line_pre = qty * price;
      Cents line_tax = commitment ? 0 : share(line_pre, tax_rate_, 10000);
      POD.Description = commitment ? std::string("Contract") : b.description + " material";
      POD.ItemID = commitment ? std::string() : "M-" + b.code;
      POD.UnitName = commitment ? "LS" : "EA";
      POD.QtyOrdered.set_units(qty * 10000);
      POD.UnitPrice = static_cast<double>(price) / 100.0;
      cents(POD.PreTaxAmount, line_pre);
      cents(POD.TaxAmount, line_tax);
      cents(POD.TotalAmount, line_pre + line_tax);
      POD.Taxable = commitment ? 0 : 1;
      std::int64_t qty_inv = 0;
      Cents amt_inv = 0;
      if (state == 2) {
        qty_inv = qty;
        amt_inv = line_pre + line_tax;
      } else if (state == 1 && !commitment && qty > 1) {
        qty_inv = qty / 2;
        amt_inv = share(line_pre + line_tax, qty_inv, qty);
      } else if (state == 1 && commitment) {
        amt_inv = (line_pre + line_tax) / 2;
      }
      POD.QtyInvoiced.set_units(qty_inv * 10000);
      cents(POD.AmountInvoiced, amt_inv);
      POD.Reconciliation = static_cast<klv::rt::Byte>(qty_inv == qty ? 2 : (amt_inv > 0 ? 1 : 0));
      if (qty_inv == qty) ++fully;
      POD.DeliveryDate = POM.DeliveryDate;
      if (qty_inv > 0) POD.ReceiptDate = issued + 10;
      // Open lines commit what is not yet invoiced to the budget line.
      if (POD.Reconciliation != 2 && qty != qty_inv) b.committed += line_pre + line_tax - amt_inv;
      if (!commitment && qty_inv == qty && received_.size() < 3) received_.push_back({POD.DetailID, qty});
      w.add(PODETAIL);
      ++sum_.purchase_order_lines;
      pre += line_pre;
      tax += line_tax;
      total += line_pre + line_tax;
      invoiced += amt_inv;
      qty_invoiced_sum += qty_inv;
    }
    cents(POM.PreTaxAmount, pre);
    cents(POM.TaxAmount, tax);
    cents(POM.POAmount, total);
    cents(POM.AmountReconciled, invoiced);
    POM.QuantityReconciled.set_units(qty_invoiced_sum * 100);
    bool done = fully == lines;
    POM.Reconciled = static_cast<klv::rt::Byte>(done ? 2 : (invoiced > 0 ? 1 : 0));
    POM.RecTF = done ? 1 : 0;
    POM.SortVendorID = done ? 0 : POM.VendorID;
    POM.SortPONumber = done ? std::string() : POM.PONumber.clipped();
    w.add(POMASTER);
    ++sum_.purchase_orders;
  }
  next_po_number_ = po_number;
  w.finish();
}

}  // namespace klvdata::demo::generator
