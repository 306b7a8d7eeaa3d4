// The distribution line form: its events: keys, selected and accepted controls, the
// change order accepted.
#include "klvap/invoices/UpdateAPDetail_Form.hpp"

namespace klvap::line_form {

// Routes the keys and control events of the line form. Claimed keys go to TakeKey, which mostly
// posts an Accepted event on a button or field, so typed shortcuts and mouse clicks meet in
// TakeAccepted. There, work needed before the window manager runs comes first, then the base
// handling, then TakeAcceptedAfter with lookups, fills and totals; a Notify at an earlier stage
// ends the chain. The stages share the APDB line buffer and the globals JOBFIELD, REPORTFILTER and
// EQUIPFIELD. An AcceptAll pass skips most fills, so values already on the line are kept.
Level LineForm::TakeEvent() {
  const Event e = w.event();
  if ((e == Event::AlertKey || e == Event::PreAlertKey) && w.field_control()) {
    const std::string f(w.field());
    const int k = w.keycode();
    // Keys the form handles itself before the navigator sees them.
    if (k == Key::F10 || k == Key::Esc || (f == "?OK" && k == Key::Enter) || k == Key::F2 ||
        (f == "?APDB:DETAILTYPE" && TypeListKey(k)) || (f == "?APDB:CostCode" && CostCodeKey(k))) {
      // The pre-alert pass only cycles; the action waits for the alert pass, so one key press acts
      // once.
      if (e == Event::PreAlertKey) {
        w.cycle();
        return Level::Notify;
      }
      return TakeKey(f, k);
    }
  }
  if (e == Event::PreAlertKey && !w.field_control() && (w.keycode() == Key::F10 || w.keycode() == Key::Esc)) {
    w.cycle();
    return Level::Notify;
  }
  // The empty field name lets only the Esc and F10 branches of TakeKey match.
  if (e == Event::AlertKey && !w.field_control() && (w.keycode() == Key::F10 || w.keycode() == Key::Esc))
    return TakeKey("", w.keycode());
  if (Navigator.TakeEvent()) return Level::Notify;
  return WindowManager::TakeEvent();
}

// The keys the detail type list and the cost code take themselves (the others, the
// history key among them, go their usual way).
bool LineForm::TypeListKey(int k) {
  // Each key claimed here needs a branch in TakeKey, which answers Notify even for a key it does
  // nothing with; a key added only here would be swallowed.
  return k == Key::Keypad0 + 5 || k == Key::Keypad0 + 6 || k == Key::Keypad0 + 3 || k == Key::KeypadPoint ||
         k == Key::Enter;
}

bool LineForm::CostCodeKey(int k) {
  // Enter and the control keys here must stay in step with the letters table in TakeKey, or a
  // claimed key would add no letter.
  return k == Key::Enter || k == Key::ctrl(Key::Keypad0 + 1) || k == Key::ctrl(Key::Keypad0 + 2) ||
         k == Key::ctrl(Key::Keypad0 + 3) || k == Key::ctrl(Key::Keypad0 + 6) || k == Key::ctrl(Key::Keypad0 + 9) ||
         k == Key::ctrl(Key::KeypadPoint);
}

Level LineForm::TakeKey(const std::string& f, int k) {
  if (k == Key::Esc) {
    Press("?CANCEL");
    return Level::Notify;
  }
  if (k == Key::F10 || (f == "?OK" && k == Key::Enter)) {
    // With OK hidden, the key is still used up but nothing is posted.
    if (!w.control("?OK").hidden) Press("?OK");
    return Level::Notify;
  }
  if (k == Key::F2) {
    // Pairs each field with its lookup button. F2 on a field without a row does nothing and goes
    // no further.
    static const std::pair<const char*, const char*> buttons[] = {
        {"?APDB:ControlAccount", "?CALLLOOKUP"}, {"?APDB:EquipmentID", "?CALLLOOKUP:3"},
        {"?APDB:ItemID", "?CALLLOOKUP:8"},       {"?APDB:JobID", "?CALLLOOKUP:2"},
        {"?APDB:CostCode", "?CALLLOOKUP:4"},     {"?APDB:CostCategory", "?CALLLOOKUP:5"},
        {"?APDB:LocationID", "?CALLLOOKUP:6"},   {"?APDB:ChangeOrder", "?CALLLOOKUP:CHANGEORDER"},
        {"?APDB:BinID", "?CALLLOOKUP:7"},        {"?APDB:CoPayeeName", "?CALLLOOKUP:USETAXCODE"}};
    for (auto [field, button] : buttons)
      if (f == field) {
        if (f == "?APDB:JobID") {
          JOBFIELD = APDB.JobID;
          REPORTFILTER = "UpdateAPDetail";
        }
        Press(button);
      }
    return Level::Notify;
  }
  if (f == "?APDB:DETAILTYPE") {
    const char* type = nullptr;
    if (k == Key::Keypad0 + 5) type = "Job";
    if (k == Key::Keypad0 + 6) type = "G/L Account";
    if (k == Key::Keypad0 + 3) type = "Inventory";
    if (k == Key::KeypadPoint) type = "Equipment";
    if (type) {
      auto& list = w.control("?APDB:DETAILTYPE");
      // The type is set only when the list offers it, so a shortcut for a missing choice leaves
      // the line unchanged. The posted Accepted event then brings the new layout through
      // TakeAcceptedAfter.
      for (long n = 1; n <= list.choice_count(); ++n)
        if (list.choice_text(n) == type) {
          APDB.DetailType = type;
          w.display("?APDB:DETAILTYPE");
          w.post(Event::Accepted, "?APDB:DETAILTYPE");
        }
    } else if (k == Key::Enter) {
      w.update("?APDB:DETAILTYPE");
      if (clip(APDB.DetailType.str()).empty())
        Press("?CANCEL");
      else
        w.press_key(Key::Tab);
    }
    return Level::Notify;
  }
  if (f == "?APDB:CostCode") {
    if (k == Key::Enter) {
      w.update("?APDB:CostCode");
      std::string code = clip(APDB.CostCode.str());
      if (code.empty()) {
        Press("?CANCEL");
        return Level::Notify;
      }
      // A code of exactly COSTCODELEN characters gets an M: with a length of 5, "01500" becomes
      // "01500M", while "01500L" already has six and stays as typed.
      if (static_cast<long>(code.size()) == COSTCODELEN) APDB.CostCode = code + "M";
      w.display("?APDB:CostCode");
      // Tells TakeAcceptedAfter to press Tab once the lookup, checks and fills are through, so the
      // focus does not move ahead of them.
      CostCodeEnter = true;
      w.post(Event::Accepted, "?APDB:CostCode");
      return Level::Notify;
    }
    static const std::pair<int, char> letters[] = {{Key::ctrl(Key::Keypad0 + 1), 'L'}, {Key::ctrl(Key::Keypad0 + 2), 'M'},
                                                   {Key::ctrl(Key::Keypad0 + 3), 'S'}, {Key::ctrl(Key::Keypad0 + 6), 'G'},
                                                   {Key::ctrl(Key::Keypad0 + 9), 'B'}, {Key::ctrl(Key::KeypadPoint), 'E'}};
    for (auto [key, letter] : letters)
      if (k == key) {
        // The typed text must reach APDB first, or the letter would be added to the old value. No
        // Accepted event is posted, so checks wait until the field itself is accepted.
        w.update("?APDB:CostCode");
        APDB.CostCode = clip(APDB.CostCode.str()) + letter;
        w.display("?APDB:CostCode");
      }
    return Level::Notify;
  }
  return Level::Notify;
}

Level LineForm::TakeFieldEvent() {
  // A negative result from the menu lets the right click go on to the base handling.
  if (w.event() == Event::AlertKey && w.keycode() == Key::MouseRight && EditPopupMenu("") >= 0) return Level::Notify;
  return WindowManager::TakeFieldEvent();
}

// Tabbing into a field that depends on an empty one closes the form as cancelled.
Level LineForm::TakeSelected() {
  const Level l = WindowManager::TakeSelected();
  // An AcceptAll pass must not reach the rules below, which can cancel the form or change the
  // detail type.
  if (l != Level::Benign || AcceptAll) return l;
  const std::string f(w.field());
  if (f == "?OK") MOD::FocusTaxPending = 1;
  if (f == "?APDB:DETAILTYPE") {
    // TypeVisited limits this default to the first visit on a new line, so coming back to the
    // field does not overwrite a type the user has chosen since.
    if (Request == InsertRecord && !TypeVisited) {
      TypeVisited = true;
      if (!clip(APIB.JobID.str()).empty() && !GENERIC) {
        APDB.DetailType = "Job";
        APDB.JobID = APIB.JobID;
        FillJobName();
        ShowLayout();
        w.display();
        w.select("?APDB:JobID");
      }
    }
  } else if (f == "?APDB:CostCode") {
    if (clip(APDB.JobID.str()).empty()) {
      Press("?CANCEL");
      return Level::Notify;
    }
    JOBFIELD = APDB.JobID;
    REPORTFILTER = "UpdateAPDetail";
  } else if (f == "?APDB:CostCategory") {
    if (clip(APDB.EquipmentID.str()).empty()) {
      Press("?CANCEL");
      return Level::Notify;
    }
    EQUIPFIELD = APDB.EquipmentID;
  } else if (f == "?APDB:QUANTITY") {
    // Only a G/L line needs its account before the quantity; other types pass.
    if (clip(APDB.DetailType.str()) == "G/L Account" && clip(APDB.ControlAccount.str()).empty()) {
      Press("?CANCEL");
      return Level::Notify;
    }
  }
  return Level::Benign;
}

Level LineForm::TakeAccepted() {
  const std::string f(w.field());
  if (!AcceptAll) EasyAutoEntry().TakeAccepted(w, f);
  // ---- before the standard handling
  if (f == "?OK") {
    // When viewing, OK closes as a cancel, before any check or save step can run.
    if (Request == ViewRecord) {
      Response = RequestCancelled;
      w.post(Event::CloseWindow);
      return Level::Notify;
    }
    MOD::FocusTaxPending = 1;
    w.update();
    // Save steps are dropped before the checks and again if they fail, so steps from one attempt
    // are not carried into the next. The update above comes first so that the checks see what was
    // typed.
    DropSaveSteps();
    SerialFailure.clear();
    if (!SaveChecks()) {
      DropSaveSteps();
      return Level::Notify;
    }
    ValuesOnSuccess();
    return WindowManager::TakeAccepted();
  }
  if (f == "?CANCEL") {
    MOD::RepeatAdd = 0;
    return WindowManager::TakeAccepted();
  }
  if (f == "?HELP") return WindowManager::TakeAccepted();
  // A prefix test, so it catches "?CALLLOOKUP" itself as well as "?CALLLOOKUP:3" and
  // "?CALLLOOKUP:CHANGEORDER".
  if (f.rfind("?CALLLOOKUP", 0) == 0) return TakeLookupButton(f);
  if (f == "?APDB:JobID" && !AcceptAll) {
    if (!JobSearch()) return Level::Notify;
    // Set after the search, so it holds the job as the search left it.
    JOBFIELD = APDB.JobID;
    REPORTFILTER = "UpdateAPDetail";
  } else if (f == "?APDB:CostCode") {
    JOBFIELD = APDB.JobID;
    REPORTFILTER = APB.FILTERCOSTCODES == 1 ? "UpdateAPDetailFiltered" : "UpdateAPDetail";
    // Runs before the base handling and the lookup on entry, so both work with the completed code.
    // Unlike the job search, it also runs in an AcceptAll pass.
    APDB.CostCode = rules::CompleteCostCode(APDB.CostCode.str(), COSTCODELEN, APB.DefaultCostType.str(), APV.Type.str());
    w.display("?APDB:CostCode");
  } else if (f == "?APDB:ControlAccount" && !AcceptAll) {
    APDB.ControlAccount = klvmisc::EDITACCOUNTNUM(APDB.ControlAccount.str());
    w.display("?APDB:ControlAccount");
  } else if (f == "?APDB:EquipmentID" || f == "?APDB:CostCategory") {
    EQUIPFIELD = APDB.EquipmentID;
  } else if (f == "?APDB:LocationID" || f == "?APDB:BinID") {
    // JOBFIELD carries the location here, not a job; the job and cost code branches set it again
    // for their own use.
    JOBFIELD = APDB.LocationID;
  } else if (f == "?APDB:QUANTITY" && !AcceptAll) {
    if (clip(APDB.DetailType.str()) == "Inventory" && ItemSerialized()) {
      // A serialized item moves one unit per line, in or back. A quantity of 3 is reported, reset
      // to 1 and the focus returned, and the amount is not extended.
      if (!(APDB.Quantity == 1) && !(APDB.Quantity == -1)) {
        InvalidSerialQuantity();
        APDB.Quantity = 1;
        w.display();
        w.select("?APDB:QUANTITY");
        return Level::Notify;
      }
      ShowSerialControls(true);
    }
    rules::ExtendAmount(APDB);
  } else if (f == "?APDB:UNITCOST") {
    if (AcceptAll) return Level::Benign;
    rules::ExtendAmount(APDB);
  } else if (f == "?SerialNumber" && !AcceptAll) {
    if (clip(APDB.DetailType.str()) == "Inventory" && !(APDB.Quantity == 1) && !(APDB.Quantity == -1) &&
        APDB.SerialID != 0) {
      InvalidSerialQuantity();
      APDB.SerialID = 0;
      w.select("?SerialNumber");
      return Level::Notify;
    }
  }
  const Level l = WindowManager::TakeAccepted();
  // Lookups and fills run only for a value the base handling let through.
  if (l != Level::Benign) return l;
  return TakeAcceptedAfter(f);
}

// ---- after the standard handling
Level LineForm::TakeAcceptedAfter(const std::string& f) {
  if (f == "?APDB:DETAILTYPE") {
    if (AcceptAll) return Level::Benign;
    ShowLayout();
    // Hidden before the descriptions are filled, because CategoryFill may show the meter again for
    // an equipment line.
    Show("?APDB:METER", false);
    const std::string type = clip(APDB.DetailType.str());
    if (type != "Inventory") {
      FillDescriptions(false);
      DISTRIBUTION3 = "";
    }
    w.display();
    w.select(FirstField());
  } else if (f == "?APDB:JobID") {
    if (!JobOnEntry()) return Level::Notify;
    if (!AcceptAll) {
      if (!JobChecks()) return Level::Notify;
      FillJobName();
      if (!clip(APDB.JobID.str()).empty() && ReadJob(APDB.JobID.str())) ImportantNotes({}, {}, "A", "Important Job Note");
    }
  } else if (f == "?APDB:CostCode") {
    // These two are called in an AcceptAll pass as well. The fill below is not, since CostCodeFill
    // replaces the unit and unit cost and would undo what the user entered.
    if (!CostCodeOnEntry()) return Level::Notify;
    if (!InactiveCostCode()) return Level::Notify;
    if (!AcceptAll) {
      VendorPreference();
      CostCodeFill();
      UnsignedContract();
      // The note's key is job and cost code joined without a separator: "J100" and "01500M" give
      // "J10001500M".
      if (!clip(APDB.CostCode.str()).empty())
        ImportantNotes("JCCost", clip(APDB.JobID.str()) + clip(APDB.CostCode.str()), "A", "Important Cost Code Note");
      if (CostCodeEnter) {
        CostCodeEnter = false;
        w.display();
        w.press_key(Key::Tab);
      }
    }
  } else if (f == "?APDB:ChangeOrder" && !AcceptAll) {
    ChangeOrderAccepted();
  } else if (f == "?APDB:ControlAccount") {
    if (!LookupOnEntry(
            "?APDB:ControlAccount", ref(APDB.ControlAccount), LookupAccount,
            [&] { return ReadAccount(APDB.ControlAccount.str()); }, [&] { APDB.ControlAccount = GLM.Account; }))
      return Level::Notify;
    if (!AcceptAll) {
      AccountWarnings();
      FillAccountName();
    }
  } else if (f == "?APDB:EquipmentID") {
    if (!LookupOnEntry(
            "?APDB:EquipmentID", ref(APDB.EquipmentID), LookupEquipment,
            [&] { return ReadEquipment(APDB.EquipmentID.str()); }, [&] { APDB.EquipmentID = EQH.EquipmentID; }))
      return Level::Notify;
    if (!AcceptAll) {
      if (!InactiveEquipment(false)) return Level::Notify;
      FillEquipmentName();
    }
  } else if (f == "?APDB:CostCategory") {
    if (!LookupOnEntry(
            "?APDB:CostCategory", ref(APDB.CostCategory), LookupCategory,
            [&] {
              // On a miss the typed category is put in the EQC buffer before the lookup opens; a
              // choice made there is copied back from the same field.
              if (ReadEquipmentCostByRecord(APDB.EquipmentID.str(), APDB.CostCategory.str())) return true;
              EQC.CostCategory = APDB.CostCategory;
              return false;
            },
            [&] { APDB.CostCategory = EQC.CostCategory; }))
      return Level::Notify;
    if (!AcceptAll) CategoryFill();
  } else if (f == "?APDB:ItemID") {
    // ItemCheck(true) replaces location, description, unit and cost with the item's defaults, so
    // it is kept out of an AcceptAll pass.
    if (!AcceptAll && !clip(APDB.ItemID.str()).empty()) ItemCheck(true);
  } else if (f == "?APDB:LocationID") {
    // Filled before the lookup, so an unknown location blanks the old description even if the
    // lookup is then cancelled.
    if (!AcceptAll) FillLocationName();
    if (!LookupOnEntry(
            "?APDB:LocationID", ref(APDB.LocationID), LookupLocation,
            [&] { return ReadLocation(APDB.LocationID.str()); },
            [&] {
              APDB.LocationID = INL.LocationID;
              FillLocationName();
            }))
      return Level::Notify;
  } else if (f == "?APDB:BinID") {
    if (!LookupOnEntry(
            "?APDB:BinID", ref(APDB.BinID), LookupArea,
            [&] {
              if (ReadBin(APDB.LocationID.str(), APDB.BinID.str())) return true;
              INBN.LocationID = APDB.LocationID;
              return false;
            },
            [&] { APDB.BinID = INBN.BinID; }))
      return Level::Notify;
    if (!AcceptAll) FillAreaName();
  } else if (f == "?APDB:QUANTITY") {
    if (!AcceptAll && clip(APDB.DetailType.str()) == "Inventory" && !(APDB.Quantity == 1))
      w.select("?APDB:UNITCOST");
    rules::RecomputeTotal(APDB, GstPst);
  } else if (f == "?APDB:UNITCOST") {
    rules::RecomputeTotal(APDB, GstPst);
  } else if (f == "?APDB:AMOUNT") {
    // May alter the line, so it comes before the total is recomputed.
    rules::AmountRule(APDB);
    rules::RecomputeTotal(APDB, GstPst);
  } else if (f == "?APDB:CoPayeeName") {
    // Despite its name, this field holds a tax code here: it is read and filled from the tax code
    // file.
    if (!LookupOnEntry(
            "?APDB:CoPayeeName", ref(APDB.CoPayeeName), LookupTaxCode,
            [&] { return ReadTaxCode(APDB.CoPayeeName.str()); }, [&] { APDB.CoPayeeName = ART.TaxCode; }))
      return Level::Notify;
    FillTaxCodeName();
  } else if (f == "?LOCALUNITNAME") {
    APDB.UnitName = LOCALUNITNAME;
  }
  ShowDescriptions();
  w.display();
  return Level::Benign;
}

void LineForm::ChangeOrderAccepted() {
  const std::string number = clip(APDB.ChangeOrder.str());
  if (number.empty()) {
    // The id is cleared with the number, because FillDescriptions goes by the id and would
    // otherwise bring the old change order back.
    APDB.ChangeOrderID = 0;
    DISTRIBUTION4 = "";
    return;
  }
  if (clip(APDB.JobID.str()).empty()) {
    klv::ui::message("Please select a job before entering a change order.", "No Job Selected",
                     MessageIcon::Information);
    return;
  }
  if (clip(APDB.CostCode.str()).empty()) {
    Press("?CALLLOOKUP:CHANGEORDER");
    return;
  }
  const std::string job = clip(APDB.JobID.str()), code = clip(APDB.CostCode.str());
  std::vector<klv::rt::Long> orders;
  JCCOH_FILE.clear();
  JCCOH.JobID = job;
  // Reads in job order from the first row of the job and stops at the next job. Every order with
  // the typed number is kept, as the cost code is matched only on the order lines below.
  if (JCCOH_FILE.set(JCCOH_FILE.KeyJobID, JCCOH_FILE.KeyJobID) == 0)
    while (JCCOH_FILE.next() == 0 && clip(JCCOH.JobID.str()) == job)
      if (clip(JCCOH.ChangeOrderNo.str()) == number) orders.push_back(JCCOH.COID);
  for (klv::rt::Long order : orders) {
    JCCOD_FILE.clear();
    JCCOD.COID = order;
    if (JCCOD_FILE.set(JCCOD_FILE.KeyCOID, JCCOD_FILE.KeyCOID) != 0) continue;
    while (JCCOD_FILE.next() == 0 && JCCOD.COID == order) {
      if (clip(JCCOD.CostCode.str()) != code) continue;
      // The id must be set before ChangeOrderFill, which reads the line by it. The first line with
      // this cost code wins, and since the codes agree the fill does not post the cost code again.
      APDB.ChangeOrderID = static_cast<klv::rt::ULong>(JCCOD.CODID);
      ChangeOrderFill();
      return;
    }
  }
  klv::ui::message("No change orders were found for cost code " + code + ".", "Not Found", MessageIcon::Information);
  APDB.ChangeOrder = "";
  APDB.ChangeOrderID = 0;
  DISTRIBUTION4 = "";
}

}  // namespace klvap::line_form
