// The check run's check of pending payments with its progress bar: every invoice with a
// pending payment checked against what is still open, and the problems listed.
#include "siblings/klvmisc/DATAINTEGRITYPROGRESS.hpp"

#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvmisc {

using namespace klvdata;
using klv::rt::Dec;

namespace {
std::string amount(const Dec& d) { return klv::rt::format_text(klv::rt::Value(d), "@n-15.2"); }
}  // namespace

// The two checks are independent, so one invoice can give two problems. API1 is only read; the
// APDETAIL buffer is used for the lines and given back.
std::vector<std::string> PendingPaymentProblems() {
  std::vector<std::string> out;
  const std::string invoice = "Invoice " + std::to_string(API1.InvoiceID);
  const Dec pending = API1.PendingPayments.dec();
  const Dec open = API1.ApprovedAmount.dec() - API1.Payments.dec();
  // The comparison turns round for credits: with 100 open a pending 120 is too much, and with -100
  // open a pending -120 is too much.
  if ((open.sign() >= 0 && pending > open) || (open.sign() < 0 && pending < open))
    out.push_back(invoice + ": the pending payment of " + amount(pending) + " is more than the " + amount(open) +
                  " still open.");
  const auto savedLine = APD;
  APDETAIL.clear();
  APD.InvoiceID = API1.InvoiceID;
  Dec lines;
  bool anyLine = false;
  if (APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) == 0) {
    // Reads in invoice order, so the first line of another invoice ends the loop.
    while (APDETAIL.next() == 0 && APD.InvoiceID == API1.InvoiceID) {
      if (!APD.PayAmount.dec().is_zero()) anyLine = true;
      lines += APD.PayAmount.dec();
    }
  }
  APD = savedLine;
  // Lines that all carry zero are not compared. Lines of 50 and -50 are: they add up to 0, which
  // disagrees with a pending 50.
  if (anyLine && lines != pending)
    out.push_back(invoice + ": its lines pay " + amount(lines) + " but the pending payment is " + amount(pending) + ".");
  return out;
}

namespace {

using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;

// Invoices read per timer tick; between ticks the window can redraw and take Cancel.
constexpr int kBatch = 50;

// Init places the scan at the start of the invoices and starts the timer, each tick runs step, and
// finish reports and closes. The caller reads `cancelled` after Run.
struct IntegrityWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Checking Pending Payments"};
  std::int64_t total = 0, done = 0;
  bool started = false, cancelled = false;
  std::vector<std::string> problems;

  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    w.add(ControlKind::String, "?Status", "Checking pending payments...");
    w.add(ControlKind::Progress, "?Progress");
    w.add(ControlKind::Button, "?Cancel", "&Cancel");
    window = &w;
    total = APINVALIAS.records();
    APINVALIAS.clear();
    // If this fails, the first tick goes straight to finish.
    started = APINVALIAS.set(APINVALIAS.KeyInvoiceID) == 0;
    w.timer = 1;
    Open();
    return Level::Benign;
  }

  Level TakeWindowEvent() override {
    if (w.event() == Event::Timer) {
      step();
      return Level::Benign;
    }
    return WindowManager::TakeWindowEvent();
  }

  Level TakeAccepted() override {
    if (w.field() == "?Cancel") {
      cancelled = true;
      // Stops the ticks so that no further batch runs while the close is pending.
      w.timer = 0;
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    return WindowManager::TakeAccepted();
  }

  void step() {
    for (int n = 0; n < kBatch; ++n) {
      if (!started || APINVALIAS.next() != 0) {
        finish();
        return;
      }
      // Counted before the zero test, so skipped invoices also move the bar: 120 of 400 shows 30.
      ++done;
      if (API1.PendingPayments.dec().is_zero()) continue;
      for (auto& p : PendingPaymentProblems()) problems.push_back(std::move(p));
    }
    w.control("?Progress").progress = total > 0 ? static_cast<long>(done * 100 / total) : 100;
    w.display();
  }

  void finish() {
    // Stopped before the message, so a tick cannot run finish a second time.
    w.timer = 0;
    if (!problems.empty()) {
      std::string text = "These pending payments do not agree with their invoices:|";
      std::size_t shown = 0;
      for (const auto& p : problems) {
        // Lists ten at most; with 13 problems the text ends in "... and 3 more."
        if (++shown > 10) {
          text += "|... and " + std::to_string(problems.size() - 10) + " more.";
          break;
        }
        text += "|" + p;
      }
      text += "||Do you wish to continue?";
      // Buttons count from 1, so any answer but Continue cancels.
      if (klv::ui::message(text, "Pending Payments", klv::ui::MessageIcon::Exclamation, "&Continue|&Cancel") != 1)
        cancelled = true;
    }
    w.post(Event::CloseWindow);
  }
};

}  // namespace

void DATAINTEGRITYPROGRESS() {
  // The scan reads through API1, so the caller's invoice is held here and put back after Run.
  const auto savedInvoice = API1;
  IntegrityWindow window;
  window.Run();
  API1 = savedInvoice;
  if (window.cancelled) CLOSEALL = 9;
}

}  // namespace klvmisc
