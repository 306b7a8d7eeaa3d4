#pragma once
// "Payables Open As Of Fiscal Period": the posted invoices open at the end of the saved
// format's cut-off fiscal period, whatever was paid since, by vendor in one of three
// layouts (Standard, Vendor Summary, Totals Only), with or without aging against the
// period's end, with the trade, subcontract and report totals. In list mode the invoice
// lines go to the posted invoice analysis view instead of the printer.
namespace klvap {

void PrintAPOpenAsOf();

}  // namespace klvap
