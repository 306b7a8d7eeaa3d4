#pragma once
// The report frame's 28 display texts (progress window titles and captions, cancel and
// preview questions, button sets), read from the section "DISPLAY STRINGS 2.0" of an ini
// file so that an installation can reword them. One process-wide copy, not locked: the
// report procedures run one at a time.
#include <string_view>

#include "platform/rt/text.hpp"

namespace klvap {

struct ReportDisplayStrings {
  klv::rt::CText<64> ProgWinTitlePrvw;
  klv::rt::CText<64> ProgWinTitlePrnt;
  klv::rt::CText<64> ProgWinPctText;
  klv::rt::CText<64> ProgWinRecText;
  klv::rt::CText<64> ProgWinUsrText;
  klv::rt::CText<64> PrinterDlgTitle;
  klv::rt::CText<64> AskPrvwDialogTitle;
  klv::rt::CText<64> AskPrvwDialogText;
  klv::rt::CText<64> CancelAreYouSureTitle;
  klv::rt::CText<64> CancelAreYouSureText;
  klv::rt::CText<64> CancelPrvwPartialTitle;
  klv::rt::CText<128> CancelPrvwPartialText;
  klv::rt::CText<64> NoDfltPrtrTitle;
  klv::rt::CText<255> NoDfltPrtrText;
  klv::rt::CText<64> NothingToPrvwTitle;
  klv::rt::CText<64> NothingToPrvwText;
  klv::rt::CText<64> NothingToPrntTitle;
  klv::rt::CText<64> NothingToPrntText;
  klv::rt::CText<64> AsciiOutTitle;
  klv::rt::CText<64> AsciiOutMasks;
  klv::rt::CText<64> DynLblErrTitle;
  klv::rt::CText<64> DynLblErrText1;
  klv::rt::CText<64> DynLblErrText2;
  klv::rt::CText<64> ButtonYesNoCancel;
  klv::rt::CText<64> ButtonYesNo;
  klv::rt::CText<64> ButtonYes;
  klv::rt::CText<64> ButtonYesNoIgnore;
  klv::rt::CText<64> ButtonOk;
};

// The texts as last loaded.
extern ReportDisplayStrings ReportStrings;

// Reads all 28 texts from section "DISPLAY STRINGS 2.0" of iniFile (clipped, at most 62
// characters; blank means "WIN.INI"; a bare name is looked up where the run time looks
// up bare ini names), each with its default, cut to its capacity. userText, askTitle and
// askText are the defaults of ProgWinUsrText, AskPrvwDialogTitle and AskPrvwDialogText.
// The report procedures pass "CPCSRPTS.INI", "", "Preview" and "Do you wish to PREVIEW
// this Report?".
void LoadReportDisplayStrings(std::string_view iniFile, std::string_view userText, std::string_view askTitle,
                              std::string_view askText);

}  // namespace klvap
