// The question put to the person when the database server stops answering in the middle of
// the station's work.
#include "siblings/klvdata/server_silence.hpp"

#include <cstdio>

#include "platform/ui/dialogs.hpp"

namespace klvdata_lib {

klv::db::ServerSilence AskAboutServerSilence(const std::string& server, int seconds, klv::db::ServerWait why) {
  const std::string silent = klv::db::server_wait_words(server, seconds, why);
  if (!klv::ui::installed_driver()) {
    std::fprintf(stderr, "%s; still waiting for it.\n", silent.c_str());
    std::fflush(stderr);
    return klv::db::ServerSilence::KeepWaiting;
  }
  const int pressed = klv::ui::message(silent + ".|Keep waiting for it, or give up? Giving up rolls back what this "
                                                "station was doing: nothing of it is saved or posted.",
                                       why == klv::db::ServerWait::Locked ? "Data Locked on the Database Server"
                                                                          : "Database Server Not Answering",
                                       klv::ui::MessageIcon::Exclamation,
                                       "&Keep Waiting|&Give Up", 1);
  return pressed == 2 ? klv::db::ServerSilence::GiveUp : klv::db::ServerSilence::KeepWaiting;
}

void InstallServerSilenceQuestion(bool on) {
  klv::db::set_server_silence_question(on ? klv::db::ServerSilenceQuestion(AskAboutServerSilence)
                                          : klv::db::ServerSilenceQuestion());
}

}  // namespace klvdata_lib
