// The files a window opens for its life: closed at Kill on every way out of the window,
// also when Init stops halfway or throws.
#include <array>
#include <stdexcept>

#include "abc_schema.hpp"
#include "platform/abc/form.hpp"
#include "platform/ui/script_driver.hpp"

namespace abctest {
namespace {

using klv::abc::Level;
using klv::ui::ControlKind;
using klv::ui::ScriptDriver;
using klv::ui::Window;

enum class Way { Runs, StopsHalfway, ThrowsHalfway };

struct FilesWindow : klv::abc::WindowManager {
  explicit FilesWindow(Way way) : way(way) {}
  Way way;
  Window w{"Files"};

  Level Init() override {
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    window = &w;
    w.add(ControlKind::Button, "?Close", "Close");
    OpenRelated(FVENDOR);  // with its invoices and notes
    OpenFile(FLINE);
    if (way == Way::StopsHalfway) return Level::Notify;
    if (way == Way::ThrowsHalfway) throw std::runtime_error("no window today");
    Open();
    return Level::Benign;
  }
  Level TakeFieldEvent() override {
    if (window->event() == klv::ui::Event::Accepted && window->field() == "?Close") return Level::Fatal;
    return WindowManager::TakeFieldEvent();
  }
};

std::array<int, 4> opens() {
  return {Access::FVENDOR.opens(), Access::FINV.opens(), Access::FNOTE.opens(), Access::FLINE.opens()};
}

TEST_F(AbcTest, EveryFileAWindowOpenedIsClosedOnEveryWayOut) {
  const auto before = opens();
  {
    FilesWindow files(Way::Runs);
    ScriptDriver script;
    script.then([&](Window&) {
            const auto now = opens();
            for (std::size_t i = 0; i < now.size(); ++i) EXPECT_GT(now[i], before[i]) << i;
            EXPECT_EQ(files.OpenFileCount(), 2U);
          })
        .press("?Close");
    files.Run();
    script.verify_done();
    EXPECT_EQ(opens(), before);
    EXPECT_EQ(files.OpenFileCount(), 0U);
  }
  EXPECT_EQ(opens(), before);  // the destructor closes nothing twice
  {
    FilesWindow files(Way::StopsHalfway);
    EXPECT_EQ(files.Run(), klv::ui::RequestCancelled);
    EXPECT_EQ(opens(), before);
  }
  {
    FilesWindow files(Way::ThrowsHalfway);
    EXPECT_THROW(files.Run(), std::runtime_error);
    EXPECT_EQ(opens(), before);
    EXPECT_TRUE(files.Dead);
  }
  {
    // A window whose Run is never reached still closes what it opened when it goes.
    FilesWindow files(Way::Runs);
    EXPECT_EQ(files.OpenRelated(FINV), Level::Benign);
    EXPECT_NE(opens(), before);
  }
  EXPECT_EQ(opens(), before);
}

}  // namespace
}  // namespace abctest
