// The demo company's aging cases: a supplier and a subcontractor of their own with posted
// invoices on each edge of the aging buckets and each payment status the aging printouts
// word differently, written as the posting leaves such invoices (figures, lines, payment
// rows and their shares, the vendors' balances and amounts paid by year, the budget lines'
// cost to date), after every other row of the demo.
#include "klvdata/demo/demo_aging.hpp"
#include "klvdata/demo/demo_reads.hpp"

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"

namespace klvdata::demo {

namespace aging_cases {  // named: the library is built as one unit with the other demo sources

using Cents = std::int64_t;
using klv::rt::Date;

constexpr const char* kPayable = "2000";
constexpr const char* kRetention = "2010";
constexpr const char* kEscrow = "1040";  // the joint and discounted checks' account
constexpr const char* kOperating = "1010";
constexpr const char* kCard = "2100";

void must(int rc, klv::db::File& f, const char* what = "add a row to") {
  if (rc != 0) throw std::runtime_error(std::string("Demo company: cannot ") + what + " " + f.label() + ": " + f.error());
}

// A line of an invoice: on a job's budget line, or on a G/L account when `job` is blank.
struct Line {
  std::string job, code;
  Cents amount;
  const char* description;
};

// A payment of an invoice: posted (paid on `date`) or waiting for its check (`posted`
// false), by printed check (hand 0), hand check (1) or card (2).
struct Payment {
  Date date;
  const char* check;
  const char* account;
  int hand;
  bool posted;
  Cents amount, discount;
  std::uint32_t copayee;
};

// One invoice. `due` 0: no due date.
struct Invoice {
  const char* number;
  char type;  // 'T' trade, 'S' subcontract
  Date date, due;
  std::vector<Line> lines;
  const char* description;
  std::string header_job;  // the header's job, when not its first line's
  Cents retention = 0, discount = 0;
  Date discount_expires = 0;
  const char* hold = nullptr;  // the hold's reason
  Cents not_approved = 0;
  const char* disputed = "";
  std::vector<Payment> payments;

  Invoice(const char* n, char t, Date d, Date due_on, std::vector<Line> l, const char* text)
      : number(n), type(t), date(d), due(due_on), lines(std::move(l)), description(text) {}
};

class Writer {
public:
  Writer(Date today, bool canada) : today_(today), canada_(canada) {}

