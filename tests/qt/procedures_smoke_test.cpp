// Every window procedure of the library opens under the Qt driver on a demo company and
// closes again when the application closes down; a picture of each is kept for a person
// to look at.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "layout_check.hpp"
#include "platform/db/database.hpp"
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"
#include "siblings/klvmisc/long_work.hpp"
#include "library_windows.hpp"
#include "qt_helpers.hpp"
#include "support/code_names.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

// The screen the test runs on, for the pictures' names: "" at 1280x800 (the pictures as
// they always were), "_1920x1080" on another.
QString screen_suffix() {
  const QSize s = QGuiApplication::primaryScreen()->size();
  return s == QSize(1280, 800) ? QString() : QString("_%1x%2").arg(s.width()).arg(s.height());
}

// Nothing cut, overlapping or outside on any tab of the window, on a desktop at least
// 1280x800 (the smallest the program is laid out for). Each further tab is brought forward
// as the person would and kept as a picture too.
void check_layout(WindowView& view, const char* name) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  if (screen.width() < 1280 || screen.height() < 800) return;
  for (const std::string& f : layout_faults(view)) ADD_FAILURE() << name << ": " << f;
  for (QTabWidget* sheet : view.findChildren<QTabWidget*>()) {
    if (!sheet->isVisible() || !sheet->tabBar()->isVisible()) continue;
    const int first = sheet->currentIndex();
    for (int i = 0; i < sheet->count(); ++i) {
      if (i == first || !sheet->isTabVisible(i) || !sheet->isTabEnabled(i)) continue;
      sheet->setCurrentIndex(i);
      // The picture shows the tab once the procedure has taken the choice (a busy machine
      // may take longer than a moment), and the window has shown what follows from it.
      const ui::Control* model = view.window().find(sheet->objectName().toStdString());
      if (model) pump_until([&] { return model->selected == i + 1; }, 3000);
      // ... and the widgets show what the model shows on that tab (a busy machine may take
      // a while to sync after the procedure took the choice).
      pump_until([&] {
        for (const auto& c : view.window().controls()) {
          // (boxes and regions show only at given positions)
          const ui::ControlKind k = c->kind();
          if (c->equate().empty() || k == ui::ControlKind::Tab || k == ui::ControlKind::Box ||
              k == ui::ControlKind::Region)
            continue;
          QWidget* w = view.widget(c->equate());
          if (w && w->isVisibleTo(&view) != c->visible()) return false;
        }
        return true;
      }, 3000);
      pump(150);
      view.grab().save(screenshot_path(QString("procedure_%1_tab%2%3.png").arg(name).arg(i + 1).arg(screen_suffix())));
      for (const std::string& f : layout_faults(view))
        ADD_FAILURE() << name << ", tab \"" << sheet->tabText(i).toStdString() << "\": " << f;
    }
    sheet->setCurrentIndex(first);
    pump(50);
  }
}

// Opens the procedure's window, keeps its picture and checks its layout and rows; true
// when the window showed and the procedure ended at the close-down.
bool opens_and_closes(const WindowProcedure& p, std::string& error) {
  const bool load_vendor = p.request == klvdata::ChangeRecord || p.request == klvdata::ViewRecord;
  const Opening o = open_window_procedure(p, load_vendor, [&](WindowView& view) {
    // The picture is taken once the procedure has done everything its opening asked (the
    // rows have arrived), however busy the machine.
    pump_until([] { return Gui::instance()->caught_up(); }, 5000);
    pump(50);
    view.grab().save(screenshot_path(QString("procedure_%1%2.png").arg(p.name, screen_suffix())));
    check_layout(view, p.name);
    // Titled for a person, never with the procedure's or a control's name.
    EXPECT_FALSE(klv_test::names_code(view.window().title)) << p.name << ": titled \"" << view.window().title << "\"";
    // The rows shown are the records' own (they are read on the procedure's thread,
    // where the records live), so two demo vendors never show alike.
    for (QTableView* t : view.findChildren<QTableView*>()) {
      const QAbstractItemModel* m = t->model();
      if (!m || m->rowCount() < 2) continue;
      bool differ = false;
      for (int c = 0; c < m->columnCount() && !differ; ++c) differ = m->index(0, c).data() != m->index(1, c).data();
      EXPECT_TRUE(differ) << p.name << ": the first two rows show the same";
    }
  });
  error = o.error;
  return o.shown && o.ended;
}

TEST(ProcedureSmoke, EachWindowProcedureOpensAndClosesUnderTheQtDriver) {
  DemoDesk desk(5, 20);
  ASSERT_TRUE(desk.signed_in());

  for (const auto& p : library_window_procedures()) {
    std::string error;
    EXPECT_TRUE(opens_and_closes(p, error)) << p.name << " request " << p.request;
    EXPECT_EQ(error, "") << p.name;
    ASSERT_TRUE(pump_until([] { return Gui::instance()->running() == 0; }, 10000)) << p.name;
  }
}

