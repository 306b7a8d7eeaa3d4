// The attachment form: the description of one IMAGES row on the misc library's row form.
#include "siblings/klvmisc/UPDATEIMAGES.hpp"

#include "klvdata/files/IMAGES.hpp"
#include "siblings/klvmisc/row_form.hpp"

namespace klvmisc {

using namespace klvdata;

void UPDATEIMAGES() {
  RowForm form("Update Attachment", IMAGES,
               {{"?IMG:Caption", "Description", klv::rt::ref(IMG.Caption), "@s50"}}, {"Type", "NumericID"});
  form.InsertAllowed = false;
  RunRowForm(form);
}

}  // namespace klvmisc