  AgingDemoSummary run() {
    // As the other late cases: none in a demo without an active subcontractor and supplier.
    bool subcontractor = false, supplier_found = false;
    APVENDOR.clear();
    if (APVENDOR.set(APVENDOR.KeyVendorID) == 0)
      while (APVENDOR.next() == 0 && !(subcontractor && supplier_found))
        if (APV.Active != 0) (APV.Type.clipped() == "S" ? subcontractor : supplier_found) = true;
    if (!subcontractor || !supplier_found) return s_;
    std::vector<std::pair<std::string, std::string>> lines = material_lines();
    if (lines.size() < 2) return s_;
    const Line a{lines[0].first, lines[0].second, 0, ""}, b{lines[1].first, lines[1].second, 0, ""};
    const std::uint32_t supplier = vendor(AgingSupplierName, 'V', "2840 NW Front Ave", "(503) 555-0147", "Marisol Vega");
    const std::uint32_t sub = vendor(AgingSubcontractorName, 'S', "7715 SE Foster Rd", "(503) 555-0159", "Owen Hartley");
    const auto gl = [](Cents amount, const char* description) { return Line{"", "", amount, description}; };
    const auto on = [](const Line& where, Cents amount, const char* description) {
      return Line{where.job, where.code, amount, description};
    };

    // Due today, yesterday, 30, 31, 60, 61, 90 and 91 days ago: each bucket's edges.
    static constexpr struct {
      const char* number;
      int days;
    } ladder[] = {{"AG-DUE-00", 0},  {"AG-DUE-01", 1},  {"AG-DUE-30", 30}, {"AG-DUE-31", 31},
                  {"AG-DUE-60", 60}, {"AG-DUE-61", 61}, {"AG-DUE-90", 90}, {"AG-DUE-91", 91}};
    for (const auto& step : ladder) {
      Invoice i(step.number, 'T', today_ - step.days - 30, today_ - step.days,
                {gl(100000 + 100 * step.days, "Shop supplies and fasteners")}, "Shop supplies and fasteners");
      write(supplier, i);
    }
    write(supplier, Invoice("AG-NO-DUE", 'T', today_ - 45, 0, {gl(120000, "Yard tarps, no terms agreed")},
                            "Yard tarps, no terms agreed"));
    // Discounts of 2 % expired yesterday, expiring today and tomorrow.
    static constexpr struct {
      const char* number;
      int days;
    } discounts[] = {{"AG-DISC-M1", -1}, {"AG-DISC-00", 0}, {"AG-DISC-P1", 1}};
    for (const auto& d : discounts) {
      Invoice i(d.number, 'T', today_ - 10, today_ + 20, {gl(200000, "Lumber package, early-pay terms")},
                "Lumber package, early-pay terms");
      i.discount = 4000;
      i.discount_expires = today_ + d.days;
      write(supplier, i);
    }
    // A trade invoice on two jobs and a G/L line.
    write(supplier, Invoice("AG-SPLIT", 'T', today_ - 15, today_ + 15,
                            {on(a, 60000, "Framing lumber"), on(b, 40000, "Framing lumber"), gl(25000, "Delivery")},
                            "Framing lumber for two jobs"));
    // Under a job no longer on file (its header's job), its line on the G/L.
    {
      Invoice i("AG-OLD-JOB", 'T', today_ - 50, today_ - 20, {gl(45500, "Restocking charge, closed job")},
                "Restocking charge, closed job");
      i.header_job = AgingMissingJob;
      write(supplier, i);
    }
    // Held, and disputed in part.
    {
      Invoice i("AG-HOLD", 'T', today_ - 40, today_ - 10, {gl(87500, "Scaffold planks")}, "Scaffold planks");
      i.hold = "Waiting on delivery ticket";
      write(supplier, i);
      Invoice d("AG-DISPUTE", 'T', today_ - 35, today_ - 5, {gl(135000, "Anchor bolts and plates")},
                "Anchor bolts and plates");
      d.not_approved = 15000;
      d.disputed = "Short shipped, 3 bundles";
      write(supplier, d);
    }
    // Waiting for payment: a hand check, a hand payment by card and a card payment.
    static constexpr struct {
      const char* number;
      int hand;
      const char* check;
      const char* account;
      Cents amount;
    } pending[] = {{"AG-HAND", 1, "7801", kOperating, 64000},
                   {"AG-HAND-CARD", 1, "Card", kCard, 41000},
                   {"AG-CARD", 2, "Card", kCard, 38500}};
    for (const auto& p : pending) {
      Invoice i(p.number, 'T', today_ - 20, today_ + 10, {gl(p.amount, "Hardware counter purchase")},
                "Hardware counter purchase");
      i.payments.push_back({today_, p.check, p.account, p.hand, false, p.amount, 0, 0});
      write(supplier, i);
    }
    // Paid in full by two checks, each taking its half of the discount.
    {
      Invoice i("AG-TWO-CHECKS", 'T', today_ - 50, today_ - 20, {gl(300000, "Engineered beams")}, "Engineered beams");
      i.discount = 6000;
      i.discount_expires = today_ - 40;
      i.payments.push_back({today_ - 40, "3301", kEscrow, 0, true, 147000, 3000, 0});
      i.payments.push_back({today_ - 12, "3342", kEscrow, 0, true, 147000, 3000, 0});
      write(supplier, i);
    }
    // A subcontract billing with 10 % retention, paid in part by a joint check with the
    // supplier as co-payee.
    {
      Invoice i("CDS-1107", 'S', today_ - 35, today_ - 5, {on(a, 500000, "Drywall, level 2 progress")},
                "Drywall, level 2 progress");
      i.retention = 50000;
      i.payments.push_back({today_ - 20, "3318", kEscrow, 0, true, 270000, 0, supplier});
      write(sub, i);
    }
    return s_;
  }

private:
  // The material budget lines of the last two active jobs of the bulk (not the cases' jobs).
  static std::vector<std::pair<std::string, std::string>> material_lines() {
    std::set<std::string> active;
    JCHEADER.clear();
    read_fields(JCHEADER, &JCHEADER.KeyJobID, {"JobID", "Active", "Closed"}, [&] {
      const std::string job = JCH.JobID.clipped();
      if (JCH.Active != 0 && JCH.Closed == 0 && job.rfind("9000", 0) != 0) active.insert(job);
      return true;
    });
    std::vector<std::pair<std::string, std::string>> lines;
    JCCOST.clear();
    read_fields(JCCOST, &JCCOST.KeyJobCodeType, {"JobID", "CostType", "EntryMask"}, [&] {
      if (JCC.CostType.clipped() == "M" && active.count(JCC.JobID.clipped()) &&
          (lines.empty() || lines.back().first != JCC.JobID.clipped()))
        lines.emplace_back(JCC.JobID.clipped(), JCC.EntryMask.clipped());
      return true;
    });
    if (lines.size() > 2) lines.erase(lines.begin(), lines.end() - 2);
    return lines;
  }