// The wait of a posting asked for while the opening's check of the company file still
// runs: past 2 seconds its window says so (kept as posting_waits_for_check.png), and it
// closes itself when the check has ended.
TEST(PostingCheckWait, TheWindowSaysTheFileIsCheckedAndClosesWhenItEnds) {
  struct ResumeChecks {
    ~ResumeChecks() { klv::db::pause_damage_checks(false); }
  } resume;
  klv::db::pause_damage_checks(true);  // the check the desk's opening starts waits
  DemoDesk desk(2, 2);
  ASSERT_TRUE(desk.signed_in());
  std::string shown;
  const WindowProcedure p{"AwaitOpeningCheck", 0, [] { klvmisc::AwaitOpeningCheck(); }};
  const Opening o = open_window_procedure(p, false, [&](WindowView& view) {
    pump_until([] { return Gui::instance()->caught_up(); }, 5000);
    pump(50);
    view.grab().save(screenshot_path("posting_waits_for_check.png"));
    shown = view.windowTitle().toStdString();
    klv::db::pause_damage_checks(false);
  });
  EXPECT_TRUE(o.shown);
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(shown, "Checking the Company");
  EXPECT_TRUE(klv::db::Database::damage_finding(true).finished);
}

// A posting whose write waits for another station: past 2 seconds its window says what it
// waits for (kept as posting_waits_for_station.png), and it closes itself when the other
// station lets go.
TEST(PostingStationWait, TheWindowSaysWhatItWaitsForAndClosesWhenTheStationLetsGo) {
  DemoDesk desk(2, 2);
  ASSERT_TRUE(desk.signed_in());
  std::atomic<bool> let_go{false};
  int rc = -1;
  std::string shown, words;
  {
    Procedure proc([&] {
      rc = klvmisc::AwaitTelling(30, "Waiting for another station's import into batch 27.", [&](double s) {
        if (let_go) return 0;
        std::this_thread::sleep_for(std::chrono::duration<double>(s));
        return static_cast<int>(klv::db::FileLocked);
      });
    });
    // The window's own timer closes it once the other station has let go: nobody closes it.
    const bool ended = pump_until(
        [&] {
          if (!let_go && !Gui::instance()->views().empty() && Gui::instance()->views().front()->isVisible()) {
            WindowView& view = *Gui::instance()->views().front();
            pump_until([] { return Gui::instance()->caught_up(); }, 5000);
            pump(50);
            view.grab().save(screenshot_path("posting_waits_for_station.png"));
            shown = view.windowTitle().toStdString();
            for (const QLabel* label : view.findChildren<QLabel*>()) words += label->text().toStdString() + "|";
            let_go = true;
          }
          return proc.finished.load();
        },
        30000);
    EXPECT_TRUE(ended);
    EXPECT_EQ(proc.error, "");
  }
  EXPECT_EQ(shown, "Waiting for Another Station");
  EXPECT_NE(words.find("Waiting for another station's import into batch 27."), std::string::npos) << words;
  EXPECT_NE(words.find("The posting goes on by itself when that station has finished."), std::string::npos) << words;
  EXPECT_EQ(rc, 0);
}

// The window of a long posting (kept as posting_progress.png): the invoice it is at, of how
// many, and the bar, laid out within the window.
TEST(PostingProgress, TheWindowSaysWhichInvoiceThePostingIsAt) {
  DemoDesk desk(2, 2);
  ASSERT_TRUE(desk.signed_in());
  std::atomic<bool> looked{false};
  std::string title;
  std::vector<std::string> faults;
  const WindowProcedure p{"LongWork", 0, [&] {
                            klvmisc::LongWork::set_timing(0, 0);
                            {
                              klvmisc::LongWork work("Posting");
                              work.at(1200, 5014, [] { return std::string("Posting invoice 1,200 of 5,014"); });
                              while (!looked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                            }
                            klvmisc::LongWork::set_timing(2, 0.25);
                          }};
  const Opening o = open_window_procedure(p, false, [&](WindowView& view) {
    pump_until([] { return Gui::instance()->caught_up(); }, 5000);
    pump(50);
    view.grab().save(screenshot_path(QString("posting_progress%1.png").arg(screen_suffix())));
    title = view.windowTitle().toStdString();
    faults = layout_faults(view);
    looked = true;
  });
  EXPECT_TRUE(o.shown);
  EXPECT_TRUE(o.ended);
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(title, "Posting");
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace klv::qt::test
