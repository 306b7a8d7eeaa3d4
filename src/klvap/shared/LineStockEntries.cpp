// The location and area entries of the windows that take goods on a purchase order line,
// with their lookups and the distribution shown in their place, and the line's serial
// number list.
#include "klvap/shared/LineStockEntries.hpp"

#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/INBIN.hpp"
#include "klvdata/files/INLOC.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "siblings/klvin/BROWSEINBIN.hpp"
#include "siblings/klvin/BROWSEINLOC.hpp"

namespace klvap {

namespace {
using namespace klvap::window_names;

// The numbers SetLookups registers the two lists under and TakeAccepted runs them by; both must
// use the same ones.
enum StockLookup { StockLookupLocation = 1, StockLookupBin = 2 };
}  // namespace

// The other methods find these controls again by their equate texts, so a renamed equate has to
// change there too. The descriptions and distribution lines are bound to this object's fields: the
// Fill methods only set the field, and the next display shows it.
void LocationBinEntry::AddControls(klv::ui::Control* g) {
  auto add = [&](ControlKind k, const char* equate, const char* text = "") -> klv::ui::Control& {
    return w_.add(k, equate, text, g);
  };
  add(ControlKind::Prompt, "?POD:LOCATIONID:PROMPT", "Location");
  add(ControlKind::Entry, "?POD:LOCATIONID").bind(ref(POD.LocationID)).pict("@s10").set_case(klv::ui::TextCase::Upper);
  auto& l1 = add(ControlKind::Button, "?CALLLOOKUP");
  l1.icon = "Lookup.ico";
  l1.tip = "Select a Location";
  add(ControlKind::String, "?LOCDESCRIPTION").bind(ref(LocDescription));
  add(ControlKind::Prompt, "?POD:BINID:PROMPT", "Area");
  add(ControlKind::Entry, "?POD:BINID").bind(ref(POD.BinID)).pict("@s10").set_case(klv::ui::TextCase::Upper);
  auto& l2 = add(ControlKind::Button, "?CALLLOOKUP:2");
  l2.icon = "Lookup.ico";
  l2.tip = "Select an Area";
  add(ControlKind::String, "?BINDESCRIPTION").bind(ref(BinDescription));
  add(ControlKind::Prompt, "?DISTRIBUTION:PROMPT", "Distribution:");
  add(ControlKind::String, "?DISTRIBUTION1").bind(ref(Distribution1));
  add(ControlKind::String, "?DISTRIBUTION2").bind(ref(Distribution2));
}

// The procedure takes no arguments, so the request has to be in GLOBALREQUEST before the call, and
// the answer is read straight after it, before another procedure can replace it. The pointer is
// captured by value, so the returned function does not depend on this call's variables.
std::function<int(int request)> LookupProcedure(void (*procedure)()) {
  return [procedure](int request) {
    GLOBALREQUEST = request;
    procedure();
    return static_cast<int>(GLOBALRESPONSE);
  };
}

void LocationBinEntry::SetLookups() {
  form_.SetProcedure(StockLookupLocation, LookupProcedure(&klvin::BROWSEINLOC));
  form_.SetProcedure(StockLookupBin, LookupProcedure(&klvin::BROWSEINBIN));
  // The entries are looked up by equate here, so AddControls has to run first.
  for (const char* c : {"?POD:LOCATIONID", "?POD:BINID"}) w_.control(c).alert(Key::F2);
}

// The two sets of controls are each other's opposite, so they can share the same place in the
// window.
void LocationBinEntry::ShowFor(bool inventory) {
  for (const char* c : {"?POD:LOCATIONID:PROMPT", "?POD:LOCATIONID", "?CALLLOOKUP", "?LOCDESCRIPTION",
                        "?POD:BINID:PROMPT", "?POD:BINID", "?CALLLOOKUP:2", "?BINDESCRIPTION"})
    w_.control(c).hidden = !inventory;
  for (const char* c : {"?DISTRIBUTION:PROMPT", "?DISTRIBUTION1", "?DISTRIBUTION2"}) w_.control(c).hidden = inventory;
}

void LocationBinEntry::FillLocationDescription() {
  // Blanked first, so a location that is not found does not keep the description of the one
  // before. The read replaces what the INL buffer held.
  LocDescription = "";
  INLOC.clear();
  INL.LocationID = POD.LocationID;
  if (INLOC.get(INLOC.KeyLocationID) == 0) LocDescription = INL.Description.str().substr(0, 40);
}

void LocationBinEntry::FillBinDescription() {
  BinDescription = "";
  INBIN.clear();
  INBN.BinID = POD.BinID;
  // The area is looked up by its id alone, without the location. next() may deliver a row of a
  // following id, so the id is compared before its description is taken; among rows with the same
  // id the first one delivered counts.
  if (INBIN.set(INBIN.KeyBinID, INBIN.KeyBinID) == 0 && INBIN.next() == 0 && INBN.BinID == POD.BinID)
    BinDescription = INBN.Description.str().substr(0, 40);
}

bool LocationBinEntry::TakeAlertKey(int key, const std::string& f) {
  if (key != Key::F2 || (f != "?POD:LOCATIONID" && f != "?POD:BINID")) return false;
  // The key only posts the button's event; the list itself is opened by TakeAccepted, so key and
  // button take the same path.
  w_.post(Event::Accepted, f == "?POD:LOCATIONID" ? "?CALLLOOKUP" : "?CALLLOOKUP:2");
  return true;
}

bool LocationBinEntry::Takes(const std::string& f) {
  return f == "?POD:LOCATIONID" || f == "?POD:BINID" || f == "?CALLLOOKUP" || f == "?CALLLOOKUP:2";
}

Level LocationBinEntry::TakeAccepted(const std::string& f, bool acceptAll) {
  // Set ahead of the accept-all return because that pass needs it too. It is the location as it
  // stands in POD, before this event's text is moved there.
  if (f == "?POD:LOCATIONID" || f == "?POD:BINID" || f == "?CALLLOOKUP:2") JOBFIELD = POD.LocationID;
  if (acceptAll) return Level::Benign;
  if (f == "?POD:LOCATIONID") {
    w_.update(f);
    // The update may just have changed the location, so JOBFIELD is set again from the new value.
    JOBFIELD = POD.LocationID;
    if (!clip(POD.LocationID).empty()) {
      INLOC.clear();
      INL.LocationID = POD.LocationID;
      if (INLOC.get(INLOC.KeyLocationID) != 0) {
        // The typed id is not on file, so the list is opened on a select request. A completed
        // choice is taken from the INL buffer; otherwise the entry is selected again and the
        // description is left alone.
        if (form_.Run(StockLookupLocation, SelectRecord) != RequestCompleted) {
          w_.select(f);
          return Level::Notify;
        }
        POD.LocationID = INL.LocationID;
      }
    }
    FillLocationDescription();
    w_.display();
  } else if (f == "?POD:BINID") {
    w_.update(f);
    if (!clip(POD.BinID).empty()) {
      INBIN.clear();
      // Here the area must belong to the line's location: with location "MAIN", an area "A1" that
      // is on file only under "YARD" is not found and opens the list. A blank area skips the check
      // and just blanks the description.
      INBN.LocationID = POD.LocationID;
      INBN.BinID = POD.BinID;
      if (INBIN.get(INBIN.KeyLocBin) != 0) {
        if (form_.Run(StockLookupBin, SelectRecord) != RequestCompleted) {
          w_.select(f);
          return Level::Notify;
        }
        POD.BinID = INBN.BinID;
      }
    }
    FillBinDescription();
    w_.display();
  } else if (f == "?CALLLOOKUP" || f == "?CALLLOOKUP:2") {
    w_.update();
    const bool location = f == "?CALLLOOKUP";
    // Posted whether or not a choice is made, so the entry's own branch checks the id and refills
    // the description afterwards. That is why this branch does neither.
    w_.post(Event::Accepted, location ? "?POD:LOCATIONID" : "?POD:BINID");
    if (location) {
      INLOC.clear();
      INL.LocationID = POD.LocationID;
      if (form_.Run(StockLookupLocation, SelectRecord) == RequestCompleted) POD.LocationID = INL.LocationID;
    } else {
      // The update above may have brought in a newly typed location, and the area list must show
      // that one.
      JOBFIELD = POD.LocationID;
      INBIN.clear();
      INBN.BinID = POD.BinID;
      if (form_.Run(StockLookupBin, SelectRecord) == RequestCompleted) POD.BinID = INBN.BinID;
    }
    w_.display();
  }
  return Level::Benign;
}

// SetUpSerialList and the windows' placing refer to these controls by equate, so the names must
// agree.
void AddSerialGroup(klv::ui::Window& w) {
  auto* s = &w.add(ControlKind::Group, "?SERIALGROUP", "Serial Numbers");
  s->hidden = true;
  w.add(ControlKind::List, "?LIST", "", s).list_format("200L(2)|M~Serial Number~@s40@");
  w.add(ControlKind::Button, "?INSERT", "&Add", s);
  w.add(ControlKind::Button, "?CHANGE", "&Change", s);
  w.add(ControlKind::Button, "?DELETE", "&Delete", s);
}

void SetUpSerialList(klv::abc::BrowseWindow& form, klv::abc::BrowseClass& serials,
                     std::unique_ptr<klv::abc::EIPManager>& edit, bool byNumber) {
  serials.AddSortOrder(PODETSER.KeyDetailID);
  // The range is bound to POD.DetailID itself, which limits the list to the serial rows of the
  // line in the buffer.
  serials.AddRange("PODS:DetailID", ref(POD.DetailID));
  if (byNumber) serials.AppendOrder("PODS:SerialNo");
  serials.AddField("PODS:SerialNo");
  serials.GreenBarColour = GLO::ListBoxGreenBar;
  // form.Request must be set before this call. For a viewing form no buttons are named and no edit
  // manager is made, so `edit` stays as the caller passed it; otherwise the caller owns the new
  // manager.
  if (form.Request != ViewRecord) {
    serials.InsertControl = "?INSERT";
    serials.ChangeControl = "?CHANGE";
    serials.DeleteControl = "?DELETE";
    edit = std::make_unique<klv::abc::EIPManager>(serials);
    edit->AddColumn(1, "PODS:SerialNo", "@s40", true);
  } else {
    serials.Request = ViewRecord;
  }
  form.AddBrowse(serials);
}

}  // namespace klvap
