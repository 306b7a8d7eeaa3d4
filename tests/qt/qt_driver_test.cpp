// The Qt driver: a window model shown with widgets, a person's actions on the widgets
// reaching a procedure that runs on its own thread, boxes and dialogs, nested windows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/help.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"
#include "qt/list_model.hpp"
#include "qt_helpers.hpp"

namespace klv::qt::test {
namespace {

using ui::ControlKind;
using ui::Event;
namespace Key = ui::Key;

std::string line(const ui::Window& w, const std::string& extra = {}) {
  std::string s = ui::event_name(w.event());
  if (!w.field().empty()) s += " " + std::string(w.field());
  if (!extra.empty()) s += " " + extra;
  return s;
}

std::string trimmed(const std::string& s) { return rt::clip(s); }

struct Form {
  rt::Text<30> Name;
  rt::CText<200> Notes;
  rt::Long Count = 3;
  rt::Byte Active = 0;
  rt::Text<1> Kind;
  rt::Text<1> Type;
  rt::Text<20> City;
};

// Colours as the window system writes them: red + 256 green + 65536 blue.
constexpr rt::Long kRed = 0x0000FF;
constexpr rt::Long kLightYellow = 12648447;

std::shared_ptr<ui::RowsSource> vendor_rows() {
  auto rows = std::make_shared<ui::RowsSource>();
  // ID, its four colours, its icon; Name and its four colours.
  rows->rows.push_back({rt::Value(1), rt::Value(-1), rt::Value(-1), rt::Value(-1), rt::Value(-1), rt::Value(2),
                        rt::Value("Acme Supply"), rt::Value(kRed), rt::Value(kLightYellow), rt::Value(-1), rt::Value(-1)});
  rows->rows.push_back({rt::Value(2), rt::Value(-1), rt::Value(-1), rt::Value(-1), rt::Value(-1), rt::Value(1),
                        rt::Value("Bolt Brothers"), rt::Value(-1), rt::Value(-1), rt::Value(-1), rt::Value(-1)});
  rows->rows.push_back({rt::Value(3), rt::Value(-1), rt::Value(-1), rt::Value(-1), rt::Value(-1), rt::Value(1),
                        rt::Value("Concrete & Co"), rt::Value(-1), rt::Value(-1), rt::Value(-1), rt::Value(-1)});
  return rows;
}

// A form with every kind of control; it logs each event with what the procedure sees.
void every_control(Form& f, Log& log) {
  ui::Window w("Every Control");
  w.add(ControlKind::Prompt, "?Name:Prompt", "&Name:");
  w.add(ControlKind::Entry, "?Name").bind(rt::ref(f.Name)).pict("@s30").set_case(ui::TextCase::Upper).alert(Key::F2);
  w.add(ControlKind::Prompt, "?Notes:Prompt", "N&otes:");
  w.add(ControlKind::Text, "?Notes").bind(rt::ref(f.Notes));
  w.add(ControlKind::Prompt, "?Count:Prompt", "&Count:");
  auto& spin = w.add(ControlKind::Spin, "?Count").bind(rt::ref(f.Count));
  spin.range_low = rt::Value(0);
  spin.range_high = rt::Value(10);
  w.add(ControlKind::Check, "?Active", "&Active").bind(rt::ref(f.Active));
  auto& option = w.add(ControlKind::Option, "?Kind", "Kind").bind(rt::ref(f.Kind));
  w.add(ControlKind::Radio, "?Kind:Job", "&Job", &option).radio_value(rt::Value("J"));
  w.add(ControlKind::Radio, "?Kind:Vendor", "&Vendor", &option).radio_value(rt::Value("V"));
  w.add(ControlKind::Prompt, "?Type:Prompt", "&Type:");
  w.add(ControlKind::DropList, "?Type").bind(rt::ref(f.Type)).choices("None|Job|#J|G/L Account|#G");
  w.add(ControlKind::Prompt, "?City:Prompt", "Cit&y:");
  w.add(ControlKind::DropCombo, "?City").bind(rt::ref(f.City)).choices("Boston|Denver");
  auto& sheet = w.add(ControlKind::Sheet, "?Sheet");
  auto& general = w.add(ControlKind::Tab, "?Tab:General", "&General", &sheet);
  w.add(ControlKind::String, "?Hint", "Rows && columns", &general);
  auto& group = w.add(ControlKind::Group, "?Group", "Progress", &general);
  w.add(ControlKind::Progress, "?Progress", "", &group).progress = 40;
  w.add(ControlKind::Line, "?Rule", "", &general);
  auto& panel = w.add(ControlKind::Panel, "?Panel", "", &general);
  w.add(ControlKind::Image, "?Picture", "~checkon.ico", &panel);
  w.add(ControlKind::Region, "?Region", "", &panel);
  w.add(ControlKind::Box, "?Box", "", &panel);
  auto& rows_tab = w.add(ControlKind::Tab, "?Tab:Rows", "&Rows", &sheet);
  rows_tab.font_weight = 700;
  auto& list = w.add(ControlKind::List, "?Rows", "", &rows_tab)
                   .list_format("20L(2)|*J~ID~@n_6@80L(2)|M*~Name~@s30@")
                   .rows(vendor_rows());
  list.icons = {"~checkoff.ico", "~checkon.ico"};
  list.alert(Key::Space);
  w.add(ControlKind::Link, "?Help", "&Help");
  w.add(ControlKind::Button, "?OK", "&OK").make_default();
  w.add(ControlKind::Button, "?Cancel", "Cancel");
  w.add(ControlKind::Button, "?Save", "&Save").hot_key(Key::F10);
  while (w.accept()) {
    switch (w.event()) {
      case Event::Accepted:
        if (w.field() == "?Name") log.add(line(w, trimmed(f.Name.str())));
        else if (w.field() == "?Active") log.add(line(w, std::to_string(f.Active)));
        else if (w.field() == "?Kind") log.add(line(w, trimmed(f.Kind.str())));
        else if (w.field() == "?Type") log.add(line(w, trimmed(f.Type.str())));
        else if (w.field() == "?City") log.add(line(w, trimmed(f.City.str())));
        else if (w.field() == "?Notes") log.add(line(w, std::string(f.Notes.view())));
        else if (w.field() == "?Rows") log.add(line(w, std::to_string(list.selected)));
        else log.add(line(w));
        if (w.field() == "?OK") w.post(Event::CloseWindow);
        break;
      case Event::NewSelection:
        if (w.field() == "?Count") log.add(line(w, std::to_string(f.Count)));
        else if (w.field() == "?Rows") log.add(line(w, std::to_string(w.mouse_row()) + " " + std::to_string(list.selected)));
        else if (w.field() == "?Sheet") log.add(line(w, std::to_string(sheet.selected)));
        else log.add(line(w));
        break;
      case Event::AlertKey: case Event::PreAlertKey:
        log.add(line(w, std::to_string(w.keycode())));
        break;
      case Event::HeaderPressed:
        log.add(line(w, std::to_string(w.mouse_column())));
        break;
      case Event::GainFocus: case Event::LoseFocus: case Event::Moved: case Event::Resized:
        break;
      default:
        log.add(line(w));
        break;
    }
  }
}

#define EXPECT_LOG(lg, want) EXPECT_TRUE(pump_until([&] { return (lg).has(want); })) << "missing \"" << (want) << "\" in\n" << (lg).text()

TEST(QtDriver, RendersEveryControlAndTheActionsReachTheProcedure) {
  Form f;
  Log log;
  Procedure p([&] { every_control(f, log); });
  WindowView* v = view("Every Control");
  ASSERT_NE(v, nullptr);
  EXPECT_LOG(log, "OpenWindow");

  // What the widgets show.
  auto* name = v->findChild<QLineEdit*>("?Name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->maxLength(), 30);
  auto* prompt = v->findChild<QLabel*>("?Name:Prompt");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->buddy(), name);
  EXPECT_EQ(v->findChild<QLabel*>("?Hint")->text(), "Rows & columns");
  EXPECT_EQ(v->findChild<QProgressBar*>("?Progress")->value(), 40);
  EXPECT_TRUE(v->findChild<QPushButton*>("?OK")->isDefault());
  auto* type = v->findChild<QComboBox*>("?Type");
  ASSERT_EQ(type->count(), 3);
  EXPECT_EQ(type->itemText(2), "G/L Account");
  auto* sheet = v->findChild<QTabWidget*>("?Sheet");
  ASSERT_EQ(sheet->count(), 2);
  EXPECT_EQ(sheet->tabText(1), "&Rows");
  auto* table = v->findChild<QTableView*>("?Rows");
  ASSERT_NE(table, nullptr);
  auto* model = static_cast<ListModel*>(table->model());
  ASSERT_EQ(model->rowCount(), 3);
  EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
  EXPECT_EQ(model->data(model->index(0, 1), Qt::DisplayRole).toString(), "Acme Supply");
  EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), "1");
  EXPECT_EQ(model->data(model->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(model->data(model->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0xC0));
  EXPECT_FALSE(model->data(model->index(0, 0), Qt::DecorationRole).isNull());
  EXPECT_FALSE(model->data(model->index(1, 1), Qt::ForegroundRole).isValid());

  // Typing into the entry and leaving it with Tab: upper case, then Accepted.
  name->setFocus();
  QTest::keyClicks(name, "acme");
  EXPECT_EQ(name->text(), "ACME");
  QTest::keyClick(name, Qt::Key_Tab);
  EXPECT_LOG(log, "Accepted ?Name ACME");
  EXPECT_LOG(log, "Selected ?Notes");

  // An alerted key on the entry.
  QTest::keyClick(name, Qt::Key_F2);
  EXPECT_LOG(log, "AlertKey ?Name 113");

  auto* active = v->findChild<QCheckBox*>("?Active");
  QTest::mouseClick(active, Qt::LeftButton, {}, QPoint(8, active->height() / 2));
  EXPECT_LOG(log, "Accepted ?Active 1");

  auto* vendor = v->findChild<QRadioButton*>("?Kind:Vendor");
  QTest::mouseClick(vendor, Qt::LeftButton, {}, QPoint(8, vendor->height() / 2));
  EXPECT_LOG(log, "Selected ?Kind:Vendor");
  EXPECT_LOG(log, "Accepted ?Kind V");

  // Choosing a drop-list item (what the drop-down's list does when an item is clicked).
  type->setCurrentIndex(1);
  emit type->activated(1);
  EXPECT_LOG(log, "NewSelection ?Type");
  EXPECT_LOG(log, "Accepted ?Type J");

  // The spin box's up arrow steps the variable within its range.
  auto* count = v->findChild<QAbstractSpinBox*>("?Count");
  count->stepUp();
  EXPECT_LOG(log, "NewSelection ?Count 4");

  // The second tab, then a row of its list.
  sheet->setCurrentIndex(1);
  EXPECT_LOG(log, "NewSelection ?Sheet 2");
  ASSERT_TRUE(pump_until([&] { return table->isVisible(); }));
  const QRect second = table->visualRect(model->index(1, 1));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_LOG(log, "NewSelection ?Rows 2 2");
  EXPECT_TRUE(pump_until([&] { return table->selectionModel()->isRowSelected(1, {}); }));
  // Arrow keys move the model's row; the view follows.
  QTest::keyClick(table, Qt::Key_Down);
  EXPECT_LOG(log, "NewSelection ?Rows 3 3");
  EXPECT_TRUE(pump_until([&] { return table->selectionModel()->isRowSelected(2, {}); }));
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(0, 1)).center());
  EXPECT_LOG(log, "Accepted ?Rows 1");
  // The list's alerted Space, and a header click.
  QTest::keyClick(table, Qt::Key_Space);
  EXPECT_LOG(log, "AlertKey ?Rows 32");
  const QHeaderView* header = table->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
  EXPECT_LOG(log, "HeaderPressed ?Rows 2");

