// The notice that the user's reports cover only the jobs the user manages, listing them;
// the buffers it reads are kept.
#include "siblings/klvjc/DISPLAYFORCEMANAGERMESSAGE.hpp"

#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/PREMP.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvjc {

namespace {

// The ids of the jobs the employee manages, in job order.
std::vector<std::string> jobs_managed_by(klv::rt::Long employee) {
  using namespace klvdata;
  std::vector<std::string> out;
  if (klv::abc::access(JCMANAGER).UseFile() != klv::ui::Level::Benign) return out;
  JCMANAGER.clear();
  if (JCMANAGER.set(JCMANAGER.KeyJobEmployee) != 0) return out;
  while (JCMANAGER.next() == 0)
    if (JCM.EmployeeID == employee && (out.empty() || out.back() != JCM.JobID.clipped()))
      out.push_back(JCM.JobID.clipped());
  return out;
}

}  // namespace

std::string ForceManagerText() {
  using namespace klvdata;
  const USERFILE_Record keep_user = USR;
  const PREMP_Record keep_employee = PRE;
  const JCMANAGER_Record keep_manager = JCM;
  std::string name;
  std::vector<std::string> jobs;
  if (klv::abc::access(USERFILE).UseFile() == klv::ui::Level::Benign) {
    USERFILE.clear();
    USR.UserID = USERID.clipped();
    if (USERFILE.get(USERFILE.KeyUserID) == 0 && USR.EmployeeID != 0) {
      const klv::rt::Long employee = USR.EmployeeID;
      if (klv::abc::access(PREMP).UseFile() == klv::ui::Level::Benign) {
        PREMP.clear();
        PRE.EmployeeID = employee;
        if (PREMP.get(PREMP.KeyEmployeeID) == 0) name = PRE.EmployeeName.clipped();
      }
      jobs = jobs_managed_by(employee);
    }
  }
  USR = keep_user;
  PRE = keep_employee;
  JCM = keep_manager;
  std::string text = "This report includes only the jobs you manage";
  if (!name.empty()) text += " as " + name;
  if (jobs.empty()) return text + ". No jobs are assigned to you.";
  text += ":";
  for (std::size_t i = 0; i < jobs.size(); ++i) text += (i ? ", " : " ") + jobs[i];
  return text + ".";
}

void DISPLAYFORCEMANAGERMESSAGE() {
  klv::ui::message(ForceManagerText(), "Project Manager", klv::ui::MessageIcon::Information);
}

}  // namespace klvjc
