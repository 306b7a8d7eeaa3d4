# The vendor list printed on the layout the designer saved: previewed, then written to
# its PDF file.
set FRB::REPORTSEARCHPATH "forms"
set FRB::REPORTFILENAME "Vendor List.klf"
window "Vendor List"
press ?Preview:Button2
window "PDF Options"
press ?OK
press ?Preview:Exit
