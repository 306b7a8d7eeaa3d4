// A job typed into a window's entry completed from the company's job list by id or name
// (the pick list when several match), and a vendor entry's id checked with its browse.
#include "klvap/shared/JobEntry.hpp"

#include <algorithm>
#include <vector>

#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "siblings/klvjc/FILLJOBSEARCHQ.hpp"
#include "siblings/klvjc/SELECTJOBBYNAME.hpp"

namespace klvap {

using namespace klvap::window_names;

// Tries the exact id, then ids that begin with the text, then names that contain it. Benign does
// not mean a job was found: when nothing matches, `job` is left as typed and the caller must look
// it up. Notify comes only when the id ends up empty.
Level SearchJobByName(klv::ui::Window& w, const std::string& equate, klv::rt::Text<10>& job, JobSearchOrder order) {
  const std::string typed = clip(job);
  {
    const klv::abc::BufferGuard keep(JCH);
    JCHEADER.clear();
    JCH.JobID = typed;
    if (!typed.empty() && JCHEADER.get(JCHEADER.KeyJobID) == 0) return Level::Benign;
  }
  // The job list is filled only when empty, so later searches reuse the rows already there.
  if (JOBSEARCHQ.records() == 0) klvjc::FILLJOBSEARCHQ();
  RXQUEUE.free();
  auto add = [](const JobSearchRow& r) {
    RXQUEUE.clear();
    RXQUEUE.buf.RXLINE = clip(r.JOBID) + " - " + clip(r.JOBNAME);
    RXQUEUE.add();
  };
  // Pointers are sorted instead of the queue, which keeps its own order; they hold good only while
  // JOBSEARCHQ is unchanged.
  std::vector<const JobSearchRow*> rows;
  for (long i = 1; i <= JOBSEARCHQ.records(); ++i) rows.push_back(&JOBSEARCHQ.at(i));
  const bool sorted = order == JobSearchOrder::Sorted;
  if (sorted)
    std::stable_sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return clip(a->JOBID) < clip(b->JOBID); });
  for (auto* r : rows)
    if (clip(r->JOBID).rfind(typed, 0) == 0) add(*r);
  // Names are tried only when no id matched. Ids match from the start and by case, so "12" finds
  // "1201" but not "4120"; names match anywhere in either case, so "oak" finds "Red Oak Annex".
  if (RXQUEUE.records() == 0) {
    if (sorted)
      std::stable_sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return clip(a->JOBNAME) < clip(b->JOBNAME); });
    const std::string up = klv::rt::upper(typed);
    for (auto* r : rows)
      if (klv::rt::upper(r->JOBNAME.str()).find(up) != std::string::npos) add(*r);
    if (RXQUEUE.records() == 0) return Level::Benign;
  }
  if (RXQUEUE.records() > 1) {
    const auto& c = w.control(equate);
    // Two coordinates travel in one number, x before the decimal point and y as thousandths: a
    // window at 10, 20 with its entry at 30, 40 gives 45 + 90 / 1000 = 45.09.
    GLO::Increment = (w.place.x + c.x + 5) + (w.place.y + c.y + 30) / 1000.0;
    klvjc::SELECTJOBBYNAME();
  } else {
    // A single match skips the pick list, and its row is loaded so the code below reads it as it
    // would a picked one.
    RXQUEUE.get(1);
  }
  job = RXQUEUE.buf.RXLINE.str().substr(0, static_cast<std::size_t>(JOBIDLEN > 0 ? JOBIDLEN : 10));
  if (clip(job).empty()) {
    w.display(equate);
    w.select(equate);
    return Level::Notify;
  }
  return Level::Benign;
}

// The order matters: the search sees the text as typed, and zeros are added only afterwards, since
// a padded text would no longer match the start of longer ids or a name.
Level TakeJobEntry(klv::ui::Window& w, const std::string& equate, klv::rt::Text<10>& job, const JobIdFill& fill,
                   const std::function<bool()>& browse) {
  if (clip(job).empty()) return Level::Benign;
  if (SearchJobByName(w, equate, job, fill.order) != Level::Benign) return Level::Notify;
  std::string id = clip(job);
  // A width of 0 means no padding, when no id length is set and the fill does not ask for 10.
  const long width = JOBIDLEN > 0 ? JOBIDLEN : (fill.without_length ? 10 : 0);
  // With a width of 5, "42" becomes "00042" filled on the left and "42000" on the right; an id
  // already that long is left alone.
  if (static_cast<long>(id.size()) < width) {
    const auto missing = static_cast<std::size_t>(width) - id.size();
    if (fill.on_left)
      id.insert(0, missing, '0');
    else
      id.append(missing, '0');
  }
  job = id;
  w.display(equate);
  JCHEADER.clear();
  JCH.JobID = job;
  if (JCHEADER.get(JCHEADER.KeyJobID) == 0) return Level::Benign;
  // `browse` must answer true only with the chosen job in JCH, because the id is copied from
  // there.
  if (browse()) {
    job = JCH.JobID;
    w.display(equate);
    return Level::Benign;
  }
  w.select(equate);
  return Level::Notify;
}

namespace {

// A vendor of 0 counts as no entry and passes before APVENDOR's buffer is touched. Otherwise
// Benign leaves the vendor in APV, either read by its id or left there by `browse`.
template <typename Id>
Level take_vendor(klv::ui::Window& w, const std::string& equate, Id& vendor, const std::function<bool()>& browse) {
  if (vendor == 0) return Level::Benign;
  APVENDOR.clear();
  APV.VendorID = static_cast<klv::rt::ULong>(vendor);
  if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) return Level::Benign;
  if (browse()) {
    vendor = static_cast<Id>(APV.VendorID);
    w.display(equate);
    return Level::Benign;
  }
  w.select(equate);
  return Level::Notify;
}

}  // namespace

// Two overloads are needed because the vendor is changed through its reference, which must match
// the variable's own type.
Level TakeVendorEntry(klv::ui::Window& w, const std::string& equate, klv::rt::Long& vendor,
                      const std::function<bool()>& browse) {
  return take_vendor(w, equate, vendor, browse);
}

Level TakeVendorEntry(klv::ui::Window& w, const std::string& equate, klv::rt::ULong& vendor,
                      const std::function<bool()>& browse) {
  return take_vendor(w, equate, vendor, browse);
}

}  // namespace klvap
