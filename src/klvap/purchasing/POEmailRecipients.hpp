#pragma once
// The e-mail recipients of a printed purchase order.
//
// GatherPOEmailRecipients fills POEmailQueue for the vendor POEmailVendorID: the vendor's
// own address first (named by its contact, else the vendor's name), then every contact of
// the vendor with an address ("First Last"); the first entry is tagged. With several it
// opens POEmailSelect; with none it leaves one tagged placeholder "add recipient here ..."
// without an address.
//
// POEmailSelect, the window "Select Email Recipient(s)": the user tags the addresses that
// receive the e-mail (space bar or a click on the tag column); with more than one tagged
// it shows the subject and the message to edit once for all. Proceed keeps only the
// tagged entries (nothing tagged: "Continue Without Emailing?", Yes empties the queue and
// clears EMAILME); Cancel clears EMAILME and leaves the queue. eSubject and
// MOD::SignatureBlock keep what was typed either way.
namespace klvap {

void GatherPOEmailRecipients();
// The queue for an order without a vendor of its own (the sample, a blank order): only the
// tagged placeholder "add recipient here ...".
void OfferPlaceholderRecipient();
void POEmailSelect();

}  // namespace klvap
