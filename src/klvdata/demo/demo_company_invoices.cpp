// The demo generator's invoices: the posted invoices with their lines, payments and
// journals, and the unposted batches left for posting.
#include "klvdata/demo/demo_generator.hpp"

namespace klvdata::demo::generator {

auto Generator::invoice_lines(Vendor& v, Job& job) -> std::vector<Line> {
  std::vector<Line> lines;
  int n = v.type == 'S' ? 1 : static_cast<int>(rng_.between(1, 4));
  bool overhead = v.type == 'V' && rng_.chance(15);
  for (int i = 0; i < n; ++i) {
    Line l;
    if (overhead) {
      l.account = rng_.pick(kOverheadAccounts);
      l.amount = rng_.between(2500, 250000);
      l.description = "Office and overhead";
    } else {
      int k = budget_for(job, v);
      if (k < 0) {
        l.account = "6500";
        l.amount = rng_.between(2500, 50000);
        l.description = "Supplies";
      } else {
        l.job = &job;
        l.budget = k;
        const Budget& b = job.budgets[static_cast<std::size_t>(k)];
        l.amount = v.type == 'S' ? rng_.between(500, 8000) * 1000 : rng_.between(1500, 1500000);
        l.description = b.type == 'S' ? "Progress billing - " + b.description : b.description;
        if (b.type == 'M' && rng_.chance(60)) {
          l.tax = share(l.amount, tax_rate_, 10000);
          if (canada_ && std::string(places_[static_cast<std::size_t>(job.place)].state) == "BC")
            l.pst = share(l.amount, kPstRate, 10000);
        }
      }
    }
    lines.push_back(l);
  }
  return lines;
}

// The journal counter: the last journal number given (SYS:LastJournalNo, and never
// below a journal on the ledger).
std::int32_t Generator::last_journal() {
  SYSTEMS.clear();
  std::int32_t last = SYSTEMS.set() == 0 && SYSTEMS.next() == 0 ? SYS.LastJournalNo : 0;
  GLTRANS.clear();
  if (GLTRANS.set(GLTRANS.KeyJournalNo) == 0 && GLTRANS.previous() == 0)
    last = std::max<std::int32_t>(last, static_cast<std::int32_t>(GLT.JournalNo.units()));
  return last;
}

void Generator::keep_last_journal(std::int32_t journal) {
  SYSTEMS.clear();
  must(SYSTEMS.set(), SYSTEMS, "read");
  must(SYSTEMS.next(), SYSTEMS, "read");
  SYS.LastJournalNo = journal;
  must(SYSTEMS.put(), SYSTEMS, "save");
}

// ---- posted invoices, their lines and payments
void Generator::posted_invoices() {
  Writer w({&APINV, &APDETAIL, &APINVPMT, &APDETPMT});
  std::int32_t detail_id = 0, payment_id = 0, share_id = 0;
  std::int64_t check = kFirstCheck;
  // Each invoice and payment names a journal of its own, numbered from the journal
  // counter as a posting numbers its journal; the counter keeps the last.
  std::int32_t journal = last_journal();
  int this_year = klv::rt::year(today_);
  std::vector<std::int32_t> line_ids;
  std::vector<Cents> line_totals;
  for (int i = 0; i < o_.invoices; ++i) {
    Vendor& v = some_vendor();
    Job& job = some_job(false);
    std::vector<Line> lines = invoice_lines(v, job);
    Date invoice_date = today_ - static_cast<Date>(rng_.between(1, 450));
    APINV.clear();
    API.InvoiceID = i + 1;
    API.VendorID = static_cast<std::int32_t>(v.id);
    API.Type = v.type == 'S' ? "S" : "T";
    API.InvoiceNo = (v.type == 'S' ? "PB-" : "") + fmt_int(1000 + ++v.invoice_count, 5);
    API.InvoiceDate = invoice_date;
    API.EnterDate = std::min<Date>(today_, invoice_date + static_cast<Date>(rng_.between(1, 6)));
    API.DueDate = invoice_date + v.due_days;
    API.Terms = v.due_days == 45 ? "Net 45" : "Net 30";
    API.Description = lines.front().description;
    API.APAccount = kPayableAccount;
    API.SPAccount = kRetentionAccount;
    API.Posted = 1;
    API.FPPosted = static_cast<klv::rt::Short>(period_of(API.EnterDate));
    API.FPPostedLabel = period_label(period_of(API.EnterDate));
    API.PostedJournalNo = ++journal;
    API.BatchNo = std::to_string(1 + i / 25);
    API.LineItemCheckStub = 1;
    if (lines.front().job) {
      API.JobID = job.id;
      API.CostCode = entry_mask(job.budgets[static_cast<std::size_t>(lines.front().budget)]);
    }
    Cents pre = 0, tax = 0, pst = 0;
    for (const Line& l : lines) {
      pre += l.amount;
      tax += l.tax;
      pst += l.pst;
    }
    Cents total = pre + tax + pst;
    Cents retention = v.type == 'S' ? share(total, rng_.chance(50) ? 1000 : 500, 10000) : 0;
    Cents discount = v.discount_rate ? share(total, v.discount_rate, 10000) : 0;
    cents(API.PreTaxAmount, pre);
    cents(API.Tax, tax);
    cents(API.PSTAmount, pst);
    if (pst) API.PSTProvince = "BC";
    if (canada_ && tax) {
      cents(API.VATaxAmount, tax);  // the GST paid, as the GST/PST report reads it
      API.PSTProvince = "BC";       // the jobs are in British Columbia
    }
    cents(API.ApprovedAmount, total);
    cents(API.Retention, retention);
    cents(API.Discount, discount);
    if (discount) API.DiscountExpires = invoice_date + v.discount_days;

    // Lines.
    line_ids.clear();
    line_totals.clear();
    for (const Line& l : lines) {
      APDETAIL.clear();
      APD.InvoiceID = API.InvoiceID;
      APD.DetailID = ++detail_id;
      APD.Description = l.description;
      cents(APD.Amount, l.amount);
      cents(APD.TaxAmount, l.tax);
      cents(APD.PSTAmount, l.pst);
      cents(APD.TotalAmount, l.amount + l.tax + l.pst);
      APD.Taxable = l.tax ? 1 : 0;
      APD.Quantity.set_units(10000);
      if (l.job) {
        Budget& b = l.job->budgets[static_cast<std::size_t>(l.budget)];
        APD.DetailType = "Job";
        APD.JobID = l.job->id;
        APD.CostCode = entry_mask(b);
        APD.ControlAccount = job_cost_account(b.type);
        APD.AccountDisplay = job_display(*l.job, b);
        b.cost_to_date += l.amount + l.tax + l.pst;
      } else {
        APD.DetailType = "G/L Account";
        APD.ControlAccount = l.account;
        APD.AccountDisplay = account_display(l.account);
      }
      line_ids.push_back(APD.DetailID);
      line_totals.push_back(l.amount + l.tax + l.pst);
      // The line is written after its payments are known (its Payments field).
      pending_lines_.push_back(APD);
    }

    // Payments: older invoices are mostly paid; some are paid in part.
    std::int64_t age = today_ - invoice_date;
    int paid_chance = age > 60 ? 90 : (age > 30 ? 55 : 10);
    Cents due = total - retention;
    Cents paid = 0, disc_taken = 0, ret_paid = 0;
    std::vector<Cents> line_paid(lines.size(), 0);
    auto pay = [&](Date when, Cents amount, Cents disc, Cents ret) {
      APINVPMT.clear();
      APIP.RecordID = ++payment_id;
      APIP.VendorID = API.VendorID;
      APIP.InvoiceID = API.InvoiceID;
      APIP.PaidDate = when;
      APIP.Posted = 1;
      APIP.CheckNo = std::to_string(check++);
      APIP.CheckingAccount = kCheckingAccount;
      cents(APIP.AmountPaid, amount);
      cents(APIP.DiscountTaken, disc);
      cents(APIP.RetentionPaid, ret);
      APIP.JobID = API.JobID;
      APIP.FiscalPeriod = static_cast<klv::rt::Short>(period_of(when));
      APIP.FPPosted = static_cast<klv::rt::UShort>(period_of(when));
      APIP.PostedJournalNo = ++journal;
      w.add(APINVPMT);
      ++sum_.payments;
      // Its shares on the lines, in proportion to the lines' totals; the last takes the rest.
      Cents cash = amount + ret, given = 0;
      for (std::size_t k = 0; k < line_ids.size(); ++k) {
        Cents s = k + 1 == line_ids.size() ? cash - given : share(cash, line_totals[k], total);
        given += s;
        line_paid[k] += s;
        APDETPMT.clear();
        APDP.RecordID = ++share_id;
        APDP.APIPID = APIP.RecordID;
        APDP.DetailID = line_ids[k];
        APDP.CheckNo = APIP.CheckNo;
        APDP.Posted = 1;
        cents(APDP.AmountPaid, s);
        w.add(APDETPMT);
        ++sum_.payment_lines;
      }
      int y = klv::rt::year(when);
      v.add_paid(y, cash);
      if (y == this_year) v.paid_this_year += cash;
      else if (y == this_year - 1) v.paid_last_year += cash;
    };
    if (rng_.chance(paid_chance)) {
      Date when = std::min<Date>(today_ - 1, invoice_date + static_cast<Date>(rng_.between(8, 40)));
      if (when < invoice_date) when = invoice_date;
      bool take = discount && when <= invoice_date + v.discount_days;
      disc_taken = take ? discount : 0;
      paid = due - disc_taken;
      pay(when, paid, disc_taken, 0);
      if (retention && age > 150) {  // retention released on older subcontract work
        Date later = std::min<Date>(today_ - 1, when + 90);
        ret_paid = retention;
        pay(later, 0, 0, ret_paid);
      }
    } else if (age > 20 && rng_.chance(20) && due > 200) {
      paid = due / 2;
      pay(invoice_date + 15, paid, 0, 0);
    }
    cents(API.Payments, paid);
    cents(API.DiscountTaken, disc_taken);
    cents(API.RetentionPayments, ret_paid);
    cents(API.RetentionBillingsApplied, ret_paid);
    Cents remaining = total - paid - disc_taken - ret_paid;
    API.PayStatusFlag = remaining == 0 ? "P" : "O";
    // Its last payment's date, as posting a check gives it (paid in full or in part).
    if (paid != 0 || ret_paid != 0) API.PaidDate = APIP.PaidDate;
    if (paid) {
      API.CheckNo = APIP.CheckNo;
      API.CheckingAccount = kCheckingAccount;
    }
    if (remaining != 0 && rng_.chance(4)) {
      API.HoldPayment = 1;
      API.HoldReason = "Waiting for lien release";
    }
    v.balance += remaining;
    w.add(APINV);
    ++sum_.invoices;
    for (std::size_t k = 0; k < pending_lines_.size(); ++k) {
      APD = pending_lines_[k];
      cents(APD.Payments, line_paid[k]);
      w.add(APDETAIL);
      ++sum_.invoice_lines;
    }
    pending_lines_.clear();
  }
  last_check_ = check;
  next_invoice_id_ = o_.invoices + 1;
  next_detail_id_ = detail_id + 1;
  w.finish();
  keep_last_journal(journal);
  // The checking account's next check follows the last one written.
  GLMASTER.clear();
  GLM.Account = kCheckingAccount;
  must(GLMASTER.get(GLMASTER.KeyAccount), GLMASTER, "read");
  GLM.NextCheckNo = last_check_;
  must(GLMASTER.put(), GLMASTER, "save");
}

// ---- unposted batches
void Generator::unposted_batches() {
  Writer w({&APBATCH, &APINVB, &APDETB});
  int batches = std::clamp(o_.invoices / 250, 2, 200);
  std::uint32_t invoice_id = static_cast<std::uint32_t>(next_invoice_id_);
  std::uint32_t detail_id = static_cast<std::uint32_t>(next_detail_id_);
  for (int b = 0; b < batches; ++b) {
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(b + 1);
    APB.SortID = static_cast<klv::rt::ULong>(b + 1);
    APB.UserID = b % 2 ? "CLK" : "ADM";
    Date week = today_ - static_cast<Date>(7 * (batches - b));
    APB.Description = "Invoices week of " + fmt_int(klv::rt::month(week), 2) + "/" + fmt_int(klv::rt::day(week), 2);
    APB.DEFAULTDETAILTYPE = "Job";
    APB.DEFAULTINVOICETYPE = "T";
    APB.DefaultCostType = "M";
    APB.CheckingAccount = kCheckingAccount;
    APB.CreditCardAccount = "2100";
    APB.WARNOVERBUDGET = 1;
    APB.WarnPrepaid = 1;
    APB.RememberJobID = 1;
    APB.TAXABLETRUEBYDEFAULT = 1;
    w.add(APBATCH);
    ++sum_.batches;
    int n = static_cast<int>(rng_.between(5, 20));
    for (int i = 0; i < n; ++i) {
      Vendor& v = some_vendor();
      Job& job = some_job(true);
      std::vector<Line> lines = invoice_lines(v, job);
      Date invoice_date = UnpostedInvoiceDate(today_, static_cast<int>(rng_.between(0, 20)));
      APINVB.clear();
      APIB.InvoiceID = invoice_id++;
      APIB.BatchNo = std::to_string(b + 1);
      APIB.VendorID = v.id;
      APIB.Type = v.type == 'S' ? "S" : "T";
      APIB.InvoiceNo = (v.type == 'S' ? "PB-" : "") + fmt_int(1000 + ++v.invoice_count, 5);
      APIB.InvoiceDate = invoice_date;
      APIB.EnterDate = today_;
      APIB.DueDate = invoice_date + v.due_days;
      APIB.Terms = v.due_days == 45 ? "Net 45" : "Net 30";
      APIB.PayStatusFlag = "O";
      APIB.Description = lines.front().description;
      APIB.APAccount = kPayableAccount;
      APIB.SPAccount = kRetentionAccount;
      APIB.LineItemCheckStub = 1;
      if (lines.front().job) {
        APIB.JobID = job.id;
        APIB.CostCode = entry_mask(job.budgets[static_cast<std::size_t>(lines.front().budget)]);
      }
      Cents pre = 0, tax = 0, pst = 0;
      for (const Line& l : lines) {
        APDETB.clear();
        APDB.DetailID = detail_id++;
        APDB.InvoiceID = APIB.InvoiceID;
        APDB.Description = l.description;
        cents(APDB.Amount, l.amount);
        cents(APDB.TaxAmount, l.tax);
        cents(APDB.PSTAmount, l.pst);
        cents(APDB.TotalAmount, l.amount + l.tax + l.pst);
        APDB.Taxable = l.tax ? 1 : 0;
        APDB.Quantity.set_units(10000);
        if (l.job) {
          const Budget& bl = l.job->budgets[static_cast<std::size_t>(l.budget)];
          APDB.DetailType = "Job";
          APDB.JobID = l.job->id;
          APDB.CostCode = entry_mask(bl);
          APDB.ControlAccount = bl.type == 'S' ? "5200" : "5100";
          APDB.AccountDisplay = job_display(*l.job, bl);
        } else {
          APDB.DetailType = "G/L Account";
          APDB.ControlAccount = l.account;
          APDB.AccountDisplay = account_display(l.account);
        }
        w.add(APDETB);
        ++sum_.unposted_lines;
        pre += l.amount;
        tax += l.tax;
        pst += l.pst;
      }
      Cents total = pre + tax + pst;
      cents(APIB.PreTaxAmount, pre);
      cents(APIB.Tax, tax);
      cents(APIB.PSTAMOUNT, pst);
      if (pst) APIB.PSTPROVINCE = "BC";
      cents(APIB.ApprovedAmount, total);
      if (v.type == 'S') cents(APIB.Retention, share(total, 1000, 10000));
      if (v.discount_rate) {
        cents(APIB.Discount, share(total, v.discount_rate, 10000));
        APIB.DiscountExpires = invoice_date + v.discount_days;
      }
      w.add(APINVB);
      ++sum_.unposted_invoices;
    }
  }
  w.finish();
  after_unposted_invoice_ = invoice_id;
  after_unposted_detail_ = detail_id;
  batches_ = batches;
}

}  // namespace klvdata::demo::generator
