// The desktop host: the procedure registry, signing in, the main window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/desktop/desktop.hpp"
#include "platform/ui/window.hpp"
#include "qt_helpers.hpp"

#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "klvdata/demo/demo_company.hpp"

namespace klv::host {
namespace {

using qt::test::pump;
using qt::test::pump_until;

// Adds three good entries, looks them up by group and by name, then tries four bad ones, each
// wrong in a different way.
TEST(ProcedureRegistry, OffersWhatRegisteredByGroupAndRefusesBadEntries) {
  ProcedureRegistry r;
  r.add({"BrowseAPVendor", "Vendors", "&Vendors", [] {}});
  r.add({"PrintAPChecks", "Checks", "&Print Checks", [] {}});
  r.add({"UpdateAPVendorAlias", "Vendors", "Vendor &Aliases", [] {}});
  // groups() is static and does not depend on what was added: "1099" is its last group although no
  // procedure here belongs to it.
  EXPECT_EQ(ProcedureRegistry::groups().front(), "Vendors");
  EXPECT_EQ(ProcedureRegistry::groups().back(), "1099");
  const auto vendors = r.in_group("Vendors");
  ASSERT_EQ(vendors.size(), 2u);
  // A group keeps the order of adding. The Checks entry added between the two vendor entries is
  // skipped, so the aliases come second.
  EXPECT_EQ(vendors[1].name, "UpdateAPVendorAlias");
  // A group without procedures gives an empty list, not an error.
  EXPECT_TRUE(r.in_group("Invoices").empty());
  // Names are found whatever their case, and an unknown name gives a null pointer.
  ASSERT_NE(r.find("printapchecks"), nullptr);
  EXPECT_EQ(r.find("printapchecks")->caption, "&Print Checks");
  EXPECT_EQ(r.find("NoSuchProcedure"), nullptr);

  // As case does not count, this name is already taken, even with another caption. The next three
  // are refused for a group that groups() does not list, an empty name, and a missing run
  // function.
  EXPECT_THROW(r.add({"BROWSEAPVENDOR", "Vendors", "Again", [] {}}), std::invalid_argument);
  EXPECT_THROW(r.add({"Aging", "Ageing", "Aging", [] {}}), std::invalid_argument);
  EXPECT_THROW(r.add({"", "Reports", "Nameless", [] {}}), std::invalid_argument);
  EXPECT_THROW(r.add({"Nothing", "Reports", "Nothing", {}}), std::invalid_argument);
  // A refused entry leaves nothing behind: the count is still the three good ones.
  EXPECT_EQ(r.all().size(), 3u);
}

// Accounts with one user whose password is "s3cret".
class FakeAccounts : public Accounts {
 public:
  bool is_company(const std::string&) override { return true; }
  AccountResult open(const std::string&) override { return {true, {}}; }
  AccountResult create_demo(const std::string&, const std::string&) override { return {false, "no"}; }
  AccountResult sign_in(const std::string& user, const std::string& password) override {
    // Refused tries are counted too, so a test can see that the dialog asked the accounts exactly
    // once for a click.
    ++attempts;
    if (user == "ADM" && password == "s3cret") return {true, {}};
    return {false, "The user name or password is not correct."};
  }
  std::string company_name() override { return "Demo Construction"; }
  std::string user_id() override { return "ADM"; }
  void close() override {}
  int attempts = 0;
};

// Signs in as a person would, through the fields and the OK button. The dialog must have children
// named "user" and "password". The callers read the outcome as soon as this returns, without
// running the event loop.
void type_and_sign_in(QDialog& d, const QString& user, const QString& password) {
  auto* u = d.findChild<QLineEdit*>("user");
  auto* p = d.findChild<QLineEdit*>("password");
  u->setText(user);
  p->setText(password);
  d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

// The demo company's password dialog names the folder it creates the company in, whole:
// a short path on one line, a long one broken only after a "/" and each line shown to its
// end, within the screen. (Word wrapping broke the path after its first "/".)
TEST(DemoPasswordDialog, ShowsTheWholeFolder) {
  // The short path must stay whole. The long one has twelve folders to break between and then a
  // name of 260 letters with no "/" in it, which may have to be broken inside.
  const QString shorter = "/home/clerk/companies/demo";
  QString longer = "/srv/accounts-payable/shared-companies";
  for (int i = 0; i < 12; ++i) longer += QString("/construction-division-%1-archive").arg(i);
  longer += "/" + QString(260, 'x') + "/demo";
  for (const QString& folder : {shorter, longer}) {
    SCOPED_TRACE(folder.toStdString());
    DemoPasswordDialog d(folder);
    d.show();
    // Label widths and the frame are measured below, and they are settled only once the window is
    // on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QLabel* shown = nullptr;
    // The label has no name to look for, so it is found by the first 12 characters of the path,
    // "/home/clerk/" or "/srv/account". The line breaks are taken out of a copy, because remove
    // changes the string it is called on.
    for (QLabel* label : d.findChildren<QLabel*>())
      if (QString(label->text()).remove('\n').contains(folder.left(12))) shown = label;
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->wordWrap()) << "wrapped wherever the label's width ends";
    // Joining the lines must give the path back exactly, so a break may add no hyphen, blank or
    // dots.
    EXPECT_EQ(QString(shown->text()).remove('\n').toStdString(), folder.toStdString());
    const QStringList lines = shown->text().split('\n');
    if (folder == shorter) {
      EXPECT_EQ(lines.size(), 1);
    }
    // The last line is not checked, as it ends with the path and not at a break.
    for (int i = 0; i + 1 < lines.size(); ++i)  // broken after a "/", or inside the name too long for a line
      EXPECT_TRUE(lines[i].endsWith('/') || lines[i] == QString(lines[i].size(), 'x')) << lines[i].toStdString();
    for (const QString& line : lines)
      EXPECT_LE(shown->fontMetrics().horizontalAdvance(line), shown->contentsRect().width()) << line.toStdString();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(d.frameGeometry()));
    EXPECT_TRUE(d.grab().save(qt::test::screenshot_path(folder == shorter ? "desktop_demo_password.png"
                                                                          : "desktop_demo_password_long.png")));
  }
}

// Tries a wrong password and then the right one in the same dialog, so the refusal must leave it
// open and usable.
TEST(SignInDialog, AWrongPasswordIsRefusedWithAClearMessage) {
  FakeAccounts accounts;
  SignInDialog d(accounts, "Demo Construction", "ADM");
  d.show();
  EXPECT_EQ(d.findChild<QLineEdit*>("password")->echoMode(), QLineEdit::Password);
  type_and_sign_in(d, "ADM", "guess");
  EXPECT_EQ(accounts.attempts, 1);
  EXPECT_TRUE(d.isVisible());
  auto* error = d.findChild<QLabel*>("error");
  // A child widget counts as visible only while its window is, which is why the dialog is shown
  // first.
  EXPECT_TRUE(error->isVisible());
  EXPECT_EQ(error->text(), "The user name or password is not correct.");
  EXPECT_TRUE(d.findChild<QLineEdit*>("password")->text().isEmpty());
  EXPECT_TRUE(d.grab().save(qt::test::screenshot_path("desktop_sign_in.png")));
  type_and_sign_in(d, "ADM", "s3cret");
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.user(), "ADM");
}

