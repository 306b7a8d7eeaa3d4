# The vendor list's layout in the designer: the vendor's phone added under the contact,
# and the layout saved.
set FRB::REPORTEDITACTION 1
set FRB::REPORTSEARCHPATH "forms"
set FRB::REPORTFILENAME "Vendor List.klf"
window "Report Designer"
select ?Design:Bands #2
select ?Design:Fields #9
press ?Design:AddField
type ?Design:X "5850"
type ?Design:Y "200"
press ?Design:Save
press ?Design:Close
