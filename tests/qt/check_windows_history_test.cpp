// The check run's and the check voids' windows as a clerk meets them on a demo company with
// its history (pending payments, printed checks, a posted and a recorded void): each opens
// with the demo's rows in its lists, lays out without faults and is kept as a screenshot
// (procedure_history_<name>.png), the void form's ledger values starting at one edge; and a check run of the demo printed and posted, the check
// window kept as it stands behind "Posting Complete". The tests run with the smoke tests,
// on both desktops; a co-payee's whole name in the check window (CheckWindowNames) on the
// 1280x800 one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QAbstractButton>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "demo/demo_history.hpp"
#include "klvap/checks/run/CheckOptions.hpp"
#include "klvap/checks/run/CheckRun.hpp"
#include "klvap/checks/voids/BrowseAPInvoiceVoid.hpp"
#include "klvap/checks/voids/BrowseAPVoid.hpp"
#include "klvap/checks/voids/UpdateAPVoid.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvap/printer_fixture.hpp"
#include "layout_check.hpp"
#include "qt_helpers.hpp"
#include "clerk_clicks.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

QString screen_suffix() {
  const QSize s = QGuiApplication::primaryScreen()->size();
  return s == QSize(1280, 800) ? QString() : QString("_%1x%2").arg(s.width()).arg(s.height());
}

// A demo company with its history, open and signed in as ADM.
class HistoryDesk {
 public:
  HistoryDesk() {
    const std::string folder = dir_.filePath("demo").toStdString();
    klvdata::demo::DemoOptions options;
    options.vendors = 50;
    options.invoices = 500;
    options.admin_password = "desk test admin";
    options.clerk_password = "desk test clerk";
    options.password_iterations = 1000;
    klvap::create_demo_company_with_history(folder, options);
    klvdata::close_company();
    klvdata::open_company(folder);
    signed_in_ = klvdata::sign_in("ADM", "desk test admin").ok;
    if (signed_in_) KLVAP_INIT(nullptr, nullptr);
  }
  ~HistoryDesk() {
    if (signed_in_) KLVAP_KILL();
    klvdata::close_company();
  }
  HistoryDesk(const HistoryDesk&) = delete;
  HistoryDesk& operator=(const HistoryDesk&) = delete;
  bool signed_in() const { return signed_in_; }

 private:
  QTemporaryDir dir_;
  bool signed_in_ = false;
};

// A printed check of the demo that is not voided: its vendor and number.
std::pair<long, long> OutstandingCheck() {
  using namespace klvdata;
  APINVPMT.clear();
  if (APINVPMT.set(APINVPMT.KeyRecordID) != 0) return {0, 0};
  while (APINVPMT.next() == 0) {
    if (APIP.Posted != 1 || APIP.AmountPaid.units() <= 0 || APIP.GLTID == 0 || APIP.VendorID == 0) continue;
    const std::string number = APIP.CheckNo.clipped();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
    const APINVPMT_Record p = APIP;
    GLTRANS.clear();
    GLT.RecordID = static_cast<klv::rt::ULong>(p.GLTID);
    if (GLTRANS.get(GLTRANS.KeyRecordID) == 0 && GLT.VoidReference == 0) return {p.VendorID, std::stol(number)};
    APIP = p;
  }
  return {0, 0};
}

// Where a label's text starts, in its window: after the blanks it starts with, or as far
// in as its alignment puts it.
int text_left(WindowView& view, const char* equate) {
  auto* l = qobject_cast<QLabel*>(view.widget(equate));
  if (l == nullptr) return -1;
  const QFontMetrics metrics(l->font());
  const QRect r = l->contentsRect();
  const QString text = l->text();
  qsizetype blanks = 0;
  while (blanks < text.size() && text[blanks] == ' ') ++blanks;
  const int x = l->alignment() & Qt::AlignRight ? r.right() + 1 - metrics.horizontalAdvance(text)
                                                  : r.left() + metrics.horizontalAdvance(text.left(blanks));
  return l->mapTo(&view, QPoint(x, 0)).x();
}

struct Shown {
  const char* name;
  const char* list;  // the list that must show the demo's rows
  WindowProcedure procedure;
};