// Runs the dialog against a real demo company instead of FakeAccounts, so the users and passwords
// are those stored in its files.
TEST(SignInDialog, SignsInAgainstTheCompanysUsers) {
  QTemporaryDir dir;
  const std::string folder = dir.filePath("demo").toStdString();
  klvdata::demo::DemoOptions options;
  options.vendors = 5;
  options.invoices = 10;
  options.admin_password = "correct horse";
  options.clerk_password = "battery staple";
  options.password_iterations = 1000;
  klvdata::demo::create_demo_company(folder, options);
  // Making the demo leaves the company open. It is closed here so that the accounts below open it
  // from its folder.
  klvdata::close_company();

  auto accounts = company_accounts({});
  ASSERT_NE(accounts, nullptr);
  EXPECT_TRUE(accounts->is_company(folder));
  // The parent folder exists and contains the demo's folder, but that does not make it a company
  // itself.
  EXPECT_FALSE(accounts->is_company(dir.path().toStdString()));
  ASSERT_TRUE(accounts->open(folder).ok);
  SignInDialog d(*accounts, QString::fromStdString(accounts->company_name()).trimmed(), "CLK");
  // This is the administrator's password with the clerk's user name. A password that is right for
  // one user must not let another in.
  type_and_sign_in(d, "CLK", "correct horse");
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.findChild<QLabel*>("error")->text(), QString(klvdata::SignInRefused));
  // The user name may be typed in lower case, while user_id() below still answers "CLK".
  type_and_sign_in(d, "clk", "battery staple");
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(QString::fromStdString(accounts->user_id()).trimmed(), "CLK");
  accounts->close();
  // Opening a folder that holds no company is reported in the result, not by an exception.
  EXPECT_FALSE(accounts->open(dir.path().toStdString()).ok);
}

