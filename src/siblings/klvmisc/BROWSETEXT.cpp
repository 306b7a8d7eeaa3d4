// The standard texts of one kind of line: the NOTES rows kept for it, listed, edited
// through UPDATENOTES and chosen.
#include "siblings/klvmisc/BROWSETEXT.hpp"

#include "klvdata/files/NOTES.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/UPDATENOTES.hpp"
#include "siblings/ledger_picker.hpp"

namespace klvmisc {

void BROWSETEXT() {
  using namespace klvdata;
  std::string kind = klv::rt::clip(REPORTFILTER.str());
  if (kind.size() > 20) kind.resize(20);
  siblings::RunLedgerPicker({"Select a Standard Text", &NOTES, &NOTES.KeyEntityID, "",
                             {{"Heading", "NOTE:Heading", "@s20", 80}, {"Text", "NOTE:Note", "@s100", 300}},
                             {{"NOTE:FileName", klv::rt::Value("StdText")}, {"NOTE:EntityID", klv::rt::Value(kind)}},
                             {},
                             [](int request) {
                               GLOBALREQUEST = request;
                               UPDATENOTES();
                               return static_cast<int>(GLOBALRESPONSE);
                             }});
}

}  // namespace klvmisc
