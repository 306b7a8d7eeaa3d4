#pragma once
// The stock parts of the windows that take goods on a purchase order line (reconciling the
// line with an invoice, receiving it against a packing slip): the location and area
// entries with their descriptions, lookup buttons and lookups, the distribution shown in
// words in their place for a line that is not inventory, and the list of the line's serial
// numbers edited in place.
#include <functional>
#include <memory>
#include <string>

#include "platform/abc/browse.hpp"
#include "platform/abc/browse_eip.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"

namespace klvap {

// A list procedure of the suite run as a window manager's update procedure: the request
// handed over in GLOBALREQUEST, the answer taken from GLOBALRESPONSE.
std::function<int(int request)> LookupProcedure(void (*procedure)());

// The location and area of the line in POD, entered on `w` of the window manager `form`,
// which runs the location list as procedure 1 and the area list as procedure 2.
class LocationBinEntry {
 public:
  LocationBinEntry(klv::ui::WindowController& form, klv::ui::Window& w) : form_(form), w_(w) {}

  klv::rt::Text<40> LocDescription, BinDescription;
  klv::rt::Text<70> Distribution1, Distribution2;

  // The entries, their buttons and descriptions, and the distribution lines, in `group`.
  void AddControls(klv::ui::Control* group);
  // The two lists set as the form's procedures, and F2 on either entry alerted.
  void SetLookups();
  // The location and area for an inventory line, else the distribution.
  void ShowFor(bool inventory);
  // The description of the line's location (of its area): blank when it is not on file.
  void FillLocationDescription();
  void FillBinDescription();
  // F2 on either entry presses its lookup button: true when the key was taken.
  bool TakeAlertKey(int key, const std::string& field);
  // True for the entries and buttons TakeAccepted handles.
  static bool Takes(const std::string& field);
  // An entry accepted: an id not on file opens its list (Notify, the entry selected, when
  // the list was left without a choice); a button opens its list and then accepts its
  // entry. In the accept-all pass only JOBFIELD (the location the area list shows) is set.
  klv::ui::Level TakeAccepted(const std::string& field, bool acceptAll);

 private:
  klv::ui::WindowController& form_;
  klv::ui::Window& w_;
};

// The group of the line's serial numbers, hidden at first: the list and its Add, Change and
// Delete buttons.
void AddSerialGroup(klv::ui::Window& w);

// The list of the line's serial rows (PODETSER of POD's line) as the form's browse:
// number order when `byNumber`, else the order they were entered in; edited in place
// through the Add, Change and Delete buttons unless the form only views.
void SetUpSerialList(klv::abc::BrowseWindow& form, klv::abc::BrowseClass& serials,
                     std::unique_ptr<klv::abc::EIPManager>& edit, bool byNumber);

}  // namespace klvap