  // A button's key presses it, wherever the focus is.
  QTest::keyClick(table, Qt::Key_F10);
  EXPECT_LOG(log, "Accepted ?Save");

  sheet->setCurrentIndex(0);
  pump(200);
  EXPECT_TRUE(v->grab().save(screenshot_path("qt_every_control.png")));

  QTest::mouseClick(v->findChild<QPushButton*>("?OK"), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(p.error, "");
  EXPECT_EQ(trimmed(f.Name.str()), "ACME");
  EXPECT_EQ(f.Active, 1);
  EXPECT_EQ(trimmed(f.Kind.str()), "V");
  EXPECT_EQ(trimmed(f.Type.str()), "J");
  EXPECT_EQ(f.Count, 4);
  EXPECT_EQ(Gui::instance()->find_view("Every Control"), nullptr);
}

// The keys every window answers (help, spelling, the calculator...) reach the window from
// the desktop rather than staying with the toolkit.
TEST(QtDriver, TheProgramsWindowKeysReachTheWindow) {
  std::atomic<int> f12{0};
  ui::set_window_key(ui::Key::F12, [&](ui::Window&, ui::Control* c) {
    if (c && c->equate() == "?Name") ++f12;
  });
  Form f;
  Procedure p([&] {
    ui::Window w("Window Keys");
    w.add(ControlKind::Entry, "?Name").bind(rt::ref(f.Name));
    w.add(ControlKind::Button, "?Close", "Close");
    while (w.accept())
      if (w.event() == Event::Accepted && w.field() == "?Close") w.post(Event::CloseWindow);
  });
  WindowView* v = view("Window Keys");
  ASSERT_NE(v, nullptr);
  auto* name = v->findChild<QLineEdit*>("?Name");
  name->setFocus();
  QTest::keyClick(name, Qt::Key_F12);
  EXPECT_TRUE(pump_until([&] { return f12.load() == 1; }));
  QTest::mouseClick(v->findChild<QPushButton*>("?Close"), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
  ui::set_window_key(ui::Key::F12, {});
}

TEST(QtDriver, EnterPressesTheDefaultButtonAndEscAsksToClose) {
  Form f;
  Log log;
  Procedure p([&] {
    ui::Window w("Keys");
    w.add(ControlKind::Entry, "?Name").bind(rt::ref(f.Name));
    w.add(ControlKind::Button, "?OK", "&OK").make_default();
    int closes = 0;
    while (w.accept()) {
      log.add(line(w));
      // The first close is refused, as a form does while the person has unsaved changes.
      if (w.event() == Event::CloseWindow && ++closes == 1) w.cycle();
    }
  });
  WindowView* v = view("Keys");
  ASSERT_NE(v, nullptr);
  auto* name = v->findChild<QLineEdit*>("?Name");
  QTest::keyClicks(name, "x");
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_LOG(log, "Accepted ?Name");
  EXPECT_LOG(log, "Accepted ?OK");
  QTest::keyClick(name, Qt::Key_Escape);
  EXPECT_LOG(log, "CloseWindow");
  pump(100);
  EXPECT_FALSE(p.finished);
  v->close();  // the close box
  ASSERT_TRUE(p.wait_end());
}

// A key held down repeats: a function key acts once for its press, its repeats never reach
// the window the press opened (one F10 saved an order, and the blank order that followed
// asked at once whether to save it with no line items), while a typing key held down goes
// on typing in an entry.
TEST(QtDriver, AHeldFunctionKeyActsOnceAndAHeldTypingKeyRepeats) {
  rt::Text<10> first, second;
  Log log;
  Procedure p([&] {
    for (int n = 1; n <= 2; ++n) {
      ui::Window w(n == 1 ? "First Order" : "Next Order");
      w.add(ControlKind::Entry, "?Name").bind(rt::ref(n == 1 ? first : second));
      w.add(ControlKind::Button, "?Save", "Save").hot_key(Key::F10);
      w.add(ControlKind::Button, "?Cancel", "Cancel");
      bool done = false;
      while (!done && w.accept()) {
        if (w.event() != Event::Accepted || w.field() == "?Name") continue;
        log.add(w.title + " " + std::string(w.field()));
        done = true;
      }
    }
  });
  WindowView* v1 = view("First Order");
  ASSERT_NE(v1, nullptr);
  auto* name1 = v1->findChild<QLineEdit*>("?Name");
  ASSERT_TRUE(take_focus(name1));
  QTest::keyPress(name1, Qt::Key_F10);  // held down: the repeats follow once the next order is open
  WindowView* v2 = view("Next Order");
  ASSERT_NE(v2, nullptr);
  auto* name2 = v2->findChild<QLineEdit*>("?Name");
  ASSERT_TRUE(take_focus(name2));
  const auto repeat = [&](int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, true);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
  };
  for (int i = 0; i < 3; ++i) repeat(Qt::Key_F10, {});
  QTest::keyRelease(name2, Qt::Key_F10);
  QTest::keyClick(name2, Qt::Key_X);
  for (int i = 0; i < 2; ++i) repeat(Qt::Key_X, "x");
  // Whatever the keys were to do is done once the procedure has taken every action.
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  pump(100);
  EXPECT_TRUE(log.has("First Order ?Save")) << log.text();
  EXPECT_FALSE(log.has("Next Order ?Save")) << log.text();
  EXPECT_EQ(name2->text(), "xxx");
  QTest::mouseClick(v2->findChild<QPushButton*>("?Cancel"), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
  EXPECT_TRUE(log.has("Next Order ?Cancel")) << log.text();
}

// An entry takes no more than its field holds, whatever its picture; letters the
// company's character set keeps reach the variable as that character set writes them,
// and those it cannot keep are named, not stored as "?".
TEST(QtDriver, EntriesStopAtTheFieldsWidthAndNameWhatCannotBeKept) {
  rt::Text<10> code;
  rt::Text<20> city;
  rt::CText<12> note;
  Log log;
  Procedure p([&] {
    ui::Window w("Entries");
    w.add(ControlKind::Prompt, "?Code:Prompt", "Code:");
    w.add(ControlKind::Entry, "?Code").bind(rt::ref(code)).pict("@s40");
    w.add(ControlKind::Prompt, "?City:Prompt", "City:");
    w.add(ControlKind::DropCombo, "?City").bind(rt::ref(city)).choices("Boston|Denver");
    w.add(ControlKind::Text, "?Note").bind(rt::ref(note));
    w.add(ControlKind::Button, "?OK", "&OK").make_default();
    while (w.accept()) {
      if (w.event() == Event::Accepted) log.add(line(w));
      if (w.event() == Event::Accepted && w.field() == "?OK") w.post(Event::CloseWindow);
    }
  });
  WindowView* v = view("Entries");
  ASSERT_NE(v, nullptr);
  auto* entry = v->findChild<QLineEdit*>("?Code");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->maxLength(), 10);
  auto* combo = v->findChild<QComboBox*>("?City");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->lineEdit()->maxLength(), 20);
  auto* text = v->findChild<QPlainTextEdit*>("?Note");
  ASSERT_NE(text, nullptr);
  // The model learns of the focus from the window's focus events, which a busy machine delivers
  // only once the window is active: wait for them before typing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(v->QWidget::window()));
  ASSERT_TRUE(take_focus(text));
  QTest::keyClicks(text, "0123456789abcdef");
  EXPECT_EQ(text->toPlainText(), "0123456789a");

