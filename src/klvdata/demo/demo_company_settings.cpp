// The demo generator's first step: the company's settings, its users with their rights and
// passwords, the ledger's accounts and banks, and the fiscal periods.
#include "klvdata/demo/demo_generator.hpp"

namespace klvdata::demo::generator {

// ---- settings, users, accounts, fiscal periods
void Generator::settings_users_accounts() {
  Writer w({&SYSTEMS, &USERFILE, &CONTROL, &GLMASTER, &GLBANK, &GLFISCAL, &JCCODE, &PRSTATE});
  SYSTEMS.clear();
  bool have = SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
  if (!have) SYSTEMS.clear();
  if (SYS.CompanyName.blank()) SYS.CompanyName = "Harbor Ridge Builders, Inc.";
  SYS.Address1 = "2200 Industrial Way";
  SYS.City = canada_ ? "Vancouver" : "Portland";
  SYS.State = canada_ ? "BC" : "OR";
  SYS.Zip = canada_ ? "V6B 1A1" : "97210";
  if (canada_) {
    // GST: the invoice and order forms work in GST/PST when its percent is set.
    SYS.UseGSTPST = 1;
    SYS.VATAbbreviation = "GST";
    SYS.VATaxPercent = kGstRate / 100.0;
  }
  SYS.Phone = "(503) 555-0142";
  SYS.Fax = "(503) 555-0143";
  SYS.FedTaxID = "93-1234567";
  // The tax state, with the company's number for it in the payroll state table: a new
  // 1099 options row takes both as the payer's.
  if (!canada_) SYS.TaxState = "OR";
  SYS.APAccount = kPayableAccount;
  SYS.DefaultAPAccount = kPayableAccount;
  SYS.SPAccount = kRetentionAccount;
  SYS.DefaultSPAccount = kRetentionAccount;
  SYS.CheckingAccount = kCheckingAccount;
  SYS.DefaultCheckingAccount = kCheckingAccount;
  SYS.MissingAccounts = "6500";
  SYS.AutoPONumber = 1;
  SYS.CheckCopies = 1;
  SYS.CheckDuplicateInvoiceNo = 1;
  SYS.CheckVendorDuplicates = 1;
  SYS.CheckFormat = "Magnetic";
  // The sample layouts every new company has in its forms/ folder.
  SYS.CheckFormFile = "forms\\Laser Check.klf";
  SYS.POFormFile = "forms\\Purchase Order.klf";
  SYS.CurrentFiscalPeriod = static_cast<klv::rt::Short>(period_of(today_));
  SYS.CurrentFPLabel = period_label(period_of(today_));
  SYS.DataVersion = 1;
  SYS.Default1099Type = 1;
  SYS.DefaultDueTerms = "Net 30";
  SYS.DefaultDueType = "N";
  SYS.DefaultDueDays = 30;
  SYS.DefaultDiscountTerms = "";
  SYS.DefaultDiscountType = "N";
  SYS.DefaultLineItemCheckStub = 1;
  SYS.DefaultTaxRate = tax_rate_ / 100.0;
  SYS.FormStubLines = 17;
  cents(SYS.MinimumAmount1099, 60000);
  cents(SYS.MaxInvoiceAmount, 50000000);
  SYS.POBudgetWarning = 1;
  SYS.POChangeOrders = 1;
  SYS.PODefaultDetailType = "Job";
  SYS.POForm = "Standard";
  // Every purchase order option on: the three dates of orders and lines, the phone line
  // of the printed order's heading.
  SYS.ShowAcceptDate.set_units(1);
  SYS.ShowDeliveryDate.set_units(1);
  SYS.ShowDeadlineDate.set_units(1);
  SYS.POPhoneLine = 1;
  SYS.PrintCheckNumbers = 1;
  SYS.ShowVendorAddress = 1;
  SYS.SystemDate = today_;
  SYS.UseChangeOrders = 1;
  SYS.VendorChangeNotes = 1;
  SYS.WarnDuplicateInvoice = 1;
  SYS.WarnDuplicatePO = 1;
  SYS.WarnMissingInvoiceNo = 1;
  SYS.WarnUnsignedContract = 1;
  SYS.UnsignedContractWarning = 1;
  SYS.AskPOReconcile = "A";
  must(have ? SYSTEMS.put() : SYSTEMS.add(), SYSTEMS, "save");

  if (!canada_) {
    PRSTATE.clear();
    PRS.StateID = "OR";
    PRS.CompanyStateID = "0123456-7";
    w.add(PRSTATE);
  }

  CONTROL.clear();
  CTRL.InstallationID = "DEMO-" + fmt_int(static_cast<std::int64_t>(o_.seed % 1000000000), 9);
  w.add(CONTROL);

  user("ADM", "Alex", "R", "Morgan", true, o_.admin_password);
  w.add(USERFILE);
  user("CLK", "Jordan", "T", "Lee", false, o_.clerk_password);
  w.add(USERFILE);

  for (const Account& a : kAccounts) {
    GLMASTER.clear();
    GLM.Account = a.number;
    GLM.Description = a.description;
    GLM.AccountType = std::string(1, a.type);
    if (a.type == 'B') GLM.NextCheckNo = a.number == std::string(kCheckingAccount) ? kFirstCheck : 5001;
    w.add(GLMASTER);
    ++sum_.accounts;
    if (a.type == 'B') {
      GLBANK.clear();
      GLBK.Account = a.number;
      GLBK.BankName = a.number == std::string(kCheckingAccount) ? "Columbia Valley Bank" : "First Cascade Bank";
      GLBK.BankAccount = a.number == std::string(kCheckingAccount) ? std::string("004417820391")
                         : a.number == std::string("1020")        ? std::string("004417820455")
                                                                  : "00441782" + std::string(a.number);
      GLBK.RoutingNumber = "123006800";
      GLBK.CheckFormat = a.check_format;
      const bool columbia = a.number == std::string(kCheckingAccount);
      GLBK.BankAddress1 = columbia ? "1200 Harbor Avenue" : "88 Cascade Plaza";
      GLBK.City = columbia ? "Portland" : "Salem";
      GLBK.State = "OR";
      GLBK.Zip = columbia ? "97201" : "97301";
      w.add(GLBANK);
    }
  }
  int current = period_of(today_);
  for (int p = 1; p <= current + 3; ++p) {
    GLFISCAL.clear();
    GLF.FiscalPeriod = static_cast<klv::rt::Short>(p);
    GLF.Label = period_label(p);
    GLF.Status = p < current ? "C" : "O";
    int m = first_period_month_ + p - 1, y = first_period_year_;
    GLF.StartDate = klv::rt::date(m, 1, y);
    GLF.EndDate = klv::rt::date(m + 1, 0, y);
    w.add(GLFISCAL);
  }
  for (const CostCodeDef& c : kCostCodes) {
    JCCODE.clear();
    JCD.CostCode = c.code;
    JCD.Description = c.description;
    w.add(JCCODE);
  }
  w.finish();
}

void Generator::user(const char* id, const char* first, const char* initial, const char* last, bool admin,
                     const std::string& password) {
  USERFILE.clear();
  USR.UserID = id;
  USR.FirstName = first;
  USR.MiddleInitial = initial;
  USR.LastName = last;
  USR.UserName = std::string(first) + " " + last;
  USR.EmailAddress = std::string(first) + "." + last + "@example.com";
  USR.EmailMethod = "SMTP";
  // Every flag "1" makes the administrator (backups, clearing another user's activity);
  // the clerk has the first one "0" and the rest as the administrator's.
  USR.AccessFlags = admin ? "11111111111111111111" : "01111111111111111111";
  USR.VendorTabRights = "1111111111";
  USR.JobAccessCode = "A";
  USR.ReportFontName = "Liberation Sans";
  USR.ReportFontSize = 9;
  USR.ViewBankBalance = admin ? 1 : 0;
  USR.BackupBeforePosting = admin ? 1 : 0;
  USR.MayPostAP = admin ? 1 : 0;
  USR.MayChangeVendors = admin ? 1 : 0;
  USR.MayChangePONumber = admin ? 1 : 0;
  USR.MayVoidChecks = admin ? 1 : 0;
  USR.MayVoidInvoices = admin ? 1 : 0;
  USR.MayPrintLienWaivers = 1;
  USR.MaySelectPayments = 1;
  USR.PrintChecks = admin ? 1 : 0;
  USR.EmailVouchers = admin ? 1 : 0;
  PasswordHash h = hash_password(password, o_.password_iterations);
  USR.PasswordHash = h.hash;
  USR.PasswordSalt = h.salt;
  USR.PasswordIterations = h.iterations;
}

}  // namespace klvdata::demo::generator
