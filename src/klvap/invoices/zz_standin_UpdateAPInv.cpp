// Temporary stand-in until the trade invoice form is merged; removed then.
#include "klvap/invoices/UpdateAPInv.hpp"

#include "klvdata/globals.hpp"

namespace klvap {

void UpdateAPInv() {
  klvdata::GLOBALREQUEST = 0;
  klvdata::GLOBALRESPONSE = klvdata::RequestCancelled;
}

}  // namespace klvap
