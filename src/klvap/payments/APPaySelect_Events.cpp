// "Invoice Payment Selection": the window's events: accepted controls, the list's keys,
// mouse and header clicks, opening and closing.
#include "klvap/payments/APPaySelect_Window.hpp"

namespace klvap::pay_select {

// ---- events -------------------------------------------------------------------------------
Level PaySelectWindow::TakeAccepted() {
  const std::string f(w.field());
  // Comes before any branch, so that the searches and commands below work with what the clerk has
  // just entered.
  Update();
  PaySelectModule().ForceDiscount = ForceDiscount;
  if (f == "?SearchType") show_search_field(), w.display();
  else if (f == "?StringSearchField") StringSearch();
  else if (f == "?AmountSearchField") AmountSearch();
  else if (f == "?NumericSearchField") NumberSearch();
  else if (f == "?PayInFullButton") Select();
  else if (f == "?DeselectButton") Deselect();
  else if (f == "?SelectHandCheck") HandPayment();
  else if (f == "?EFT") EFT();
  else if (f == "?Change") Partial();
  else if (f == "?PayAllButton") SelectAll();
  else if (f == "?DeselectAllButton") DeselectAll();
  else if (f == "?ChangeLimitsButton") {
    UpdateAPPaymentLimits();
    w.display();
    // New limits can change which rows are listed, so the highlight is restored by invoice id.
    reload_sorted(highlighted_id());
  } else if (f == "?ClearLimitsButton") ClearLimits();
  else if (f == "?PrintChecks") PrintChecks();
  else if (f == "?PrintListing") PrintListing();
  else if (f == "?Training") {
    klvmisc::PLAYTRAINING("APPaySel");
    w.press_key(Key::Tab);
  } else if (f == "?Help") w.press_key(Key::F1);
  else if (f == "?View") View();
  else if (f == "?ColorCoding") {
    s.ColorCoding = ColorCoding;
    show_legend();
    reload_sorted(highlighted_id());
  } else if (f == "?ViewIconLegendButton") ViewPaymentIconLegend(w.place.x, w.place.y, w.place.height);
  else if (f == "?Search") {
    // Runs the search whose field is visible and filled in; a field of zero or blanks starts
    // nothing.
    if (!w.control("?AmountSearchField").hidden && !AmountSearchField.is_zero()) AmountSearch();
    else if (!w.control("?NumericSearchField").hidden && NumericSearchField != 0) NumberSearch();
    else if (!w.control("?StringSearchField").hidden && !clip(StringSearchField).empty()) StringSearch();
  } else if (f == "?PlacePaymentHold") Hold(true);
  else if (f == "?RemovePaymentHold") Hold(false);
  else if (f == "?ResetList") {
    Browse().set_format(DefaultFormat);
    show_sort();
  } else if (f == "?SendTo") {
    // The list's rows as shown, the window's caption as header, the style kept per user.
    klvdata_lib::SendToParameters p;
    p.List = &Browse();
    p.HeaderText = w.title;
    p.Module = "KLVAP";
    p.SettingsFolder = "\\Brintacor\\AP Payment Selection List";
    klvdata_lib::SENDTO_WINDOW(p);
  } else if (f == "?Close") {
    w.post(Event::CloseWindow);
  } else {
    // Controls not named above are left to the base controller.
    return WindowController::TakeAccepted();
  }
  return Level::Benign;
}

Level PaySelectWindow::TakeNewSelection() {
  if (w.field() == "?Browse:1") {
    // Remembered as the starting row of a block, should the next click be made with Shift.
    LastHighlighted = Browse().selected;
    s.Current = LastHighlighted;
  }
  if (w.field() == "?SearchType") {
    Update();
    show_search_field();
    w.display();
  }
  return WindowController::TakeNewSelection();
}

Level PaySelectWindow::TakeFieldEvent() {
  const std::string f(w.field());
  const Event e = w.event();
  if (f == "?Browse:1" && e == Event::HeaderPressed) {
    // Sorting moves the rows, so the highlighted invoice is remembered by id.
    RestoreInvoiceID = highlighted_id();
    const bool shift = Key::has_shift(w.keycode());
    SortPaySelectList(s, w.mouse_column(), shift, false, RestoreInvoiceID);
    show_sort();
    return Level::Notify;
  }
  if (f == "?Browse:1" && e == Event::PreAlertKey && w.keycode() == Key::Space) {
    w.cycle();
    return Level::Notify;
  }
  if (f == "?Browse:1" && e == Event::AlertKey) {
    const int k = w.keycode();
    if (k == Key::Space || k == Key::MouseLeft2) {
      // Set for the space bar and not for a double click, although both toggle the row.
      if (k == Key::Space) MoveDownAfterSelect = true;
      auto* r = current_row();
      // A row with SQFlag set is deselected, any other is selected in full. Posting the button's
      // event, instead of calling the command, sends it through TakeAccepted and its Update().
      if (r) w.post(Event::Accepted, r->SQFlag != 0 ? "?DeselectButton" : "?PayInFullButton");
      return Level::Notify;
    }
    if (k == Key::MouseRight) {
      // The commands act on the highlighted row, so the highlight first moves to the row under the
      // mouse.
      if (w.mouse_row() >= 1) Browse().selected = w.mouse_row();
      static const char* const targets[] = {"?PayInFullButton", "?DeselectButton", "?SelectHandCheck",
                                            "?EFT",             "?Change",         "?View"};
      // The menu's order must match `targets`: item 3, by hand check, is targets[2]. An answer
      // outside 1 to 6 does nothing.
      const int item = klv::ui::popup(
          "Select for Payment in Full|Deselect for Payment|Pay in Full by Hand Check|Pay in Full by EFT|Partial "
          "Payment / Other Options|View Invoice Detail");
      if (item >= 1 && item <= 6) w.post(Event::Accepted, targets[item - 1]);
      return Level::Notify;
    }
    if (k == Key::ShiftMouseLeft && w.mouse_row() >= 1) {
      // With row 4 highlighted and row 9 clicked the block is 4 to 9. It may also run upwards,
      // since SelectAll swaps the ends.
      BlockFirst = LastHighlighted;
      BlockLast = w.mouse_row();
      Browse().selected = w.mouse_row();
      w.post(Event::Accepted, "?PayAllButton");
      return Level::Notify;
    }
  }
  if (f == "?PrintListing" && e == Event::AlertKey && w.keycode() == Key::MouseRight) {
    const int item = klv::ui::popup(
        "~preview.ico|&Preview the Report to Screen|~print.ico|Print Report Directly to Default Printer|"
        "~cross.ico|Cancel");
    if (item == 1) w.post(Event::Accepted, "?PrintListing");
    else if (item == 2) {
      // Skips the preview for this listing; PrintListing sets the option back to 1 when it is
      // done.
      GLO::PrintPreview = 0;
      w.post(Event::Accepted, "?PrintListing");
    }
    return Level::Notify;
  }
  return WindowController::TakeFieldEvent();
}

Level PaySelectWindow::TakeWindowEvent() {
  const Event e = w.event();
  if (e == Event::OpenWindow) {
    // The base controller handles the opening first, so open_on_invoice works on a window that is
    // already set up.
    const Level l = WindowController::TakeWindowEvent();
    open_on_invoice();
    return l;
  }
  // Runs before the base controller handles the close, while the window's contents are still
  // there.
  if (e == Event::CloseWindow) closing();
  return WindowController::TakeWindowEvent();
}

}  // namespace klvap::pay_select
