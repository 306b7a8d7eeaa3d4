// "Invoice Payment Selection": the window, its opening (limits, sort, the invoice asked
// for), the list's format per user, what it shows and its closing reminders; the
// helpers its commands share (reading, the selection's transaction, vendor insurance);
// Select All and Deselect All without a window. The window's files are mapped in
// APPaySelect_Window.hpp.
#include "klvap/payments/APPaySelect.hpp"

#include <algorithm>
#include <functional>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "klvap/linked.hpp"
#include "klvap/payments/APPaySelect_Window.hpp"
#include "klvap/payments/GetHandcheckInfo.hpp"
#include "klvap/payments/PaySelectLimits.hpp"
#include "klvap/shared/PaySelectModule.hpp"
#include "klvap/payments/PaymentDialogs.hpp"
#include "klvap/payments/PaymentRights.hpp"
#include "klvap/payments/UpdateAPPaySelect.hpp"
#include "klvap/payments/UpdateAPPaymentLimits.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/LBFMT.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/queue_list.hpp"
#include "platform/db/bulk.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/row_mark.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/picture.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"
#include "siblings/klvmisc/OVVIEWAPINV.hpp"
#include "siblings/klvmisc/PLAYTRAINING.hpp"

namespace klvap::pay_select {


std::string SetupIni() { return clip(INIPATH) + "/KLSetup.ini"; }

std::string date_text(klv::rt::Date d) { return klv::rt::format(klv::rt::Value(d), "@d01"); }
std::string amount_text(const PayAmount& v) {
  return klv::rt::format_text(klv::rt::Value(v), "@n12.2");
}

// Leaves the invoice in the shared APINV buffer, where callers go on to read the API fields, so a
// second call replaces what the first one read. The runs pass false for report: they drop or list
// an unreadable invoice themselves, and a message box would otherwise stop them halfway.
bool read_invoice(Long id, bool report) {
  APINV.clear();
  API.InvoiceID = id;
  if (APINV.get(APINV.KeyInvoiceID) == 0) return true;
  if (report) klv::ui::message(klv::db::error() + " Reading APInv Record");
  return false;
}

// Fills the shared APV buffer that insurance_kinds, insurance_asked and insurance_collected work
// from. The clear drops the previous vendor's fields before the read.
bool read_vendor(Long id) {
  APVENDOR.clear();
  APV.VendorID = static_cast<klv::rt::ULong>(id);
  return APVENDOR.get(APVENDOR.KeyVendorID) == 0;
}

// The vendor's bank data row (PRDDEP); false when it has none.
bool read_bank(Long vendor) {
  PRDDEP.clear();
  PRDD.VendorID = static_cast<klv::rt::ULong>(vendor);
  if (PRDDEP.set(PRDDEP.KeyVendorID, PRDDEP.KeyVendorID) != 0) return false;
  // next() takes whatever row follows in key order, so a vendor without bank data would otherwise
  // get the next vendor's row. After a true answer the row found is in PRDD.
  return PRDDEP.next() == 0 && PRDD.VendorID == static_cast<klv::rt::ULong>(vendor);
}

// These fields live in the shared module and outlast a command. They are emptied before a run that
// is not a hand payment, so that it does not take over the method, check number, date or account
// of an earlier one.
void reset_hand_payment() {
  auto& m = PaySelectModule();
  m.PaymentMethod = 0;
  m.HandCheckNumber = "";
  m.HandCheckDate = 0;
  m.HandCheckAccount = "";
}


// ---- vendor insurance ------------------------------------------------------------------


std::vector<Insurance> insurance_kinds() {
  // Copies the values from APV as it stands at the call, so the vendor must have been read first.
  // The order matters twice: it decides which reason a vendor is reported with, and
  // insurance_asked knows the general liability entry by its place as the second one.
  return {
      {"The Workers Compensation Insurance for ", "Workers Comp Non-Compliant", "Workers Comp Expired",
       "Workers Comp Expiration Notice", "Workers Comp Insurance for ", "Workers Comp Insurance for ", APV.WCompFile,
       APV.WCompExpire, clip(APV.WCompCompliance)},
      {"The General Liability Insurance for ", "General Liability Non-Compliant", "General Liability Expired",
       "General Liability Expiration Notice", "General Liability Insurance for ", "General Liability Insurance for ",
       APV.LiabFile, APV.LiabExpire, clip(APV.LiabCompliance)},
      {"The Excess Liability Insurance for ", "Excess Liability Non-Compliant", "Excess Liability Expired",
       "Excess Liability Expiration Notice", "Excess Liability Insurance for ",
       "Excess General Liability Insurance for ", APV.ExLiabFile, APV.ExLiabExpire, clip(APV.ExLiabCompliance)},
      {"The Auto Insurance for ", "Auto Insurance Non-Compliant", "Auto Insurance Expired",
       "Auto Insurance Expiration Notice", "Auto Insurance for ", "Auto Insurance for ", APV.AutoFile, APV.AutoExpire,
       clip(APV.AutoCompliance)},
  };
}

// Walks the vendor's rows until another vendor's row or the end of the file, and answers an empty
// list when there are none. The rows are copied out, so the walk is finished before a question
// built from them is shown.
std::vector<EXPIRE_Record> certificates(Long vendor) {
  std::vector<EXPIRE_Record> out;
  EXPIRE.clear();
  EXP.VendorID = vendor;
  if (EXPIRE.set(EXPIRE.KeyVendorID, EXPIRE.KeyVendorID) != 0) return out;
  while (EXPIRE.next() == 0 && EXP.VendorID == vendor) out.push_back(EXP);
  return out;
}

// Asks about the vendor's insurance (APV) before an invoice is selected; false when the
// user declines.
bool insurance_asked() {
  const auto today = klv::rt::today();
  const std::string name = clip(APV.VendorName);
  const std::string sure = "Are you certain you wish to select this invoice for payment?";
  // Only the first button counts as agreement; any other answer from the message declines the
  // invoice.
  auto ask = [&](const std::string& text, const std::string& title) {
    return klv::ui::message(text, title, MessageIcon::Question, "&Yes|&No", 2) == 1;
  };
  // The order of the tests sets the rule. "N" asks whatever the dates and warning flags say; any
  // other non-blank compliance value ends the check without a question; a blank one goes on to the
  // dates, provided a document is on file and has an expiry date.
  auto check = [&](const std::string& prefix, const std::string& nc, const std::string& ex, const std::string& no,
                   const std::string& compliance, bool onFile, klv::rt::Date expire, bool liability) {
    if (compliance == "N") return ask(prefix + name + "|is non-compliant.|" + sure, nc);
    if (!compliance.empty() || !onFile || expire == 0) return true;
    if (APV.WarnInvoice && expire < today && !ask(prefix + name + " expired on " + date_text(expire) + ".|" + sure, ex))
      return false;
    // The day of expiry still counts as valid, and the notice covers 30 days counting today. If
    // today is day 1000, an expiry on 999 is expired, 1000 to 1029 bring the notice, and 1030
    // brings nothing. The notice does not decline the invoice.
    if (APV.WarnAdvance && expire >= today && expire < today + 30)
      klv::ui::message(prefix + name + " will expire on " + date_text(expire) + (liability ? "." : ".|"), no,
                       MessageIcon::Information);
    return true;
  };
  // Position in insurance_kinds. Only the second entry, general liability, has n == 1 and so gets
  // the notice that ends without a line break.
  int n = 0;
  for (const auto& k : insurance_kinds()) {
    if (!check(k.ask_prefix, k.non_compliant_title, k.expired_title, k.notice_title, k.compliance, k.file != 0,
               k.expire, n == 1))
      return false;
    ++n;
  }
  // The vendor's own certificates follow the fixed kinds under the same rules, with titles made
  // from the document's name. The first refusal ends everything, so nothing further is asked about
  // an invoice already declined.
  for (const auto& c : certificates(static_cast<Long>(APV.VendorID))) {
    const std::string doc = clip(c.Document);
    if (!check("The " + doc + " for ", doc + " Non-Compliant", doc + " Expired", doc + " Expiration Notice",
               clip(c.Compliance), c.Certificate != 0, c.ExpireDate, false))
      return false;
  }
  return true;
}


// Select All's insurance checks: no question; the vendor's first reason becomes its one
// line among the skipped (false: the invoice is skipped) or the warned.
bool insurance_collected(std::vector<VendorLine>& skipped, std::vector<VendorLine>& warned) {
  // Applies the same compliance and date rules as insurance_asked, but an expired document refuses
  // the vendor instead of asking. An expiry notice only adds a line and lets the checks go on, so
  // a later document can still refuse a vendor that already has a line among the warned.
  const auto today = klv::rt::today();
  const Long vendor = static_cast<Long>(APV.VendorID);
  const std::string name = clip(APV.VendorName);
  auto has = [vendor](const std::vector<VendorLine>& v) {
    return std::any_of(v.begin(), v.end(), [vendor](const VendorLine& l) { return l.vendor == vendor; });
  };
  // Answers false in every case, so that check can return it directly as the refusal. The vendor's
  // line is added only if it has none yet.
  auto skip = [&](const std::string& text) {
    if (!has(skipped)) skipped.push_back({vendor, text});
    return false;
  };
  auto check = [&](const std::string& prefix, const std::string& ncPrefix, const std::string& compliance, bool onFile,
                   klv::rt::Date expire) {
    if (compliance == "N") return skip(ncPrefix + name + " is non-compliant");
    if (!compliance.empty() || !onFile || expire == 0) return true;
    if (APV.WarnInvoice && expire < today) return skip(prefix + name + " expired " + date_text(expire));
    if (APV.WarnAdvance && expire >= today && expire < today + 30 && !has(warned))
      warned.push_back({vendor, prefix + name + " will expire " + date_text(expire)});
    return true;
  };
  for (const auto& k : insurance_kinds())
    if (!check(k.collect_prefix, k.collect_non_compliant_prefix, k.compliance, k.file != 0, k.expire)) return false;
  for (const auto& c : certificates(vendor)) {
    const std::string prefix = clip(c.Document) + " for ";
    if (!check(prefix, prefix, clip(c.Compliance), c.Certificate != 0, c.ExpireDate)) return false;
  }
  return true;
}

// Last guard on the length: a head or tail that is too long by itself would pass 500 characters
// even with no line shown.
std::string cut500(std::string s) { return s.size() > 500 ? s.substr(0, 500) : s; }

std::string vendor_message(const std::string& head, const std::vector<std::string>& lines, const std::string& tail) {
  return list_message(head, lines, tail, "vendor", "vendors");
}

// Joins head, lines and tail into at most 500 characters; lines that do not fit are replaced by a
// count of them. With a head of 100, a tail of 50 and ten lines of 48, the full text would be 650.
// The count takes 25 characters, so lines are added while the text so far is at most 375: six
// lines bring it to 400, and "... and 4 other vendors" with the tail makes 475.
std::string list_message(const std::string& head, const std::vector<std::string>& lines, const std::string& tail,
                         const std::string& one, const std::string& many) {
  std::string all = head;
  for (const auto& l : lines) all += l + ".|";
  if (all.size() + tail.size() <= 500) return all + tail;
  const auto others = [&](std::size_t n) {
    return "... and " + std::to_string(n) + " other " + (n == 1 ? one : many) + ".|";
  };
  std::string t = head;
  // Room for the count of the lines still left and for the tail is reserved before a line is
  // taken. The last line never fits, since the full text was already found too long, so with lines
  // given the count never reads zero.
  std::size_t shown = 0;
  while (shown < lines.size() &&
         t.size() + lines[shown].size() + 2 + others(lines.size() - shown - 1).size() + tail.size() <= 500)
    t += lines[shown++] + ".|";
  return cut500(t + others(lines.size() - shown) + tail);
}

// A row with an open amount, or with something already selected, does not qualify even if
// retention is open as well.
bool only_retention(const PaySelectRow& r) {
  return r.SQAmountSelected.is_zero() && r.SQOpenAmount.is_zero() && !r.SQOpenRetention.is_zero();
}

// Keeps each job once, in the order met. Blank job IDs are ignored, so invoices without a job
// leave no entry.
void add_job(PaySelection& s, const std::string& job) {
  if (job.empty()) return;
  if (std::find(s.NoteJobs.begin(), s.NoteJobs.end(), job) == s.NoteJobs.end()) s.NoteJobs.push_back(job);
}

// Select All's pass without questions; answers the skipped and warned vendors' lines.
void select_all_rows(PaySelection& s, long first, long last, bool hand, std::vector<VendorLine>& skipped,
                     std::vector<VendorLine>& warned, RunLeft& left) {
  auto& m = PaySelectModule();
  // Answers, check sums and lists left by an earlier run would otherwise be taken for this one's.
  s.CoPayeeAnswers.clear();
  s.CoPayeeCheckAmounts.clear();
  s.Disputed.clear();
  s.UnsignedContracts.clear();
  s.DataMismatchFound = 0;
  // The payment method is stored with each row because the module's one value may have changed by
  // the time the row is written.
  struct Pick {
    long row;
    Long invoice;
    klv::rt::Byte method;
  };
  std::vector<Pick> picks;
  // A block needs both ends; if either is 0 the whole list is taken. In a list of 25 rows, 3 to 40
  // becomes 3 to 25, and 0 to 7 becomes 1 to 25.
  const bool block = first != 0 && last != 0;
  const long from = block ? first : 1, to = block ? std::min<long>(last, s.Rows.records()) : s.Rows.records();
  // A vendor's notes and insurance are looked at once in a run: the notes are shown the
  // first time and the insurance gives the same answer for each of its invoices.
  std::map<Long, bool> insured;
  std::set<Long> noted, co_payee;
  for (long n = from; n <= to; ++n) {
    // ShowImportantVendorNotes gets only the selection, not the row, so the row must be made
    // current first.
    s.Current = n;
    const PaySelectRow& r = s.Rows.at(n);
    if (noted.insert(r.SQVendorID).second) ShowImportantVendorNotes(s);
    const Long vendor = r.SQVendorID;
    auto known = insured.find(vendor);
    if (known == insured.end()) {
      read_vendor(vendor);
      // Must be looked at here, while APV still holds the vendor just read. Later invoices of the
      // vendor find their answer in `insured` and do not read it again.
      if (APV.CoPayeeRequired == 1) co_payee.insert(vendor);
      known = insured.emplace(vendor, insurance_collected(skipped, warned)).first;
    }
    if (!known->second) continue;
    // Held as listed; the invoice read below tells whether it still is.
    if (r.SQHoldPayment != 0) continue;
    // A run that is not a hand payment picks each row with method 0. A hand payment run keeps the
    // method set in the module before the run began.
    if (!hand) m.PaymentMethod = 0;
    picks.push_back({n, r.SQInvoiceID, m.PaymentMethod});
    add_job(s, clip(r.SQJobID));
  }
  // The co-payee question names the check the run writes the vendor: the sum of what it
  // selects of the vendor's invoices by printed check.
  std::vector<Long> asked;
  // Sums per vendor before any question, since the question must name the final amount. Only picks
  // with method 0 or 4 of vendors that require a co-payee count. If PendingInFull(0) gives 300.00
  // and 200.00 for two invoices of one vendor, the check is named as 500.00.
  for (const auto& p : picks) {
    const Long vendor = s.Rows.at(p.row).SQVendorID;
    if (co_payee.count(vendor) == 0 || (p.method != 0 && p.method != 4)) continue;
    // Reads the invoice afresh and leaves out one that is now held or has an amount not approved,
    // so the sum does not include it. The read also has to come before PendingInFull, so that API
    // holds this invoice.
    if (!read_invoice(p.invoice, false) || API.HoldPayment != 0 || !API.NotApproved.is_zero()) continue;
    PayAmount& sum = s.CoPayeeCheckAmounts[vendor];
    sum = PayAmount(sum + PendingInFull(0));
    if (std::find(asked.begin(), asked.end(), vendor) == asked.end()) asked.push_back(vendor);
  }
  // Every question before the run's write: the vendors' co-payees in the order the run
  // meets them.
  const klv::rt::Byte method = m.PaymentMethod;
  for (const Long vendor : asked) AskRunCoPayee(s, vendor);
  m.PaymentMethod = method;
  std::vector<RunInvoice> invoices;
  invoices.reserve(picks.size());
  // SQMark is the invoice's mark as the list loaded it. write_run compares it with the stored row
  // to see whether the invoice has changed since.
  for (const auto& p : picks) invoices.push_back({p.row, p.invoice, s.Rows.at(p.row).SQMark, p.method});
  // The rows keep their places while the run selects; the unsigned contracts it meets are
  // told in one list afterwards.
  s.GatherUnsignedContracts = true;
  // write_run has just read the invoice into API when it calls the first function, which needs
  // only to bring APV and the method in line with it. The second function runs after an undone
  // attempt and drops what that attempt gathered. The co-payee answers are not dropped, so they
  // stay for the next attempt.
  left = write_run(s, invoices, [&s, &m](const RunInvoice& i) {
    if (API.HoldPayment != 0) return;
    // Consecutive invoices of one vendor share a single read. The comparison is needed because the
    // questions and the passes before leave some other vendor in APV.
    if (static_cast<Long>(APV.VendorID) != API.VendorID) read_vendor(API.VendorID);
    m.PaymentMethod = i.method;
    SelectInvoiceForPayment(s);
  }, [&s] {
    s.Disputed.clear();
    s.UnsignedContracts.clear();
    s.DataMismatchFound = 0;
  });
  // Ends the gathering but keeps the list, which is left in the selection for the caller.
  s.GatherUnsignedContracts = false;
}

// Gives, for example, "Invoice A17 of vendor 42 (Smithfield)", and drops the brackets when the
// name is blank. It ends without a full stop because list_message adds one.
std::string run_invoice_line(const PaySelectRow& r) {
  const std::string name = clip(r.SQVendorName);
  return "Invoice " + clip(r.SQInvoiceNo) + " of vendor " + std::to_string(r.SQVendorID) +
         (name.empty() ? std::string() : " (" + name + ")");
}

// Writes the invoices in one transaction, so a run is committed as a whole or not at all. A failed
// write rolls the attempt back and starts the next one without that invoice. With three invoices
// there are at most four attempts: three that each find one more failure, and a fourth that skips
// all three. `write` is called with the invoice freshly read in API and its row current; it must
// not commit by itself.
RunLeft write_run(PaySelection& s, const std::vector<RunInvoice>& invoices,
                  const std::function<void(const RunInvoice&)>& write, const std::function<void()>& restart) {
  RunLeft left;
  // Invoices whose write failed in an earlier attempt, with the code of the failure.
  std::map<Long, int> failed;
  klv::db::BulkCache cache;
  // A write refused halfway through an invoice (another station wrote its row between this
  // run's read and its write) leaves the invoice half written: the run is undone and
  // written again without it. Each attempt leaves out one more invoice at least.
  for (std::size_t attempt = 0; attempt <= invoices.size(); ++attempt) {
    // Each attempt goes through all invoices again and rebuilds both lists; without the clearing,
    // an invoice left out twice would be reported twice.
    left.changed.clear();
    left.failed.clear();
    // Made anew for each attempt. If it does not open, the run returns with the reason before
    // anything is written in this attempt, and earlier attempts have been rolled back.
    SelectionTransaction tx;
    if (!tx.open) {
      left.not_written = "Another station is writing payment selections or invoices right now, so the run could "
                         "not start.";
      return left;
    }
    const PaySelectQuietWrites quiet;
    bool again = false;
    for (const auto& i : invoices) {
      s.Current = i.row;
      // The failure code decides how the invoice is reported: RecordChanged and RecordNotAvailable
      // mean another station got there first, any other code goes into the list of those that
      // could not be written.
      if (const auto f = failed.find(i.invoice); f != failed.end()) {
        (f->second == klv::db::RecordChanged || f->second == klv::db::RecordNotAvailable ? left.changed : left.failed)
            .push_back(run_invoice_line(s.Rows.at(i.row)));
        continue;
      }
      // Read again inside the write: an invoice changed since the list showed it is left as
      // the other station made it.
      if (!read_invoice(i.invoice, false) || !i.listed || klv::db::row_mark(APINV).pos != i.listed.pos ||
          klv::db::row_mark(APINV).ver != i.listed.ver) {
        // An invoice that can no longer be read, or whose row came without a mark, is also
        // reported here. It needs no new attempt, because nothing of it has been written.
        left.changed.push_back(run_invoice_line(s.Rows.at(i.row)));
        continue;
      }
      // `write` returns nothing, so a failure is recognised by the count of failed writes having
      // moved during the call.
      const long before = PaySelectWritesFailed();
      write(i);
      if (PaySelectWritesFailed() != before) {
        // Kept outside the attempt, so the next one knows to leave this invoice out. The loop
        // stops at the first failure because everything written so far is about to be undone.
        failed[i.invoice] = PaySelectLastFailure();
        again = true;
        break;
      }
    }
    if (again) {
      // The whole attempt goes, including invoices that were written without trouble; the next
      // attempt writes those again. `restart` may be empty, as Deselect All passes it, and is
      // therefore tested before the call.
      tx.tx.rollback();
      tx.open = false;
      if (restart) restart();
      continue;
    }
    // When the commit fails nothing of the run stands, so the two lists are emptied and
    // not_written alone tells the outcome. It falls back to the plain error text if there is no
    // sentence for the error.
    if (const int rc = tx.tx.commit(); rc != 0) {
      const std::string why = klv::db::error_sentence();
      left.not_written = why.empty() ? klv::db::error() : why;
      left.changed.clear();
      left.failed.clear();
    }
    tx.open = false;
    return left;
  }
  return left;
}

// A run that was not written at all gets one message and nothing else. Otherwise changed and
// failed invoices each have their own message, and both can appear; a run that left nothing out
// says nothing.
void tell_run_left(const RunLeft& left, const std::string& run, const std::string& title) {
  if (!left.not_written.empty()) {
    klv::ui::message(left.not_written + "|Nothing of " + run + " was written: no invoice was changed.",
                     title + " Not Done", MessageIcon::Exclamation);
    return;
  }
  if (!left.changed.empty())
    klv::ui::message(list_message("These invoices were changed at another station since this list showed them "
                                  "(selected, paid or held there), so " + run + " left them as that station made "
                                  "them:||",
                                  left.changed,
                                  "|Everything else was written. The list now shows the invoices as they are.",
                                  "invoice", "invoices"),
                     "Invoices Changed at Another Station", MessageIcon::Exclamation);
  if (!left.failed.empty())
    klv::ui::message(list_message("These invoices could not be written, so " + run + " left them as they are:||",
                                  left.failed, "|Everything else was written.", "invoice", "invoices"),
                     "Invoices Not Written", MessageIcon::Exclamation);
}

// While the object lives, unsigned contracts met by the writes are collected in the selection, so
// that no dialog about them opens during the write. The list starts empty, so tell() reports only
// what was met since.
UnsignedContractsAfterWrite::UnsignedContractsAfterWrite(PaySelection& s) : s_(s) {
  s_.UnsignedContracts.clear();
  s_.GatherUnsignedContracts = true;
}

// On a path that leaves without tell(), for instance when the write was not done, the gathered
// contracts are dropped without a message.
UnsignedContractsAfterWrite::~UnsignedContractsAfterWrite() {
  s_.GatherUnsignedContracts = false;
  s_.UnsignedContracts.clear();
}

// To be called once the write is finished. The gathering is switched off and the list moved to a
// local first, so the selection is already back to normal while the dialogs are open. The explicit
// clear is needed because a moved-from vector is not guaranteed to be empty.
void UnsignedContractsAfterWrite::tell() {
  s_.GatherUnsignedContracts = false;
  const std::vector<PayUnsignedContract> met = std::move(s_.UnsignedContracts);
  s_.UnsignedContracts.clear();
  for (const auto& u : met) TellUnsignedContract(u);
}

std::string unsigned_contracts_message(const std::vector<PayUnsignedContract>& list) {
  std::vector<std::string> lines;
  for (const auto& u : list)
    lines.push_back("(" + std::to_string(u.VendorID) + ") " + u.VendorName + ", Invoice " + u.InvoiceNo + ", Job " +
                    u.JobID + ", Cost Code " + u.CostCode);
  return list_message("The signed contract form for the subcontract has not been|received from the subcontractor "
                      "for the following invoices,|which were selected for payment:||",
                      lines, "", "invoice", "invoices");
}

// The lines of the skipped and warned vendors as Select All reports them.
std::vector<std::string> texts(const std::vector<VendorLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.text);
  return out;
}

