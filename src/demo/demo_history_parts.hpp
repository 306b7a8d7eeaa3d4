#pragma once
// What the files of the demo company's posted history share (not for use outside
// src/demo): the months, vendors, budget lines and payables it works with, and the
// History that writes it, its parts in a file each (demo_history.cpp runs them month by
// month; demo_history_batches.cpp, demo_history_checks.cpp, demo_history_bank.cpp,
// demo_history_selection.cpp, demo_history_unposted.cpp and demo_history_waivers.cpp).
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo/demo_retention_hand_check.hpp"
#include "klvap/frame/DollarAmountInWords.hpp"
#include "klvap/invoices/UpdateAPBatch.hpp"
#include "klvap/payments/PaySelectList.hpp"
#include "klvap/shared/PaySelectModule.hpp"
#include "klvap/payments/PaymentDistribution.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APCHIST.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APLIENP.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/APVOID.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/GLBANK.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/GLREC.hpp"
#include "klvdata/files/GLRECTRN.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "siblings/klvmisc/posting_ledger.hpp"
#include "demo/demo_history.hpp"
#include "demo/demo_posting.hpp"

namespace klvap::demo_history {

using namespace klvdata;
using namespace demo_posting;
using Cents = std::int64_t;
using klv::rt::Date;

// Every part of the history fails as "The demo's history: ...".
inline constexpr Part kHistory{"The demo's history"};
[[noreturn]] inline void fail(const std::string& what) { kHistory.fail(what); }
inline void must(int rc, const char* what) { kHistory.must(rc, what); }
inline void transaction(const char* what, const std::function<void()>& entry) { kHistory.transaction(what, entry); }

// The same draws for the same seed (xorshift), apart from the base generator's.
struct Draws {
  std::uint64_t s;
  explicit Draws(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull ^ 0x68697374ull) {
    if (s == 0) s = 1;
  }
  std::uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  Cents between(Cents lo, Cents hi) { return lo + static_cast<Cents>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
};

struct Period {
  klv::rt::Short number = 0;
  Date start = 0, end = 0;
  std::string status;
};

struct BudgetLine {
  std::string job, mask;
};

struct Vendor {
  klv::rt::ULong id = 0;
  int invoices = 0;
};

// A posted history invoice a later check run pays.
struct Payable {
  klv::rt::ULong id = 0, vendor = 0;
  Cents due = 0;  // approved - retention
  Cents retention = 0;
  bool subcontract = false;
};

// A subcontract invoice's standard backcharge and insurance surcharge.
struct Backcharges {
  Cents backcharge = 0, surcharge = 0;
};

inline std::string two(long n) { return (n < 10 ? "0" : "") + std::to_string(n); }

class History {
public:
  explicit History(const demo::DemoOptions& o) : o_(o), draws_(o.seed) {}

  DemoHistorySummary run();

private:
  // The demo's periods, vendors, budget lines, open order lines and numbers
  // (demo_history.cpp); false when the demo is too small for a history.
  bool load();
  static klv::db::Reservation new_invoice_id();
  template <class F, class K, class Get>
  static std::int64_t highest(F& file, K& key, Get get) {
    file.clear();
    if (file.set(key) != 0 || file.previous() != 0) return 0;
    return get();
  }
  void set_status(const Period& p, const char* status);
  void lock_next_period(const Period& current);

  // The month's invoice batch (demo_history_batches.cpp).
  struct Line {
    std::string account;
    Cents amount = 0;
    const BudgetLine* budget = nullptr;
    klv::rt::ULong rec_inv = 0;
    std::string description;
  };
  std::vector<Payable> post_month(const Period& p, Date end, int m, std::vector<Payable>& retained);
  klv::rt::ULong enter(int batch, Vendor& v, char type, Date date, const std::vector<Line>& lines, Cents retention,
                       int prepaid, const std::string& description, Backcharges bc = {}, bool header_only = false);
  Cents amount(Cents lo, Cents hi) { return draws_.between(lo, hi) * 100 + draws_.between(0, 99); }

  // The month's check run and the current month's voids (demo_history_checks.cpp).
  struct Waiver {
    klv::rt::ULong vendor = 0;
    Cents amount = 0;
    Date cutoff = 0;
    std::string cost_code, copayee;
  };
  struct StubLine {
    std::string invoice;
    Date date = 0;
    std::string description;
    Cents gross = 0, retained = 0, net = 0;
    bool subcontract = false;
  };
  struct Stub {
    klv::rt::ULong vendor = 0;
    std::string number;
    std::vector<StubLine> lines;
  };
  void check_run(const Period& p, Date date, const std::vector<Payable>& invoices, int m);
  void history(const Stub& st, Date date);
  void voids(const Period& p, const std::vector<Payable>& posted);

  // The bank accounts' opening balances and reconciliations (demo_history_bank.cpp).
  void opening_balances(const Period& p);
  void clear_older_checks();

  // What waits for the next check run (demo_history_selection.cpp).
  struct OpenInvoice {
    klv::rt::Long id = 0;
    klv::rt::ULong vendor = 0;
    std::string type, job;
    bool retention = false;
    mutable int lines = -1;  // lines not paid in full, counted when first asked (open_lines)
  };
  void payment_selection_cases();
  std::vector<OpenInvoice> open_invoices() const;
  static int open_lines(const OpenInvoice& o);
  void missing_bank_rows(const std::set<klv::rt::ULong>& banked);
  void selection_notes(const std::vector<OpenInvoice>& open, const std::set<klv::rt::Long>& used);
  void waiver_sent_reminder();
  void check_run_cases(const Period& p);

  // Entries left unposted (demo_history_unposted.cpp).
  void unposted_retention_release();
  void unposted_progress_billings();

  // The lien waivers' paper trail and print queues (demo_history_waivers.cpp).
  void lien_waiver_cases();

  const demo::DemoOptions& o_;
  Draws draws_;
  Date as_of_ = 0;
  std::vector<Period> periods_;
  std::vector<Vendor> subs_, suppliers_;
  std::vector<BudgetLine> materials_, subcontracts_;
  std::vector<Payable> unpaid_subcontracts_;
  std::vector<std::pair<klv::rt::ULong, std::string>> last_checks_;
  std::set<klv::rt::ULong> eft_, waiver_vendors_;
  std::map<klv::rt::ULong, std::string> names_;
  std::size_t run_first_check_ = 0;
  struct OrderLine {
    klv::rt::Long detail = 0, poid = 0;
    klv::rt::ULong vendor = 0;
    std::string job, cost_code, account;
    std::int64_t quantity = 0;  // ten-thousandths
    Cents pretax = 0, tax = 0, total = 0;
  };
  std::vector<OrderLine> order_lines_;
  std::size_t next_order_line_ = 0;
  std::string bank_name_, routing_, bank_account_;
  std::int64_t next_voucher_ = 1001, vouchers_ = 0;
  std::int64_t next_detail_ = 1, next_batch_ = 1, next_check_ = 1;
  int per_month_ = 1, supplier_turn_ = 0, sub_turn_ = 0;
  DemoHistorySummary sum_;
};

}  // namespace klvap::demo_history
