// The data library's question about a database server that stopped answering: asked in a
// box where there are windows, and on a thread without them told on standard error while
// the station keeps waiting (never a failure for want of a window driver); the data
// layer's working threads hand it to the thread that started them.
#include <thread>

#include "platform/db/server_wait.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvdata/server_silence.hpp"
#include "siblings_fixture.hpp"

namespace siblings_test {
namespace {

using klv::db::ServerSilence;

TEST(ServerSilenceQuestion, AskedInABoxAndAnsweredByTheButtonPressed) {
  for (const auto& [button, answer] : {std::pair{"&Keep Waiting", ServerSilence::KeepWaiting},
                                       std::pair{"&Give Up", ServerSilence::GiveUp}}) {
    BoxDriver s;
    s.answer(button, "The database server dbhost has not answered for 14 seconds.");
    EXPECT_EQ(klvdata_lib::AskAboutServerSilence("The database server dbhost", 14), answer);
    s.verify_done();
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_EQ(s.boxes[0].title, "Database Server Not Answering");
    EXPECT_NE(s.boxes[0].text.find("nothing of it is saved or posted"), std::string::npos) << s.boxes[0].text;
  }
}

TEST(ServerSilenceQuestion, WithoutWindowsTheStationSaysItKeepsWaiting) {
  std::thread worker([] {
    testing::internal::CaptureStderr();
    EXPECT_EQ(klvdata_lib::AskAboutServerSilence("The database server dbhost", 14), ServerSilence::KeepWaiting);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The database server dbhost has not answered for 14 seconds; still waiting for it.\n");
  });
  worker.join();
}

// A backup's copy runs on a thread of its own: its question is the box of the thread that
// started it.
TEST(ServerSilenceQuestion, AWorkingThreadsQuestionIsAskedWhereTheWorkWasStarted) {
  klvdata_lib::InstallServerSilenceQuestion(true);
  BoxDriver s;
  s.answer("&Give Up", "The database server dbhost has not answered for 12 seconds.");
  ServerSilence answered = ServerSilence::KeepWaiting;
  klv::db::run_beside([&] { answered = klv::db::ask_about_server_silence("The database server dbhost", 12); });
  s.verify_done();
  EXPECT_EQ(answered, ServerSilence::GiveUp);
  klvdata_lib::InstallServerSilenceQuestion(false);
  // With no question installed, the station keeps waiting as it always did.
  EXPECT_EQ(klv::db::ask_about_server_silence("The database server dbhost", 12), ServerSilence::KeepWaiting);
}

}  // namespace
}  // namespace siblings_test
