// Temporary stand-in until the line form is merged; removed then.
#include "klvap/invoices/UpdateAPDetail.hpp"
#include "klvdata/globals.hpp"

namespace klvap {

void UpdateAPDetail() { klvdata::GLOBALRESPONSE = klvdata::RequestCancelled; }

}  // namespace klvap
