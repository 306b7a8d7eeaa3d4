// The demo generator's vendors and jobs written once every invoice is made: a vendor with
// its balance, paid amounts, insurance, contacts and notes; a job with its budget lines'
// cost to date and committed cost.
#include "klvdata/demo/demo_generator.hpp"

namespace klvdata::demo::generator {

// ---- vendors with their totals, insurance and contacts
void Generator::write_vendors() {
  Writer w({&APVENDOR, &EXPIRE, &CONTACT, &APHIST, &ARSHIPTO, &NOTES, &PHONE});
  std::uint32_t history_id = 0, remit_id = 0, phone_id = 0;
  std::int32_t note_id = 0;
  // The second active subcontractor prefers subcontract invoices (the particular cases'
  // S2: its pollution liability certificate runs out soon).
  std::uint32_t prefers_subcontract = 0;
  for (int seen = 0; const Vendor& v : vendors_)
    if (v.active && v.type == 'S' && ++seen == 2) {
      prefers_subcontract = v.id;
      break;
    }
  for (Vendor& v : vendors_) {
    const Place& pl = rng_.pick(places_);
    APVENDOR.clear();
    APV.VendorID = v.id;
    APV.VendorName = v.name;
    APV.ExternalID = "V" + fmt_int(v.id, 6);
    APV.Address = std::to_string(rng_.between(100, 19999)) + " " + rng_.pick(kStreets);
    if (rng_.chance(20)) APV.Address2 = "Suite " + std::to_string(rng_.between(100, 400));
    APV.City = pl.city;
    APV.State = pl.state;
    APV.Zip = pl.zip;
    APV.Country = canada_ ? "Canada" : "USA";
    APV.Phone = "(503) 555-" + fmt_int(rng_.between(0, 9999), 4);
    std::string first = rng_.pick(kFirstNames), last = rng_.pick(kLastNames);
    APV.Contact = first + " " + last;
    APV.Email = "ap@vendor" + std::to_string(v.id) + ".example.com";
    APV.Type = std::string(1, v.type);
    APV.Category = kTrades[static_cast<std::size_t>(v.trade)].name;
    APV.Active = v.active ? 1 : 0;
    APV.DueTerms = v.due_days == 45 ? "Net 45" : "Net 30";
    APV.DueType = "N";
    APV.DueDays = static_cast<klv::rt::Byte>(v.due_days);
    if (v.discount_rate) {
      APV.DiscountTerms = v.discount_rate == 200 ? "2% 10" : "1% 10";
      APV.DiscountType = "N";
      APV.DiscountDays = static_cast<klv::rt::Byte>(v.discount_days);
      APV.DiscountRate.set_units(v.discount_rate);
    }
    APV.DefaultAccount = v.type == 'S' ? "5200" : "5100";
    APV.APAccount = kPayableAccount;
    APV.SPAccount = kRetentionAccount;
    APV.CustomerAccount = "C-" + fmt_int(rng_.between(1000, 99999), 5);
    APV.Print1099Box = 1;
    bool is1099 = v.type == 'S' || rng_.chance(10);
    APV.Print1099 = is1099 ? 1 : 0;
    if (is1099) APV.FederalID = fmt_int(rng_.between(10, 99), 2) + "-" + fmt_int(rng_.between(1000000, 9999999), 7);
    APV.LineItemCheckStub = 1;
    APV.DefaultInvoiceType = v.id == prefers_subcontract ? 2 : 0;  // 2: "Subcontract"
    APV.UD1 = vendor_user_field(v.id, v.type, 1);
    APV.UD2 = vendor_user_field(v.id, v.type, 2);
    APV.UD3 = vendor_user_field(v.id, v.type, 3);
    APV.UD4 = vendor_user_field(v.id, v.type, 4);
    cents(APV.CurrentBalance, v.balance);
    cents(APV.PaidThisYear, v.paid_this_year);
    cents(APV.PaidLastYear, v.paid_last_year);
    if (v.type == 'S') {
      APV.RetentionRate.set_units(1000);
      APV.PrintLienWaiver = 1;
      APV.ExpirationsOnStub = 1;
      // Workers' compensation and general liability certificates; a few have run out.
      static constexpr std::array<const char*, 4> codes{"C", "C", "M", "N"};
      APV.WCompFile = 1;
      APV.WCompExpire = today_ + static_cast<Date>(rng_.between(-60, 330));
      APV.WCompCarrier = rng_.pick(kCarriers);
      APV.WCompPolicy = "WC-" + fmt_int(rng_.between(100000, 999999), 6);
      cents(APV.WCompCoverage, 100000000);
      APV.WCompCompliance = rng_.pick(codes);
      APV.LiabFile = 1;
      APV.LiabExpire = today_ + static_cast<Date>(rng_.between(-30, 360));
      APV.LiabCarrier = rng_.pick(kCarriers);
      APV.LiabPolicy = "GL-" + fmt_int(rng_.between(100000, 999999), 6);
      cents(APV.LiabCoverage, 200000000);
      APV.LiabAdditionalInsured = 1;
      APV.LiabCompliance = rng_.pick(codes);
      if (rng_.chance(40)) {
        APV.AutoFile = 1;
        APV.AutoExpire = today_ + static_cast<Date>(rng_.between(-30, 360));
        APV.AutoCarrier = rng_.pick(kCarriers);
        APV.AutoPolicy = "AU-" + fmt_int(rng_.between(100000, 999999), 6);
        cents(APV.AutoCoverage, 100000000);
        APV.AutoCompliance = "C";
      }
      // Further certificates in the expirations list.
      int certificates = static_cast<int>(rng_.between(1, 2));
      for (int c = 0; c < certificates; ++c) {
        EXPIRE.clear();
        EXP.ExpireID = static_cast<klv::rt::UShort>(c + 1);
        EXP.VendorID = static_cast<std::int32_t>(v.id);
        EXP.Document = c == 0 ? "Umbrella" : "Contractor License";
        EXP.Carrier = c == 0 ? rng_.pick(kCarriers) : (canada_ ? "Province of " : "State of ") + std::string(pl.state);
        EXP.PolicyNumber = (c == 0 ? "UMB-" : "CCB-") + fmt_int(rng_.between(10000, 99999), 5);
        EXP.EffectiveDate = today_ - static_cast<Date>(rng_.between(30, 330));
        EXP.ExpireDate = EXP.EffectiveDate + 365;
        EXP.Certificate = 1;
        cents(EXP.Coverage, c == 0 ? 500000000 : 0);
        EXP.Compliance = rng_.chance(85) ? "C" : "N";
        w.add(EXPIRE);
      }
    }
    // A remit-to address for about one vendor in ten, the default for half of them.
    if (rng_.chance(10)) {
      const Place& rp = rng_.pick(places_);
      ARSHIPTO.clear();
      ARS.RecordID = ++remit_id;
      ARS.CustomerID = 0;
      ARS.VendorID = v.id;
      ARS.Name = v.name;
      ARS.Address1 = "P.O. Box " + std::to_string(rng_.between(1000, 99999));
      if (rng_.chance(50)) ARS.Address2 = "Dept. " + std::to_string(rng_.between(100, 999));
      ARS.City = rp.city;
      ARS.State = rp.state;
      ARS.Zip = rp.zip;
      ARS.Phone = "(503) 555-" + fmt_int(rng_.between(0, 9999), 4);
      w.add(ARSHIPTO);
      ++sum_.remit_addresses;
      if (rng_.chance(50)) APV.DefaultRemitTo = std::to_string(ARS.RecordID);
    }
    w.add(APVENDOR);
    ++sum_.vendors;
    // The amounts paid by calendar year.
    for (const auto& [year, paid] : v.paid_by_year) {
      APHIST.clear();
      APH.RecordID = ++history_id;
      APH.VendorID = v.id;
      APH.Year = static_cast<klv::rt::Short>(year);
      cents(APH.Amount, paid);
      w.add(APHIST);
      ++sum_.paid_years;
    }
    // One or two notes for about one vendor in five.
    if (rng_.chance(20)) {
      int notes = static_cast<int>(rng_.between(1, 2));
      for (int n = 0; n < notes; ++n) {
        const NoteText& t = rng_.pick(kNotes);
        NOTES.clear();
        NOTE.RecordID = ++note_id;
        NOTE.VendorID = v.id;
        NOTE.Date = today_ - static_cast<Date>(rng_.between(1, 400));
        NOTE.Heading = t.heading;
        NOTE.Note = t.text;
        NOTE.RemindType = 0;
        NOTE.UserID = rng_.chance(50) ? "ADM" : "CLK";
        w.add(NOTES);
        ++sum_.notes;
      }
    }
    // A further phone number for about one vendor in four.
    if (rng_.chance(25)) {
      const char* type = rng_.pick(kPhoneTypes);
      PHONE.clear();
      PHO.RecordID = static_cast<std::int32_t>(++phone_id);
      PHO.VendorID = v.id;
      PHO.Type = type;
      PHO.Number = (type == std::string("Toll Free") ? "(800) 555-" : "(503) 555-") + fmt_int(rng_.between(0, 9999), 4);
      w.add(PHONE);
      ++sum_.phone_numbers;
    }
    int contacts = static_cast<int>(rng_.between(0, 2));
    for (int c = 0; c < contacts; ++c) {
      CONTACT.clear();
      CON.VendorID = v.id;
      CON.ContactID = c + 1;
      CON.FirstName = c == 0 ? first : rng_.pick(kFirstNames);
      CON.LastName = c == 0 ? last : rng_.pick(kLastNames);
      CON.Phone = APV.Phone;
      CON.Email = CON.FirstName.clipped() + "@vendor" + std::to_string(v.id) + ".example.com";
      w.add(CONTACT);
    }
  }
  w.finish();
}

// ---- jobs and budget lines with their cost to date and committed cost
void Generator::write_jobs() {
  // The job-cost detail's figures first: the jobs in id order, their lines in key order.
  std::vector<std::size_t> order(jobs_.size());
  for (std::size_t j = 0; j < order.size(); ++j) order[j] = j;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return jobs_[a].id < jobs_[b].id; });
  std::vector<JobCostJob> in;
  std::vector<std::vector<std::size_t>> line_order;
  for (std::size_t j : order) {
    const Job& job = jobs_[j];
    JobCostJob jc;
    jc.id = job.id;
    jc.contract = job.contract;
    std::vector<std::size_t> lo(job.budgets.size());
    for (std::size_t k = 0; k < lo.size(); ++k) lo[k] = k;
    std::stable_sort(lo.begin(), lo.end(), [&](std::size_t a, std::size_t b) {
      const Budget &x = job.budgets[a], &y = job.budgets[b];
      std::string mx = entry_mask(x), my = entry_mask(y);
      return mx != my ? mx < my : x.type < y.type;
    });
    for (std::size_t k : lo) jc.lines.push_back({entry_mask(job.budgets[k]), job.budgets[k].type, job.budgets[k].change_orders});
    in.push_back(std::move(jc));
    line_order.push_back(std::move(lo));
  }
  job_cost_ = plan_job_cost_detail(o_.seed, today_, in);
  if (job_cost_.first_line_added)
    jobs_[order[0]].budgets[line_order[0][0]].change_orders += job_cost_.first_line_added;
  std::vector<const JobCostPlan::Job*> planned(jobs_.size());
  for (std::size_t i = 0; i < order.size(); ++i) planned[order[i]] = &job_cost_.jobs[i];

  Writer w({&JCHEADER, &JCCOST, &SYSTEMS});
  for (std::size_t jn = 0; jn < jobs_.size(); ++jn) {
    const Job& job = jobs_[jn];
    const Place& pl = places_[static_cast<std::size_t>(job.place)];
    JCHEADER.clear();
    JCH.JobID = job.id;
    JCH.JobName = job.name;
    JCH.UD1 = job_user_field(jn, 1);
    JCH.UD2 = job_user_field(jn, 2);
    JCH.Address = std::to_string(rng_.between(100, 9999)) + " " + rng_.pick(kStreets);
    JCH.City = pl.city;
    JCH.State = pl.state;
    JCH.Zip = pl.zip;
    JCH.Active = job.active ? 1 : 0;
    JCH.Closed = job.active ? 0 : 1;
    JCH.CompletionStatus = job.active ? "O" : "C";
    JCH.Type = "C";
    JCH.ProjectManager = std::string(rng_.pick(kFirstNames)) + " " + rng_.pick(kLastNames);
    JCH.Superintendent = std::string(rng_.pick(kFirstNames)) + " " + rng_.pick(kLastNames);
    JCH.ContractNo = "C-" + job.id;
    JCH.ContractDate = today_ - static_cast<Date>(rng_.between(200, 700));
    JCH.CreationDate = JCH.ContractDate;
    JCH.BeginConstDate = JCH.ContractDate + 30;
    cents(JCH.OriginalContract, job.contract);
    cents(JCH.CurrentContract, job.contract);
    Cents cost = 0, budget = 0;
    for (const Budget& b : job.budgets) {
      cost += b.cost_to_date;
      budget += b.original + b.change_orders;
    }
    cents(JCH.TotalCostToDate, cost);
    cents(JCH.EstimatedTotalCost, budget);
    cents(JCH.Billed, planned[jn]->billed);
    JCH.ProjectManager = planned[jn]->manager;  // the names drawn above give way to the assigned managers
    JCH.Superintendent = planned[jn]->superintendent;
    w.add(JCHEADER);
    ++sum_.jobs;
    for (const Budget& b : job.budgets) {
      JCCOST.clear();
      JCC.JobID = job.id;
      JCC.CostCode = b.code;
      JCC.CostType = std::string(1, b.type);
      JCC.EntryMask = entry_mask(b);
      JCC.RecordID = pad(job.id, 10) + pad(b.code, 10) + pad(std::string(1, b.type), 4);
      JCC.JobCodeType = JCC.RecordID;
      JCC.Description = b.description;
      JCC.GLAccount = job_cost_account(b.type);
      cents(JCC.OriginalBudget, b.original);
      cents(JCC.ChangeOrders, b.change_orders);
      cents(JCC.CurrentBudget, b.original + b.change_orders);
      cents(JCC.CostToDate, b.cost_to_date);
      cents(JCC.CommittedCost, b.committed);
      JCC.VendorNo = static_cast<std::int32_t>(b.vendor);
      if (b.type == 'S' && b.vendor) {
        cents(JCC.OriginalContract, b.original);
        JCC.ContractDate = today_ - static_cast<Date>(rng_.between(100, 400));
        JCC.ContractSigned = rng_.chance(85) ? 1 : 0;
        JCC.RetentionRate.set_units(1000);
      }
      JCC.UnitName = b.type == 'L' ? "HR" : "LS";
      w.add(JCCOST);
      ++sum_.budget_lines;
    }
  }
  SYSTEMS.clear();
  must(SYSTEMS.set(), SYSTEMS, "read");
  must(SYSTEMS.next(), SYSTEMS, "read");
  SYS.NextPONumber = static_cast<klv::rt::ULong>(next_po_number_);
  must(SYSTEMS.put(), SYSTEMS, "save");
  w.finish();
}

}  // namespace klvdata::demo::generator
