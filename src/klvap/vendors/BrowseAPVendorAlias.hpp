#pragma once
// The second-vendor picker: lists the vendors through the APVENDORALIAS buffer, so that a
// caller can pick a vendor while the one it works on stays untouched in APV.
//
// The caller sets APVA:VendorID, GLOBALREQUEST = SelectRecord and calls it; on
// RequestCompleted in GLOBALRESPONSE the chosen vendor is in APVA.
namespace klvap {

void BrowseAPVendorAlias();

}  // namespace klvap
