# The lien waiver window on the demo company with its posted history: the waiver of the
# latest check run tagged and printed on the built-in conditional progress form (style 1)
# to a PDF (named without a folder: written in the company's PDF folder) and on the sample user-designed
# unconditional final form (style 3), an earlier run's waiver marked sent in tracking, and
# the earlier runs' waivers with a cutoff date in the first half of 2025 deleted.
window "Print Lien Waiver Forms"
select ?BROWSE:1 #1
press ?Tag
tick ?ConditionalProgress
tick ?UnconditionalFinal
press ?PrintLiens
window "Lien Waivers"
press ?Preview:Button2
file "Robot Lien Release.pdf"
answer "&No" "view the PDF file when it is created"
press ?Preview:Exit
window "Conditional Progress Waiver"
press ?Preview:Button1
window "PDF Options"
press ?OK
press ?Preview:Exit
window "Print Lien Waiver Forms"
choose ?OuterSheet #2
select ?BROWSE:2 "Harbor Ridge Shop Expansion"
press ?Change
window "Changing a Lien Waiver"
type ?APLW:DateSent "6/16/26"
press ?OK
window "Print Lien Waiver Forms"
expect text ?BROWSE:2 "2 | Coastal Excavating, Inc. | 900001 | Harbor Ridge Shop Expansion | Waiver sent | 06/16/26 | 12,514.40 |"
choose ?OuterSheet #1
press ?DeleteRecords
window "Delete Lien Waivers"
tick ?SelectDates
choose ?DateType "Limit by Cutoff Date"
type ?DateFrom "01/01/25"
type ?DateTo "06/30/25"
press ?Proceed
answer "&Yes" "6 waivers will be deleted"
answer "OK" "The program has deleted 6 Lien Waivers."
window "Print Lien Waiver Forms"
choose ?RunSheet #2
show ?BROWSE:1
press ?Close
