// The controller's part of a posting the person asked for: what an invoice batch, invoice
// void or check void posting will post, read before it posts (batches and their count,
// invoices or checks, the total, the fiscal periods), for the one question asked before it
// and the word given after it.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVOID.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/value.hpp"
#include "siblings/klvmisc/EDITCURRENCY.hpp"
#include "siblings/klvmisc/posting_kinds.hpp"

namespace klvmisc::posting {

using namespace klvdata;

namespace {

// The amount is held in whole cents and given to the formatter with two decimals, so 567750 comes
// out as $5,677.50.
std::string Money(Cents cents) { return EDITCURRENCY(klv::rt::Value(klv::rt::Dec::from_parts(cents, 2)), "Amount", ""); }

std::string Plural(std::size_t n, const char* one, const char* many) { return CountOf(n, one, many); }

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

// The labels of the periods named, in the periods' order: "fiscal period 12/26" or
// "fiscal periods 11/26, 12/26".
std::string Periods(const std::map<long, std::string>& periods) {
  // The map keeps its keys in number order, so the labels come out in the order of the periods. A
  // period without a label is shown by its number, and an empty map gives "no fiscal period".
  std::vector<std::string> labels;
  for (const auto& [number, label] : periods) labels.push_back(label.empty() ? std::to_string(number) : label);
  if (labels.empty()) return "no fiscal period";
  return (labels.size() == 1 ? "fiscal period " : "fiscal periods ") + Joined(labels);
}

// The fiscal periods, read once.
struct PeriodTable {
  struct Row {
    long number = 0;
    std::string label;
    klv::rt::Long start = 0, end = 0;
    bool open = false;
  };
  std::vector<Row> rows;
  // The loop overwrites the shared GLF buffer, which is why a guard is placed on it first. When
  // the file cannot be positioned the table stays empty, and both lookups then answer null instead
  // of raising an error.
  PeriodTable() {
    const klv::abc::BufferGuard keep(GLF);
    GLFISCAL.clear();
    if (GLFISCAL.set(GLFISCAL.KeyFiscalPeriodUp) == 0)
      while (GLFISCAL.next() == 0)
        rows.push_back({GLF.FiscalPeriod, GLF.Label.clipped(), GLF.StartDate, GLF.EndDate,
                        klv::rt::upper(GLF.Status.clipped()) == "O"});
  }
  // Both end dates belong to the period, and where two periods overlap the first in key order
  // wins. The pointer leads into `rows`, so it is good only while the table lives and is not
  // changed.
  const Row* of_date(klv::rt::Long date) const {
    for (const Row& r : rows)
      if (r.start <= date && date <= r.end) return &r;
    return nullptr;
  }
  const Row* numbered(long number) const {
    for (const Row& r : rows)
      if (r.number == number) return &r;
    return nullptr;
  }
};

// What the ids mean depends on the caller: InvoiceBatches takes them as batch numbers,
// InvoiceVoids as invoice ids. Queue positions start at 1, and duplicates are kept.
std::vector<long> TaggedIds() {
  std::vector<long> ids;
  for (long i = 1; i <= TAGQUE.records(); ++i) {
    TAGQUE.get(i);
    ids.push_back(TAGQUE.buf.TAGID);
  }
  return ids;
}

// The voids' own periods, and the current one where an own period is not open.
struct VoidPeriods {
  // Only a reference, so the table must outlive this object; the callers declare the table first.
  const PeriodTable& table;
  std::map<long, std::string> into;
  bool closed = false;
  // A period that is not open, or not in the table, only sets `closed`. The caller must then add
  // the current period itself, since it is not known here.
  void add(long own) {
    const PeriodTable::Row* r = table.numbered(own);
    if (r && r->open) {
      into[r->number] = r->label;
      return;
    }
    closed = true;
  }
};

// The figures of invoice batches as the question and the completion box name them:
// "invoice batch 27:|1 invoice, total $5,677.50|into fiscal period 12/26".
struct BatchesText {
  std::string named, figures, periods;
};
// Adds the batches up into one set of texts. Batch 27 with 1 invoice of 567750 cents and batch 28
// with 2 invoices of 10000 cents give "2 invoice batches (27, 28)" and "3 invoices, total
// $5,777.50".
BatchesText BatchesTold(const std::vector<Figures>& batches, const std::map<long, std::string>& periods) {
  std::vector<std::string> names;
  std::size_t invoices = 0;
  Cents total = 0;
  for (const Figures& f : batches) {
    names.push_back(std::to_string(f.batch));
    invoices += f.count;
    total += f.total;
  }
  return {Plural(batches.size(), "invoice batch", "invoice batches") + " (" + Joined(names) + ")",
          Plural(invoices, "invoice", "invoices") + ", total " + Money(total), "into " + Periods(periods) + "."};
}

std::string Named(const std::vector<Figures>& batches) {
  std::vector<std::string> names;
  for (const Figures& f : batches) names.push_back(std::to_string(f.batch));
  return (batches.size() == 1 ? "invoice batch " : "invoice batches ") + Joined(names);
}

Outline InvoiceBatches() {
  const PeriodTable table;
  std::vector<long> batches = TaggedIds();
  // std::unique drops only neighbouring equals, so the sort has to come first. Without the two
  // steps a batch tagged twice would be counted twice in the total.
  std::sort(batches.begin(), batches.end());
  batches.erase(std::unique(batches.begin(), batches.end()), batches.end());
  std::vector<Figures> shown;
  std::map<long, std::string> periods;
  const klv::abc::BufferGuard keep(APIB);
  for (const long batch : batches) {
    // The entry is made before the batch is read, so a batch without invoices is still named, with
    // a count and total of zero.
    Figures& f = shown.emplace_back(Figures{batch, 0, 0, {}});
    const std::string batch_no = std::to_string(batch);
    APINVB.clear();
    APIB.BatchNo = batch_no;
    if (APINVB.set(APINVB.KeyBatchNo, APINVB.KeyBatchNo) != 0) continue;
    // The scan runs in batch number order from the first record of the batch, so the first record
    // of another batch ends it.
    while (APINVB.next() == 0 && APIB.BatchNo.clipped() == batch_no) {
      ++f.count;
      f.total += APIB.ApprovedAmount.units();
      // An invoice dated outside all periods still counts in the figures but names no period.
      // Whether the period is open plays no part here.
      if (const PeriodTable::Row* r = table.of_date(APIB.InvoiceDate)) periods[r->number] = r->label;
    }
  }
  const BatchesText told = BatchesTold(shown, periods);
  Outline o;
  o.title = "Post Invoice Batches";
  o.question = "Post " + told.named + "?|" + told.figures + "|" + told.periods;
  o.done = "Posted " + Named(shown) + ":|" + told.figures + "|" + told.periods;
  // The move comes last because it empties `shown`, which the completion text above still reads.
  o.shown = std::move(shown);
  return o;
}

Outline InvoiceVoids(const Period& current) {
  const PeriodTable table;
  VoidPeriods periods{table, {}, false};
  std::vector<std::string> numbers;
  Cents total = 0;
  const klv::abc::BufferGuard keep(API);
  for (const long id : TaggedIds()) {
    APINV.clear();
    API.InvoiceID = static_cast<klv::rt::Long>(id);
    // An id no longer on file is left out of the count and total here; PostInvoiceVoids refuses it
    // when it comes to post.
    if (APINV.get(APINV.KeyInvoiceID) != 0) continue;
    numbers.push_back(API.InvoiceNo.clipped());
    total += API.ApprovedAmount.units();
    periods.add(API.FPPosted);
  }
  Outline o;
  o.title = "Post Invoice Voids";
  // Voids have no batch, so one entry with batch 0 carries all of them. VoidsAsShown later
  // compares it with what the posting reads, so both sides must gather the numbers in the same
  // order.
  o.shown = {Figures{0, numbers.size(), total, numbers}};
  const std::string figures = Plural(numbers.size(), "invoice", "invoices") + " (" + Joined(numbers) + "), total " + Money(total);
  // The map takes the current period once, even when some voids already belong to it.
  if (periods.closed) periods.into[current.number] = current.label;
  o.closed_periods = periods.closed;
  o.question = "Void " + figures + "?|Reversals into " + Periods(periods.into) + ".";
  o.done = "Voided " + figures + ".|Reversals in " + Periods(periods.into) + ".";
  return o;
}

Outline CheckVoids(const Period& current) {
  const PeriodTable table;
  VoidPeriods periods{table, {}, false};
  std::vector<std::string> numbers;
  Cents total = 0;
  const klv::abc::BufferGuard keep(APVD);
  const klv::abc::BufferGuard keep_ledger(GLT);
  APVOID.clear();
  APVD.Posted = 0;
  if (APVOID.set(APVOID.KeyPosted, APVOID.KeyPosted) == 0) {
    // The key is on Posted, so the voids still to post lie together and the first posted one ends
    // the scan.
    while (APVOID.next() == 0 && APVD.Posted == 0) {
      numbers.push_back(APVD.CheckNumber.clipped());
      total += APVD.NetAmount.units();
      long own = APVD.FiscalPeriod;
      // A void without a period of its own takes that of its ledger row, as PostCheckVoids does.
      // The void is copied out before the lookup and put back after it, so that the scan goes on
      // from its own record.
      if (own == 0) {
        const APVOID_Record v = APVD;
        GLTRANS.clear();
        GLT.RecordID = v.GLTID;
        if (GLTRANS.get(GLTRANS.KeyRecordID) == 0) own = GLT.FiscalPeriod;
        APVD = v;
      }
      periods.add(own);
    }
  }
  Outline o;
  o.title = "Post Check Voids";
  o.shown = {Figures{0, numbers.size(), total, numbers}};
  const std::string figures = Plural(numbers.size(), "check", "checks") + " (" + Joined(numbers) + "), total " + Money(total);
  if (periods.closed) periods.into[current.number] = current.label;
  o.closed_periods = periods.closed;
  o.question = "Void " + figures + "?|Reversals into " + Periods(periods.into) + ", dated today.";
  o.done = "Voided " + figures + ".|Reversals in " + Periods(periods.into) + ".";
  return o;
}

}  // namespace

// Only exactly 1 takes the singular, so zero reads as the plural.
std::string CountOf(std::size_t n, const char* one, const char* many) {
  return klv::rt::format_text(klv::rt::Value(static_cast<klv::rt::Long>(n)), "@n13") + " " + (n == 1 ? one : many);
}

namespace {

// What this thread's posting was asked to write, and what it wrote of invoice batches.
thread_local std::optional<std::vector<Figures>> t_shown;
// ReadAsShown adds one entry for each batch that passes its check, and InvoiceBatchesPosted builds
// the completion text from them.
thread_local std::vector<Figures> t_written;
thread_local std::map<long, std::string> t_written_periods;

// "1 invoice, total $5,677.50", or with the numbers: "1 check (1001), total $250.00".
std::string Told(const Figures& f, const char* one, const char* many) {
  return Plural(f.count, one, many) + (f.numbers.empty() ? "" : " (" + Joined(f.numbers) + ")") + ", total " +
         Money(f.total);
}

}  // namespace

// Has to run before each posting on the thread, since the lists of what was written otherwise
// carry over from the one before. An empty optional switches the comparison with the question off.
void ExpectAsShown(std::optional<std::vector<Figures>> shown) {
  t_shown = std::move(shown);
  t_written.clear();
  t_written_periods.clear();
}

std::size_t ShownCount() {
  std::size_t n = 0;
  if (t_shown)
    for (const Figures& f : *t_shown) n += f.count;
  return n;
}

// A batch that was not in the question is compared with zero invoices and a zero total, so it is
// refused as soon as it holds anything. With 1 invoice shown and 2 read now, the exception leaves
// the batch out of the written list.
void ReadAsShown(const Figures& read, const std::vector<klv::rt::Long>& dates) {
  if (t_shown) {
    Figures shown{read.batch, 0, 0, {}};
    for (const Figures& f : *t_shown)
      if (f.batch == read.batch) shown = f;
    if (shown.count != read.count || shown.total != read.total) {
      const std::string batch = std::to_string(read.batch);
      throw Refused("Batch " + batch + " changed at another station since you were asked: you were asked to post " +
                    Told(shown, "invoice", "invoices") + ", and batch " + batch + " now holds " +
                    Told(read, "invoice", "invoices") + ". Nothing was posted.|Post again to post the batch as it is now.");
    }
  }
  t_written.push_back(read);
  const PeriodTable table;
  for (const klv::rt::Long date : dates)
    if (const PeriodTable::Row* r = table.of_date(date)) t_written_periods[r->number] = r->label;
}

void VoidsAsShown(const Figures& read, bool checks) {
  // Only the first entry is compared because the outlines of voids hold just one. Without an entry
  // there is nothing to hold the posting to.
  if (!t_shown || t_shown->empty() || t_shown->front() == read) return;
  const char* one = checks ? "check" : "invoice";
  const char* many = checks ? "checks" : "invoices";
  throw Refused(std::string(checks ? "The check voids" : "The invoices to void") +
                " changed at another station since you were asked: you were asked to void " +
                Told(t_shown->front(), one, many) + ", and there are now " + Told(read, one, many) +
                ". Nothing was posted.|Post again to void them as they are now.");
}

std::string InvoiceBatchesPosted() {
  if (t_written.empty()) return "";
  const BatchesText told = BatchesTold(t_written, t_written_periods);
  return "Posted " + Named(t_written) + ":|" + told.figures + "|" + told.periods;
}

// The first SYSTEMS record decides; where it is missing or holds 0, the global value is used, and
// where that is 0 too, the period of today's date. The result can still be a period that was not
// found, so callers test `found`.
Period CurrentFiscalPeriod() {
  const klv::abc::BufferGuard keep(SYS);
  SYSTEMS.clear();
  long number = 0;
  if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0) number = SYS.CurrentFiscalPeriod;
  if (number == 0) number = CURRENTFISCALPERIOD;
  return number != 0 ? PeriodNumbered(number) : PeriodOf(klv::rt::today());
}

// An empty answer means there is no question to ask, either because the type has none or because
// the posting will refuse anyway.
std::optional<Outline> OutlinePosting(long type) {
  switch (type) {
    case 9:
      return InvoiceBatches();
    case 10:
    case 14: {
      // ReversalPeriods takes its fallback from the same function, so the period named in the
      // question is found in the same way as the one posted into.
      const Period current = CurrentFiscalPeriod();
      Outline o = type == 14 ? InvoiceVoids(current) : CheckVoids(current);
      // With the current period closed too, the posting refuses by itself: nothing to ask.
      if (o.closed_periods && (!current.found || !current.open)) return std::nullopt;
      if (o.closed_periods) {
        o.question += "||At least one of these voids belongs to a fiscal period that is not open: its reversal goes "
                      "into the current fiscal period " + current.label + ", dated today.";
      }
      return o;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace klvmisc::posting