// ---- the window ------------------------------------------------------------------------

char& PaySelectWindow::LastSearchField() {
  // Static, so it outlives the window and is shared by every window opened in this process. 'A',
  // 'N' and 'S' stand for the amount, numeric and string fields in return_focus; 0 means none yet.
  static char last = 0;
  return last;
}

void PaySelectWindow::build() {
  using klv::rt::ref;
  w.help = "html/AP_Select_Invoices.htm";
  // The search's caption, type and entry share a row.
  w.add(ControlKind::String, "?SearchType:Prompt", "Search for:");
  // show_search_field compares the chosen text itself, so renaming "Record Number" or "Open
  // Amount" here must be matched there. The generic setup has no search by job.
  w.add(ControlKind::DropList, "?SearchType")
      .bind(ref(SearchType))
      .choices(GENERIC ? "Record Number|Vendor Name|Invoice Number|Open Amount"
                       : "Record Number|Vendor Name|Invoice Number|Open Amount|Job ID");
  w.add(ControlKind::Entry, "?StringSearchField").bind(ref(StringSearchField)).pict("@s15");
  w.add(ControlKind::Entry, "?AmountSearchField").bind(ref(AmountSearchField)).pict("@n-14.2");
  w.add(ControlKind::Entry, "?NumericSearchField").bind(ref(NumericSearchField)).pict("@n_13");
  w.add(ControlKind::Button, "?Search", "Search (F3)").hot_key(Key::F3);
  w.add(ControlKind::String, "?RecordCount").bind(ref(RecordCountDisplay));
  // The format has 15 columns, counted from 1 through the groups. Those numbers are used
  // elsewhere: icons in 1, 2 and 6, the name in 5, the job in 11, open retention in 13, and totals
  // under 12 to 15. Adding or moving a column means changing all of them.
  auto& list = w.add(ControlKind::List, "?Browse:1")
                   .list_format(
                       "10C|*J@s1@10C|*J@s1@32R(2)|*~Rec~C(0)@n_13@"
                       "[26R(2)|M*~ID~C(0)@n_6@92L(2)|M*~Name~C(0)@s30@10C|*J@s1@](128)|~Vendor~C"
                       "56L(2)|M*~Invoice #~C(0)@s30@"
                       "[34C|*~Invoice~C(0)@d1b@34C|*~Due~C(0)@d1b@34C|*~Discount~C(0)@d1b@](102)|~Dates~C"
                       "56L(2)|M*~Job~C(0)@s30@48R(2)|M*~Open Amt.~C(0)@n-14.2b@48R(2)|M*~Open Ret.~C(0)@n-14.2b@"
                       "44R(2)|M*~Discount~C(0)@n-14.2b@48R(2)|*~Selected~C(0)@n-14.2b@");
  list.icons = {"~Checkoff.ico", "~Partial.ico", "~Full.ico",     "~eft.ico",   "~check.ico",
                "~cc.ico",       "~fulleft.ico", "~multiple.ico", "~attach.ico"};
  List.Attach(list);
  List.SetColumnIcon(1, [](const PaySelectRow& r) { return r.SQFlag_Icon; });
  List.SetColumnIcon(2, [](const PaySelectRow& r) { return r.SQAttachments_Icon; });
  List.SetColumnIcon(6, [](const PaySelectRow& r) { return r.SQVendorEFT_Icon; });
  // Text colours come from the row, the background from its place: rows 1, 3, 5 and so on get the
  // bar, so the stripes stay regular however the list is sorted.
  List.SetRowColours([](const PaySelectRow& r, long n) {
    klv::abc::CellColours c;
    c.normal_fg = r.TextColour;
    c.selected_fg = r.SelectedTextColour;
    if (n % 2 == 1) c.normal_bg = GLO::ListBoxGreenBar;
    return c;
  });
  list.alert(Key::Space);
  list.alert(Key::MouseRight);
  list.alert(Key::MouseLeft2);
  list.alert(Key::ShiftMouseLeft);
  // Below the list the window keeps to few rows, so that the list has the height: the
  // list's buttons with the limits', the two groups, the two check boxes, and the limits
  // and status texts with the colour legend in one line.
  w.add(ControlKind::Button, "?SendTo").tip = "Send List Contents To...";
  w.control("?SendTo").icon = "sendto.ico";
  w.add(ControlKind::Button, "?ResetList").tip = "Reset column widths";
  w.control("?ResetList").icon = "reset.ico";
  w.add(ControlKind::Button, "?ChangeLimitsButton", "&Change Limits");
  w.add(ControlKind::Button, "?ClearLimitsButton", "C&lear Limits");
  auto& hi = w.add(ControlKind::Group, "?HighlightedGroup", "Highlighted Invoice");
  w.add(ControlKind::Button, "?PayInFullButton", "&Select", &hi);
  w.add(ControlKind::Button, "?DeselectButton", "&Deselect", &hi);
  w.add(ControlKind::Button, "?SelectHandCheck", "&Record Hand Payment", &hi);
  w.add(ControlKind::Button, "?EFT", "E&FT", &hi);
  w.add(ControlKind::Button, "?Change", "&Partial Payments / Other Options", &hi);
  auto& all = w.add(ControlKind::Group, "?DisplayedGroup", "Displayed Invoices");
  w.add(ControlKind::Button, "?PayAllButton", "Select &All", &all);
  w.add(ControlKind::Button, "?DeselectAllButton", "D&eselect All", &all);
  w.add(ControlKind::Prompt, "?TotalsPrompt", "Totals:").under_list = "?Browse:1";
  w.control("?TotalsPrompt").under_column = 11;
  w.add(ControlKind::String, "?TotalOpenAmount").bind(ref(TotalOpenAmount)).pict("@n-14.2");
  w.add(ControlKind::String, "?TotalOpenRet").bind(ref(TotalOpenRet)).pict("@n-14.2");
  w.add(ControlKind::String, "?TotalAvailableDiscount").bind(ref(TotalAvailableDiscount)).pict("@n-14.2");
  w.add(ControlKind::String, "?TotalSelected").bind(ref(TotalSelected)).pict("@n-14.2");
  for (auto [equate, column] : {std::pair{"?TotalOpenAmount", 12}, {"?TotalOpenRet", 13},
                                {"?TotalAvailableDiscount", 14}, {"?TotalSelected", 15}}) {
    w.control(equate).under_list = "?Browse:1";
    w.control(equate).under_column = column;
  }
  w.add(ControlKind::Check, "?ForceDiscount", "Take Discounts Regardless of Expiration Date")
      .bind(ref(ForceDiscount));
  w.add(ControlKind::Check, "?ColorCoding", "Color code by due date").bind(ref(ColorCoding));
  auto text = [&](const char* equate, const char* caption, Long colour = -1) {
    w.add(ControlKind::String, equate, caption).font_colour = colour;
  };
  text("?AllPrompt", "Browse Includes All Open Invoices");
  text("?LimitedPrompt", "Records Have Been Limited Using Change Limits Button");
  text("?PartialPrompt", "*Partially Paid");
  text("?OnHoldPrompt", "On Hold", PayRed);
  text("?OverduePrompt", "Overdue", PayGreen);
  text("?DueSoonPrompt", "Due Next 10 Days", PayBlue);
  w.add(ControlKind::Button, "?View", "&View Detail for Highlighted Invoice");
  w.add(ControlKind::Button, "?ViewIconLegendButton", "View Legend of Payment Icons");
  auto& hold = w.add(ControlKind::Button, "?PlacePaymentHold");
  hold.icon = "redlist.ico";
  hold.tip = "Place highlighted invoice on payment hold";
  auto& release = w.add(ControlKind::Button, "?RemovePaymentHold");
  release.icon = "grnlist.ico";
  release.tip = "Remove payment hold";
  w.add(ControlKind::Button, "?PrintChecks", "Print Checks/Post Hand Payments Now");
  w.add(ControlKind::Button, "?PrintListing", "Print Ready to Pay List").alert(Key::MouseRight);
  auto& training = w.add(ControlKind::Button, "?Training");
  training.icon = "video.ico";
  training.tip = "Play training video";
  w.add(ControlKind::Button, "?Close", "Close").hot_key(Key::F10);
  w.add(ControlKind::Button, "?Help", "Help");
  window = &w;
}

