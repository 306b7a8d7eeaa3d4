#pragma once
// What the payment windows (the pending payment, the distribution of a payment over a line
// and the selection of an invoice for payment) share:
//   PaymentWindow     the window with its keys that press a button (a field's key and the
//                     button it stands for, as data), closing with a response, and the Help
//                     button (F1)
//   PickCoPayee       a co-payee picked from the vendor browse (false when none was picked)
//   CoPayeeOnFile     a typed co-payee checked against the vendors: a number not on file
//                     opens the vendor browse; false when nothing was picked there
//   CoPayeeName       the co-payee's name (35 characters; "" without one), a vendor not on
//                     file reported (" Reading APVendor Record") when asked
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/types.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"

namespace klvap {

class PaymentWindow : public klv::ui::WindowController {
 public:
  // A key pressed in a field that presses a button instead.
  struct KeyButton {
    const char* field;
    int key;
    const char* button;
  };

  PaymentWindow(std::string title, std::vector<KeyButton> keys) : w(std::move(title)), Keys(std::move(keys)) {}

  klv::ui::Window w;
  int Request = 0;  // the request the window was run for (GLOBALREQUEST when it opened)

  klv::ui::Level TakeFieldEvent() override;

 protected:
  // The opening's head: the request taken, the controller's own opening and the procedure's
  // name.
  klv::ui::Level open_request(const char* procedure);
  // A form that only changes or views its record refuses an insert or a deletion ("Not
  // Allowed"); true when it refused.
  bool refuses_request() const;
  // Ends the window with the response.
  klv::ui::Level close(int response);
  // A button the window does not handle itself: Help presses F1, any other is the
  // controller's.
  klv::ui::Level other_button(const std::string& field);
  // The buttons a form ends with, then other_button: OK closes the window completed once
  // `ok` agrees, Cancel cancelled once `cancel` agrees (either refusing keeps the window
  // open: Notify).
  klv::ui::Level closing_button(const std::string& field, const std::function<bool()>& ok,
                                const std::function<bool()>& cancel);

 private:
  std::vector<KeyButton> Keys;
};

bool PickCoPayee(klv::rt::Long& coPayee);
bool CoPayeeOnFile(klv::rt::Long& coPayee);
std::string CoPayeeName(klv::rt::Long coPayee, bool reportMissing);

}  // namespace klvap