// A company on a database server the station cannot reach: the clerk is told the data
// layer's sentence as it stands, without the driver's code after it.
TEST(SignInDialog, AServerThatCannotBeReachedIsToldInItsSentenceAlone) {
  QTemporaryDir dir;
  const std::string folder = dir.filePath("office").toStdString();
  std::filesystem::create_directories(folder);
  // The Server line sends the opening to a database server. Names under .invalid are reserved
  // never to exist, so the lookup fails on any network. The stream is a temporary that closes at
  // the end of the statement, so the file is complete before open reads it.
  std::ofstream(folder + "/company.ini") << "[Database]\nServer=klv-no-such-host.invalid\nName=office\n";
  auto accounts = company_accounts({});
  const AccountResult r = accounts->open(folder);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "The company database cannot be opened: The database server klv-no-such-host.invalid cannot be "
                       "found: this station does not know its host name. Check the server's name in the Database "
                       "section of company.ini.");
}

TEST(MainWindow, OffersTheRegisteredProceduresAndRunsThemOnTheirOwnThreads) {
  ProcedureRegistry registry;
  // Written on the procedure's thread and read on this one, hence atomic.
  std::atomic<bool> other_thread{false};
  const auto gui_thread = std::this_thread::get_id();
  registry.add({"BrowseAPVendor", "Vendors", "&Vendors", [&] {
                  other_thread = std::this_thread::get_id() != gui_thread;
                  ui::Window w("Accounts Payable Vendors");
                  w.add(ui::ControlKind::Button, "?Close", "Close");
                  // The procedure lasts as long as this loop. Pressing Close posts CloseWindow,
                  // which ends it, and until then the Gui counts the procedure as running.
                  while (w.accept())
                    if (w.event() == ui::Event::Accepted) w.post(ui::Event::CloseWindow);
                }});
  // The exception is thrown inside the procedure, and the main window has to turn it into a
  // message instead of letting it end the program.
  registry.add({"PrintAPChecks", "Checks", "&Print Checks", [] { throw std::runtime_error("no check stock"); }});

  MainWindow m(*qt::Gui::instance(), registry, "Demo Construction", "ADM");
  m.show();
  QStringList menus;
  for (QAction* a : m.menuBar()->actions()) menus << a->text();
  // Only groups with a registered procedure get a menu, in the registry's group order, between
  // File and Help.
  EXPECT_EQ(menus, (QStringList{"&File", "&Vendors", "&Checks", "&Help"}));
  auto* tree = m.findChild<QTreeWidget*>("procedures");
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  // The list shows the caption without its "&", since access letters belong to the menus.
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "Vendors");
  EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), "Print Checks");
  pump(50);
  EXPECT_TRUE(m.grab().save(qt::test::screenshot_path("desktop_main_window.png")));

  // A procedure that fails says so in a box over the main window.
  ASSERT_TRUE(m.run("PrintAPChecks"));
  auto* failed = qt::test::top_level<QMessageBox>();
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->text(), "Print Checks stopped: no check stock");
  failed->buttons().front()->click();

  EXPECT_FALSE(m.run("NoSuchProcedure"));
  // The lower-case name starts BrowseAPVendor, as the registry ignores case.
  ASSERT_TRUE(m.run("browseapvendor"));
  qt::WindowView* v = qt::test::view("Accounts Payable Vendors");
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(other_thread);
  // One is the vendor window alone. The procedure that failed is no longer counted.
  EXPECT_EQ(qt::Gui::instance()->running(), 1);

  // Closing the main window closes the procedure's window first, then itself.
  m.close();
  // close() does not take effect at once while a procedure runs. The window stays until the count
  // falls to 0 and then goes by itself, so the two waits follow that order.
  EXPECT_TRUE(m.isVisible());
  EXPECT_TRUE(pump_until([] { return qt::Gui::instance()->running() == 0; }));
  EXPECT_TRUE(pump_until([&] { return !m.isVisible(); }));
}