TEST(ProcedureSmoke, CheckWindowsShowTheDemosRowsAndLayOutWithoutFaults) {
  HistoryDesk desk;
  ASSERT_TRUE(desk.signed_in());
  const auto [vendor, check] = OutstandingCheck();
  ASSERT_NE(check, 0) << "the demo has no outstanding check";
  const Shown windows[] = {
      {"CheckOptions", "?AvailableList", {"CheckOptions", 0, [] { klvap::CheckOptions(); }}},
      {"BrowseAPVoid", "?BROWSE:1", {"BrowseAPVoid", 0, [] { klvap::BrowseAPVoid(); }}},
      {"UpdateAPVoid", "?InvoiceList",
       {"UpdateAPVoid", klvdata::InsertRecord,
        [vendor, check] {
          // As the vendor form's "Void Check" opens it: that vendor's check chosen at once.
          klvdata::JOBFIELD = std::to_string(vendor);
          klvdata::GLOBALREPORTLIMIT = check;
          klvap::UpdateAPVoid();
          klvdata::GLOBALREPORTLIMIT = 0;
          klvdata::JOBFIELD = "";
        }}},
      {"BrowseAPInvoiceVoid", "?BROWSE:1", {"BrowseAPInvoiceVoid", 0, [] { klvap::BrowseAPInvoiceVoid(); }}},
  };
  for (const Shown& s : windows) {
    SCOPED_TRACE(s.name);
    int rows = -1;
    const Opening o = open_window_procedure(s.procedure, false, [&](WindowView& view) {
      pump(300);
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
          ADD_FAILURE() << s.name << " opens with a message: " << box->windowTitle().toStdString() << ": "
                        << box->text().toStdString();
      if (std::string(s.name) == "UpdateAPVoid") {
        // The check chosen as the form opened shows in the form's own fields too, not only
        // in its lists and texts.
        auto* vendor_entry = qobject_cast<QLineEdit*>(view.widget("?APVD:VendorID"));
        auto* checks = qobject_cast<QComboBox*>(view.widget("?CheckList"));
        auto* total = qobject_cast<QLineEdit*>(view.widget("?APVD:NetAmount"));
        ASSERT_TRUE(vendor_entry && checks && total);
        EXPECT_EQ(vendor_entry->text().toStdString(), std::to_string(vendor));
        EXPECT_EQ(checks->currentText().toStdString(), std::to_string(check));
        EXPECT_EQ(total->text().trimmed(), QString::fromStdString(view.window().control("?APVD:NetAmount").screen).trimmed());
        EXPECT_NE(total->text().trimmed(), "0.00");
        // The ledger's values beside their prompts start at one edge, figures and dates as
        // the texts: a clerk reads them down one column, the reference number and the
        // amount as much as the account and the description.
        const char* values[] = {"?GLT:RecordID", "?GLT:AccountNumber", "?FiscalPeriodText", "?GLT:TransDate",
                                "?GLT:CheckNo", "?LOC:ClearedStatus", "?LOC:TransAmount", "?GLT:Description",
                                "?LOC:JournalInfo"};
        const int left = text_left(view, values[0]);
        for (const char* value : values) {
          auto* l = qobject_cast<QLabel*>(view.widget(value));
          ASSERT_NE(l, nullptr) << value;
          EXPECT_FALSE(l->text().trimmed().isEmpty()) << value;
          EXPECT_EQ(text_left(view, value), left) << value << " shows \"" << l->text().toStdString() << "\"";
        }
      }
      if (auto* t = qobject_cast<QTableView*>(view.widget(s.list))) {
        rows = t->model()->rowCount();
        if (std::string(s.name) == "CheckOptions") {
          // The EFT column shows its icon (a check or an electronic payment), no number.
          bool electronic = false;
          for (int r = 0; r < rows; ++r) {
            const QModelIndex eft = t->model()->index(r, 4);
            EXPECT_TRUE(t->model()->data(eft, Qt::DisplayRole).toString().isEmpty()) << "row " << r;
            electronic = electronic || klv::rt::clip(view.window().control(s.list).cell(r + 1, 5)) == "3";
          }
          EXPECT_TRUE(electronic) << "the demo's run has no electronic payment to show";
        }
      }
      view.grab().save(screenshot_path(QString("procedure_history_%1%2.png").arg(s.name, screen_suffix())));
      for (const std::string& f : layout_faults(view)) ADD_FAILURE() << s.name << ": " << f;
    });
    EXPECT_TRUE(o.shown && o.ended) << s.name << " " << o.error;
    EXPECT_GT(rows, 0) << s.name << ": " << s.list << " shows none of the demo's rows";
  }
}