  std::uint32_t vendor(const char* name, char type, const char* address, const char* phone, const char* contact) {
    APVENDOR.clear();
    klv::rt::ULong id = 0;
    if (APVENDOR.set(APVENDOR.KeyVendorID) == 0 && APVENDOR.previous() == 0) id = APV.VendorID;
    APVENDOR.clear();
    APV.VendorID = ++id;
    char external[16];
    std::snprintf(external, sizeof external, "V%06lu", static_cast<unsigned long>(id));
    APV.ExternalID = external;
    APV.VendorName = name;
    APV.Address = address;
    APV.City = canada_ ? "Vancouver" : "Portland";
    APV.State = canada_ ? "BC" : "OR";
    APV.Zip = canada_ ? "V5K 0A1" : "97210";
    APV.Country = canada_ ? "Canada" : "USA";
    APV.Phone = phone;
    APV.Contact = contact;
    APV.Type = std::string(1, type);
    APV.Active = 1;
    APV.DueTerms = "Net 30";
    APV.DueType = "N";
    APV.DueDays = 30;
    APV.DefaultAccount = type == 'S' ? "5200" : "5100";
    APV.APAccount = kPayable;
    APV.SPAccount = kRetention;
    APV.Print1099Box = 1;
    APV.LineItemCheckStub = 1;
    must(APVENDOR.add(), APVENDOR);
    ++s_.vendors;
    return static_cast<std::uint32_t>(id);
  }

  static std::pair<int, std::string> fiscal_period(Date date) {
    GLFISCAL.clear();
    if (GLFISCAL.set(GLFISCAL.KeyFiscalPeriodUp) == 0)
      while (GLFISCAL.next() == 0)
        if (GLF.StartDate <= date && date <= GLF.EndDate) return {GLF.FiscalPeriod, GLF.Label.clipped()};
    return {0, ""};
  }

