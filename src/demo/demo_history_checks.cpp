// The demo history's check runs: each month's run paying last month's invoices (one
// check or voucher per vendor, a joint check now and then, a supplier paid by hand or by
// card), the check history rows as the check printer leaves them, the run's lien waivers,
// and in the current month a check void and an invoice void.
#include "demo/demo_history_parts.hpp"

namespace klvap::demo_history {

// A check run on `date` paying each invoice in full (what is due: approved - retention),
// one check per vendor; the first subcontract payment of every sixth month goes out as a
// joint check with a supplier as co-payee.
void History::check_run(const Period& p, Date date, const std::vector<Payable>& invoices, int m) {
  must(klv::db::logout_all(10), "Opening the check run");
  run_first_check_ = last_checks_.size();
  std::map<klv::rt::ULong, std::pair<std::string, int>> check_of;  // number, hand (1) or card (2)
  std::vector<Stub> stubs;
  std::map<std::pair<std::string, std::string>, Waiver> waivers;  // by check and job
  bool joint = m % 6 == 0;
  // One supplier of some runs is paid by hand: a check written from the book, or the
  // company card.
  int hand = m % 5 == 3 ? 1 : m % 5 == 4 ? 2 : 0;
  for (const Payable& inv : invoices) {
    auto it = check_of.find(inv.vendor);
    if (it == check_of.end()) {
      const bool voucher = eft_.count(inv.vendor) != 0;
      if (hand && !voucher && !inv.subcontract) {
        it = check_of.emplace(inv.vendor, std::make_pair(hand == 1 ? std::to_string(next_check_++) : "Card", hand)).first;
        ++sum_.hand_payments;
        hand = 0;
      } else {
        it = check_of.emplace(inv.vendor, std::make_pair(voucher ? "EFT" + std::to_string(next_voucher_++)
                                                                 : std::to_string(next_check_++), 0)).first;
        if (voucher) {
          ++vouchers_;
        } else {
          ++sum_.checks;
          last_checks_.push_back({inv.vendor, it->second.first});
        }
        stubs.push_back({inv.vendor, it->second.first, {}});
      }
    }
    const std::string number = it->second.first;
    const int kind = it->second.second;
    APINV.clear();
    API.InvoiceID = static_cast<klv::rt::Long>(inv.id);
    must(APINV.get(APINV.KeyInvoiceID), "Reading APInv");
    const Cents due = API.ApprovedAmount.units() - API.Retention.units() - API.Payments.units() - API.DiscountTaken.units();
    if (due <= 0) continue;
    for (Stub& st : stubs)
      if (st.vendor == inv.vendor)
        st.lines.push_back({API.InvoiceNo.clipped(), API.InvoiceDate, API.Description.clipped(),
                            API.ApprovedAmount.units(), API.Retention.units(), due, inv.subcontract});
    API.PendingPayments.set_units(API.PendingPayments.units() + due);
    must(APINV.put(), "Saving APInv");
    APINVPMT.clear();
    APIP.VendorID = static_cast<klv::rt::Long>(inv.vendor);
    APIP.InvoiceID = static_cast<klv::rt::Long>(inv.id);
    APIP.PaidDate = date;
    APIP.Posted = 2;
    APIP.CheckNo = number;
    APIP.HandCheck = static_cast<klv::rt::Byte>(kind);
    APIP.CheckingAccount = kind == 2 ? kCard : kChecking;
    APIP.AmountPaid.set_units(due);
    APIP.JobID = API.JobID;
    if (joint && inv.subcontract) {
      APIP.CoPayee = static_cast<klv::rt::Long>(suppliers_.front().id);
      joint = false;
    }
    // A lien waiver for the check's amount on each job, for vendors who sign them.
    if (!API.JobID.clipped().empty() && waiver_vendors_.count(inv.vendor)) {
      Waiver& w = waivers[{number, API.JobID.clipped()}];
      w.vendor = inv.vendor;
      w.amount += due;
      w.cutoff = std::max<Date>(w.cutoff, API.InvoiceDate);
      if (w.cost_code.empty()) w.cost_code = API.CostCode.clipped();
      if (APIP.CoPayee != 0) w.copayee = names_[static_cast<klv::rt::ULong>(APIP.CoPayee)];
    }
    must(APINVPMT.add(), "Adding APInvPmt");
    const klv::rt::Long payment = APIP.RecordID;
    ++sum_.payments;
    // Its shares on the lines, in proportion to their amounts, the last line the rest.
    std::vector<std::pair<klv::rt::Long, Cents>> lines;
    APDETAIL.clear();
    APD.InvoiceID = static_cast<klv::rt::Long>(inv.id);
    if (APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) == 0)
      while (APDETAIL.next() == 0 && APD.InvoiceID == static_cast<klv::rt::Long>(inv.id))
        lines.emplace_back(static_cast<klv::rt::Long>(APD.DetailID), APD.TotalAmount.units());
    Cents whole = 0, given = 0;
    for (const auto& l : lines) whole += l.second;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const Cents share = k + 1 == lines.size() ? due - given : (whole ? due * lines[k].second / whole : 0);
      given += share;
      APDETAIL.clear();
      APD.DetailID = static_cast<decltype(APD.DetailID)>(lines[k].first);
      must(APDETAIL.get(APDETAIL.KeyDetailID), "Reading APDetail");
      APD.PendingPayments.set_units(APD.PendingPayments.units() + share);
      must(APDETAIL.put(), "Saving APDetail");
      APDETPMT.clear();
      APDP.APIPID = payment;
      APDP.DetailID = static_cast<decltype(APDP.DetailID)>(lines[k].first);
      APDP.CheckNo = number;
      APDP.Posted = 2;
      APDP.AmountPaid.set_units(share);
      must(APDETPMT.add(), "Adding APDetPmt");
    }
  }
  for (const Stub& st : stubs) history(st, date);
  GLOBALDATE = date;
  SELECTEDFISCALPERIOD = p.number;
  DECIMALVARIABLE = 0;
  POSTTYPE = 6;
  klvmisc::PostUnasked();
  if (klv::db::in_transaction()) klv::db::rollback();
  if (POSTTYPE != 99) fail("the check run of " + std::to_string(klv::rt::month(p.start)) + "/" +
                           std::to_string(klv::rt::year(p.start)) + " was not posted");
  POSTTYPE = 0;
  ++sum_.check_runs;
  // The run's lien waivers: the previous run's are no longer the current ones.
  transaction("Writing lien waivers", [&] {
    std::vector<klv::rt::ULong> current;
    APLIEN.clear();
    APLW.CurrentRun = 1;
    if (APLIEN.set(APLIEN.KeyCurrentRun, APLIEN.KeyCurrentRun) == 0)
      while (APLIEN.next() == 0 && APLW.CurrentRun == 1) current.push_back(APLW.RecordID);
    for (const klv::rt::ULong id : current) {
      APLIEN.clear();
      APLW.RecordID = id;
      must(APLIEN.get(APLIEN.KeyRecordID), "Reading APLien");
      APLW.CurrentRun = 0;
      must(APLIEN.put(), "Saving APLien");
    }
    for (const auto& [key, w] : waivers) {
      APLIEN.clear();
      APLW.VendorID = w.vendor;
      APLW.CheckNumber = key.first;
      APLW.Amount.set_units(w.amount);
      APLW.CheckDate = date;
      APLW.CutoffDate = w.cutoff;
      APLW.JobID = key.second;
      APLW.CostCode = w.cost_code;
      APLW.CurrentRun = 1;
      APLW.CoPayee = w.copayee;
      must(APLIEN.add(), "Adding APLien");
      ++sum_.lien_waivers;
    }
  });
}

