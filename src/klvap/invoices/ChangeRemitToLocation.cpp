// "Remit To Location": the choice between the vendor's own address and one of its remit-to
// rows for an unposted or a posted invoice, with the address lines as the invoice shows
// them.
#include "klvap/invoices/ChangeRemitToLocation.hpp"

#include <string>

#include "klvap/shared/RunWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/UpdateRemitTo.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/browse.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/requests.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klvmisc/BROWSEENVELOPE.hpp"

namespace klvap {

namespace invoices {

// Lets the clerk pick where an invoice's payment goes, working on the invoice already in the APIB
// or API buffer. DECIMALVARIABLE tells which buffer before the window is built, and a RemitToID of
// 0 stands for the vendor's own address. The window shows that address through
// RemitAddressLines(), which reads whatever vendor is in APV, and lists the vendor's ARSHIPTO rows
// beside it. OK sets RemitToID in the buffer without writing the invoice's file; Cancel leaves it
// alone.
std::array<std::string, 3> RemitAddressLines() {
  using klvdata::APV;
  using klv::rt::clip;
  std::array<std::string, 3> l{clip(APV.Address), clip(APV.Address2), ""};
  std::string state = clip(APV.State);
  // Exactly two characters, so a blank state still takes its place before the zip: "Regina", "SK",
  // "S4P" give "Regina, SK  S4P".
  state.resize(2, ' ');
  if (!clip(APV.City).empty())
    l[2] = clip(APV.City) + ", " + state + "  " + clip(APV.Zip);
  else if (!clip(APV.State).empty())
    l[2] = state + "  " + clip(APV.Zip);
  else
    l[2] = clip(APV.Zip);
  // Blank lines close up from the bottom, and the order matters: with both address lines blank,
  // the city moves to the second line here and to the first below. The other way round it would
  // stop at the second line under a blank one.
  if (l[1].empty()) {
    l[1] = l[2];
    l[2].clear();
  }
  if (l[0].empty()) {
    l[0] = l[1];
    l[1] = l[2];
    l[2].clear();
  }
  return l;
}

}  // namespace invoices

namespace {

using namespace klvap::window_names;

// REMITTYPE holds the choice while the window is open, "D" for the vendor's address and "O" for a
// listed row; the invoice's RemitToID changes only on OK.
struct RemitToWindow : BrowseWindow {
  klv::ui::Window win{"Remit To Location"};
  BrowseClass BRW1{*this, "?List", ARSHIPTO};
  // Read once at construction, so a later change of the global while the window is open cannot
  // switch it to the other invoice buffer.
  bool posted = DECIMALVARIABLE != 0;
  klv::rt::ULong VendorID = 0;
  klv::rt::Text<1> REMITTYPE{"D"};
  klv::rt::Text<50> VendorName{};
  klv::rt::Text<60> AD1{}, AD2{}, AD3{};

  // A reference into the invoice's buffer, so the opening reads and OK writes the same field,
  // whichever kind of invoice it is.
  klv::rt::ULong& RemitTo() { return posted ? API.RemitToID : APIB.RemitToID; }