// File > Options: Cancel and Esc ask before a form's typing is thrown away until the user
// turns it off; the choice is kept in the settings file for that user, applied to the forms
// as the main window opens and as OK is pressed. (Nothing in the program could set it.)
TEST(MainWindow, OptionsKeepWhetherCancelAsksForEachUser) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString settings = dir.filePath("desktop.ini");
  ProcedureRegistry registry;
  // Set to the opposite of the default, so the 1 expected next can only come from the main
  // window's constructor.
  klvdata::GLO::ConfirmCancel = 0;
  {
    MainWindow m(*qt::Gui::instance(), registry, "Demo Construction", "CLK", nullptr, settings);
    EXPECT_EQ(klvdata::GLO::ConfirmCancel, 1) << "on for a user who has not chosen";
    m.show();
    QAction* options = nullptr;
    for (QAction* a : m.menuBar()->actions().front()->menu()->actions())
      if (a->text() == "&Options...") options = a;
    ASSERT_NE(options, nullptr);
    options->trigger();
    QDialog* dialog = nullptr;
    // The dialog may come up only after trigger() returns, so the event loop is run until it is
    // there and visible, for at most 5000 milliseconds.
    pump_until([&] { return (dialog = m.findChild<QDialog*>("options")) != nullptr && dialog->isVisible(); }, 5000);
    ASSERT_NE(dialog, nullptr);
    auto* ask = dialog->findChild<QCheckBox*>("confirm_cancel");
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(ask->isChecked());
    pump(100);
    EXPECT_TRUE(qt::test::screen_picture().save(qt::test::screenshot_path("desktop_options.png")));
    QTest::mouseClick(ask, Qt::LeftButton);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // The dialog must be destroyed and not just hidden, or findChild would still find it.
    ASSERT_TRUE(pump_until([&] { return m.findChild<QDialog*>("options") == nullptr; }));
    EXPECT_EQ(klvdata::GLO::ConfirmCancel, 0);
  }
  // Set against CLK's saved choice, so the 0 below must have been read from the settings file.
  klvdata::GLO::ConfirmCancel = 1;
  {
    MainWindow again(*qt::Gui::instance(), registry, "Demo Construction", "CLK", nullptr, settings);
    EXPECT_EQ(klvdata::GLO::ConfirmCancel, 0) << "CLK's choice kept";
  }
  {
    // Uses the same settings file with another user. CLK's 0 is still in the global, and the
    // constructor must replace it with ADM's default of 1.
    MainWindow other(*qt::Gui::instance(), registry, "Demo Construction", "ADM", nullptr, settings);
    EXPECT_EQ(klvdata::GLO::ConfirmCancel, 1) << "ADM has not chosen";
  }
  // The global outlives this test, so it goes back to the value the test began with.
  klvdata::GLO::ConfirmCancel = 0;
}

} // namespace
} // namespace klv::host