// The order matters: the controls must exist before the saved format, the legend and the search
// field touch them, and the list is loaded and sorted before the window opens. Code called before
// Open() therefore tests is_open() before it displays anything.
Level PaySelectWindow::Init() {
  if (const Level l = WindowController::Init(); l != Level::Benign) return l;
  ProcedureName = "APPaySelect";
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  s.Generic = GENERIC != 0;
  // May be called while the window is still closed, since the list is loaded before Open(); it
  // then does nothing.
  s.FirstPageLoaded = [this] {
    if (w.is_open()) w.display("?Browse:1");
  };
  build();
  RestorePosition = PRESERVEWINDOWLOCATIONS != 0;
  SavePosition = PRESERVEWINDOWLOCATIONS != 0;
  load_list_format();
  // Colour coding is on unless the setting is exactly "0", so a missing setting means on.
  // closing() writes the value back to the same place.
  ColorCoding = klv::rt::IniFile(SetupIni()).get("Brintacor Kelvora", "PaySelectColorCoding", "1") == "0" ? 0 : 1;
  s.ColorCoding = ColorCoding;
  show_legend();
  s.RemindedVendors.clear();
  w.control("?RecordCount").hidden = GLO::RecordCounts == 0;
  SearchType = "Record Number";
  show_search_field();
  ForceDiscount = PaySelectModule().ForceDiscount;
  reload();
  // Column 5 is the vendor's name. Column and direction are also stored in the selection, because
  // later reloads sort by them again.
  s.SortColumn = 5;
  s.SortDescending = false;
  SortPaySelectList(s, 5, false, true, 0);
  show_sort();
  Open();
  return Level::Benign;
}

