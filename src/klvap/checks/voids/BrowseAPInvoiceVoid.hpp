#pragma once
// "Automatic A/P Invoice Voiding": the open posted invoices that can be voided by a
// reversing invoice, tagged by the user and handed to the posting controller (POSTTYPE 14)
// with "Post Tagged Invoices". By default only invoices with nothing paid, pending or
// billed against them are listed; "Show All Open Invoices" lists every open invoice and
// refuses to tag those that cannot be voided, with the reasons. GLOBALREPORTLIMIT, when
// not 0, is the one invoice listed (the vendor form's invoice history). The tags are
// TAGQUE, emptied on opening, on closing and after a completed posting. Answers in
// GLOBALRESPONSE.
namespace klvap {

void BrowseAPInvoiceVoid();

}  // namespace klvap
