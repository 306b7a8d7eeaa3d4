// The payable batch picker: the shared picker over APBATCH by batch number, with its
// description, owner and who has it open.
#include "siblings/klvgl/SELECTAPBATCH.hpp"

#include "klvdata/files/APBATCH.hpp"
#include "klvdata/globals.hpp"
#include "siblings/picker.hpp"

namespace klvgl {

void SELECTAPBATCH() {
  using namespace klvdata;
  siblings::RunPicker({"Select a Batch", &APBATCH, &APBATCH.KeyBatchID, "APB:BatchID",
                       {{"Batch", "APB:BatchID", "@n5", 30, true},
                        {"Description", "APB:Description", "@s25", 120},
                        {"User", "APB:UserID", "@s10", 40},
                        {"In Use By", "APB:InUseBy", "@s3", 40}}});
}

}  // namespace klvgl
