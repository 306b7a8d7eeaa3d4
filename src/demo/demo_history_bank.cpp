// The demo history's bank: the checking accounts' opening balances (a general journal
// entry from retained earnings), and the bank statements reconciled month by month,
// clearing the older checks and vouchers.
#include "demo/demo_history_parts.hpp"

namespace klvap::demo_history {

// Each checking account starts the history with money in it: a general journal entry on
// the first day of the first period, from retained earnings. The operating account holds
// enough for the history's checks.
void History::opening_balances(const Period& p) {
  std::vector<std::string> banks;
  GLMASTER.clear();
  must(GLMASTER.set(GLMASTER.KeyAccount), "Reading GLMaster");
  while (GLMASTER.next() == 0)
    if (GLM.AccountType.clipped() == "B") banks.push_back(GLM.Account.clipped());
  if (banks.empty()) return;
  transaction("Writing opening balances", [&] {
    klvmisc::posting::Period period = klvmisc::posting::PeriodNumbered(p.number);
    klvmisc::posting::Journal journal("G/J");
    Cents total = 0;
    for (const std::string& bank : banks) {
      const Cents amount = bank == kChecking ? 25000000 * per_month_ : 4000000;
      klvmisc::posting::Row row;
      row.account = bank;
      row.side = 'D';
      row.amount = amount;
      row.description = "Opening balance";
      row.date = p.start;
      row.period = period;
      journal.post(row);
      total += amount;
      ++sum_.opening_balances;
    }
    klvmisc::posting::Row equity;
    equity.account = kEquity;
    equity.side = 'C';
    equity.amount = total;
    equity.description = "Opening balances of the bank accounts";
    equity.date = p.start;
    equity.period = period;
    journal.post(equity);
    journal.finish();
  });
}

// The bank statements came back for every month but the last: the checks and vouchers
// written on the operating account more than 45 days ago are cleared, month by month, each
// month one reconciliation dated at the end of the month after. A voided check and its
// reversal stay outstanding.
void History::clear_older_checks() {
  const Date cutoff = as_of_ - 45;
  std::map<std::pair<long, long>, std::vector<klv::rt::ULong>> by_month;
  GLTRANS.clear();
  GLT.AccountNumber = kChecking;
  must(GLTRANS.set(GLTRANS.KeyAccountNumber, GLTRANS.KeyAccountNumber), "Reading GLTrans");
  while (GLTRANS.next() == 0 && GLT.AccountNumber.clipped() == kChecking) {
    if (GLT.JournalCode.clipped() != "A/P" || GLT.DebitCredit.clipped() != "C" || GLT.CheckNo.clipped().empty() ||
        GLT.VoidReference != 0 || GLT.TransDate >= cutoff)
      continue;
    by_month[{klv::rt::year(GLT.TransDate), klv::rt::month(GLT.TransDate)}].push_back(GLT.RecordID);
  }
  if (by_month.empty()) return;
  transaction("Clearing checks", [&] {
    for (const auto& [month, rows] : by_month) {
      long y = month.first, m = month.second + 1;
      if (m > 12) {
        m = 1;
        ++y;
      }
      GLREC.clear();
      GLR.ReconcileDate = klv::rt::date(m, klv::rt::days_in_month(m, y), y);
      must(GLREC.add(), "Adding GLRec");
      const auto reconciliation = GLR.RecordID;
      ++sum_.reconciliations;
      for (const klv::rt::ULong id : rows) {
        GLTRANS.clear();
        GLT.RecordID = id;
        must(GLTRANS.get(GLTRANS.KeyRecordID), "Reading GLTrans");
        GLT.ClearedFlag = "C";
        GLT.ClearedStatus = "C";
        must(GLTRANS.put(), "Saving GLTrans");
        GLRECTRN.clear();
        GLRT.GLTransID = static_cast<decltype(GLRT.GLTransID)>(id);
        GLRT.ReconcileID = reconciliation;
        must(GLRECTRN.add(), "Adding GLRecTrn");
        ++sum_.cleared_checks;
      }
    }
  });
}

}  // namespace klvap::demo_history
