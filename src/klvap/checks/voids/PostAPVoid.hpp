#pragma once
// The check void journal: a report over APVOID in record order, the rows chosen by the
// filter expression in REPORTFILTER (the record's fields under their names, APVD:...;
// nothing else is known to it). Its layout shows the run date, the run time and the page
// number. A filter that cannot be compiled shows warning 36 and prints nothing.
// GLOBALRESPONSE RequestCompleted when pages were printed or previewed, RequestCancelled
// when cancelled or nothing was selected.
namespace klvap {

void PostAPVoid();

}  // namespace klvap