// The list's format as this user left it, when window places are kept.
void PaySelectWindow::load_list_format() {
  auto& list = Browse();
  // Taken before the user's format replaces it, so the built-in format stays known. A stored
  // format equal to it is not applied again.
  DefaultFormat = list.format_text();
  if (!PRESERVEWINDOWLOCATIONS) {
    w.control("?ResetList").hidden = true;
    return;
  }
  LBFMT.clear();
  LBF.UserID = USERID;
  LBF.ListBox = "APPaySelect";
  if (LBFMT.get(LBFMT.KeyUserListBox) == 0 && clip(LBF.Format) != DefaultFormat) {
    list.set_format(clip(LBF.Format));
    // Headers are part of the format, and show_sort rewrites them, so the fifth column's header is
    // set back to its plain text whatever was stored.
    list.format.columns[4].header = "Name";
  }
}

void PaySelectWindow::save_list_format() {
  if (!PRESERVEWINDOWLOCATIONS) return;
  LBFMT.clear();
  LBF.UserID = USERID;
  LBF.ListBox = "APPaySelect";
  const bool found = LBFMT.get(LBFMT.KeyUserListBox) == 0;
  // Set after the lookup, because a row found there fills LBF and would overwrite the new format.
  // Whether one was found then decides between updating it and adding a new row.
  LBF.Format = Browse().format_text();
  if (found ? LBFMT.put() != 0 : LBFMT.add() != 0)
    klv::ui::message(LBFMT.error() + (found ? " Saving LBFmt" : " Inserting LBFmt"));
}