// The check history row of one check or voucher, as the check printer leaves it: the
// bank block, the payee, the amount, and a stub line per invoice (17 at most).
void History::history(const Stub& st, Date date) {
  APVENDOR.clear();
  APV.VendorID = st.vendor;
  must(APVENDOR.get(APVENDOR.KeyVendorID), "Reading APVendor");
  APCHIST.clear();
  APCH.CheckNumber = st.number;
  APCH.LongCheckNumber = st.number.size() >= 6 ? st.number : std::string(6 - st.number.size(), '0') + st.number;
  APCH.CheckDate = date;
  APCH.BankLine1 = bank_name_;
  APCH.ABARouting = routing_;
  APCH.BankAccount = bank_account_;
  APCH.VendorNumber = st.vendor;
  APCH.VendorName = APV.VendorName.clipped();
  APCH.VendorPrintName = APV.VendorName.clipped();
  APCH.Address1 = APV.VendorName.clipped();
  APCH.Address2 = APV.Address.clipped();
  APCH.Address3 = APV.City.clipped() + ", " + APV.State.clipped() + " " + APV.Zip.clipped();
  Cents gross = 0, retained = 0, net = 0;
  bool subcontract = false;
  klv::rt::Text<30>* invoices[] = {&APCH.Invoice1, &APCH.Invoice2, &APCH.Invoice3, &APCH.Invoice4, &APCH.Invoice5,
                                   &APCH.Invoice6, &APCH.Invoice7, &APCH.Invoice8, &APCH.Invoice9, &APCH.Invoice10,
                                   &APCH.Invoice11, &APCH.Invoice12, &APCH.Invoice13, &APCH.Invoice14,
                                   &APCH.Invoice15, &APCH.Invoice16, &APCH.Invoice17};
  klv::rt::Long* dates[] = {&APCH.Date1, &APCH.Date2, &APCH.Date3, &APCH.Date4, &APCH.Date5, &APCH.Date6,
                            &APCH.Date7, &APCH.Date8, &APCH.Date9, &APCH.Date10, &APCH.Date11, &APCH.Date12,
                            &APCH.Date13, &APCH.Date14, &APCH.Date15, &APCH.Date16, &APCH.Date17};
  decltype(APCH.Gross1)* grosses[] = {&APCH.Gross1, &APCH.Gross2, &APCH.Gross3, &APCH.Gross4, &APCH.Gross5,
                                      &APCH.Gross6, &APCH.Gross7, &APCH.Gross8, &APCH.Gross9, &APCH.Gross10,
                                      &APCH.Gross11, &APCH.Gross12, &APCH.Gross13, &APCH.Gross14,
                                      &APCH.Gross15, &APCH.Gross16, &APCH.Gross17};
  decltype(APCH.Retained1)* helds[] = {&APCH.Retained1, &APCH.Retained2, &APCH.Retained3, &APCH.Retained4,
                                       &APCH.Retained5, &APCH.Retained6, &APCH.Retained7, &APCH.Retained8,
                                       &APCH.Retained9, &APCH.Retained10, &APCH.Retained11, &APCH.Retained12,
                                       &APCH.Retained13, &APCH.Retained14, &APCH.Retained15, &APCH.Retained16,
                                       &APCH.Retained17};
  decltype(APCH.NetAmount1)* nets[] = {&APCH.NetAmount1, &APCH.NetAmount2, &APCH.NetAmount3, &APCH.NetAmount4,
                                       &APCH.NetAmount5, &APCH.NetAmount6, &APCH.NetAmount7, &APCH.NetAmount8,
                                       &APCH.NetAmount9, &APCH.NetAmount10, &APCH.NetAmount11, &APCH.NetAmount12,
                                       &APCH.NetAmount13, &APCH.NetAmount14, &APCH.NetAmount15, &APCH.NetAmount16,
                                       &APCH.NetAmount17};
  for (std::size_t k = 0; k < st.lines.size(); ++k) {
    const StubLine& l = st.lines[k];
    gross += l.gross;
    retained += l.retained;
    net += l.net;
    subcontract = subcontract || l.subcontract;
    if (k >= 17) continue;
    *invoices[k] = l.invoice;
    *dates[k] = l.date;
    grosses[k]->set_units(l.gross);
    helds[k]->set_units(l.retained);
    nets[k]->set_units(l.net);
  }
  APCH.Type = subcontract ? "S" : "T";
  APCH.TotalGross.set_units(gross);
  APCH.TotalRetained.set_units(retained);
  APCH.TotalNetAmount.set_units(net);
  const klv::rt::Dec amount = klv::rt::Dec::from_parts(net, 2);
  APCH.AmountInWords = st.number.rfind("EFT", 0) == 0 ? "*** Non-Negotiable Electronic Funds Transfer Voucher For:"
                                                      : DollarAmountInWords(amount, 1);
  must(APCHIST.add(), "Adding APCHist");
}