  // The invoice, its lines, its payments with their shares (in proportion to the lines,
  // the last line taking what rounding leaves), and what it adds to its vendor and jobs.
  void write(std::uint32_t vendor, const Invoice& inv) {
    Cents total = 0;
    for (const Line& l : inv.lines) total += l.amount;
    Cents paid = 0, discount = 0, pending = 0, pending_discount = 0;
    Date paid_date = 0;
    std::string check, account;
    for (const Payment& p : inv.payments) {
      if (!p.posted) {
        pending += p.amount;
        pending_discount += p.discount;
        continue;
      }
      paid += p.amount;
      discount += p.discount;
      paid_date = p.date;
      check = p.check;
      account = p.account;
    }
    const auto [period, label] = fiscal_period(inv.date);
    const std::uint32_t id = next_invoice_id();  // before the buffer is cleared: it reads the files
    APINV.clear();
    API.InvoiceID = static_cast<klv::rt::Long>(id);
    API.VendorID = static_cast<decltype(API.VendorID)>(vendor);
    API.Type = std::string(1, inv.type);
    API.InvoiceNo = inv.number;
    API.InvoiceDate = inv.date;
    API.EnterDate = inv.date;
    API.DueDate = inv.due;
    API.Terms = inv.due != 0 ? "Net 30" : "";
    API.Description = inv.description;
    API.APAccount = kPayable;
    API.SPAccount = kRetention;
    API.Posted = 1;
    API.FPPosted = static_cast<klv::rt::Short>(period);
    API.FPPostedLabel = label;
    API.LineItemCheckStub = 1;
    API.JobID = !inv.header_job.empty() ? inv.header_job : inv.lines.front().job;
    API.CostCode = inv.header_job.empty() ? inv.lines.front().code : "";
    API.PreTaxAmount.set_units(total);
    API.ApprovedAmount.set_units(total);
    API.Retention.set_units(inv.retention);
    API.Discount.set_units(inv.discount);
    API.DiscountExpires = inv.discount_expires;
    API.DiscountTaken.set_units(discount);
    API.Payments.set_units(paid);
    API.PendingPayments.set_units(pending);
    API.DiscountToBePosted.set_units(pending_discount);
    API.PaidDate = paid_date;
    API.CheckNo = check;
    API.CheckingAccount = account;
    API.HoldPayment = inv.hold ? 1 : 0;
    API.HoldReason = inv.hold ? inv.hold : "";
    API.NotApproved.set_units(inv.not_approved);
    API.DisputedReason = inv.disputed;
    API.PayStatusFlag = total - paid - discount == 0 ? "P" : "O";
    must(APINV.add(), APINV);
    ++s_.posted_invoices;
    const klv::rt::Long invoice = API.InvoiceID;

    // The lines, with their shares of each payment.
    std::vector<std::vector<Cents>> shares(inv.payments.size());
    for (std::size_t k = 0; k < inv.payments.size(); ++k) {
      const Payment& p = inv.payments[k];
      Cents given = 0;
      for (std::size_t n = 0; n < inv.lines.size(); ++n) {
        const Cents share = n + 1 == inv.lines.size() ? p.amount - given : p.amount * inv.lines[n].amount / total;
        shares[k].push_back(share);
        given += share;
      }
    }
    std::vector<klv::rt::ULong> details;
    for (std::size_t n = 0; n < inv.lines.size(); ++n) {
      const Line& l = inv.lines[n];
      Cents line_paid = 0, line_pending = 0;
      for (std::size_t k = 0; k < inv.payments.size(); ++k) (inv.payments[k].posted ? line_paid : line_pending) += shares[k][n];
      const klv::rt::ULong detail = next_detail_id();
      APDETAIL.clear();
      APD.DetailID = detail;
      APD.InvoiceID = invoice;
      APD.Description = l.description;
      APD.Quantity.set_units(10000);
      APD.Amount.set_units(l.amount);
      APD.TotalAmount.set_units(l.amount);
      APD.Payments.set_units(line_paid);
      APD.PendingPayments.set_units(line_pending);
      if (!l.job.empty()) {
        APD.DetailType = "Job";
        APD.JobID = l.job;
        APD.CostCode = l.code;
        APD.ControlAccount = "5100";
        APD.AccountDisplay = "   (J " + l.job + " " + l.code + ") " + l.description;
        JCCOST.clear();
        JCC.JobID = l.job;
        JCC.EntryMask = l.code;
        JCC.CostType = l.code.substr(l.code.size() - 1);
        must(JCCOST.get(JCCOST.KeyJobCodeType), JCCOST, "read a row of");
        JCC.CostToDate.set_units(JCC.CostToDate.units() + l.amount);
        must(JCCOST.put(), JCCOST, "update a row of");
      } else {
        APD.DetailType = "G/L Account";
        APD.ControlAccount = "5100";
        APD.AccountDisplay = "5100";
      }
      must(APDETAIL.add(), APDETAIL);
      ++s_.posted_lines;
      details.push_back(APD.DetailID);
    }

    for (std::size_t k = 0; k < inv.payments.size(); ++k) {
      const Payment& p = inv.payments[k];
      const int paid_period = p.posted ? fiscal_period(p.date).first : 0;
      APINVPMT.clear();
      APIP.VendorID = static_cast<decltype(APIP.VendorID)>(vendor);
      APIP.InvoiceID = invoice;
      APIP.PaidDate = p.date;
      APIP.Posted = p.posted ? 1 : 0;
      APIP.CheckNo = p.check;
      APIP.CheckingAccount = p.account;
      APIP.HandCheck = static_cast<klv::rt::Byte>(p.hand);
      APIP.AmountPaid.set_units(p.amount);
      APIP.DiscountTaken.set_units(p.discount);
      APIP.CoPayee = static_cast<decltype(APIP.CoPayee)>(p.copayee);
      APIP.JobID = API.JobID;
      APIP.FiscalPeriod = static_cast<klv::rt::Short>(paid_period);
      APIP.FPPosted = static_cast<klv::rt::UShort>(paid_period);
      must(APINVPMT.add(), APINVPMT);
      ++s_.payments;
      for (std::size_t n = 0; n < details.size(); ++n) {
        APDETPMT.clear();
        APDP.APIPID = APIP.RecordID;
        APDP.DetailID = details[n];
        APDP.CheckNo = p.check;
        APDP.Posted = p.posted ? 1 : 0;
        APDP.AmountPaid.set_units(shares[k][n]);
        must(APDETPMT.add(), APDETPMT);
        ++s_.payment_lines;
      }
      if (p.posted) paid_by_year(vendor, p.date, p.amount);
    }

    // The vendor's balance: what the invoice leaves owed.
    APVENDOR.clear();
    APV.VendorID = vendor;
    must(APVENDOR.get(APVENDOR.KeyVendorID), APVENDOR, "read a row of");
    APV.CurrentBalance.set_units(APV.CurrentBalance.units() + total - paid - discount);
    must(APVENDOR.put(), APVENDOR, "update a row of");
  }