// ---- showing ---------------------------------------------------------------------------
void PaySelectWindow::show_legend() {
  w.control("?OverduePrompt").hidden = !ColorCoding;
  w.control("?DueSoonPrompt").hidden = !ColorCoding;
}

// Exactly one of the three entries is visible. Vendor name, invoice number and job ID share the
// text entry.
void PaySelectWindow::show_search_field() {
  const std::string t = clip(SearchType);
  w.control("?NumericSearchField").hidden = t != "Record Number";
  w.control("?AmountSearchField").hidden = t != "Open Amount";
  w.control("?StringSearchField").hidden = t == "Record Number" || t == "Open Amount";
}

// Copies the selection's totals into the members the controls are bound to; the screen changes
// only with the next display.
void PaySelectWindow::show_totals() {
  TotalSelected = s.TotalSelected;
  TotalOpenAmount = s.TotalOpenAmount;
  TotalOpenRet = s.TotalOpenRet;
  TotalAvailableDiscount = s.TotalAvailableDiscount;
  RecordCountDisplay = s.RecordCountDisplay;
}

void PaySelectWindow::show_sort() {
  auto& cols = Browse().format.columns;
  for (int c = 1; c <= static_cast<int>(cols.size()); ++c) {
    const std::string h = PaySelectHeader(s, c);
    // Column numbers start at 1, the vector at 0. An empty answer leaves the header as it is,
    // except for the job column, 11, which may be blanked.
    if (!h.empty() || c == 11) cols[static_cast<std::size_t>(c - 1)].header = h;
  }
  // Comes after the loop, which could otherwise write the open retention header back in the
  // generic setup.
  if (s.Generic && cols.size() >= 13) cols[12].header = "";
  Browse().selected = s.Current;
  show_totals();
  if (w.is_open()) w.display();
}