  Level Init() override {
    if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
    window = &win;
    ProcedureName = "ChangeRemitToLocation";
    win.help = "ChangeRemitToLocation";
    VendorID = posted ? static_cast<klv::rt::ULong>(API.VendorID) : APIB.VendorID;

    auto& type = win.add(ControlKind::Option, "?REMITTYPE", "").bind(klv::rt::ref(REMITTYPE));
    win.add(ControlKind::Radio, "?RemitDefault", "Default Vendor Address:", &type).radio_value(klv::rt::Value("D"));
    win.add(ControlKind::String, "?APV:VENDORNAME", "").bind(klv::rt::ref(VendorName)).pict("@s50");
    win.add(ControlKind::String, "?LOC:AD1", "").bind(klv::rt::ref(AD1)).pict("@s60");
    win.add(ControlKind::String, "?LOC:AD2", "").bind(klv::rt::ref(AD2)).pict("@s60");
    win.add(ControlKind::String, "?LOC:AD3", "").bind(klv::rt::ref(AD3)).pict("@s60");
    win.add(ControlKind::Radio, "?RemitOther", "Other Address (Select One)", &type).radio_value(klv::rt::Value("O"));
    auto& group = win.add(ControlKind::Group, "?BROWSEGROUP", "");
    win.add(ControlKind::List, "?List", "", &group)
        .list_format("100L(2)|M*~Name~L(1)@s40@92L(2)|M*~Address~L(1)@s40@61L(2)|M*~City~L(1)@s25@17L(2)|M*~St~L(1)@"
                     "s2@40L(2)|M*~Zip~L(1)@s10@");
    win.add(ControlKind::Button, "?Insert", "&Add", &group);
    win.add(ControlKind::Button, "?Change", "&Change", &group);
    win.add(ControlKind::Button, "?Delete", "&Delete", &group);
    win.add(ControlKind::Button, "?OK", "OK").hot_key(Key::F10).make_default();
    win.add(ControlKind::Button, "?Cancel", "Cancel").cancels = true;
    win.alert(Key::Insert);

    OpenRelated(APVENDOR);
    OpenFile(ARSHIPTO);
    BRW1.AddSortOrder(ARSHIPTO.KeyVendorID);
    // The range refers to the member VendorID, which is why that is filled from the invoice
    // earlier in Init().
    BRW1.AddRange("ARS:VendorID", klv::rt::ref(VendorID));
    for (const char* f : {"ARS:Name", "ARS:Address1", "ARS:City", "ARS:State", "ARS:Zip"}) BRW1.AddField(f);
    BRW1.GreenBarColour = GLO::ListBoxGreenBar;
    if (Request != klv::ui::ViewRecord) {
      BRW1.InsertControl = "?Insert";
      BRW1.ChangeControl = "?Change";
      BRW1.DeleteControl = "?Delete";
      BRW1.UpdateProcedure = [this](int request) {
        // The form takes its parameters through globals, so they are set right before the call; a
        // delete goes without the filter and the vendor id.
        if (request != klv::ui::DeleteRecord) {
          REPORTFILTER = "AP";
          GLOBALREPORTLIMIT = static_cast<klv::rt::Long>(VendorID);
        }
        GLOBALREQUEST = request;
        UpdateRemitTo();
        return static_cast<int>(GLOBALRESPONSE);
      };
    } else {
      for (const char* c : {"?Insert", "?Change", "?Delete"}) win.control(c).hidden = true;
    }
    AddBrowse(BRW1);
    Place();

    {
      // The lookup overwrites APV, so the caller's vendor is kept. The name and lines are copied
      // to the window's own fields inside this block; they stay blank if the vendor is not found.
      klv::abc::BufferGuard keep(APV);
      APVENDOR.clear();
      APV.VendorID = VendorID;
      if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) {
        VendorName = APV.VendorName;
        const auto lines = invoices::RemitAddressLines();
        AD1 = lines[0];
        AD2 = lines[1];
        AD3 = lines[2];
      }
    }
    Open();
    if (RemitTo() != 0) {
      REMITTYPE = "O";
      ARSHIPTO.clear();
      ARS.RecordID = RemitTo();
      // If the stored row no longer exists, "O" stays chosen but the list is not positioned on it.
      if (ARSHIPTO.get(ARSHIPTO.KeyRecordID) == 0) BRW1.ResetFromFile();
      win.select("?RemitOther");
    } else {
      REMITTYPE = "D";
      win.select("?RemitDefault");
    }
    ShowGroup();
    return Level::Benign;
  }

