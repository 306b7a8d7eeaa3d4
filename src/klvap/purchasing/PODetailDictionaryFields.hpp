#pragma once
// The order line fields the designed purchase order and the designed order listing both
// offer, in their dictionaries' order, with their default pictures. The listing puts the
// line's text before them, the order its sequence number and text after them.
#include <utility>

namespace klvap {

inline constexpr std::pair<const char*, const char*> PODETAIL_DICTIONARY_FIELDS[] = {
    {"POD:POID", "@n13"}, {"POD:DetailID", "@n13"}, {"POD:ItemID", "@s25"}, {"POD:ItemType", "@s1"},
    {"POD:TextFlag", "@n3"}, {"POD:Description", "@s200"}, {"POD:QtyOrdered", "@n-20.4"},
    {"POD:QtyThisPackSlip", "@n-20.4"}, {"POD:QtyRcvdNotInvoiced", "@n-20.4"}, {"POD:QtyInvoiced", "@n-20.4"},
    {"POD:QtyBackord", "@n-20.4"}, {"POD:QtyThisInvoice", "@n-20.4"}, {"POD:PriceThisInvoice", "@n10.2"},
    {"POD:PreTaxThisInvoice", "@n-21.2"}, {"POD:TaxThisInvoice", "@n-21.2"},
    {"POD:TotalThisInvoice", "@n-21.2"}, {"POD:CommittedPrice", "@n-21.2"}, {"POD:UnitPrice", "@n10.2"},
    {"POD:PreTaxAmount", "@n-21.2"}, {"POD:TaxAmount", "@n-21.2"}, {"POD:TotalAmount", "@n-21.2"},
    {"POD:UnitName", "@s8"}, {"POD:DetailType", "@s11"}, {"POD:Account", "@s12"}, {"POD:JobID", "@s10"},
    {"POD:CostCode", "@s14"}, {"POD:EquipmentID", "@s10"}, {"POD:CostCategory", "@s10"}, {"POD:Taxable", "@n3"},
    {"POD:Reconciliation", "@n3"}, {"POD:DeliverAfterDate", "@d1"}, {"POD:DeliveryDate", "@d1"},
    {"POD:DeadlineDate", "@d1"}, {"POD:ReceiptDate", "@d1"}, {"POD:Comment", "@s20"},
    {"POD:VendorCatalogID", "@s20"}, {"POD:AmountInvoiced", "@n-21.2"}, {"POD:LocationID", "@s10"},
    {"POD:BinID", "@s10"}, {"POD:SerialID", "@n13"}, {"POD:ConversionID", "@n13"},
    {"POD:INVQuantity", "@n-20.4"},
};

}  // namespace klvap