// In the current month: the last check of this month's run is voided (lost in the mail,
// its invoices open again) and one of this month's supplier invoices is voided.
namespace {

// A printed check's payment rows, the newest first: the run's rows of one check stand
// together, so the search stops at the first row of another check after them.
struct PaymentsOfCheck {
  bool found = false;
  klv::rt::ULong row = 0, first = 0;
  Cents cash = 0;
  Date date = 0;
};

PaymentsOfCheck FindPaymentsOfCheck(const std::string& number) {
  PaymentsOfCheck c;
  APINVPMT.clear();
  must(APINVPMT.set(APINVPMT.KeyRecordID), "Reading APInvPmt");
  while (APINVPMT.previous() == 0) {
    if (APIP.CheckNo.clipped() != number || APIP.CheckingAccount.clipped() != kChecking) {
      if (c.found) break;
      continue;
    }
    c.found = true;
    c.row = static_cast<klv::rt::ULong>(APIP.GLTID);
    c.cash += APIP.AmountPaid.units() + APIP.RetentionPaid.units();
    c.date = APIP.PaidDate;
    c.first = static_cast<klv::rt::ULong>(APIP.RecordID);
  }
  return c;
}

// The check's void record (method 'R': its invoices open again once it is posted).
void AddVoidOfCheck(klv::rt::ULong vendor, const std::string& number, const PaymentsOfCheck& c,
                    const Period& p, const char* reason) {
  APVOID.clear();
  APVD.VendorID = vendor;
  APVD.CheckNumber = number;
  APVD.CheckDate = c.date;
  APVD.NetAmount.set_units(c.cash);
  APVD.VoidMethod = "R";
  APVD.FiscalPeriod = p.number;
  APVD.CheckingAccount = kChecking;
  APVD.VoidReason = reason;
  APVD.APIPID = c.first;
  APVD.GLTID = c.row;
  must(APVOID.add(), "Adding APVoid");
}

}  // namespace