  ASSERT_TRUE(take_focus(entry));
  // Letters beyond ASCII come as the text of a key press (a keyboard layout of their own,
  // an input method).
  for (const QChar letter : QString::fromUtf8("Caf\u00e9 \u05e9\u05dc")) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
    QApplication::sendEvent(entry, &press);
  }
  QTest::keyClick(entry, Qt::Key_Tab);
  auto* box = top_level<QMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Invalid Entry");
  EXPECT_NE(box->text().indexOf("U+05E9, U+05DC"), -1) << box->text().toStdString();
  box->buttons().front()->click();
  EXPECT_TRUE(pump_until([&] { return entry->text() == QString::fromUtf8("Caf\u00e9"); }))
      << entry->text().toStdString();
  QTest::mouseClick(v->findChild<QPushButton*>("?OK"), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(trimmed(code.str()), "Caf\xE9");
  EXPECT_EQ(std::string(note.view()), "0123456789a");
}

TEST(QtDriver, MessageBoxesAnswerByPositionOrByValue) {
  std::vector<int> answers;
  Procedure p([&] {
    answers.push_back(ui::message("Save the vendor?|Changes are kept.||Really?", "Vendors", ui::MessageIcon::Question,
                                  "&Yes|&No|&Cancel", 2));
    answers.push_back(ui::message("Delete?", "Vendors", ui::MessageIcon::Exclamation, ui::Button::Yes | ui::Button::No,
                                  ui::Button::No));
    answers.push_back(ui::message("Closed without a button", "Vendors", ui::MessageIcon::Hand,
                                  ui::Button::Ok | ui::Button::Cancel));
    // The buttons that stop a wait are the box's Cancel: Escape stops waiting.
    answers.push_back(ui::message("Still writing", "Waiting for Another Station", ui::MessageIcon::Question,
                                  "&Keep Waiting|&Stop Waiting", 1));
    answers.push_back(ui::message("Not answering", "Database Server Not Answering", ui::MessageIcon::Question,
                                  "&Keep Waiting|&Give Up", 1));
    answers.push_back(ui::message("Done", "Posting", ui::MessageIcon::Tick));
  });
  auto* box = top_level<QMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Vendors");
  EXPECT_EQ(box->text(), "Save the vendor?\nChanges are kept.\n\nReally?");
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  ASSERT_EQ(box->buttons().size(), 3);
  EXPECT_EQ(box->defaultButton()->text(), "&No");
  EXPECT_TRUE(box->grab().save(screenshot_path("qt_message.png")));
  QAbstractButton* yes = nullptr;
  for (QAbstractButton* b : box->buttons())
    if (b->text() == "&Yes") yes = b;
  ASSERT_NE(yes, nullptr);
  // The answered box deletes itself; the next one may be given the same address, so it is
  // told apart by a guarded pointer (null once the first is gone), never by a bare one.
  const QPointer<QMessageBox> first = box;
  yes->click();

  ASSERT_TRUE(pump_until([&] {
    auto* b = top_level<QMessageBox>(50);
    return b && b != first.data() && b->text() == "Delete?";
  }));
  box = top_level<QMessageBox>();
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  EXPECT_EQ(box->defaultButton()->text(), "&No");
  box->defaultButton()->click();

  ASSERT_TRUE(pump_until([&] {
    auto* b = top_level<QMessageBox>(50);
    return b && b->text() == "Closed without a button";
  }));
  box = top_level<QMessageBox>();
  QTest::keyClick(box, Qt::Key_Escape);

  for (const char* text : {"Still writing", "Not answering"}) {
    ASSERT_TRUE(pump_until([&] {
      auto* b = top_level<QMessageBox>(50);
      return b && b->text() == text;
    }));
    box = top_level<QMessageBox>();
    EXPECT_EQ(box->defaultButton()->text(), "&Keep Waiting");
    QTest::keyClick(box, Qt::Key_Escape);
  }

  ASSERT_TRUE(pump_until([&] {
    auto* b = top_level<QMessageBox>(50);
    return b && b->text() == "Done";
  }));
  box = top_level<QMessageBox>();
  EXPECT_FALSE(box->iconPixmap().isNull());
  box->buttons().front()->click();

  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(answers, (std::vector<int>{1, ui::Button::No, ui::Button::Cancel, 2, 2, 1}));
}

