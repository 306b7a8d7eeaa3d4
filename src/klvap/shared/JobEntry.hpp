#pragma once
// A job typed into an entry of a window: an existing job id stays; otherwise the company's
// job list (JOBSEARCHQ) is searched for ids that begin with the text and, failing that, for
// names that contain it (either case); several matches are offered in the job pick list
// (SELECTJOBBYNAME, placed below the entry through GLO:Increment), one is taken as it is.
// The limits windows then fill a short id up with "0" to JOBIDLEN and make sure the job
// exists, opening the job list when it does not.
#include <functional>
#include <string>

#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"

namespace klvap {

// The order the search offers its matches in: the job list as it stands, or the ids in id
// order and the names in name order.
enum class JobSearchOrder { AsListed, Sorted };

// The search alone: Notify (the entry selected) when the pick list was left without a
// choice; Benign otherwise, `job` then holding the job id found or the text as typed.
klv::ui::Level SearchJobByName(klv::ui::Window& w, const std::string& equate, klv::rt::Text<10>& job,
                               JobSearchOrder order);

// How a limits window completes a short job id.
struct JobIdFill {
  bool on_left = false;          // "0" put before the id rather than after it
  bool without_length = false;   // with JOBIDLEN 0 the id is filled up to 10 (else left alone)
  JobSearchOrder order = JobSearchOrder::AsListed;
};

// The whole entry: nothing for a blank entry; the search, the filling, and a job that is not
// on file opens `browse` (the job list on a select request; true when a job was chosen,
// which JCH then holds). Notify (the entry selected) when the entry is not taken.
klv::ui::Level TakeJobEntry(klv::ui::Window& w, const std::string& equate, klv::rt::Text<10>& job,
                            const JobIdFill& fill, const std::function<bool()>& browse);

// A vendor id typed into an entry: 0 is no vendor; an id that is not a vendor opens
// `browse` (the vendor list on a select request; true when a vendor was chosen, which APV
// then holds). Notify (the entry selected) when the entry is not taken.
klv::ui::Level TakeVendorEntry(klv::ui::Window& w, const std::string& equate, klv::rt::Long& vendor,
                               const std::function<bool()>& browse);
klv::ui::Level TakeVendorEntry(klv::ui::Window& w, const std::string& equate, klv::rt::ULong& vendor,
                               const std::function<bool()>& browse);

}  // namespace klvap
