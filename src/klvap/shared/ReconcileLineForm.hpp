#pragma once
// The window both "Reconciling Purchase Order Detail" forms are built on: one purchase
// order line reconciled with the trade invoice being entered (ReconcilePODetail) or
// received on the packing slip being entered (ReconcilePODetail1). It holds the line's
// general group (item, description, location and bin or distribution), the serial number
// list and entry, the OK, Cancel and Help buttons, the opening's head and tail, the keys
// and the accepted location, bin, Help and OK; each form brings its own group of figures,
// its checks of OK and what its entries do, and the differences below as data.
#include <initializer_list>
#include <memory>
#include <span>
#include <string>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/shared/LineStockEntries.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "platform/abc/browse.hpp"
#include "platform/abc/browse_eip.hpp"
#include "platform/db/file.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"

namespace klvap {

class ReconcileLineForm : public klv::abc::BrowseWindow {
 public:
  using Level = klv::ui::Level;

  // A control's place in dialog units.
  struct Spot {
    const char* equate;
    int x, y, w, h;
  };
  // What the two forms do differently.
  struct Options {
    const char* procedure;        // the procedure's name (and its auto entry's)
    std::span<const Spot> spots;  // the places of the general group's and the figures' controls
    int width;                    // the window's width
    int serialTop;                // the serial group's top (the window with the serial numbers)
    int shortButtonsY;            // the buttons' row without the serial numbers
    const char* help;             // the help page
    const char* entry;            // the entry selected on opening
    bool serialsByNumber;         // the serial list in number order (else as entered)
    bool altInsert;               // Alt+I adds a serial number too, and only while Insert is enabled
    bool f10WhenViewing;          // F10 presses OK on a form only viewed too
    bool checkWhenViewing;        // OK's checks run before a form only viewed closes
  };

  explicit ReconcileLineForm(const Options& options) : klv::abc::BrowseWindow(w), options_(options) {}

  klv::ui::Window w;
  klv::abc::BrowseClass Serials{*this, "?LIST", klvdata::PODETSER};
  std::unique_ptr<klv::abc::EIPManager> SerialEdit;
  KeyboardNavigator Navigator;
  LocationBinEntry Place{*this, w};
  klv::rt::Text<40> LOC_SerialNo;

  Level Kill() override;
  Level TakeEvent() override;
  Level TakeAccepted() override;

 protected:
  static bool Inventory();
  static bool ReadItem();  // the line's item into INM; false for none on file
  void Show(const char* equate, bool on) { w.control(equate).hidden = !on; }

  // A control of the window, in `in` when given.
  klv::ui::Control& Add(klv::ui::ControlKind kind, const char* equate, const char* text = "", klv::ui::Control* in = nullptr) {
    return w.add(kind, equate, text, in);
  }
  // The general group ("Item ID:", "Unit Name:" when `unitName`, "Description:", the
  // location and bin or the distribution), then the group of the form's figures captioned
  // `figures` ("?RECGROUP"), returned for the form's own controls.
  klv::ui::Control& BuildGeneral(bool unitName, const char* figures);
  // The single serial number's entry in `in`, hidden, with its prompt `prompt`.
  void AddSerialEntry(klv::ui::Control& in, const char* prompt);
  // The serial group, OK, Cancel and Help, and every control placed: the serial group's
  // list and buttons and the window's buttons from the group's top and the window's width.
  void BuildButtons();
  // The line's distribution in words (its account, job and cost code, or equipment and
  // cost category), or for an inventory line its location and bin, with the controls for
  // either shown. The words are left blank where a form's read says so.
  void BuildDistribution();
  // The opening up to the record primed: the request, the files, the window (Build), its
  // title, the lookups and the serial list. Notify when the form cannot open.
  Level OpenLine(std::initializer_list<klv::db::File*> files);
  // The opening's end: without serial numbers (`serials` false) the window ends below the
  // figures; the entries' keys, a viewed form's entries read-only, the window opened on
  // the options' entry.
  void ShowLine(bool serials);

  virtual void Build() = 0;
  // What the caller left in the buffers, taken before the files open.
  virtual void TakeCaller() {}
  // OK's checks: false keeps the form open.
  virtual bool TakeOK() = 0;
  // An entry of the form's own accepted (not while OK accepts every field).
  virtual void TakeEntry(const std::string& field) = 0;
  // Every event, before the framework's handling.
  virtual void SeeEvent() {}
  // The distribution's records read for its words: the account into GLM; the job into JCH
  // with its cost code's description in `code`; the equipment and its cost category into
  // EQH and EQD. False: no words.
  virtual bool ReadAccount() = 0;
  virtual bool ReadJob(std::string& code) = 0;
  virtual bool ReadEquipment() = 0;
  // What a form takes from an inventory line's item (read into INM) before its location
  // and bin are described.
  virtual void TakeItem() = 0;

 private:
  const Options& options_;
};

}  // namespace klvap