// A question without a Cancel is answered No by Escape and by the title bar's close box
// (before, both did nothing and the box stayed); a box with a Cancel still answers Cancel.
TEST(QtDriver, EscapeAndTheCloseBoxAnswerNoWhereAQuestionHasNoCancel) {
  struct Case {
    const char* text;
    bool by_close_box;
    int expected;
  };
  const Case cases[] = {
      {"Are you sure you want to cancel?", false, 2},
      {"Are you sure you wish to delete the highlighted record?", true, 2},
      {"Standard buttons", false, ui::Button::No},
      {"With a Cancel", true, 3},
  };
  std::vector<int> answers;
  Procedure p([&] {
    answers.push_back(ui::message(cases[0].text, "Update Cancelled", ui::MessageIcon::Question, "&Yes|&No", 2));
    answers.push_back(ui::message(cases[1].text, "Confirm Delete", ui::MessageIcon::Question, "&Yes|&No", 1));
    answers.push_back(ui::message(cases[2].text, "Print Lien Waivers", ui::MessageIcon::Question,
                                  ui::Button::Yes | ui::Button::No, ui::Button::Yes));
    answers.push_back(ui::message(cases[3].text, "Save", ui::MessageIcon::Question, "&Yes|&No|&Cancel", 1));
  });
  for (const Case& c : cases) {
    ASSERT_TRUE(pump_until([&] {
      auto* b = top_level<QMessageBox>(50);
      return b && b->text() == c.text;
    })) << c.text;
    auto* box = top_level<QMessageBox>();
    if (c.by_close_box)
      box->close();
    else
      QTest::keyClick(box, Qt::Key_Escape);
  }
  ASSERT_TRUE(p.wait_end());
  std::vector<int> expected;
  for (const Case& c : cases) expected.push_back(c.expected);
  EXPECT_EQ(answers, expected);
}

// A box shown while the procedure answers the window's default button (the export's
// "Export Process Complete" after Proceed) keeps the keyboard while it is open, also when
// the window system hands it to the window behind: Enter answers the box, never the button
// behind it once more; the box carries the window's title.
TEST(QtDriver, ABoxShownFromAWindowsButtonTakesTheKeyboard) {
  rt::Text<40> file;
  std::atomic<int> proceeded{0};
  Log log;
  Procedure p([&] {
    ui::Window outer("Batches");
    outer.add(ControlKind::Button, "?Export", "&Export");
    outer.add(ControlKind::Button, "?Close", "&Close");
    while (outer.accept()) {
      if (outer.event() != Event::Accepted) continue;
      if (outer.field() == "?Close") outer.post(Event::CloseWindow);
      if (outer.field() != "?Export") continue;
      ui::Window w("Purchase Order Export");
      w.add(ControlKind::Entry, "?File").bind(rt::ref(file));
      w.add(ControlKind::Button, "?Proceed", "&Proceed").make_default();
      w.add(ControlKind::Button, "?Cancel", "&Cancel");
      while (w.accept()) {
        if (w.event() != Event::Accepted) continue;
        if (w.field() == "?Proceed") {
          w.update();
          ++proceeded;
          { ui::WaitCursor busy; }  // the file written under the wait cursor
          log.add("answer " + std::to_string(ui::message("Export Process Complete")));
          w.display();
        } else if (w.field() == "?Cancel") {
          w.post(Event::CloseWindow);
        }
      }
    }
  });
  WindowView* outer = view("Batches");
  ASSERT_NE(outer, nullptr);
  QTest::mouseClick(outer->findChild<QPushButton*>("?Export"), Qt::LeftButton);
  WindowView* v = view("Purchase Order Export");
  ASSERT_NE(v, nullptr);
  auto* entry = v->findChild<QLineEdit*>("?File");
  ASSERT_TRUE(take_focus(entry));
  QTest::keyClicks(entry, "orders.txt");
  QTest::keyClick(entry, Qt::Key_Return);
  auto* box = top_level<QMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Purchase Order Export");
  ASSERT_TRUE(pump_until([&] { return QApplication::activeWindow() == box; }, 3000));
  // The window system gives the keyboard back to the window behind the box (the person
  // clicks it, the program the desktop opened for the file closes): the box takes it again.
  v->activateWindow();
  pump(300);
  ASSERT_TRUE(pump_until([&] { return QApplication::activeWindow() == box; }, 3000))
      << "the keyboard stayed with "
      << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "nothing");
  QWidget* keys = QApplication::focusWidget();
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->window(), box);
  QTest::keyClick(keys, Qt::Key_Return);
  EXPECT_LOG(log, "answer 1");
  pump(300);
  EXPECT_EQ(proceeded.load(), 1);
  EXPECT_EQ(top_level<QMessageBox>(200), nullptr) << "a second box";
  QTest::mouseClick(v->findChild<QPushButton*>("?Cancel"), Qt::LeftButton);
  ASSERT_TRUE(pump_until([] { return Gui::instance()->find_view("Purchase Order Export") == nullptr; }));
  QTest::mouseClick(outer->findChild<QPushButton*>("?Close"), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
}

TEST(QtDriver, NestedWindowsAreModalAndTheCallerGoesOnAfterwards) {
  Log log;
  Procedure p([&] {
    ui::Window outer("Batches");
    outer.add(ControlKind::Button, "?Change", "&Change");
    while (outer.accept()) {
      log.add("outer " + line(outer));
      if (outer.event() == Event::Accepted) {
        ui::Window inner("Invoice");
        inner.add(ControlKind::Button, "?OK", "&OK");
        while (inner.accept()) {
          log.add("inner " + line(inner));
          if (inner.event() == Event::Accepted) inner.post(Event::CloseWindow);
        }
        log.add("back in outer");
      }
    }
  });
  WindowView* outer = view("Batches");
  ASSERT_NE(outer, nullptr);
  QTest::mouseClick(outer->findChild<QPushButton*>("?Change"), Qt::LeftButton);
  WindowView* inner = view("Invoice");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->parentWidget(), outer);
  EXPECT_EQ(inner->windowModality(), Qt::WindowModal);
  EXPECT_LOG(log, "inner OpenWindow");
  QTest::mouseClick(inner->findChild<QPushButton*>("?OK"), Qt::LeftButton);
  EXPECT_LOG(log, "back in outer");
  EXPECT_TRUE(pump_until([] { return Gui::instance()->find_view("Invoice") == nullptr; }));
  outer->close();
  ASSERT_TRUE(p.wait_end());
  const auto lines = log.lines();
  const auto at = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) - lines.begin(); };
  EXPECT_LT(at("outer Accepted ?Change"), at("inner OpenWindow"));
  EXPECT_LT(at("inner Accepted ?OK"), at("back in outer"));
}