// The three prompts are set after the load, from the state of the selection it leaves. Sorting and
// displaying are left to the caller.
void PaySelectWindow::reload() {
  LoadPaySelectList(s);
  w.control("?LimitedPrompt").hidden = !s.LimitsSet;
  w.control("?AllPrompt").hidden = s.LimitsSet;
  w.control("?PartialPrompt").hidden = !s.PostedPaymentFound;
}

// `restore` is an invoice ID, not a row number, since the reload may move, add or drop rows.
void PaySelectWindow::reload_sorted(Long restore) {
  reload();
  SortPaySelectList(s, s.SortColumn, false, true, restore);
  show_sort();
}

// Also makes the list's highlighted row the selection's current one. Answers 0 when there is no
// such row.
Long PaySelectWindow::highlighted_id() {
  s.Current = Browse().selected;
  auto* r = s.Row();
  return r ? r->SQInvoiceID : 0;
}

void PaySelectWindow::after_refresh() {
  show_totals();
  w.display();
}

// After a command the focus goes back to the search field searched with last; Select and
// Deselect (`listFocus`, the Space key's toggle) leave it in the list, so that the arrows
// go on moving the highlight.
void PaySelectWindow::return_focus(bool moveDown, bool listFocus) {
  // With listFocus the remembered field is ignored, so one of the list branches applies.
  const char last = listFocus ? 0 : LastSearchField();
  if (last == 'A') w.select("?AmountSearchField");
  else if (last == 'N') w.select("?NumericSearchField");
  else if (last == 'S') w.select("?StringSearchField");
  else if (moveDown && MoveDownAfterSelect) {
    // Works once per request: the flag is dropped before the key is pressed. The list must have
    // the focus first, because the key goes to the focused control.
    MoveDownAfterSelect = false;
    w.select("?Browse:1");
    w.press_key(Key::Down);
  } else {
    w.select("?Browse:1");
  }
}

