#pragma once
// The suite's list-export window "Send List Contents To...": the rows of a list as it shows
// them (its column headers first) go to a tab-separated text file, a CSV file, the
// clipboard or the printer. The printout is a list printout (platform/report/list_report.hpp)
// titled by the header text, with the column headers and, when totals are asked for, a
// total line under the named columns: its columns are laid out from what they hold, so
// no amount is ever cut; a column of icons without a heading is left out of it.
// The user's last target and file are kept in "SendTo.ini" of the settings folder.
#include <functional>
#include <string>
#include <vector>

#include "platform/report/report.hpp"
#include "platform/rt/types.hpp"
#include "platform/ui/window.hpp"

namespace klvdata_lib {

// How a total or subtotal line is printed (colours as the window system counts them: red
// in the low byte, blue in the high byte).
struct SendToStyle {
  klv::rt::Long FontWeight = 400;
  klv::rt::Long FontSize = 10;
  klv::rt::Long TextColour = 0;
  klv::rt::Long BackColour = -1;
  bool Lines = false;  // a rule above the line
};

// The rows of a list: the header line first, then one line of cells per row.
using SendToRows = std::vector<std::vector<std::string>>;

// The parameter group.
struct SendToParameters {
  int Version = 3;
  // The list control; its visible columns give the headers, widths, alignments and
  // pictures.
  klv::ui::Control* List = nullptr;
  // The list's rows as it shows them, headers first; when unset, read from the control's
  // cells (a list fed from a queue).
  std::function<SendToRows()> Rows;
  std::string HeaderText;
  std::string Module;  // the calling library
  // Per column of the list (from 1 in the order of the visible columns): cell types (kept
  // for callers; the pictures tell amounts), columns left out, headers in place of the
  // list's (blank: the list's own).
  std::vector<int> ColumnTypes;
  std::vector<int> ColumnExclusions;
  std::vector<std::string> ColumnHeaders;
  // Per column, as above: the colour of its total and subtotal text (-1: the style's).
  std::vector<klv::rt::Long> TotalColours;
  std::vector<klv::rt::Long> SubtotalColours;
  SendToStyle Total;
  SendToStyle Subtotal;  // kept for callers: the printout has no subtotal lines
  bool Totals = false;
  std::vector<std::string> TotalColumns;  // headers of the columns totalled
  int SortOrder = 0;                      // the list's order when the caller has one
  std::string SettingsFolder;             // where the last choice is kept; blank: nowhere
};

void SENDTO_WINDOW(SendToParameters& parameters);

// ---- the parts of the window, for the window and its tests ------------------------------
// The rows of a list control: the visible columns' headers (sort marks "[+]"/"[-]" left
// off), then each row's cells as shown, without surrounding blanks.
SendToRows ListRows(const klv::ui::Control& list);
// The rows to send: the caller's or the control's, excluded columns left out, headers
// replaced.
SendToRows RowsToSend(const SendToParameters& parameters);
// The total of each column named in TotalColumns (by header), in the column's picture;
// blank for the other columns. Exact decimal sums of the cells as read through the
// column's picture.
std::vector<std::string> ColumnTotals(const SendToParameters& parameters, const SendToRows& rows);
// The printout as pages; answers the number of rows printed.
int MakeSendToReport(const SendToParameters& parameters, klv::report::PageSink& sink);
// Target by number: 1 text file, 2 CSV file, 3 clipboard, 4 printer. Writes files to
// `file`. False when nothing could be sent (a message says why for files).
bool SendRows(const SendToParameters& parameters, int target, const std::string& file);

}  // namespace klvdata_lib