// A form closed by the "Yes" of its box ("Are you sure you want to cancel?") closes before
// the window system has given the keyboard back to it from the box: the keyboard then goes
// to the form's caller, never to the frame behind (openbox gave it the frame about one time
// in three, and the next keys went nowhere). A form closed from its own button does the same.
TEST(QtDriver, AFormClosedFromItsBoxGivesTheKeyboardToItsCaller) {
  Log log;
  int closed = 0;
  Procedure p([&] {
    ui::Window frame("Accounts Payable");
    frame.add(ControlKind::Button, "?Orders", "&Orders");
    while (frame.accept()) {
      if (frame.event() != Event::Accepted) continue;
      ui::Window outer("Adding a Purchase Order");
      outer.add(ControlKind::Button, "?Add", "&Add");
      outer.add(ControlKind::Button, "?Close", "&Close");
      while (outer.accept()) {
        if (outer.event() != Event::Accepted) continue;
        if (outer.field() == "?Close") {
          outer.post(Event::CloseWindow);
          continue;
        }
        ui::Window inner("Adding Purchase Order Detail");
        inner.add(ControlKind::Button, "?OK", "&OK");
        inner.add(ControlKind::Button, "?Cancel", "&Cancel");
        while (inner.accept()) {
          if (inner.event() != Event::Accepted) continue;
          if (inner.field() == "?OK" ||
              ui::message("Are you sure you want to cancel?", "Update Cancelled", ui::MessageIcon::Question,
                          "&Yes|&No", 2) == 1)
            inner.post(Event::CloseWindow);
        }
        log.add("back in the order " + std::to_string(++closed));
      }
      frame.post(Event::CloseWindow);
    }
  });
  WindowView* frame = view("Accounts Payable");
  ASSERT_NE(frame, nullptr);
  QTest::mouseClick(frame->findChild<QPushButton*>("?Orders"), Qt::LeftButton);
  WindowView* outer = view("Adding a Purchase Order");
  ASSERT_NE(outer, nullptr);
  int times = 0;
  for (const char* close_by : {"?Cancel", "?OK"}) {
    QTest::mouseClick(outer->findChild<QPushButton*>("?Add"), Qt::LeftButton);
    WindowView* inner = view("Adding Purchase Order Detail");
    ASSERT_NE(inner, nullptr);
    ASSERT_TRUE(pump_until([&] { return QApplication::activeWindow() == inner; }));
    QTest::mouseClick(inner->findChild<QPushButton*>(close_by), Qt::LeftButton);
    if (std::string(close_by) == "?Cancel") {
      auto* box = top_level<QMessageBox>();
      ASSERT_NE(box, nullptr);
      ASSERT_TRUE(pump_until([&] { return QApplication::activeWindow() == box; }));
      QTest::keyClick(box, Qt::Key_Y, Qt::AltModifier);
    }
    const std::string back = "back in the order " + std::to_string(++times);
    EXPECT_LOG(log, back);
    ASSERT_TRUE(pump_until([] { return Gui::instance()->find_view("Adding Purchase Order Detail") == nullptr; }));
    EXPECT_TRUE(pump_until([&] { return QApplication::activeWindow() == outer; }))
        << close_by << ": the keyboard is with "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "nothing");
  }
  QTest::mouseClick(outer->findChild<QPushButton*>("?Close"), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
}

// A combo and a drop list given other rows while the person's click is still on its way
// (the button pressed took the focus, and the procedure answers that before the release's
// click), the click then opening a window over theirs: while that window is open, the combo
// still shows its text and the drop list its choice, not their first rows.
TEST(QtDriver, CombosKeepWhatTheyShowWhenTheirRowsChangeUnderANestedWindow) {
  rt::Text<20> city;
  rt::Text<1> type;
  city = "Denver";
  type = "J";
  std::atomic<bool> pressed{false}, released{false}, inner_open{false};
  Procedure p([&] {
    ui::Window outer("Commitment Invoice");
    outer.add(ControlKind::Prompt, "?City:Prompt", "City:");
    auto& combo = outer.add(ControlKind::DropCombo, "?City").bind(rt::ref(city)).choices("Boston|Denver");
    outer.add(ControlKind::Prompt, "?Type:Prompt", "Type:");
    auto& drop = outer.add(ControlKind::DropList, "?Type").bind(rt::ref(type)).choices("None|Job|#J|G/L Account|#G");
    outer.add(ControlKind::Button, "?Change", "&Change");
    while (outer.accept()) {
      if (outer.event() == Event::Selected && outer.field() == "?Change" && !pressed) {
        // The rows are loaded as the focus comes to the button, after the click was sent;
        // shown at once, as a busy procedure's display is once its interval has passed.
        pressed = true;
        while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        combo.choices("Allied Roofing|Boston|Denver");
        drop.choices("Any|#A|None|Job|#J|G/L Account|#G");
        outer.display();
      }
      if (outer.event() != Event::Accepted || outer.field() != "?Change") continue;
      ui::Window inner("Changing a Detail");
      inner.add(ControlKind::Button, "?OK", "&OK");
      inner_open = true;
      while (inner.accept())
        if (inner.event() == Event::Accepted) inner.post(Event::CloseWindow);
      inner_open = false;
    }
  });
  WindowView* outer = view("Commitment Invoice");
  ASSERT_NE(outer, nullptr);
  auto* combo = outer->findChild<QComboBox*>("?City");
  auto* drop = outer->findChild<QComboBox*>("?Type");
  auto* change = outer->findChild<QPushButton*>("?Change");
  ASSERT_TRUE(combo && drop && change);
  ASSERT_TRUE(pump_until([&] { return combo->currentText() == "Denver" && drop->currentText() == "Job"; }));
  ASSERT_TRUE(QTest::qWaitForWindowActive(outer));
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  QTest::mousePress(change, Qt::LeftButton);
  ASSERT_TRUE(pump_until([&] { return pressed.load(); }));
  QTest::mouseRelease(change, Qt::LeftButton);
  released = true;
  WindowView* inner = view("Changing a Detail");
  ASSERT_NE(inner, nullptr);
  ASSERT_TRUE(inner_open.load());
  ASSERT_EQ(combo->count(), 3);
  ASSERT_EQ(drop->count(), 4);
  pump(100);
  EXPECT_EQ(combo->currentText().toStdString(), "Denver");
  EXPECT_EQ(drop->currentText().toStdString(), "Job");
  QTest::mouseClick(inner->findChild<QPushButton*>("?OK"), Qt::LeftButton);
  ASSERT_TRUE(pump_until([] { return Gui::instance()->find_view("Changing a Detail") == nullptr; }));
  EXPECT_TRUE(pump_until([&] { return combo->currentText() == "Denver" && drop->currentText() == "Job"; }));
  outer->close();
  ASSERT_TRUE(p.wait_end());
}

