#pragma once
// The desktop host's windows: signing in, the demo company's password, the main window
// with the library's procedures.
#include <QDialog>
#include <QMainWindow>
#include <functional>
#include <string>

#include "host/desktop/accounts.hpp"
#include "host/desktop/procedure_registry.hpp"

class QLabel;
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

// The main window: the registered procedures in menus by group and in a list; each runs on
// its own thread. Closing the window closes the procedures' windows first.
class MainWindow : public QMainWindow {
 public:
  MainWindow(qt::Gui& gui, const ProcedureRegistry& registry, QString company, QString user,
             QWidget* parent = nullptr);
  // Starts a registered procedure; false when no procedure has that name.
  bool run(const std::string& name);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void update_status();
  qt::Gui& gui_;
  const ProcedureRegistry& registry_;
  QString company_, user_;
  QTreeWidget* tree_;
  QLabel* status_;
  bool closing_ = false;
};

} // namespace klv::host