// A check run of the demo printed and posted as a clerk does it: behind "Posting Complete"
// the check window shows the books after the posting (the balance read again, no check
// left to print, the highest number needed the account's next one) and is kept as a
// screenshot (procedure_history_CheckOptions_posted.png).
TEST(ProcedureSmoke, TheCheckWindowBehindPostingCompleteShowsTheBooksAfterIt) {
  HistoryDesk desk;
  ASSERT_TRUE(desk.signed_in());
  QTemporaryDir dir;
  const std::string folders[3] = {klvdata::APPDATAFOLDER.str(), klvdata::INIPATH.str(), klvdata::CONTROLPATH.str()};
  klvdata::APPDATAFOLDER = dir.filePath("appdata").toStdString();
  klvdata::INIPATH = dir.filePath("ini").toStdString();
  klvdata::CONTROLPATH = dir.filePath("control").toStdString();
  for (const char* f : {"appdata", "ini", "control"}) QDir(dir.path()).mkpath(f);
  klv_test::PrintedToFiles print;
  print.install(dir.path().toStdString());
  klvdata::USERFILE.clear();
  klvdata::USR.UserID = "ADM";
  ASSERT_EQ(klvdata::USERFILE.get(klvdata::USERFILE.KeyUserID), 0);
  klvdata::USR.ViewBankBalance = 1;
  klvdata::USR.BackupBeforePosting = 0;
  klvdata::USR.EmailVouchers = 0;
  ASSERT_EQ(klvdata::USERFILE.put(), 0);
  // What the clerk reads in the window: the widget's text.
  auto shown = [](WindowView& v, const char* equate) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(v.widget(equate))) text = label->text();
    if (auto* entry = qobject_cast<QLineEdit*>(v.widget(equate))) text = entry->text();
    return text.trimmed().toStdString();
  };
  // The continuation sheets' previewer is another window's test.
  auto& routines = klvap::checks::PrintingRoutines();
  const auto continuation = routines.PrintAPCheckContinuation;
  routines.PrintAPCheckContinuation = [] {};
  std::string opening_balance, balance, checks, highest, first;
  bool pressed = false, posted = false;
  {
    Procedure proc([] { klvap::CheckOptions(); });
    const bool ended = pump_until([&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        const QString text = box->text();
        if (box->windowTitle() == "Posting Complete" && !posted) {
          posted = true;
          pump(300);
          box->grab().save(screenshot_path(QString("procedure_history_CheckOptions_posting_complete%1.png").arg(screen_suffix())));
          if (WindowView* v = Gui::instance()->find_view("Check Printing")) {
            v->grab().save(screenshot_path(QString("procedure_history_CheckOptions_posted%1.png").arg(screen_suffix())));
            balance = shown(*v, "?AccountBalance");
            checks = shown(*v, "?TotalChecks");
            highest = shown(*v, "?HighestNumber");
            first = shown(*v, "?FirstCheck");
          }
        }
        const QString want = text.contains("lien waivers") ? "No" : text.contains("?") ? "Yes" : "OK";
        for (QAbstractButton* b : box->buttons())
          if (b->text().remove('&') == want) b->click();
      }
      for (const char* paper : {"Switch to Check Stock!", "Electronic Funds Transfer Vouchers", "Switch to Plain Paper!"})
        if (WindowView* v = Gui::instance()->find_view(paper); v && v->isVisible() && Gui::instance()->caught_up())
          if (auto* b = qobject_cast<QAbstractButton*>(v->widget("?Continue"))) b->click();
      if (!pressed && Gui::instance()->caught_up())
        if (WindowView* v = Gui::instance()->find_view("Check Printing"); v && v->isVisible()) {
          opening_balance = shown(*v, "?AccountBalance");
          if (auto* b = qobject_cast<QAbstractButton*>(v->widget("?PrintChecks"))) {
            pressed = true;
            b->click();
          }
        }
      return proc.finished.load();
    }, 60000);
    EXPECT_TRUE(ended);
    if (!ended)
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) ADD_FAILURE() << "the run stopped at: " << w->windowTitle().toStdString();
    EXPECT_EQ(proc.error, "");
  }
  routines.PrintAPCheckContinuation = continuation;
  print.restore();
  klvdata::APPDATAFOLDER = folders[0];
  klvdata::INIPATH = folders[1];
  klvdata::CONTROLPATH = folders[2];
  ASSERT_TRUE(posted);
  EXPECT_NE(balance, opening_balance) << "the balance read again after the posting";
  EXPECT_EQ(checks, "0");
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(highest, first);
}