// Rows given to a combo while the person's typing in it is still on its way leave that
// typing, and the caret, as they were: the first row does not take its place.
TEST(QtDriver, AComboGivenRowsKeepsTypingOnItsWay) {
  rt::Text<20> city;
  city = "Denver";
  std::atomic<bool> focused{false}, typed{false}, looked{false};
  Procedure p([&] {
    ui::Window w("Cities");
    w.add(ControlKind::Button, "?Close", "Close");
    w.add(ControlKind::Prompt, "?City:Prompt", "City:");
    auto& combo = w.add(ControlKind::DropCombo, "?City").bind(rt::ref(city)).choices("Boston|Denver");
    while (w.accept()) {
      if (w.event() == Event::Accepted && w.field() == "?Close") w.post(Event::CloseWindow);
      if (w.event() != Event::Selected || w.field() != "?City" || focused) continue;
      focused = true;
      while (!typed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      combo.choices("Allied Roofing|Boston|Denver");
      w.display();
      while (!looked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  WindowView* v = view("Cities");
  ASSERT_NE(v, nullptr);
  auto* combo = v->findChild<QComboBox*>("?City");
  ASSERT_NE(combo, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(v));
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  ASSERT_TRUE(take_focus(combo->lineEdit()));
  ASSERT_TRUE(pump_until([&] { return focused.load(); }));
  combo->lineEdit()->setCursorPosition(6);
  QTest::keyClicks(combo->lineEdit(), "ville");
  QTest::keyClick(combo->lineEdit(), Qt::Key_Left);
  typed = true;
  const bool rebuilt = pump_until([&] { return combo->count() == 3; });
  const QString shown = combo->lineEdit()->text();
  const int caret = combo->lineEdit()->cursorPosition();
  looked = true;
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(shown.toStdString(), "Denverville");
  EXPECT_EQ(caret, 10);
  EXPECT_TRUE(pump_until([&] { return Gui::instance()->caught_up(); }));
  EXPECT_EQ(combo->lineEdit()->text().toStdString(), "Denverville");
  QTest::mouseClick(v->findChild<QPushButton*>("?Close"), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(trimmed(city.str()), "Denverville");
}

TEST(QtDriver, TwoProceduresRunSideBySide) {
  Log log;
  auto procedure = [&log](std::string title) {
    return [&log, title] {
      ui::Window w(title);
      w.add(ControlKind::Button, "?Close", "Close");
      while (w.accept())
        if (w.event() == Event::Accepted) {
          log.add(title + " closes");
          w.post(Event::CloseWindow);
        }
    };
  };
  Procedure a(procedure("Vendors"));
  Procedure b(procedure("Purchase Orders"));
  WindowView* va = view("Vendors");
  WindowView* vb = view("Purchase Orders");
  ASSERT_TRUE(va && vb);
  QTest::mouseClick(va->findChild<QPushButton*>("?Close"), Qt::LeftButton);
  ASSERT_TRUE(a.wait_end());
  EXPECT_FALSE(b.finished);
  QTest::mouseClick(vb->findChild<QPushButton*>("?Close"), Qt::LeftButton);
  ASSERT_TRUE(b.wait_end());
  EXPECT_TRUE(log.has("Vendors closes") && log.has("Purchase Orders closes"));
}

TEST(QtDriver, PositionsInDialogUnitsAndTheWindowPlaceIsKept) {
  struct Store : ui::PositionStore {
    std::map<std::string, ui::Placement, std::less<>> places;
    bool fetch(std::string_view procedure, ui::Placement& place) override {
      const auto it = places.find(procedure);
      if (it == places.end()) return false;
      place = it->second;
      return true;
    }
    void store(std::string_view procedure, const ui::Placement& place) override { places[std::string(procedure)] = place; }
  } store;
  store.places["ProgressWindow"] = ui::Placement{40, 30, 142, 59, false};
  Log log;

  Procedure p([&] {
    ui::Window w("Progress");
    w.add(ControlKind::Progress, "?Thermometer").place(15, 15, 111, 12).progress = 25;
    w.add(ControlKind::String, "?UserString", "Working").place(0, 3, 141, 10);
    w.add(ControlKind::Button, "?Cancel", "Cancel").place(45, 42, 50, 15);
    ui::WindowController wm(w);
    wm.ProcedureName = "ProgressWindow";
    wm.Positions = &store;
    wm.RestorePosition = true;
    wm.Init();
    wm.Open();
    while (w.accept()) {
      if (w.event() == Event::Moved || w.event() == Event::Resized) log.add(line(w));
      if (w.event() == Event::Accepted) w.post(Event::CloseWindow);
    }
    wm.Kill();
  });
  WindowView* v = view("Progress");
  ASSERT_NE(v, nullptr);
  const DialogUnits& u = Gui::instance()->units();
  EXPECT_EQ(v->widget("?Thermometer")->geometry(), QRect(u.x(15), u.y(15), u.x(111), u.y(12)));
  EXPECT_EQ(v->widget("?Cancel")->geometry(), QRect(u.x(45), u.y(42), u.x(50), u.y(15)));
  EXPECT_EQ(v->size(), QSize(u.x(142), u.y(59)));
  EXPECT_EQ(v->pos(), QPoint(u.x(40), u.y(30)));
  EXPECT_TRUE(v->grab().save(screenshot_path("qt_progress.png")));

  // The person moves and widens the window (once it has settled where it was put); it
  // keeps that place when it closes.
  pump(1000);
  v->move(u.x(100), u.y(80));
  v->resize(u.x(200), u.y(59));
  EXPECT_TRUE(pump_until([&] { return log.has("Moved") && log.has("Resized"); })) << log.text();
  QTest::mouseClick(v->findChild<QPushButton*>("?Cancel"), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
  const ui::Placement kept = store.places["ProgressWindow"];
  EXPECT_EQ(kept.x, 100);
  EXPECT_EQ(kept.y, 80);
  EXPECT_EQ(kept.width, 200);
  EXPECT_EQ(kept.height, 59);
}

// A window always opens inside the screen: kept at a place no screen shows, with its title
// bar above the desktop's top (the batch window), or running off its right or bottom edge.
TEST(QtDriver, AWindowKeptAtAPlaceNoScreenShowsComesBackOntoTheDesktop) {
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{20000, 15000}, {40, -30}, {-60, 40}, {560, 480}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    struct Store : ui::PositionStore {
      ui::Placement at;
      bool fetch(std::string_view, ui::Placement& place) override {
        place = at;
        return true;
      }
      void store(std::string_view, const ui::Placement&) override {}
    } store;
    store.at = ui::Placement{x, y, 100, 40, false};
    Procedure p([&] {
      ui::Window w("Far Away");
      w.add(ControlKind::Button, "?Close", "Close").place(25, 20, 50, 15);
      ui::WindowController wm(w);
      wm.ProcedureName = "FarAway";
      wm.Positions = &store;
      wm.RestorePosition = true;
      wm.Init();
      wm.Open();
      while (w.accept())
        if (w.event() == Event::Accepted) w.post(Event::CloseWindow);
      wm.Kill();
    });
    WindowView* v = view("Far Away");
    ASSERT_NE(v, nullptr);
    const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(desk.contains(v->frameGeometry())) << v->frameGeometry().x() << "," << v->frameGeometry().y();
    QTest::mouseClick(v->findChild<QPushButton*>("?Close"), Qt::LeftButton);
    ASSERT_TRUE(p.wait_end());
  }
}

// The window's frame stands on the desktop, and so would the frame a window manager draws
// around it a moment after it shows, after its place was chosen (a title bar of 30 pixels
// and borders of 4: the offscreen platform's own frame is 2 pixels all round).
::testing::AssertionResult framed_on_desktop(const QWidget& w) {
  const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect drawn = w.geometry().adjusted(-4, -30, 4, 4);
  if (desk.contains(w.frameGeometry()) && desk.contains(drawn)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "frame " << w.frameGeometry().y() << " to " << w.frameGeometry().bottom()
                                       << ", with a window manager's " << drawn.y() << " to " << drawn.bottom();
}

// Every window opens with its whole frame on the desktop, title bar included, from the
// moment it shows and after it has taken the size of its content: one laid out for itself
// whose rows want more than the screen's height, one with given positions running past the
// screen's foot, and one whose own size is larger than the screen; each centred, and each
// at a place at the screen's very top (the batch window's title bar stood above it).
TEST(QtDriver, AWindowOpensWithItsWholeFrameOnTheScreen) {
  enum class Shape { ManyRows, PlacedControls, OwnSize };
  for (const Shape shape : {Shape::ManyRows, Shape::PlacedControls, Shape::OwnSize}) {
    for (const bool at_top : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(shape)) + (at_top ? " at the top" : " centred"));
      auto rows = std::make_shared<ui::RowsSource>();
      for (int i = 0; i < 400; ++i) rows->rows.push_back({rt::Value(std::to_string(1001 + i))});
      Procedure p([&] {
        ui::Window w("Tall");
        if (at_top) w.place = ui::Placement{30, 0, 0, 0, false};
        if (shape == Shape::OwnSize) w.place = ui::Placement{at_top ? 30 : 0, 0, 1200, 900, false};
        if (shape == Shape::PlacedControls) {
          w.add(ControlKind::List, "?List").list_format("60L(2)|M~Invoice #~@s10@").rows(rows).place(4, 4, 200, 500);
          w.add(ControlKind::Button, "?Close", "&Close").place(4, 510, 50, 15);
        } else {
          w.add(ControlKind::List, "?List").list_format("60L(2)|M~Invoice #~@s10@").rows(rows);
          w.add(ControlKind::Button, "?Close", "&Close");
        }
        while (w.accept())
          if (w.event() == Event::Accepted && w.field() == "?Close") break;
      });
      WindowView* v = view("Tall");
      ASSERT_NE(v, nullptr);
      EXPECT_TRUE(framed_on_desktop(*v)) << "as it shows";
      ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }, 5000));
      pump(100);
      EXPECT_TRUE(framed_on_desktop(*v)) << "laid out";
      v->findChild<QPushButton*>("?Close")->click();
      ASSERT_TRUE(p.wait_end());
    }
  }
}

// A window laid out for itself grows about its centre as rows arrive after it opened; grown
// past an edge of the desktop (a window the person moved near it), it is moved in with its
// frame: its title bar never stands above the top (the batch window's did), its frame's
// foot never below the bottom, whether or not the window manager has drawn its frame yet.
TEST(QtDriver, AWindowGrownPastTheDesktopsEdgeKeepsItsFrameOnTheScreen) {
  for (const bool near_top : {true, false}) {
    SCOPED_TRACE(near_top ? "near the top" : "near the bottom");
    auto rows = std::make_shared<ui::RowsSource>();
    for (int i = 0; i < 3; ++i) rows->rows.push_back({rt::Value(std::to_string(1001 + i))});
    Procedure p([&] {
      ui::Window w("Growing");
      w.add(ControlKind::List, "?List").list_format("60L(2)|M~Invoice #~@s10@").rows(rows);
      w.add(ControlKind::Button, "?Fill", "&Fill");
      w.add(ControlKind::Button, "?Close", "&Close");
      while (w.accept()) {
        if (w.event() != Event::Accepted) continue;
        if (w.field() == "?Close") break;
        for (int i = 0; i < 200; ++i) rows->rows.push_back({rt::Value(std::to_string(2001 + i))});
      }
    });
    WindowView* v = view("Growing");
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }, 5000));
    const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
    v->move(v->x(), near_top ? desk.top() + 4 : desk.bottom() - v->frameGeometry().height() - 4);
    pump(100);
    const int opened = v->height();
    QTest::mouseClick(v->findChild<QPushButton*>("?Fill"), Qt::LeftButton);
    ASSERT_TRUE(pump_until([&] { return v->height() > opened + 200; }, 5000)) << v->height();
    pump(100);
    EXPECT_TRUE(framed_on_desktop(*v));
    QTest::mouseClick(v->findChild<QPushButton*>("?Close"), Qt::LeftButton);
    ASSERT_TRUE(p.wait_end());
  }
}

