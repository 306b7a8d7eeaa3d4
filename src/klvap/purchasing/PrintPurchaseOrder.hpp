#pragma once
// The purchase order on a layout the user designed (the report designer's run time,
// platform/report/designer_runtime.hpp), or the designer on that layout.
//
// The print dispatcher (PrintPurchaseOrderServer) fills the user's print work rows, sets
// FRB::REPORTSEARCHPATH and FRB::REPORTFILENAME from the company's layout and
// FRB::REPORTEDITACTION (0: run the layout; else design it), then calls
// PrintPurchaseOrder(). The run reads the current user's POPRINT rows with their vendor,
// default job and lines (the sample's lines as CreatePOPrint keeps them), whatever the
// layout's own filter adds; the preview offers "Generate PDF File" and "Email PO (pdf)"
// (the vendor's and its contacts' addresses, POEmailSelect for several; the sample and a
// blank order only the placeholder). Out: GLOBALRESPONSE (2 when nothing ran), the
// printout, PDFFILENAME's PDF and its e-mail; FRB::REPORTEDITACTION is 0. The orders'
// numbers and printed flags are written once the run printed or made its PDF.
#include <string>

namespace klvap {

void PrintPurchaseOrder();

// The menu's "Design the Purchase Order Form": the designer on the company's layout
// (SYS:POFormFile), or on a new one when the company names none; a path naming no file or
// too long is told and nothing opens.
void DesignPOForm();

// The field dictionary handed to the run time: 58 fields of POPRINT, 21 of APVENDOR, 205
// of JCHEADER, 44 of PODETAIL and the ten values of "@Data" (the company heading, the tax
// values and labels, the user id).
const std::string& PurchaseOrderDictionary();

// Binds the dictionary's 338 names in the current scope: the record buffers' fields, the
// company heading of the printing module, the form's tax values and USERID as "UserID".
void BindPurchaseOrderFields();

}  // namespace klvap
