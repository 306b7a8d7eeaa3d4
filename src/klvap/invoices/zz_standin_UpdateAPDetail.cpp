// Temporary stand-in until the line form is merged; removed then.
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/UpdateAPDetail.hpp"
#include "klvdata/globals.hpp"

namespace klvap {

void UpdateAPDetail() {
  invoices::MOD::RepeatAdd = 0;
  klvdata::GLOBALRESPONSE = klvdata::RequestCancelled;
}

}  // namespace klvap