TEST(QtDriver, PopupMenusAndDialogsAnswerWhatWasChosen) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile file(dir.filePath("vendors.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  std::vector<int> menu_answers;
  rt::Date date = rt::date(3, 15, 2024);
  bool date_chosen = false, cancelled_keeps = true;
  std::string chosen_file = dir.path().toStdString();
  bool file_chosen = false;
  Procedure p([&] {
    ui::Window w("Menus");
    w.add(ControlKind::Button, "?Go", "Go");
    w.open();
    menu_answers.push_back(ui::popup("&Copy|-|~&Paste|+&Bold\tCtrl+B"));
    menu_answers.push_back(ui::popup("&Copy|Cu&t"));
    date_chosen = ui::calendar(date);
    rt::Date kept = date;
    cancelled_keeps = !ui::calendar(kept) && kept == date;
    file_chosen = ui::file_dialog("Select An Import File", chosen_file, "Text Files|*.txt;*.csv|All Files|*.*");
    w.close();
  });
  auto* menu = top_level<QMenu>();
  ASSERT_NE(menu, nullptr);
  const auto actions = menu->actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_FALSE(actions[2]->isEnabled());
  EXPECT_TRUE(actions[3]->isChecked());
  EXPECT_EQ(actions[3]->text(), "&Bold\tCtrl+B");
  actions[3]->trigger();
  menu->close();
  ASSERT_TRUE(pump_until([&] {
    auto* m = top_level<QMenu>(50);
    return m && m->actions().size() == 2;
  }));
  top_level<QMenu>()->close();  // dismissed

  auto* calendar = top_level<QCalendarWidget>(100);
  QDialog* dialog = nullptr;
  ASSERT_TRUE(pump_until([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->findChild<QCalendarWidget*>()) dialog = d;
    return dialog != nullptr;
  }));
  calendar = dialog->findChild<QCalendarWidget*>();
  EXPECT_EQ(dialog->windowTitle(), "Select a Date");
  EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 15));
  calendar->setSelectedDate(QDate(2024, 4, 2));
  // As with the message boxes: the second calendar may take the first's address.
  const QPointer<QDialog> first = dialog;
  dialog->accept();
  ASSERT_TRUE(pump_until([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d != first.data() && d->isVisible() && d->findChild<QCalendarWidget*>()) {
        d->reject();
        return true;
      }
    return false;
  }));

  auto* files = top_level<QFileDialog>();
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->windowTitle(), "Select An Import File");
  EXPECT_EQ(files->nameFilters().front(), "Text Files (*.txt *.csv)");
  pump(200);  // the dialog reads its folder in the background
  // Large enough for its columns, the names taking what the others leave.
  EXPECT_GE(files->width(), 700);
  if (auto* tree = files->findChild<QTreeView*>("treeView")) {
    EXPECT_EQ(tree->header()->sectionResizeMode(0), QHeaderView::Stretch);
  }
  files->grab().save(screenshot_path("file_dialog.png"));
  auto* typed = files->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(typed, nullptr);
  QTest::keyClicks(typed, "vendors.txt");
  static_cast<QDialog*>(files)->accept();
  if (files->isVisible()) ADD_FAILURE() << "the dialog refused " << files->selectedFiles().join(",").toStdString();

  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(menu_answers, (std::vector<int>{3, 0}));
  EXPECT_TRUE(date_chosen);
  EXPECT_EQ(date, rt::date(4, 2, 2024));
  EXPECT_TRUE(cancelled_keeps);
  EXPECT_TRUE(file_chosen);
  EXPECT_EQ(chosen_file, dir.filePath("vendors.txt").toStdString());
}

