#pragma once
// The aging print queue's record (PQ: one per gathered invoice, or per invoice and job when
// a trade invoice is split by the jobs of its lines), the payments by check of the gathered
// invoices (CQ) and the job and invoice pairs of their lines (DJQ).
#include <string>

#include "platform/rt/decimal.hpp"
#include "platform/rt/value.hpp"

namespace klvap::aging {

using Amount = klv::rt::Decimal<15, 2>;

struct PQRecord {
  klv::rt::ULong PQINVOICEID = 0;
  klv::rt::ULong PQVENDORID = 0;
  std::string PQVENDORNAME;     // "(id) name", or the name, by printout
  std::string PQPHONE;
  std::string PQSORTNAME;       // the vendor name in capitals
  klv::rt::ULong PQENTRYORDER = 0;
  std::string PQBATCHID;
  klv::rt::Long PQINVOICEDATE = 0;
  std::string PQINVOICENO;
  std::string PQJOBID;
  std::string PQCOSTCODE;
  Amount PQAPPROVEDAMOUNT, PQNOTAPPROVED, PQPENDINGPAYMENTS, PQDISCOUNTTOBEPOSTED;
  std::string PQTYPE, PQPAYSTATUSFLAG;
  Amount PQPAYMENTS, PQRETENTION, PQDISCOUNT, PQDISCOUNTTAKEN, PQRETENTIONBILLINGSAPPLIED, PQRETENTIONTOBEPOSTED;
  klv::rt::Long PQPAIDDATE = 0;
  std::string PQCHECKNO;
  klv::rt::Byte PQHOLDPAYMENT = 0;
  std::string PQHOLDREASON;
  klv::rt::Long PQDUEDATE = 0, PQDISCOUNTEXPIRES = 0;
  std::string PQDISPUTEDREASON;
  klv::rt::ULong PQFPPOSTED = 0;
  klv::rt::Byte PQPREPAID = 0;
  Amount PQBACKCHARGED;
  std::string PQFPPOSTEDLABEL, PQPURCHASEORDERID, PQDISUPTEDREASON, PQBACKCHARGEACCOUNT;
  // The counted posted payments' sums.
  Amount PQAPIPAMOUNT, PQAPIPRETENTION, PQAPIPDISCOUNT, PQAPIPRETENTIONFP, PQAPIPDISCOUNTFP;
  Amount PQAMOUNTOPEN, PQRETENTIONOPEN;
  klv::rt::Byte PQSPECIALCOND = 0;
  klv::rt::ULong PQVOIDED = 0;
  std::string PQVOIDREASON;
  std::string PQCONTACT, PQPHONECONTACT;
  klv::rt::Byte PQHANDCHECK = 0;  // the pending payment's kind: 1 hand check, 2 card, 3 EFT
  std::string PQHANDCHECKNO, PQHANDCHECKACCT;
  std::string PQVENDORNAMEONLY;
};

// The counted payments of an invoice, one per check number.
struct CQRecord {
  klv::rt::ULong INVOICEID = 0;
  std::string CHECKNO;  // 15 characters kept
  Amount RETENTION, DISCOUNT, CHECKAMOUNT;
  klv::rt::Long CHECKDATE = 0;
  klv::rt::UShort FP = 0;
  klv::rt::ULong COPAYEE = 0;    // the co-payee of the payment that made the entry; 0 none
  klv::rt::ULong GLTRANSID = 0;  // that payment's G/L transaction; 0 none
};

}  // namespace klvap::aging
