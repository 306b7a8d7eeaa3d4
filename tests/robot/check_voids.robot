# Automatic Check Voiding on the demo with its history: the void recorded and not posted
# yet (check 10078 of vendor 2) is listed; check 10077 of vendor 9 is recorded beside it and
# both are posted.
window "Automatic Check Voiding"
expect text ?RecordCount "1 Record"
press ?INSERT
window "Adding a Voided Check"
type ?APVD:VendorID "9"
choose ?CheckList "10077"
expect text ?APVD:NetAmount "3,914.96"
type ?APVD:VoidReason "Sent to the wrong address"
press ?OK
window "Automatic Check Voiding"
expect text ?RecordCount "2 Records"
press ?PostVoids
answer "&Post" "Void 2 checks"
answer "&OK" "Voided 2 checks"
window "Automatic Check Voiding"
expect text ?RecordCount "0 Records"
press ?Close