TEST(QtDriver, FilesDroppedOnTheWindowAndRowsDraggedBetweenLists) {
  Log log;
  Procedure p([&] {
    ui::Window w("Attachments");
    w.drop_ids = {"~FILE"};
    auto names = [](std::vector<const char*> n) {
      auto rows = std::make_shared<ui::RowsSource>();
      for (const char* s : n) rows->rows.push_back({rt::Value(s)});
      return rows;
    };
    auto& from = w.add(ControlKind::List, "?From").list_format("80L(2)~Available~@s20@").rows(names({"Acme", "Bolt"}));
    from.drag_id = "FromList1";
    w.add(ControlKind::List, "?To").list_format("80L(2)~Chosen~@s20@").rows(names({"Crane", "Delta"})).drop_ids = {"FromList1"};
    w.add(ControlKind::Button, "?Close", "Close");
    while (w.accept()) {
      if (w.event() == Event::Drop)
        log.add(line(w, w.drop_id() + " " + w.drop_text() + " " + std::to_string(w.mouse_row())));
      else if (w.event() == Event::Drag)
        log.add(line(w, w.drop_id()));
      else if (w.event() == Event::Accepted && w.field() == "?Close")
        w.post(Event::CloseWindow);
    }
  });
  WindowView* v = view("Attachments");
  ASSERT_NE(v, nullptr);

  // Files from the desktop, dropped on the button: the window takes them.
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile("/tmp/a.pdf"), QUrl::fromLocalFile("/tmp/b b.txt")});
  QWidget* close = v->widget("?Close");
  const QPoint on_close = close->mapTo(v, close->rect().center());
  QDragEnterEvent enter(on_close, Qt::CopyAction, &files, Qt::LeftButton, {});
  QApplication::sendEvent(v, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(on_close, Qt::CopyAction, &files, Qt::LeftButton, {});
  QApplication::sendEvent(v, &drop);
  EXPECT_LOG(log, "Drop ?Close ~FILE /tmp/a.pdf,/tmp/b b.txt 0");

  // A row of one list onto the second row of the other, which takes that drag id; the
  // list it came from takes none.
  std::unique_ptr<QMimeData> row(v->drag_data("?From"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(v->drag_data("?To"), nullptr);
  auto* to = static_cast<QTableView*>(v->widget("?To"));
  const QPoint second = to->viewport()->mapTo(v, to->visualRect(to->model()->index(1, 0)).center());
  QDragEnterEvent row_enter(second, Qt::MoveAction, row.get(), Qt::LeftButton, {});
  QApplication::sendEvent(v, &row_enter);
  QDragMoveEvent move(second, Qt::MoveAction, row.get(), Qt::LeftButton, {});
  QApplication::sendEvent(v, &move);
  EXPECT_TRUE(move.isAccepted());
  auto* from = v->widget("?From");
  QDragMoveEvent refused(from->mapTo(v, QPoint(10, 30)), Qt::MoveAction, row.get(), Qt::LeftButton, {});
  QApplication::sendEvent(v, &refused);
  EXPECT_FALSE(refused.isAccepted());
  QDropEvent onto(second, Qt::MoveAction, row.get(), Qt::LeftButton, {});
  QApplication::sendEvent(v, &onto);
  EXPECT_LOG(log, "Drag ?From FromList1");
  EXPECT_LOG(log, "Drop ?To FromList1  2");
  QTest::mouseClick(v->findChild<QPushButton*>("?Close"), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
}

TEST(QtDriver, TheWaitCursorShowsWhileAProcedureIsBusy) {
  Procedure p([] {
    {
      ui::WaitCursor busy;
      ui::beep(ui::Sound::Exclamation);
      ui::message("Still busy", "Posting", ui::MessageIcon::Information);
    }
    ui::message("Done", "Posting", ui::MessageIcon::Information);
  });
  ASSERT_TRUE(pump_until([] {
    auto* b = top_level<QMessageBox>(50);
    return b && b->text() == "Still busy";
  }));
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  top_level<QMessageBox>()->buttons().front()->click();
  ASSERT_TRUE(pump_until([] {
    auto* b = top_level<QMessageBox>(50);
    return b && b->text() == "Done";
  }));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  top_level<QMessageBox>()->buttons().front()->click();
  ASSERT_TRUE(p.wait_end());
}

TEST(QtDriver, AProcedureMayAlsoRunOnTheGuiThread) {
  QtDriver driver(*Gui::instance());
  // The person's part, played by timers while the procedure's waits let Qt work.
  QTimer::singleShot(50, [] {
    if (WindowView* v = Gui::instance()->find_view("Here")) v->findChild<QPushButton*>("?OK")->click();
  });
  std::vector<std::string> seen;
  int answer = 0;
  ui::Window w("Here");
  w.add(ControlKind::Button, "?OK", "&OK");
  while (w.accept()) {
    if (w.event() == Event::GainFocus) continue;
    seen.push_back(line(w));
    if (w.event() == Event::Accepted) {
      QTimer::singleShot(50, [] {
        if (auto* box = top_level<QMessageBox>(0)) box->buttons().back()->click();
      });
      answer = ui::message("Close it?", "Here", ui::MessageIcon::Question, "&Yes|&No");
      w.post(Event::CloseWindow);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"OpenWindow", "Accepted ?OK", "CloseWindow"}));
  EXPECT_EQ(answer, 2);
}

TEST(QtDriver, TimerWindowsTickAndShowTheirProgress) {
  Log log;
  Procedure p([&] {
    ui::Window w("Printing");
    w.timer = 2;
    auto& bar = w.add(ControlKind::Progress, "?Progress");
    int ticks = 0;
    while (w.accept()) {
      if (w.event() != Event::Timer) continue;
      bar.progress = ++ticks * 20;
      w.display("?Progress");
      if (ticks == 5) {
        log.add("done");
        w.post(Event::CloseWindow);
      }
    }
  });
  ASSERT_TRUE(p.wait_end());
  EXPECT_TRUE(log.has("done"));
}

// A box opened right after a redisplay that the interval held back shows over the window as
// the procedure left it, not as the last redisplay before it (a posting's "Posting
// Complete" over the figures the posting changed).
TEST(QtDriver, ABoxOpensOverTheWindowAsItStands) {
  Procedure p([&] {
    ui::Window w("Totals");
    w.add(ControlKind::String, "?Count", "3 to print");
    w.add(ControlKind::Button, "?Post", "&Post");
    while (w.accept()) {
      if (w.event() != Event::Accepted) continue;
      w.control("?Count").text = "posting";
      w.display("?Count");
      w.control("?Count").text = "0 to print";
      w.display("?Count");
      ui::message("Posted.", "Posting Complete", ui::MessageIcon::Information);
      w.post(Event::CloseWindow);
    }
  });
  WindowView* v = view("Totals");
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  v->findChild<QPushButton*>("?Post")->click();
  ASSERT_TRUE(pump_until([] {
    auto* b = top_level<QMessageBox>(50);
    return b && b->text() == "Posted.";
  }));
  EXPECT_EQ(v->findChild<QLabel*>("?Count")->text(), "0 to print");
  top_level<QMessageBox>()->buttons().front()->click();
  EXPECT_TRUE(p.wait_end());
}

// An action of the person held up behind a box (typing in one entry that reaches the window
// while its procedure is in a box, not waiting for it) keeps only that entry as the person
// left it: another entry and a combo the procedure changed before its next box show their
// new values under it, as the label beside them does.
TEST(QtDriver, AnActionHeldUpBehindABoxLeavesTheOtherControlsShowingTheModel) {
  rt::Text<20> first, name, other;
  Procedure p([&] {
    ui::Window w("Run");
    w.add(ControlKind::Entry, "?First").bind(rt::ref(first)).pict("@s20");
    w.add(ControlKind::DropCombo, "?Name").bind(rt::ref(name)).pict("@s20");
    w.add(ControlKind::Entry, "?Other").bind(rt::ref(other)).pict("@s20");
    w.add(ControlKind::String, "?Highest", "10603");
    w.add(ControlKind::Button, "?Post", "&Post");
    first = "10603";
    name = "Allied Roofing";
    while (w.accept()) {
      if (w.event() != Event::Accepted || w.field() != "?Post") continue;
      ui::message("Printed?", "Check Printing", ui::MessageIcon::Question);
      first = "10616";
      name = "Summit Framing";
      w.control("?Highest").text = "10616";
      w.display();
      ui::message("Posted.", "Posting Complete", ui::MessageIcon::Information);
      w.post(Event::CloseWindow);
    }
  });
  WindowView* v = view("Run");
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  v->findChild<QPushButton*>("?Post")->click();
  ASSERT_TRUE(pump_until([] {
    auto* b = top_level<QMessageBox>(50);
    return b && b->text() == "Printed?";
  }));
  // Typing in the window behind the box: an action on its way to a window its procedure is
  // not waiting for.
  auto* other_entry = v->findChild<QLineEdit*>("?Other");
  QTest::keyClicks(other_entry, "x");
  pump(50);
  top_level<QMessageBox>()->buttons().front()->click();
  ASSERT_TRUE(pump_until([] {
    auto* b = top_level<QMessageBox>(50);
    return b && b->isVisible() && b->text() == "Posted.";
  }));
  EXPECT_EQ(v->findChild<QLabel*>("?Highest")->text(), "10616");
  EXPECT_EQ(v->findChild<QLineEdit*>("?First")->text().trimmed(), "10616");
  EXPECT_EQ(qobject_cast<QComboBox*>(v->widget("?Name"))->currentText().trimmed(), "Summit Framing");
  EXPECT_EQ(other_entry->text(), "x");  // the typing on its way stays as typed
  top_level<QMessageBox>()->buttons().front()->click();
  EXPECT_TRUE(p.wait_end());
}

// A window shows as soon as it opens, before its procedure has read what it shows; the
// driver says it has caught up only once the procedure waits with nothing left to do, so a
// picture taken then shows the window filled.
TEST(QtDriver, CaughtUpOnlyOnceTheProcedureHasDoneWhatItsOpeningAsked) {
  std::atomic<bool> reading{false};
  Procedure p([&] {
    ui::Window w("Caught Up");
    w.add(ControlKind::String, "?Status", "Reading");
    w.add(ControlKind::Button, "?Close", "&Close");
    while (w.accept()) {
      if (w.event() == Event::OpenWindow) {
        reading = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(600));  // a slow read
        w.control("?Status").text = "Ready";
        w.display("?Status");
        reading = false;
      }
    }
  });
  WindowView* v = view("Caught Up");
  ASSERT_NE(v, nullptr);
  if (reading) {
    EXPECT_FALSE(Gui::instance()->caught_up());
  }
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }, 5000));
  EXPECT_EQ(v->findChild<QLabel*>("?Status")->text(), "Ready");
  Gui::instance()->close_down();
  EXPECT_TRUE(p.wait_end());
}

} // namespace
} // namespace klv::qt::test
