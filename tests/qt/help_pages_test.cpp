// Every window the procedures open has a help page: its topic (and each control's) names
// a page of the program's help folder, and the place in it when the topic has one. Its
// icon-only buttons show the tips the window gives them.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "library_windows.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/ui/help.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"

namespace klv::qt::test {
namespace {

namespace fs = std::filesystem;

// The help folder the program ships (help/ of the source tree).
fs::path help_folder() {
  const char* data = std::getenv("KLV_TEST_DATA");
  return data ? fs::path(data).parent_path().parent_path() / "help" : fs::path("help");
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// "" when the topic's page (and its place) is there; else what is missing.
std::string missing(const std::string& topic) {
  const ui::HelpFile file = ui::help_file(help_folder().string(), topic);
  if (!fs::is_regular_file(file.path)) return "no page " + file.path;
  if (!file.anchor.empty() && read_file(file.path).find("id=\"" + file.anchor + "\"") == std::string::npos)
    return "no place #" + file.anchor + " in " + file.path;
  return {};
}

// The help topics of the first window the procedure opens: the window's and its controls'.
// Its icon-only buttons are counted in `tipped` when they show the tip the window gives.
std::set<std::string> topics_of(const WindowProcedure& p, bool& shown, int& tipped) {
  std::set<std::string> topics;
  const Opening o = open_window_procedure(p, true, [&](WindowView& view) {
    const ui::Window& w = view.window();
    topics.insert(w.help);
    for (const auto& c : w.controls()) {
      if (c->kind() != ui::ControlKind::Button || !c->caption().empty() || c->icon.empty() || c->tip.empty())
        continue;
      auto* b = view.findChild<QWidget*>(QString::fromStdString(c->equate()));
      EXPECT_EQ(b ? b->toolTip().toStdString() : "no button", c->tip) << p.name << " " << c->equate();
      ++tipped;
    }
    for (const auto& c : w.controls())
      if (c->help.find_first_not_of(' ') != std::string::npos) topics.insert(c->help);
  });
  shown = o.shown;
  return topics;
}

// The contents page (Help > Help Contents) reaches every page the program ships, and
// every link on it reaches a page.
TEST(HelpPages, TheContentsPageLinksEveryPage) {
  const std::string index = read_file(help_folder() / "index.htm");
  ASSERT_FALSE(index.empty());
  std::set<std::string> pages;
  for (const auto& e : fs::recursive_directory_iterator(help_folder()))
    if (e.path().extension() == ".htm" && e.path().filename() != "index.htm")
      pages.insert(fs::relative(e.path(), help_folder()).generic_string());
  EXPECT_GT(pages.size(), 30u);
  std::set<std::string> linked;
  for (std::size_t at = index.find("href=\""); at != std::string::npos; at = index.find("href=\"", at + 1)) {
    const std::size_t from = at + 6, to = index.find('"', from);
    const std::string target = index.substr(from, to - from);
    if (target.ends_with(".htm")) linked.insert(target);
  }
  EXPECT_EQ(linked, pages);
}

TEST(HelpPages, EveryWindowTheProceduresOpenHasItsHelpPage) {
  DemoDesk desk(3, 6);
  ASSERT_TRUE(desk.signed_in());

  // The windows every printout and list shares: the preview and the list's send-to window.
  report::PageFiles pages([&](report::Long n) { return desk.file(QString("page%1").arg(n)); });
  report::Page page;
  page.number = 1;
  pages.take(std::move(page));
  ui::Window host("Host");
  auto& list = host.add(ui::ControlKind::List, "?List").list_format("40L(2)|M~Name~@s20@");
  const WindowProcedure shared[] = {
      {"Preview", 0,
       [&] {
         report::PreviewOptions o;
         report::preview(pages.files(), o);
       }},
      {"SENDTO_WINDOW", 0,
       [&] {
         klvdata_lib::SendToParameters p;
         p.List = &list;
         p.Rows = [] { return klvdata_lib::SendToRows{{"Name"}, {"Acme"}}; };
         klvdata_lib::SENDTO_WINDOW(p);
       }},
  };

  int tipped = 0;  // icon-only buttons with a tip seen
  auto check = [&](const WindowProcedure& p) {
    bool shown = false;
    const auto topics = topics_of(p, shown, tipped);
    EXPECT_TRUE(shown) << p.name;
    for (const std::string& topic : topics) {
      EXPECT_FALSE(topic.empty()) << p.name << ": the window has no help topic";
      if (!topic.empty()) {
        EXPECT_EQ(missing(topic), "") << p.name << " topic " << topic;
      }
    }
  };
  for (const auto& p : library_window_procedures()) check(p);
  for (const auto& p : shared) check(p);
  EXPECT_GT(tipped, 0) << "no icon-only button with a tip was looked at";
}

}  // namespace
}  // namespace klv::qt::test
