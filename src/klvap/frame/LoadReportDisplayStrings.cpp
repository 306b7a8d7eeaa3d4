// The report frame's 28 display texts read from the "DISPLAY STRINGS 2.0" section of an ini
// file, each falling back to the frame's own text when the file has none.
#include "klvap/frame/LoadReportDisplayStrings.hpp"

#include <string>

#include "platform/rt/ini.hpp"

namespace klvap {

// Each load assigns all the fields, so nothing of an earlier ini file or of an earlier caller's
// defaults remains.
ReportDisplayStrings ReportStrings;

void LoadReportDisplayStrings(std::string_view iniFile, std::string_view userText, std::string_view askTitle,
                              std::string_view askText) {
  // Clipped before the test, so that a name of blanks counts as empty and takes the default file.
  std::string file = klv::rt::clip(iniFile).substr(0, 62);
  if (file.empty()) file = "WIN.INI";
  constexpr std::string_view section = "DISPLAY STRINGS 2.0";
  ReportDisplayStrings& s = ReportStrings;
  // The text parameter is generic because the fields differ in capacity and so in type: CText<64>,
  // CText<128> and CText<255>. The ini key is spelled like the field, so renaming a key here would
  // make existing ini files lose their wording for it.
  auto read = [&](auto& text, std::string_view key, std::string_view def) {
    text = klv::rt::getini(section, key, def, file);
  };
  read(s.ProgWinTitlePrvw, "ProgWinTitlePrvw", "Generating Report");
  read(s.ProgWinTitlePrnt, "ProgWinTitlePrnt", "Printing Report");
  read(s.ProgWinPctText, "ProgWinPctText", "% Completed");
  read(s.ProgWinRecText, "ProgWinRecText", "Records Read");
  read(s.ProgWinUsrText, "ProgWinUsrText", userText);
  read(s.PrinterDlgTitle, "PrinterDlgTitle", "Report Destination");
  read(s.AskPrvwDialogTitle, "AskPrvwDialogTitle", askTitle);
  read(s.AskPrvwDialogText, "AskPrvwDialogText", askText);
  read(s.CancelAreYouSureTitle, "CancelAreYouSureTitle", "Question");
  read(s.CancelAreYouSureText, "CancelAreYouSureText", "Are you sure you want to CANCEL this Report?");
  read(s.CancelPrvwPartialTitle, "CancelPrvwPartialTitle", "Question");
  // This default is 64 characters long, as many as the usual field's whole size, which is why its
  // field has 128.
  read(s.CancelPrvwPartialText, "CancelPrvwPartialText",
       "Report Cancellation Requested!||Preview Report generated so far?");
  read(s.NoDfltPrtrTitle, "NoDfltPrtrTitle", "WARNING!");
  // The adjacent literals join into one text of 218 characters, within the field's 255. The blank
  // ending a piece is the only space between its last word and the next piece.
  read(s.NoDfltPrtrText, "NoDfltPrtrText",
       "Warning:  No DEFAULT Printer Driver Found!||Printing may not occur correctly (or at all)|without a Default "
       "printer assigned.||Use CONTROL PANEL (PRINTERS) to set a|printer as your Default.||Continue with report "
       "anyway?");
  read(s.NothingToPrvwTitle, "NothingToPrvwTitle", "NOTE...");
  read(s.NothingToPrvwText, "NothingToPrvwText", "Nothing to Preview.");
  read(s.NothingToPrntTitle, "NothingToPrntTitle", "NOTE...");
  read(s.NothingToPrntText, "NothingToPrntText", "Nothing to Print.");
  read(s.AsciiOutTitle, "AsciiOutTitle", "Save to what Filename?");
  // Pairs of a description and its file mask, separated by bars.
  read(s.AsciiOutMasks, "AsciiOutMasks", "Text|*.TXT|All Files|*.*");
  read(s.DynLblErrTitle, "DynLblErrTitle", "Problem!");
  // The two parts carry their bars on the inner ends, the first after its words and the second
  // before them.
  read(s.DynLblErrText1, "DynLblErrText1", "Sorry!||");
  read(s.DynLblErrText2, "DynLblErrText2", "||Does not support paper type:");
  // A button set is one entry, bars and '&' marks included, so an ini file rewords the whole set
  // and not a single button.
  read(s.ButtonYesNoCancel, "ButtonYesNoCancel", "&Yes|&No|&Cancel");
  read(s.ButtonYesNo, "ButtonYesNo", "&Yes|&No");
  read(s.ButtonYes, "ButtonYes", "&Yes");
  read(s.ButtonYesNoIgnore, "ButtonYesNoIgnore", "&Yes|&No|&Ignore");
  read(s.ButtonOk, "ButtonOk", "&Ok");
}

}  // namespace klvap
