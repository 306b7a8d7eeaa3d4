// The question put to the person when the database server stops answering in the middle of
// the station's work, and the window of a wait for another station.
#include "siblings/klvdata/server_silence.hpp"

#include <cstdio>

#include "platform/ui/dialogs.hpp"
#include "platform/ui/driver.hpp"
#include "platform/ui/window.hpp"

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

void ShowWaitingForAnotherStation(const std::string& waiting, const std::string& goes_on,
                                  const std::function<bool(int ms)>& over) {
  constexpr int Turn = 200;  // each look at the wait, short so that the window answers between them
  if (!klv::ui::installed_driver()) {
    while (!over(Turn)) {
    }
    return;
  }
  klv::ui::WaitCursor busy;
  klv::ui::Window w("Waiting for Another Station");
  w.timer = 10;
  w.place.width = 224;
  w.place.height = 40;
  w.add(klv::ui::ControlKind::String, "?Waiting", waiting).place(8, 8, 208, 10);
  w.add(klv::ui::ControlKind::String, "?GoesOn", goes_on).place(8, 22, 208, 10);
  bool ended = false;
  while (w.accept()) {
    if (w.event() == klv::ui::Event::Timer && !ended) {
      if (over(Turn)) {
        ended = true;
        w.timer = 0;
        w.post(klv::ui::Event::CloseWindow);
      }
    } else if (w.event() == klv::ui::Event::CloseWindow && !ended) {
      w.cycle();  // the work cannot go on without it; the wait's time limit ends it
    }
  }
}

namespace {

void TellServerWait(const std::string& waiting, const std::function<bool(int ms)>& over) {
  ShowWaitingForAnotherStation(waiting, "This station goes on by itself when that station has finished.", over);
}

}  // namespace

void InstallServerSilenceQuestion(bool on) {
  klv::db::set_server_silence_question(on ? klv::db::ServerSilenceQuestion(AskAboutServerSilence)
                                          : klv::db::ServerSilenceQuestion());
  klv::db::set_server_wait_window(on ? klv::db::ServerWaitWindow(TellServerWait) : klv::db::ServerWaitWindow());
}

}  // namespace klvdata_lib