  // The choice on the left, the vendor's address beside it; the remit-to list below.
  void Place() {
    auto at = [this](const char* c, int x, int y, int wd, int h) { win.control(c).place(x, y, wd, h); };
    at("?REMITTYPE", 4, 4, 120, 34);
    at("?RemitDefault", 10, 10, 110, 10);
    at("?RemitOther", 10, 24, 110, 10);
    at("?APV:VENDORNAME", 132, 6, 220, 10);
    at("?LOC:AD1", 132, 16, 220, 10);
    at("?LOC:AD2", 132, 26, 220, 10);
    at("?LOC:AD3", 132, 36, 220, 10);
    at("?BROWSEGROUP", 4, 50, 330, 118);
    at("?List", 10, 56, 318, 86);
    at("?Insert", 170, 148, 50, 14);
    at("?Change", 224, 148, 50, 14);
    at("?Delete", 278, 148, 50, 14);
    // OK and Cancel sit below the group, which ends at 50 + 118 = 168, and do not belong to it, so
    // disabling the group leaves them usable.
    at("?OK", 224, 174, 50, 14);
    at("?Cancel", 278, 174, 50, 14);
  }

  // Reads REMITTYPE, not the screen, so a changed radio button must be brought in with update()
  // first.
  void ShowGroup() {
    win.control("?BROWSEGROUP").disabled = clip(REMITTYPE) != "O";
    win.display();
  }

  Level TakeEvent() override {
    // The Insert key is passed on as a press of the Add button, under the same conditions in which
    // that button is shown and enabled.
    if (win.event() == Event::AlertKey && win.keycode() == Key::Insert && Request != klv::ui::ViewRecord &&
        clip(REMITTYPE) == "O") {
      win.post(Event::Accepted, "?Insert");
      return Level::Notify;
    }
    return BrowseWindow::TakeEvent();
  }

  Level TakeFieldEvent() override {
    if (win.field() == "?REMITTYPE" && (win.event() == Event::NewSelection || win.event() == Event::Accepted)) {
      win.update("?REMITTYPE");
      ShowGroup();
    }
    return BrowseWindow::TakeFieldEvent();
  }

  Level TakeAccepted() override {
    const std::string f(win.field());
    if (f == "?OK") {
      // Brings the screen's choice into REMITTYPE before it is tested.
      win.update();
      if (clip(REMITTYPE) == "O") {
        // OK with no address highlighted would store whatever the row buffer holds.
        if (BRW1.Records() == 0 || BRW1.Selected() == 0 || !BRW1.TakeNewSelection()) {
          klv::ui::message("Please highlight the remit-to address to use, or choose the default vendor address.",
                           "Remit To Location", MessageIcon::Exclamation);
          // Returns without a Response or a close, so the window stays open for another choice.
          return Level::Notify;
        }
        RemitTo() = ARS.RecordID;
      } else {
        // Clears a location chosen earlier, returning the invoice to the vendor's address.
        RemitTo() = 0;
      }
      Response = klv::ui::RequestCompleted;
      win.post(Event::CloseWindow);
      return Level::Notify;
    }
    if (f == "?Cancel") {
      Response = klv::ui::RequestCancelled;
      win.post(Event::CloseWindow);
      return Level::Notify;
    }
    return BrowseWindow::TakeAccepted();
  }
};

}  // namespace

void ChangeRemitToLocation() { RunWindow<RemitToWindow>(); }

namespace form_controls {

// Handles the two address buttons by their equate; any other equate does nothing.
void PressAddressButton(const std::string& equate) {
  if (equate == "?REMITTO") {
    // Selects the unposted invoice in APIB; a non-zero value left from an earlier use would make
    // the window change API instead.
    klvdata::DECIMALVARIABLE = 0;
    klvap::ChangeRemitToLocation();
  } else if (equate == "?ENVELOPE") {
    // The name and its two spaces fill ten characters, with the id from the eleventh: vendor 42
    // gives "APVendor  42".
    klvdata::REPORTFILTER = "APVendor  " + std::to_string(klvdata::APIB.VendorID);
    klvmisc::BROWSEENVELOPE();
  }
}

}  // namespace form_controls

}  // namespace klvap