void History::voids(const Period& p, const std::vector<Payable>& posted) {
  if (!last_checks_.empty()) {
    const auto [vendor, number] = last_checks_.back();
    // Its payments are the run's last rows.
    const PaymentsOfCheck c = FindPaymentsOfCheck(number);
    if (c.found && c.date >= p.start) {
      AddVoidOfCheck(vendor, number, c, p, "Lost in the mail");
      DECIMALVARIABLE = 0;
      POSTTYPE = 10;
      klvmisc::PostUnasked();
      if (POSTTYPE != 99) fail("the check void was not posted");
      POSTTYPE = 0;
      ++sum_.check_voids;
    }
  }
  // A void recorded and not posted yet: the run's first printed check, method 'R'.
  for (std::size_t k = run_first_check_; k + 1 < last_checks_.size(); ++k) {
    const auto [vendor, number] = last_checks_[k];
    const PaymentsOfCheck c = FindPaymentsOfCheck(number);
    if (c.date < p.start || c.row == 0) continue;
    AddVoidOfCheck(vendor, number, c, p, "Wrong amount, to reissue");
    ++sum_.unposted_voids;
    break;
  }
  for (const Payable& inv : posted)
    if (!inv.subcontract) {
      TAGQUE.free();
      ToggleTag(TAGQUE, static_cast<klv::rt::Long>(inv.id));
      GLTRANSDESC = "Entered twice";
      DECIMALVARIABLE = 0;
      POSTTYPE = 14;
      klvmisc::PostUnasked();
      if (POSTTYPE != 99) fail("the invoice void was not posted");
      POSTTYPE = 0;
      ++sum_.invoice_voids;
      break;
    }
}

}  // namespace klvap::demo_history
