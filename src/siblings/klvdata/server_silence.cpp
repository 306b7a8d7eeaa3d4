// The question put to the person when the database server stops answering in the middle of
// the station's work.
#include "siblings/klvdata/server_silence.hpp"

#include <cstdio>

#include "platform/ui/dialogs.hpp"

namespace klvdata_lib {

klv::db::ServerSilence AskAboutServerSilence(const std::string& server, int seconds) {
  const std::string silent = server + " has not answered for " + std::to_string(seconds) +
                             (seconds == 1 ? " second" : " seconds");
  if (!klv::ui::installed_driver()) {
    std::fprintf(stderr, "%s; still waiting for it.\n", silent.c_str());
    std::fflush(stderr);
    return klv::db::ServerSilence::KeepWaiting;
  }
  const int pressed = klv::ui::message(silent + ".|Keep waiting for it, or give up? Giving up rolls back what this "
                                                "station was doing: nothing of it is saved or posted.",
                                       "Database Server Not Answering", klv::ui::MessageIcon::Exclamation,
                                       "&Keep Waiting|&Give Up", 1);
  return pressed == 2 ? klv::db::ServerSilence::GiveUp : klv::db::ServerSilence::KeepWaiting;
}

void InstallServerSilenceQuestion(bool on) {
  klv::db::set_server_silence_question(on ? klv::db::ServerSilenceQuestion(AskAboutServerSilence)
                                          : klv::db::ServerSilenceQuestion());
}

}  // namespace klvdata_lib
