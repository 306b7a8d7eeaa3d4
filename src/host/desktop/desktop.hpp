#pragma once
// The desktop host's windows: signing in, the demo company's password, the main window
// with the library's procedures.
#include <QDialog>
#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

#include "host/desktop/accounts.hpp"
#include "host/desktop/procedure_registry.hpp"

class QCheckBox;
class QLabel;
class QMessageBox;
class QLineEdit;
class QTreeWidget;

namespace klv::qt {
class Gui;
}

namespace klv::host {

// Asks for a user and a password and checks them against the open company's users. A
// refusal shows the reason in the dialog and leaves it open; Cancel gives up.
class SignInDialog : public QDialog {
 public:
  SignInDialog(Accounts& accounts, const QString& company, const QString& user, QWidget* parent = nullptr);
  QString user() const;

 private:
  void try_sign_in();
  Accounts& accounts_;
  QLineEdit* user_;
  QLineEdit* password_;
  QLabel* error_;
};

// The password both demo users get, typed twice.
class DemoPasswordDialog : public QDialog {
 public:
  explicit DemoPasswordDialog(const QString& folder, QWidget* parent = nullptr);
  QString password() const;

 private:
  void check();
  QLineEdit* first_;
  QLineEdit* second_;
  QLabel* error_;
};

// The warning shown when a company opens with files that do not match their definitions
// (Accounts::schema_problems); empty when there are none.
QString schema_problems_warning(const std::vector<std::string>& problems);

// The warning box about a damaged company file, shown when the check behind the opening
// finds the damage (Accounts::when_damaged): the words come on the check's thread, the box
// is shown on `context`'s thread (the GUI thread) over whatever window is up then, its words
// read again there (Accounts::damage). `context` and `accounts` outlive the company's opening.
void warn_when_damaged(Accounts& accounts, QObject* context);

// The question asked when the folder to open holds no company: whether to create the demo
// company there. The folder shows whole, broken only after a "/". The caller owns the box.
QMessageBox* no_company_question(const QString& folder);

// The person's settings of the program (File > Options), kept in the settings file
// beside the main window's size, for each user who signs in there: whether Cancel, Esc or
// the close box ask "Are you sure you want to cancel?" before a form throws away what was
// typed into it (on unless the user turned it off). `apply` hands them to the library,
// whose forms read them as they open.
struct Preferences {
  bool confirm_cancel = true;
  static Preferences load(const QString& settings_file, const QString& user);
  void save(const QString& settings_file, const QString& user) const;
  void apply() const;
};

// The Options window: the person's settings, changed for the forms opened afterwards and
// kept when OK is pressed.
class OptionsDialog : public QDialog {
 public:
  explicit OptionsDialog(const Preferences& now, QWidget* parent = nullptr);
  Preferences chosen() const;

 private:
  QCheckBox* confirm_cancel_;
};

// The program's name and version as About shows them.
QString program_name();
QString program_version();

// The main window, the program's frame: File, a menu for each area with registered
// procedures and Help (each with its access letter); a toolbar with the first procedures;
// the procedures by area in a list that shows their captions; a status bar with the
// company, the user and the date. Each procedure runs on its own thread. Closing the
// window closes the procedures' windows first. With a settings file the window opens at
// the size and place it had when it last closed; else it fits its content, at least
// 1000 x 700 where the screen allows. The user's Preferences are read from the settings
// file and applied as the window is made; File > Options changes and keeps them.
class MainWindow : public QMainWindow {
 public:
  MainWindow(qt::Gui& gui, const ProcedureRegistry& registry, QString company, QString user,
             QWidget* parent = nullptr, QString settings_file = {});
  // Starts a registered procedure; false when no procedure has that name.
  bool run(const std::string& name);
  // The text About shows.
  QString about_text() const;
  // Opens File > Options (window-modal; OK applies and keeps the settings).
  void open_options();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void update_status();
  void save_geometry();
  qt::Gui& gui_;
  const ProcedureRegistry& registry_;
  QString company_, user_;
  QString settings_file_;
  Preferences preferences_;
  QTreeWidget* tree_;
  QLabel* status_;
  bool closing_ = false;
};

} // namespace klv::host