// A check of a payee and a co-payee whose names fill their 50 characters, on the demo's
// run: the check window's Co-Payee column shows "(" number ") " and the whole name, beside
// the payee's whole name, all in view at 1280x800 with no sideways scroll (the co-payee was
// cut mid-word at 30 characters: "(3) Tri-County Ready Mix Suppl"). The picture is kept:
// check_window_co_payee.png.
TEST(CheckWindowNames, TheCoPayeeColumnShowsTheWholeName) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  if (screen.width() < 1280 || screen.height() < 800) GTEST_SKIP() << "laid out for 1280x800 and larger";
  HistoryDesk desk;
  ASSERT_TRUE(desk.signed_in());
  using namespace klvdata;
  // The first vendor with payments waiting for the run gets a co-payee on all of them.
  std::vector<APINVPMT_Record> waiting;
  APINVPMT.clear();
  APIP.Posted = 0;
  ASSERT_EQ(APINVPMT.set(APINVPMT.KeyPosted, APINVPMT.KeyPosted), 0);
  while (APINVPMT.next() == 0 && APIP.Posted == 0)
    if (klv::rt::clip(APIP.CheckNo).empty()) waiting.push_back(APIP);
  ASSERT_FALSE(waiting.empty()) << "the demo has no payment waiting for the run";
  const klv::rt::Long payee = waiting.front().VendorID;
  klv::rt::ULong co_payee = 0;
  APVENDOR.clear();
  ASSERT_EQ(APVENDOR.set(APVENDOR.KeyVendorID), 0);
  while (co_payee == 0 && APVENDOR.next() == 0)
    if (static_cast<klv::rt::Long>(APV.VendorID) != payee) co_payee = APV.VendorID;
  ASSERT_NE(co_payee, 0u);
  const std::string name = "Tri-County Ready Mix Supply & Equipment Rental Inc";
  ASSERT_EQ(name.size(), 50u);
  APV.VendorName = name;
  ASSERT_EQ(APVENDOR.put(), 0);
  // The payee's name fills its 50 characters too.
  APVENDOR.clear();
  APV.VendorID = static_cast<klv::rt::ULong>(payee);
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.VendorName = "Northwestern Concrete Works & Precast Supply Compa";
  ASSERT_EQ(APVENDOR.put(), 0);
  for (const APINVPMT_Record& w : waiting) {
    if (w.VendorID != payee) continue;
    APINVPMT.clear();
    APIP.RecordID = w.RecordID;
    ASSERT_EQ(APINVPMT.get(APINVPMT.KeyRecordID), 0);
    APIP.CoPayee = static_cast<klv::rt::Long>(co_payee);
    ASSERT_EQ(APINVPMT.put(), 0) << APINVPMT.error();
  }
  const QString shown = QString("(%1) %2").arg(co_payee).arg(QString::fromStdString(name));
  bool found = false;
  const Opening o = open_window_procedure({"CheckOptions", 0, [] { klvap::CheckOptions(); }}, false, [&](WindowView& view) {
    pump(300);
    auto* list = qobject_cast<QTableView*>(view.widget("?AvailableList"));
    ASSERT_NE(list, nullptr);
    const int column = 3;
    for (int r = 0; r < list->model()->rowCount() && !found; ++r) {
      const QModelIndex cell = list->model()->index(r, column);
      if (!cell.data().toString().contains("Tri-County")) continue;
      found = true;
      EXPECT_EQ(cell.data().toString().trimmed(), shown);
      // Wide enough for the text, and the whole row in the list's view at once: no sideways
      // scroll between the payee and the co-payee.
      const int text = list->fontMetrics().horizontalAdvance(shown);
      EXPECT_GE(list->columnWidth(column), text) << "the column is narrower than its text";
      const QRect at = list->visualRect(cell);
      EXPECT_TRUE(list->viewport()->rect().contains(QRect(at.left(), at.top(), text, at.height())))
          << "the name runs out of the list's view";
      EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << "the list scrolls sideways";
    }
    picture("check_window_co_payee.png");
    for (const std::string& f : layout_faults(view)) ADD_FAILURE() << f;
    // "Print for Selected Vendors" gives the run list its room back: nothing overlaps it.
    auto* selected = qobject_cast<QAbstractButton*>(view.widget("?SelectVendor"));
    ASSERT_NE(selected, nullptr);
    selected->click();
    ASSERT_TRUE(pump_until([&] {
      QWidget* group = view.widget("?UserSelected");
      return group && group->isVisible() && Gui::instance()->caught_up();
    }));
    pump(150);
    QWidget* group = view.widget("?UserSelected");
    const QRect listed(list->mapTo(&view, QPoint(0, 0)), list->size());
    const QRect run(group->mapTo(&view, QPoint(0, 0)), group->size());
    EXPECT_LT(listed.right(), run.left()) << "the list runs under the run list";
    picture("check_window_selected_vendors.png");
    for (const std::string& f : layout_faults(view)) ADD_FAILURE() << "with the run list: " << f;
  });
  EXPECT_TRUE(o.shown && o.ended) << o.error;
  EXPECT_TRUE(found) << "no check with the co-payee in the list";
}

}  // namespace
}  // namespace klv::qt::test
