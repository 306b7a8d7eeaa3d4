// Type 6: the payments of a check run (APIP:Posted 2) reach the ledgers.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/put_afresh.hpp"
#include "platform/rt/date.hpp"
#include "siblings/klvmisc/EDITCURRENCY.hpp"
#include "siblings/klvmisc/long_work.hpp"
#include "siblings/klvmisc/posting_kinds.hpp"

namespace klvmisc::posting {

using namespace klvdata;

namespace {

[[noreturn]] void file_failure(std::string_view operation) {
  throw Refused(klv::db::error() + std::string(operation));
}

Cents less(Cents from, Cents amount) { return std::max<Cents>(0, from - amount); }

// Whether the vouchers of the run to be posted printed on check stock (the run says so
// before its posting; read once by that posting).
thread_local bool t_vouchers_on_check_stock = false;
// The payments the run marked printed, when it said (CheckRunPayments).
thread_local std::optional<std::set<klv::rt::Long>> t_run_payments;

// What the last check run posting of this thread posted, told once it is committed.
thread_local std::string t_check_run_posted;
// What the run asked to be done once its posting is committed (CheckRunCommitted).
thread_local std::function<void()> t_check_run_committed;

// "17 checks (1001 to 1017)": how many, and the lowest and highest number when they are numbers.
std::string Counted(const std::vector<std::string>& numbers, const char* one, const char* many, bool voucher) {
  std::int64_t low = 0, high = 0;
  bool numbered = true;
  for (const std::string& n : numbers) {
    std::string digits = n;
    if (voucher && digits.rfind("EFT", 0) == 0) digits.erase(0, 3);
    const bool number = !digits.empty() && digits.size() <= 15 &&
                        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!number) {
      numbered = false;
      break;
    }
    const std::int64_t v = std::stoll(digits);
    low = low == 0 ? v : std::min(low, v);
    high = std::max(high, v);
  }
  std::string text = CountOf(numbers.size(), one, many);
  if (!numbered || numbers.empty()) return text;
  const std::string prefix = voucher ? "EFT" : "";
  text += " (" + prefix + std::to_string(low);
  if (high != low) text += " to " + prefix + std::to_string(high);
  return text + ")";
}

// The number of a printed check ("10603") or voucher ("EFT5001"): its digits as a number,
// 0 for anything else (a number of more than 15 digits included).
std::int64_t PrintedNumber(std::string number, bool voucher) {
  if (voucher) {
    if (number.rfind("EFT", 0) != 0) return 0;
    number.erase(0, 3);
  }
  if (number.empty() || number.size() > 15) return 0;
  for (const char c : number)
    if (c < '0' || c > '9') return 0;
  return std::stoll(number);
}

// The checking accounts' next check and voucher numbers go past the highest check and the
// last voucher the run printed, never down (a number typed higher in the meantime stays).
// Vouchers printed on check stock continue the check numbering: they count as checks.
void AdvanceNextNumbers(const std::vector<APINVPMT_Record>& payments, const std::string& default_account,
                        bool vouchers_on_check_stock) {
  struct Highest {
    std::int64_t check = 0, voucher = 0;
  };
  std::map<std::string, Highest> highest;
  for (const APINVPMT_Record& p : payments) {
    // Hand checks and cards were not printed; a payment to a vendor still waiting for its
    // pre-notification (kind 4) printed as a check and took its number.
    if (p.HandCheck != 0 && p.HandCheck != 3 && p.HandCheck != 4) continue;
    const bool voucher = p.HandCheck == 3;
    const std::int64_t number = PrintedNumber(p.CheckNo.clipped(), voucher);
    if (number == 0) continue;
    std::string account = p.CheckingAccount.clipped();
    if (account.empty()) account = default_account;
    Highest& h = highest[account];
    std::int64_t& top = voucher && !vouchers_on_check_stock ? h.voucher : h.check;
    top = std::max(top, number);
  }
  const klv::abc::BufferGuard keep(GLM);
  for (const auto& [account, h] : highest) {
    GLMASTER.clear();
    GLM.Account = account;
    if (GLMASTER.get(GLMASTER.KeyAccount) != 0) continue;  // the cash rows name the account's absence
    const klv::rt::Dec next_check(h.check + 1), next_voucher(h.voucher + 1);
    if (klv::db::put_afresh(GLMASTER, [&] {
          if (h.check != 0 && klv::rt::Dec(GLM.NextCheckNo) < next_check) GLM.NextCheckNo = next_check;
          if (h.voucher != 0 && klv::rt::Dec(GLM.NextVoucherNumber) < next_voucher) GLM.NextVoucherNumber = next_voucher;
        }) != 0)
      file_failure(" Saving GLMaster");
  }
}

}  // namespace

