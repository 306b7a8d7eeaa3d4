// The job search list filled with every job's id and name in job order when it is empty;
// the job buffer is kept.
#include "siblings/klvjc/FILLJOBSEARCHQ.hpp"

#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/file_manager.hpp"

namespace klvjc {

void FILLJOBSEARCHQ() {
  using namespace klvdata;
  if (JOBSEARCHQ.records() != 0) return;
  if (klv::abc::access(JCHEADER).UseFile() != klv::ui::Level::Benign) return;
  const JCHEADER_Record keep = JCH;
  JCHEADER.clear();
  if (JCHEADER.set(JCHEADER.KeyJobID) == 0) {
    while (JCHEADER.next() == 0) {
      JOBSEARCHQ.clear();
      JBQ.JOBID = JCH.JobID.clipped();
      JBQ.JOBNAME = JCH.JobName.clipped();
      JOBSEARCHQ.add();
    }
  }
  JCH = keep;
}

}  // namespace klvjc
