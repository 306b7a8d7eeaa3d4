// The check register's windows under the Qt driver on a demo company: the format listing
// and the format form (new, and a saved format) open and close, keep their pictures, lay
// out without faults and name help pages that are there. The test runs with the smoke
// tests, on both desktops.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "layout_check.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

#include "klvap/reports/BrowseAPCheckRegisterLimits.hpp"
#include "klvap/reports/UpdateAPCheckRegisterLimits.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/ui/help.hpp"

namespace klv::qt::test {
namespace {

namespace fs = std::filesystem;

QString register_screen_suffix() {
  const QSize s = QGuiApplication::primaryScreen()->size();
  return s == QSize(1280, 800) ? QString() : QString("_%1x%2").arg(s.width()).arg(s.height());
}

// "" when the topic's page (and its place) is in the program's help folder.
std::string missing_help(const std::string& topic) {
  const char* data = std::getenv("KLV_TEST_DATA");
  const fs::path folder = data ? fs::path(data).parent_path().parent_path() / "help" : fs::path("help");
  const ui::HelpFile file = ui::help_file(folder.string(), topic);
  if (!fs::is_regular_file(file.path)) return "no page " + file.path;
  std::ifstream in(file.path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  if (!file.anchor.empty() && s.str().find("id=\"" + file.anchor + "\"") == std::string::npos)
    return "no place #" + file.anchor + " in " + file.path;
  return {};
}

TEST(ProcedureSmoke, CheckRegisterWindowsOpenWithTheirHelpPages) {
  DemoDesk desk(3, 6);
  ASSERT_TRUE(desk.signed_in());
  // The demo's first check-register format, as the listing hands it to the form.
  const auto saved_format = [] {
    klvdata::GLLIMITS.clear();
    klvdata::GLLIMITS.set(klvdata::GLLIMITS.KeyLimitID);
    if (klvdata::GLLIMITS.next() != 0) klvdata::GLLIMITS.clear();
  };
  const WindowProcedure procedures[] = {
      {"BrowseAPCheckRegisterLimits", 0, [] { klvap::BrowseAPCheckRegisterLimits(); }},
      {"UpdateAPCheckRegisterLimits", klvdata::InsertRecord,
       [] {
         klvdata::GLLIMITS.clear();
         klvap::UpdateAPCheckRegisterLimits();
       }},
      {"UpdateAPCheckRegisterLimits_Change", klvdata::ChangeRecord,
       [saved_format] {
         saved_format();
         klvap::UpdateAPCheckRegisterLimits();
       }},
  };
  for (const auto& p : procedures) {
    std::string topic;
    const Opening o = open_window_procedure(p, false, [&](WindowView& view) {
      pump(200);
      view.grab().save(screenshot_path(QString("procedure_%1%2.png").arg(p.name, register_screen_suffix())));
      const QSize screen = QGuiApplication::primaryScreen()->size();
      if (screen.width() >= 1280 && screen.height() >= 800)
        for (const std::string& f : layout_faults(view)) ADD_FAILURE() << p.name << ": " << f;
      topic = view.window().help;
    });
    EXPECT_TRUE(o.shown && o.ended) << p.name << " " << o.error;
    EXPECT_EQ(missing_help(topic), "") << p.name << " topic " << topic;
  }
}

}  // namespace
}  // namespace klv::qt::test