std::string PostCheckRun(Journal& journal) {
  const bool vouchers_on_check_stock = std::exchange(t_vouchers_on_check_stock, false);
  const std::optional<std::set<klv::rt::Long>> own = std::exchange(t_run_payments, std::nullopt);
  const Defaults defaults = CompanyDefaults();
  const Period period = PeriodNumbered(SELECTEDFISCALPERIOD);
  if (!period.found || !period.open) {
    throw Refused("The fiscal period " + std::to_string(SELECTEDFISCALPERIOD) +
                  " chosen for these checks is not open. Nothing was posted.");
  }
  const klv::rt::Long date = GLOBALDATE != 0 ? static_cast<klv::rt::Long>(GLOBALDATE) : klv::rt::today();

  std::vector<APINVPMT_Record> payments;
  APINVPMT.clear();
  APIP.Posted = 2;
  if (APINVPMT.set(APINVPMT.KeyPosted, APINVPMT.KeyPosted) == 0)
    while (APINVPMT.next() == 0 && APIP.Posted == 2)
      if (!own || own->count(APIP.RecordID) != 0) payments.push_back(APIP);
  if (payments.empty()) throw Refused("There are no printed checks to post. Nothing was posted.");

  // One cash row per check (or hand payment, or voucher): its payments' amounts paid and
  // retention paid, on its checking account. A hand check or card payment is one payment
  // per number, date and vendor, as the check window lists them: two vendors' card
  // payments ("Card") never share a cash row.
  struct Check {
    std::string account, number;
    klv::rt::ULong vendor = 0;
    Cents cash = 0;
    klv::rt::ULong row = 0;
  };
  std::vector<Check> checks;
  std::map<std::tuple<std::string, std::string, klv::rt::Long, klv::rt::ULong>, std::size_t> check_of;
  std::vector<std::size_t> payment_check;
  for (const APINVPMT_Record& p : payments) {
    std::string account = p.CheckingAccount.clipped();
    if (account.empty()) account = defaults.checking;
    klv::rt::Long hand_date = 0;
    klv::rt::ULong hand_vendor = 0;
    if (p.HandCheck == 1 || p.HandCheck == 2) {
      hand_date = p.PaidDate;
      APINV.clear();
      API.InvoiceID = p.InvoiceID;
      hand_vendor = APINV.get(APINV.KeyInvoiceID) == 0 ? static_cast<klv::rt::ULong>(API.VendorID)
                                                       : static_cast<klv::rt::ULong>(p.VendorID);
    }
    const auto key = std::make_tuple(account, p.CheckNo.clipped(), hand_date, hand_vendor);
    auto it = check_of.find(key);
    if (it == check_of.end()) {
      it = check_of.emplace(key, checks.size()).first;
      checks.push_back({account, p.CheckNo.clipped(), 0, 0, 0});
    }
    payment_check.push_back(it->second);
    checks[it->second].cash += p.AmountPaid.units() + p.RetentionPaid.units();
  }

  // Each payment adds to its vendor's history row of the year, or adds the row.
  bool history_held = false;
  if (!payments.empty()) HoldHistoryRows(history_held);
  int count = 0;
  LongWork* const work = CurrentLongWork();
  const auto all = static_cast<std::int64_t>(payments.size());
  for (std::size_t k = 0; k < payments.size(); ++k) {
    const APINVPMT_Record& p = payments[k];
    if (work) {
      const auto at = static_cast<std::int64_t>(k) + 1;
      work->at(at, all, [&] { return "Posting payment " + CountText(at) + " of " + CountText(all); });
    }
    APINV.clear();
    API.InvoiceID = p.InvoiceID;
    if (APINV.get(APINV.KeyInvoiceID) != 0) {
      throw Refused("The invoice of payment " + std::to_string(p.RecordID) + " is not on file. Nothing was posted.");
    }
    const klv::rt::ULong vendor = static_cast<klv::rt::ULong>(API.VendorID);
    const Cents paid = p.AmountPaid.units(), discount = p.DiscountTaken.units(), retention = p.RetentionPaid.units();
    API.PendingPayments.set_units(less(API.PendingPayments.units(), paid));
    API.Payments.set_units(API.Payments.units() + paid);
    API.DiscountToBePosted.set_units(less(API.DiscountToBePosted.units(), discount));
    API.DiscountTaken.set_units(API.DiscountTaken.units() + discount);
    API.RetentionToBePosted.set_units(less(API.RetentionToBePosted.units(), retention));
    API.RetentionBillingsApplied.set_units(API.RetentionBillingsApplied.units() + retention);
    API.RetentionPayments.set_units(API.RetentionPayments.units() + retention);
    API.PaidDate = p.PaidDate != 0 ? p.PaidDate : date;
    API.CheckNo = p.CheckNo;
    API.CheckingAccount = p.CheckingAccount;
    const Cents open = API.ApprovedAmount.units() - API.Payments.units() - API.DiscountTaken.units() -
                       API.RetentionBillingsApplied.units();
    if (open < 0) {
      throw Refused("Check " + p.CheckNo.clipped() + " pays invoice " + API.InvoiceNo.clipped() + " of vendor " +
                    std::to_string(vendor) + " more than it owes. Nothing was posted.");
    }
    API.PayStatusFlag = open == 0 ? "P" : "O";
    const std::string ap = API.APAccount.blank() ? defaults.ap : API.APAccount.clipped();
    const std::string held = API.SPAccount.blank() ? defaults.retention : API.SPAccount.clipped();
    const std::string number = API.InvoiceNo.clipped();
    if (APINV.put() != 0) file_failure(" Saving APInv");

    // Its shares on the invoice's lines move from pending to paid.
    std::vector<std::pair<klv::rt::Long, Cents>> shares;
    APDETPMT.clear();
    APDP.APIPID = p.RecordID;
    if (APDETPMT.set(APDETPMT.KeyAPIPID, APDETPMT.KeyAPIPID) == 0) {
      while (APDETPMT.next() == 0 && APDP.APIPID == p.RecordID) {
        shares.emplace_back(APDP.DetailID, APDP.AmountPaid.units());
        APDP.Posted = 1;
        if (APDETPMT.put() != 0) file_failure(" Saving APDetPmt");
      }
    }
    std::vector<std::string> line_accounts;
    std::vector<Cents> weights;
    for (const auto& [detail, amount] : shares) {
      APDETAIL.clear();
      APD.DetailID = detail;
      if (APDETAIL.get(APDETAIL.KeyDetailID) != 0) continue;
      APD.PendingPayments.set_units(less(APD.PendingPayments.units(), amount));
      APD.Payments.set_units(APD.Payments.units() + amount);
      line_accounts.push_back(APD.ControlAccount.clipped());
      weights.push_back(amount);
      if (APDETAIL.put() != 0) file_failure(" Saving APDetail");
    }

    // A payment not spread over the invoice's lines (payment selection leaves no shares when
    // the whole open amount is paid): its discount lowers the lines in proportion to their
    // amounts; an invoice without lines (a subcontract invoice charged to its header) lowers
    // the vendor's default account, which its posting charged.
    if (discount != 0 && line_accounts.empty()) {
      APDETAIL.clear();
      APD.InvoiceID = p.InvoiceID;
      if (APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) == 0) {
        while (APDETAIL.next() == 0 && APD.InvoiceID == p.InvoiceID) {
          line_accounts.push_back(APD.ControlAccount.clipped());
          weights.push_back(APD.Amount.units());
        }
      }
      if (line_accounts.empty() && !API.JobID.blank()) {
        APVENDOR.clear();
        APV.VendorID = vendor;
        if (APVENDOR.get(APVENDOR.KeyVendorID) == 0 && !APV.DefaultAccount.blank()) {
          line_accounts.push_back(APV.DefaultAccount.clipped());
          weights.push_back(1);
        }
      }
    }

    Row row;
    row.vendor = vendor;
    row.date = date;
    row.period = period;
    row.check_no = p.CheckNo.clipped();
    row.description = Clip60("Check " + p.CheckNo.clipped() + " " + number);
    row.account = ap;
    row.side = 'D';
    row.amount = paid + discount;
    journal.post(row);
    row.account = held;
    row.amount = retention;
    journal.post(row);
    if (discount != 0) {
      if (line_accounts.empty()) throw Refused("A discount on invoice " + number + " has no line to lower. Nothing was posted.");
      const std::vector<Cents> parts = Split(discount, weights);
      for (std::size_t i = 0; i < parts.size(); ++i) {
        Row d = row;
        d.account = line_accounts[i];
        d.side = 'C';
        d.amount = parts[i];
        d.description = Clip60("Discount " + number);
        journal.post(d);
      }
    }
    Check& check = checks[payment_check[k]];
    if (check.row == 0) {
      Row cash = row;
      cash.account = check.account;
      cash.side = 'C';
      cash.amount = check.cash;
      cash.description = Clip60("Check " + check.number + " vendor " + std::to_string(vendor));
      check.row = journal.post(cash);
    }

    APINVPMT.clear();
    APIP.RecordID = p.RecordID;
    if (APINVPMT.get(APINVPMT.KeyRecordID) != 0) file_failure(" Getting APInvPmt");
    APIP.Posted = 1;
    if (APIP.VendorID == 0) APIP.VendorID = static_cast<klv::rt::Long>(vendor);
    APIP.FiscalPeriod = period.number;
    APIP.FPPosted = static_cast<klv::rt::UShort>(period.number);
    APIP.PostedJournalNo = static_cast<klv::rt::Long>(journal.number());
    APIP.GLTID = check.row;
    if (APIP.PaidDate == 0) APIP.PaidDate = date;
    const klv::rt::Long paid_on = APIP.PaidDate;
    if (APINVPMT.put() != 0) file_failure(" Saving APInvPmt");
    MoveVendor(vendor, -(paid + discount + retention), paid + retention, paid_on);
    ++count;
  }
  AdvanceNextNumbers(payments, defaults.checking, vouchers_on_check_stock);

  // What was posted, in the clerk's words: the checks, vouchers and hand payments with
  // their numbers, the accounts, the total paid and the period.
  std::vector<std::string> printed, vouchers, accounts;
  std::size_t by_hand = 0;
  Cents total = 0;
  std::vector<bool> told(checks.size(), false);
  for (std::size_t k = 0; k < payments.size(); ++k) {
    if (told[payment_check[k]]) continue;
    told[payment_check[k]] = true;
    const Check& check = checks[payment_check[k]];
    total += check.cash;
    if (std::find(accounts.begin(), accounts.end(), check.account) == accounts.end()) accounts.push_back(check.account);
    const int kind = payments[k].HandCheck;
    if (kind == 0 || kind == 4) printed.push_back(check.number);
    else if (kind == 3) vouchers.push_back(check.number);
    else if (kind == 1 || kind == 2) ++by_hand;
  }
  std::vector<std::string> parts;
  if (!printed.empty()) parts.push_back(Counted(printed, "check", "checks", false));
  if (!vouchers.empty()) parts.push_back(Counted(vouchers, "voucher", "vouchers", true));
  if (by_hand > 0) parts.push_back(CountOf(by_hand, "hand payment", "hand payments"));
  if (parts.empty()) parts.push_back(CountOf(static_cast<std::size_t>(count), "payment", "payments"));
  std::string what;
  for (std::size_t i = 0; i < parts.size(); ++i)
    what += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  std::string account_list;
  for (const std::string& a : accounts) account_list += (account_list.empty() ? "" : ", ") + a;
  t_check_run_posted = "Posted " + what + " from " + (accounts.size() == 1 ? "account " : "accounts ") + account_list +
                       ", total " + EDITCURRENCY(klv::rt::Value(klv::rt::Dec::from_parts(total, 2)), "Amount", "") +
                       ", into fiscal period " + (period.label.empty() ? std::to_string(period.number) : period.label) +
                       ".";
  return "Posted A/P checks: " + std::to_string(checks.size()) + " checks, " + std::to_string(count) + " payments";
}

std::string CheckRunPosted() { return t_check_run_posted; }

std::function<void()> TakeCheckRunCommitted() { return std::exchange(t_check_run_committed, nullptr); }

}  // namespace klvmisc::posting

namespace klvmisc {

void CheckRunVouchersOnCheckStock(bool on_check_stock) { posting::t_vouchers_on_check_stock = on_check_stock; }

void CheckRunPayments(std::vector<klv::rt::Long> record_ids) {
  posting::t_run_payments = std::set<klv::rt::Long>(record_ids.begin(), record_ids.end());
}

void CheckRunCommitted(std::function<void()> then) { posting::t_check_run_committed = std::move(then); }

void ForgetCheckRun() {
  posting::t_vouchers_on_check_stock = false;
  posting::t_run_payments.reset();
  posting::t_check_run_committed = nullptr;
}

}  // namespace klvmisc