// ---- commands ---------------------------------------------------------------------------
PaySelectRow* PaySelectWindow::current_row() {
  // The list's highlight moves without the selection knowing, so it is copied over before a
  // command uses the row. The result is null when no row is highlighted.
  s.Current = Browse().selected;
  return s.Row();
}

// The variable brings an invoice ID with .12 as the sign that it should be selected. 4711.12 gives
// ID 4711 and a fraction of 12, so the invoice is highlighted and selected; 4711.00 is cleared and
// otherwise ignored.
void PaySelectWindow::open_on_invoice() {
  if (DECIMALVARIABLE.is_zero()) return;
  const double v = DECIMALVARIABLE.dec().to_double();
  const auto id = static_cast<Long>(std::floor(v));
  // Rounded, not cut off: in binary the fraction times 100 can come out just below 12.
  const bool pick = std::llround((v - static_cast<double>(id)) * 100) == 12;
  // Cleared whether or not it asks for a selection, so that the next opening does not act on it
  // again.
  DECIMALVARIABLE = 0;
  if (!pick) return;
  // An invoice that is not in the list, for instance because of the limits, is passed over without
  // a message. Posting the button's event sends the selection through the same handling as a
  // click.
  if (const long row = s.Find(id); row != 0) {
    highlight(row);
    w.post(Event::Accepted, "?PayInFullButton");
  }
}

