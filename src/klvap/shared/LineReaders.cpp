// The one-record reads the invoice and purchase order line forms share: each clears the
// file's buffer, primes the key from the clipped text and gets the record; and their job
// entry's search in the job list.
#include "klvap/shared/LineReaders.hpp"

#include <algorithm>
#include <string>

#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/EQCOST.hpp"
#include "klvdata/files/EQHEADER.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/INBIN.hpp"
#include "klvdata/files/INLOC.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvjc/FILLJOBSEARCHQ.hpp"
#include "siblings/klvjc/SELECTJOBBYNAME.hpp"

namespace klvap::line_reads {

using namespace klvdata;
using klv::rt::clip;

namespace {

// A read by one key: the file's buffer cleared, the key's fields primed by `prime`.
template <class File, class Key, class Prime>
bool Found(File& file, Key& key, Prime prime) {
  // The clear comes before `prime`, since clearing afterwards would wipe the key fields just set.
  // It also keeps values of the record read before out of the key.
  file.clear();
  prime();
  return file.get(key) == 0;
}

// Brings the text to exactly `width` characters: "AB" at width 4 becomes "AB" and two spaces, and
// a longer text is cut off at the width.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

bool ReadJob(std::string_view job) {
  return Found(JCHEADER, JCHEADER.KeyJobID, [&] { JCH.JobID = clip(job); });
}

bool ReadBudget(std::string_view job, std::string_view mask) {
  JCCOST.clear();
  JCC.JobID = clip(job);
  JCC.EntryMask = clip(mask);
  // set() only positions in the key and next() then delivers whatever row comes there, which may
  // belong to another job or mask. The comparison below turns such a neighbour away, though the
  // JCC buffer still holds it when the answer is false.
  if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) != 0 || JCCOST.next() != 0) return false;
  return clip(JCC.JobID.str()) == clip(job) && clip(JCC.EntryMask.str()) == clip(mask);
}

bool ReadBudgetByRecord(std::string_view job, std::string_view mask) {
  const std::string m = clip(mask);
  // The split point is at least 1 but never past the end of the mask, so both substr calls stay in
  // range even for an empty mask. With COSTCODELEN 5, job "123" and mask "01100L" the id is "123"
  // padded to 10, "01100" padded to 10, then "L".
  const std::size_t code = std::min(static_cast<std::size_t>(std::max<long>(COSTCODELEN, 1)), m.size());
  return Found(JCCOST, JCCOST.KeyRecordID,
               [&] { JCC.RecordID = Padded(clip(job), 10) + Padded(m.substr(0, code), 10) + m.substr(code, 4); });
}

bool ReadAccount(std::string_view account) {
  return Found(GLMASTER, GLMASTER.KeyAccount, [&] { GLM.Account = clip(account); });
}

bool ReadEquipment(std::string_view id) {
  return Found(EQHEADER, EQHEADER.KeyEquipmentID, [&] { EQH.EquipmentID = clip(id); });
}

bool ReadCategory(std::string_view id) {
  return Found(EQCODE, EQCODE.KeyCategoryID, [&] { EQD.CategoryID = clip(id); });
}

bool ReadEquipmentCost(std::string_view equipment, std::string_view category) {
  return Found(EQCOST, EQCOST.KeyEquipCategory, [&] {
    EQC.EquipmentID = clip(equipment);
    EQC.CostCategory = clip(category);
  });
}

bool ReadEquipmentCostByRecord(std::string_view equipment, std::string_view category) {
  return Found(EQCOST, EQCOST.KeyRecordID, [&] { EQC.RecordID = Padded(clip(equipment), 10) + clip(category); });
}

bool ReadItem(std::string_view item, BlankItem blank) {
  INMASTER.clear();
  INM.ItemID = clip(item);
  // Refused only after the clear, so a blank item leaves the INM buffer empty instead of holding
  // the item read before.
  if (blank == BlankItem::Refused && clip(item).empty()) return false;
  return INMASTER.get(INMASTER.KeyItemID) == 0;
}

bool ReadLocation(std::string_view id) {
  return Found(INLOC, INLOC.KeyLocationID, [&] { INL.LocationID = clip(id); });
}

bool ReadBin(std::string_view location, std::string_view bin) {
  return Found(INBIN, INBIN.KeyLocBin, [&] {
    INBN.LocationID = clip(location);
    INBN.BinID = clip(bin);
  });
}

bool SearchJob(klv::ui::Window& w, const std::string& equate, klv::rt::Text<10>& job) {
  const std::string typed = clip(job.str());
  // A blank text returns before any read, so JCH is then left as it was.
  if (typed.empty() || ReadJob(typed)) return true;
  // An earlier search may have left the list in name order, so a filled list is put back in id
  // order before the ids are compared.
  if (JOBSEARCHQ.records() == 0)
    klvjc::FILLJOBSEARCHQ();
  else
    JOBSEARCHQ.sort(klv::rt::by(&JobSearchRow::JOBID));
  // The rows are counted below to choose between one match and several, so rows of an earlier
  // search must be gone.
  RXQUEUE.free();
  auto add_row = [](const JobSearchRow& r) {
    RXQUEUE.clear();
    RXQUEUE.buf.RXLINE = clip(r.JOBID.str()) + " - " + clip(r.JOBNAME.str());
    RXQUEUE.add();
  };
  // Only a match at position 0 counts and case matters here: "12" finds "1204" but not "0125".
  for (klv::rt::Long i = 1; i <= JOBSEARCHQ.records(); ++i)
    if (clip(JOBSEARCHQ.at(i).JOBID.str()).rfind(typed, 0) == 0) add_row(JOBSEARCHQ.at(i));
  if (RXQUEUE.records() == 0) {
    JOBSEARCHQ.sort(klv::rt::by(&JobSearchRow::JOBNAME));
    const std::string needle = klv::rt::upper(typed);
    for (klv::rt::Long i = 1; i <= JOBSEARCHQ.records(); ++i)
      if (klv::rt::upper(clip(JOBSEARCHQ.at(i).JOBNAME.str())).find(needle) != std::string::npos)
        add_row(JOBSEARCHQ.at(i));
  }
  // Nothing matched: `job` keeps the typed text, and the caller has to decide what an unknown job
  // means.
  if (RXQUEUE.records() == 0) return true;
  if (RXQUEUE.records() == 1) {
    RXQUEUE.get(1);
  } else {
    const auto& entry = w.control(equate);
    const double x = w.place.x + entry.x + 5, y = w.place.y + entry.y + 30;
    // Both positions travel in one number, x as the whole part and y as thousandths. A window at
    // 100, 50 with the entry at 15, 5 gives x 120 and y 85, so 120.085.
    GLO::Increment = x + y / 1000.0;
    klvjc::SELECTJOBBYNAME();
  }
  // Both ways lead here with the row in RXQUEUE.buf. The id stands first in it, so its leading
  // JOBIDLEN characters are cut out: with 4, "1204 - Oak Street" gives "1204". An empty result
  // counts as no choice.
  const std::string row = RXQUEUE.buf.RXLINE.str();
  const std::string id = clip(row.substr(0, std::min<std::size_t>(row.size(), static_cast<std::size_t>(std::max<long>(JOBIDLEN, 0)))));
  if (id.empty()) {
    w.select(equate);
    return false;
  }
  job = id;
  return true;
}

}  // namespace klvap::line_reads
