#pragma once
// The 1099 module's state: one copy per process (not per thread), shared by the printing
// options window, the recalculation's year dialog, the form reports and the file windows,
// living while the library is loaded. One 1099 run at a time.
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap::tax1099 {

struct Module1099 {
  klv::rt::Short Year = 0;          // MOD:Year, the tax year the options window chose
  klv::rt::Byte DummyPrint = 0;     // 1: the form reports print alignment samples
  klv::rt::Decimal<15, 2> Total1099;  // what Form 1096 prints
  klv::rt::Short Count1099 = 0;
  klv::rt::Text<1> MiscPrinted;     // the 1096's type marks
  klv::rt::Text<1> IntPrinted;
  klv::rt::Text<3> Form1096Types;   // "NMI", "MI", "MN", "IN", "N", "M", "I" or blank
  klv::rt::Decimal<15, 2> NecTotal, MiscTotal, IntTotal, DivTotal;
  klv::rt::ULong NecCount = 0, MiscCount = 0, IntCount = 0, DivCount = 0;
  // The forms' federal income tax withheld (box 4), which Form 1096 prints in its box 4,
  // and the 1099-NEC and 1099-DIV marks.
  klv::rt::Decimal<15, 2> NecWithheld, MiscWithheld, IntWithheld, DivWithheld;
  klv::rt::Text<1> NecPrinted, DivPrinted;
  // RecalcYTD's year and choice (1 Proceed, 0 Cancel).
  klv::rt::Short RecalcYear = 0;
  klv::rt::Byte RecalcChoice = 0;
  // The file windows.
  klv::rt::UShort TaxYear = 0;
  klv::rt::Text<5> TransmitterCode;
  klv::rt::Text<40> ContactName;
  klv::rt::Text<50> ContactEmail;
  klv::rt::Text<250> TargetFolder;
  klv::rt::Text<20> TargetFilename;
  klv::rt::Text<5> FileType1099;   // "XML", "NEC", "MISC" or "INT"
  klv::rt::Byte IncludeHeaderRow = 0;
};

// The process's state.
Module1099& Module();

}  // namespace klvap::tax1099