  // The vendor's amounts paid, by calendar year.
  void paid_by_year(std::uint32_t vendor, Date date, Cents amount) {
    const int year = klv::rt::year(date);
    APVENDOR.clear();
    APV.VendorID = vendor;
    must(APVENDOR.get(APVENDOR.KeyVendorID), APVENDOR, "read a row of");
    if (year == klv::rt::year(today_)) APV.PaidThisYear.set_units(APV.PaidThisYear.units() + amount);
    if (year == klv::rt::year(today_) - 1) APV.PaidLastYear.set_units(APV.PaidLastYear.units() + amount);
    must(APVENDOR.put(), APVENDOR, "update a row of");
    APHIST.clear();
    APH.VendorID = vendor;
    APH.Year = static_cast<klv::rt::Short>(year);
    if (APHIST.get(APHIST.KeyVendorYear) == 0) {
      APH.Amount.set_units(APH.Amount.units() + amount);
      must(APHIST.put(), APHIST, "update a row of");
      return;
    }
    APHIST.clear();
    APH.VendorID = vendor;
    APH.Year = static_cast<klv::rt::Short>(year);
    APH.Amount.set_units(amount);
    must(APHIST.add(), APHIST);
    ++s_.paid_years;
  }

  // Ids above every invoice and line, posted or not.
  std::uint32_t next_invoice_id() {
    if (invoice_id_ == 0) {
      std::int64_t high = 0;
      APINV.clear();
      if (APINV.set(APINV.KeyInvoiceID) == 0 && APINV.previous() == 0) high = API.InvoiceID;
      APINVB.clear();
      if (APINVB.set(APINVB.KeyInvoiceID) == 0 && APINVB.previous() == 0) high = std::max<std::int64_t>(high, APIB.InvoiceID);
      invoice_id_ = static_cast<std::uint32_t>(high + 1);
    }
    return invoice_id_++;
  }
  klv::rt::ULong next_detail_id() {
    if (detail_id_ == 0) {
      std::int64_t high = 0;
      APDETAIL.clear();
      if (APDETAIL.set(APDETAIL.KeyDetailID) == 0 && APDETAIL.previous() == 0) high = APD.DetailID;
      APDETB.clear();
      if (APDETB.set(APDETB.KeyDetailID) == 0 && APDETB.previous() == 0) high = std::max<std::int64_t>(high, APDB.DetailID);
      detail_id_ = static_cast<klv::rt::ULong>(high + 1);
    }
    return detail_id_++;
  }

  Date today_;
  bool canada_;
  std::uint32_t invoice_id_ = 0;
  klv::rt::ULong detail_id_ = 0;
  AgingDemoSummary s_;
};

}  // namespace aging_cases

AgingDemoSummary write_demo_aging_cases(klv::rt::Date today, bool canada) {
  if (klv::db::logout(30, {&APINV, &APDETAIL, &APINVPMT, &APDETPMT, &APVENDOR, &APHIST, &JCCOST}) != 0)
    throw std::runtime_error("Demo company: no transaction: " + klv::db::error());
  AgingDemoSummary s;
  try {
    s = aging_cases::Writer(today, canada).run();
  } catch (...) {
    klv::db::rollback();
    throw;
  }
  if (klv::db::commit() != 0) throw std::runtime_error("Demo company: cannot commit: " + klv::db::error());
  return s;
}

}  // namespace klvdata::demo
