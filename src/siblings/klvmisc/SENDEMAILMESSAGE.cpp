// The suite's own mailer: a small form addressed from REPORTFILTER and sent through the
// report layer's mail module.
#include "siblings/klvmisc/SENDEMAILMESSAGE.hpp"

#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/report/mail.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvmisc {

namespace {

using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;

// REPORTFILTER holds "Email to Name <address>" or "Email to address".
void split_address_line(const std::string& line, std::string& name, std::string& address) {
  std::string s = klv::rt::clip(line);
  // The search is held to position 0, so only a leading "Email to " counts, and its nine
  // characters are cut. A line without it is taken as it stands.
  if (s.rfind("Email to ", 0) == 0) s.erase(0, 9);
  // The last brackets are the ones used, so a name may hold brackets of its own: "A <b> <c>" gives
  // the address "c" and the name "A <b>".
  const auto lt = s.rfind('<');
  const auto gt = s.rfind('>');
  if (lt != std::string::npos && gt != std::string::npos && gt > lt) {
    address = s.substr(lt + 1, gt - lt - 1);
    name = klv::rt::clip(s.substr(0, lt));
  } else {
    // Without a "<" followed by a later ">" the whole remaining text is the address and the name
    // stays blank.
    address = s;
    name.clear();
  }
}

// Init fills the fields from REPORTFILTER and binds the controls to them; TakeAccepted builds the
// message from the same fields. They are members so that the bound references stay good for as
// long as the window runs.
struct MailWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Send E-mail"};
  klv::rt::Text<60> To;
  klv::rt::Text<40> ToName;
  klv::rt::Text<100> Subject;
  klv::rt::Text<4000> Body;

  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    std::string name, address;
    split_address_line(klvdata::REPORTFILTER.str(), name, address);
    To = address;
    ToName = name;
    w.add(ControlKind::Prompt, "?To:Prompt", "To");
    w.add(ControlKind::Entry, "?To").bind(klv::rt::ref(To)).pict("@s60");
    w.add(ControlKind::Prompt, "?ToName:Prompt", "Name");
    w.add(ControlKind::Entry, "?ToName").bind(klv::rt::ref(ToName)).pict("@s40");
    w.add(ControlKind::Prompt, "?Subject:Prompt", "Subject");
    w.add(ControlKind::Entry, "?Subject").bind(klv::rt::ref(Subject)).pict("@s100");
    w.add(ControlKind::Text, "?Body").bind(klv::rt::ref(Body)).pict("@s4000");
    w.add(ControlKind::Button, "?Send", "&Send");
    w.add(ControlKind::Button, "?Cancel", "Cancel");
    window = &w;
    CancelControl = "?Cancel";
    Open();
    return Level::Benign;
  }

  Level TakeAccepted() override {
    if (w.field() == "?Send") {
      // Brings what was typed into the bound fields before the message is built from them.
      w.update();
      // The settings are read inside the try, so trouble with company.ini is told in the same way
      // as a failed send. They are read again on each press of Send.
      try {
        const klv::rt::IniFile ini(klv::rt::clip(klvdata::DATAPATH.str()) + "/company.ini");
        const auto settings = klv::report::read_mail_settings(ini);
        klv::report::MailMessage m;
        m.to = {{klv::rt::clip(To.str()), klv::rt::clip(ToName.str())}};
        m.subject = klv::rt::clip(Subject.str());
        m.body = klv::rt::clip(Body.str());
        klv::report::send_mail(settings, m);
      } catch (const std::exception& e) {
        klv::ui::message(std::string("The message could not be sent: ") + e.what(), "Send E-mail",
                         klv::ui::MessageIcon::Exclamation);
        // Leaves before the response is set and the close is posted, so the form stays open with
        // its text and the user can try again.
        return Level::Notify;
      }
      Response = klv::ui::RequestCompleted;
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

void SENDEMAILMESSAGE() {
  MailWindow win;
  win.Run();
}

}  // namespace klvmisc