void PaySelectWindow::closing() {
  int hand = 0;
  {
    // The count reads through the payments with the shared APIP buffer; the guard's block ends
    // before the messages, so the buffer is given back by then.
    const klv::abc::BufferGuard keep(APIP);
    APINVPMT.clear();
    // Counts every unposted payment with HandCheck 1 or 2, whoever entered it, not just those made
    // in this window.
    APIP.Posted = 0;
    if (APINVPMT.set(APINVPMT.KeyInvoicePosted) == 0)
      while (APINVPMT.next() == 0)
        if (APIP.Posted == 0 && (APIP.HandCheck == 1 || APIP.HandCheck == 2)) ++hand;
  }
  if (hand > 0 && GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
  if (hand == 1)
    klv::ui::message("You have selected an invoice for payment by HandCheck or Credit Card.|This process is not "
                     "complete until this payment is posted.  This can be|accomplished through the 'Print Checks / "
                     "Post Hand Payments' option|in the Accounts Payable menu.",
                     "HandCheck Reminder", MessageIcon::Exclamation);
  else if (hand > 1)
    klv::ui::message("You have selected invoices for payment by HandCheck or Credit Card.|This process is not "
                     "complete until these payments are posted.  This|can be accomplished through the 'Print Checks "
                     "/ Post Hand Payments'| option in the Accounts Payable menu.",
                     "HandCheck Reminder", MessageIcon::Exclamation);
  (void)klv::rt::IniFile(SetupIni()).put("Brintacor Kelvora", "PaySelectColorCoding", std::to_string(ColorCoding));
  save_list_format();
}

}  // namespace klvap::pay_select

namespace klvap {

using namespace pay_select;


// Selects the rows from first to last, or the whole list when either is 0, and replaces skipped
// and warned with the vendors' lines. With handPayment the caller must have set the method in the
// module beforehand; without it the hand payment fields are reset.
void PaySelectAll(PaySelection& s, long first, long last, std::vector<std::string>& skipped,
                  std::vector<std::string>& warned, bool handPayment) {
  s.MultiMode = 1;
  s.NoteJobs.clear();
  if (!handPayment) reset_hand_payment();
  // A block marked upwards, such as 12 to 5, is taken as 5 to 12.
  if (first > last) std::swap(first, last);
  std::vector<VendorLine> sk, wa;
  // Remembered as an ID before the run, which moves s.Current through the rows; the highlight then
  // returns to the same invoice after the sort.
  const Long restore = s.Row() ? s.Row()->SQInvoiceID : 0;
  RunLeft left;
  select_all_rows(s, first, last, handPayment, sk, wa, left);
  tell_run_left(left, "Select All", "Select All");
  skipped = texts(sk);
  warned = texts(wa);
  // Loaded again even if nothing was written, so that the rows carry the amounts and marks now
  // stored. With the old marks the next run would take this run's own writes for another
  // station's.
  LoadPaySelectList(s);
  SortPaySelectList(s, s.SortColumn, false, true, restore);
}

void PayDeselectAll(PaySelection& s) {
  const Long restore = s.Row() ? s.Row()->SQInvoiceID : 0;
  // Only the listed invoices' pending payments go: a payment of no invoice is left to
  // whoever wrote it.
  std::vector<RunInvoice> invoices;
  invoices.reserve(static_cast<std::size_t>(s.Rows.records()));
  // The method is 0 because deselecting does not use it. The marks are passed so that an invoice
  // changed since the list was loaded is left alone here too.
  for (long n = 1; n <= s.Rows.records(); ++n) invoices.push_back({n, s.Rows.at(n).SQInvoiceID, s.Rows.at(n).SQMark, 0});
  // There is nothing to reset between attempts, as the function gathers nothing itself, so the
  // restart is left empty.
  const RunLeft left = write_run(s, invoices, [&s](const RunInvoice&) { DeselectInvoiceForPayment(s); }, {});
  tell_run_left(left, "Deselect All", "Deselect All");
  LoadPaySelectList(s);
  SortPaySelectList(s, s.SortColumn, false, true, restore);
}

// Init sets GLOBALRESPONSE to 0 while the window starts; the value the caller sees is the one
// Run() returns at the end.
void APPaySelect() {
  PaySelectWindow win;
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
