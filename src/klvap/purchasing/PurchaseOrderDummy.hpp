#pragma once
// The dummy purchase order: a form of its own whose every value is a placeholder text
// ("Company Name XXX...", "##/##/##", "-99,999.99"), showing the arrangement of a purchase
// order with 41 sample lines and the totals, through the report frame (preview, printing,
// "Dummy Purchase Order.pdf" in PDFPATH, its e-mail). It reads no purchase order; a pass
// over POLIMITS drives the run, and without any POLIMITS record nothing prints. An earlier
// report's e-mail recipient is cleared first. GLOBALRESPONSE is RequestCompleted.
namespace klvap {

void PurchaseOrderDummy();

}  // namespace klvap
