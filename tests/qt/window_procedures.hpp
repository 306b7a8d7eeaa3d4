#pragma once
// Opening the library's window procedures one after another under the Qt driver, on a small
// demo company: the loop the smoke test and the help-page test share. Each procedure runs
// on its own thread until its first window shows; the test looks at that window, then the
// application closes down and the procedure ends.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>

#include <functional>
#include <string>

#include "qt_helpers.hpp"

#include "klvap/KLVAP_INIT.hpp"
#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"

namespace klv::qt::test {

// One window procedure to open: its name (for messages and pictures), the request it is
// opened with (GLOBALREQUEST) and what starts it.
struct WindowProcedure {
  const char* name;
  klv::rt::Long request;
  std::function<void()> run;
};

// A demo company in a temporary folder, open and signed in as ADM, with the library's
// globals set up (KLVAP_INIT); closed again at the end of the test.
class DemoDesk {
 public:
  // `closed`, when given, is done to the company's folder while it is made and not open
  // (a file damaged, as a disk leaves it).
  DemoDesk(int vendors, int invoices, const std::function<void(const std::string& folder)>& closed = {}) {
    const std::string folder = dir_.filePath("demo").toStdString();
    klvdata::demo::DemoOptions options;
    options.vendors = vendors;
    options.invoices = invoices;
    options.admin_password = "desk test admin";
    options.clerk_password = "desk test clerk";
    options.password_iterations = 1000;
    klvdata::demo::create_demo_company(folder, options);
    klvdata::close_company();
    if (closed) closed(folder);
    klvdata::open_company(folder);
    signed_in_ = klvdata::sign_in("ADM", "desk test admin").ok;
    if (signed_in_) KLVAP_INIT(nullptr, nullptr);
  }
  ~DemoDesk() {
    if (signed_in_) KLVAP_KILL();
    klvdata::close_company();
  }
  DemoDesk(const DemoDesk&) = delete;
  DemoDesk& operator=(const DemoDesk&) = delete;

  bool signed_in() const { return signed_in_; }
  // A file of the company's temporary folder.
  std::string file(const QString& name) const { return dir_.filePath(name).toStdString(); }

 private:
  QTemporaryDir dir_;
  bool signed_in_ = false;
};

// What opening one window procedure came to.
struct Opening {
  bool shown = false;  // a window of the procedure showed
  bool ended = false;  // the procedure ended after the close-down
  std::string error;   // what the procedure threw, if anything
};

// Runs the procedure with its request (the demo's vendor 1 in the vendor buffer when
// `load_vendor`) until a window of its shows; hands that window to `look`, then closes the
// application down. Message boxes on the way are answered with their escape button (or
// their first). Waits until no procedure runs any more before it returns.
inline Opening open_window_procedure(const WindowProcedure& p, bool load_vendor,
                                     const std::function<void(WindowView&)>& look) {
  Opening o;
  {
    Procedure proc([&] {
      klvdata::GLOBALREQUEST = p.request;
      if (load_vendor) {
        klvdata::APVENDOR.clear();
        klvdata::APV.VendorID = 1;
        (void)klvdata::APVENDOR.get(klvdata::APVENDOR.KeyVendorID);
      }
      p.run();
    });
    o.ended = pump_until(
        [&] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
              QAbstractButton* b = box->escapeButton() ? box->escapeButton() : box->buttons().value(0);
              if (b) b->click();
            }
          if (!o.shown && !Gui::instance()->views().empty() && Gui::instance()->views().front()->isVisible()) {
            o.shown = true;
            look(*Gui::instance()->views().front());
            Gui::instance()->close_down();
          }
          return proc.finished.load();
        },
        30000);
    o.error = proc.error;
  }
  EXPECT_TRUE(pump_until([] { return Gui::instance()->running() == 0; }, 10000)) << p.name << ": still running";
  return o;
}

}  // namespace klv::qt::test
