// The suite's global data defined: the hand-shake and parameter globals, the report
// settings read from the ini file (colours in decimal or hex), the tag queue's toggle, and
// the reset of every global.
#include "klvdata/globals.hpp"

#include <charconv>
#include <optional>
#include <string>

namespace klvdata {

// Holds one shared set of values that callers set before a call and read after it. The request and
// response are separate for each thread, while the other globals here are shared by the whole
// process without a lock. Report settings start from the defaults below, return to them through
// ResetReportSettings and are then overlaid by LoadReportSettings. ResetGlobals includes that
// report reset, so settings have to be loaded after it.
thread_local Long GLOBALREQUEST = 0;
thread_local Long GLOBALRESPONSE = 0;

Text<3000> REPORTFILTER;
Decimal<15, 2> DECIMALVARIABLE;
Text<10> ACCOUNTFIELD;
Text<10> JOBFIELD;
Text<10> EQUIPFIELD;
Text<14> CODETYPEGROUPFIELD;
Long TEST = 0;
Text<1> BADTYPE;
Long GLOBALREPORTLIMIT = 0;
Long CLOSEALL = 0;
Date GLOBALDATE = 0;
Long POSTTYPE = 0;
Text<250> PDFFILENAME;
Text<20> FULLNAME;
Byte EMAILME = 0;
Byte EXPORTME = 0;
Byte PREVIEWCHECKS = 0;
Byte UNIVERSALREPORT = 0;

Text<80> GLTRANSDESC;
Byte ADVISEPOSTING = 0;
Byte PERMISSIONGRANTED = 0;
Date OFFSETDATE = 0;
Long SELECTEDFISCALPERIOD = 0;
Text<5> SELECTEDFPLABEL;
Text<5> CURRENTFPLABEL;
Byte DISABLEPRINTFROMPREVIEW = 0;

Text<3> USERID;
Text<5> COMPANYID;
Text<40> COMPANYNAME;
Text<20> COUNTRY;
Text<40> GNAME;
Byte GENERIC = 0;
Long JOBIDLEN = 10;
Long COSTCODELEN = 10;
Long CURRENTFISCALPERIOD = 0;
Byte PRESERVEWINDOWLOCATIONS = 0;
Byte OPENMAX = 0;

CText<256> DATAPATH;
CText<256> CONTROLPATH;
CText<256> INIPATH;
CText<256> PDFPATH;
CText<256> APPDATAFOLDER;
CText<256> WINDOWSPATH;

namespace GLO {
Byte PrintPreview = 1;
Byte PreviewZoom = 0;
Long ListBoxGreenBar = -1;
Byte AudibleBeeps = 0;
Byte RecordCounts = 1;
Real Increment = 0;
Byte ConfirmCancel = 0;
Byte LogUserActivity = 0;
Long ImageX = 0;
Long ImageY = 0;
Long ImageWidth = 0;
Long ImageHeight = 0;
CText<256> TempPath;
Byte EasyAutoEntry = 0;
}  // namespace GLO

Byte PdfRequested = 0;
Byte ViewPdfAfterCreate = 0;
namespace MM {
Text<100> ToAddress;
Text<60> ToName;
Text<100> Subject;
}  // namespace MM
Long REPORTTITLECOLOR = 0;
Long REPORTSHADINGCOLOR = -1;
Long REPORTFOOTERCOLOR = 0;
Text<100> REPORTFOOTERMESSAGE;

namespace {
// A colour from the ini file: decimal or 0x hex, -1 for none, else nothing.
std::optional<Long> read_colour(const std::string& text) {
  const std::string v = klv::rt::trim(text);
  if (v.empty()) return std::nullopt;
  const bool hex = v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
  // std::from_chars takes no 0x prefix in base 16, so parsing starts past it: "0x0000FF" is read
  // as "0000FF" and gives 255.
  const char* first = v.data() + (hex ? 2 : 0);
  const char* last = v.data() + v.size();
  long long n = 0;
  auto [end, ec] = std::from_chars(first, last, n, hex ? 16 : 10);
  // Stopping before the end means trailing characters, so "12abc" is refused whole rather than
  // read as 12.
  if (ec != std::errc() || end != last) return std::nullopt;
  // Tested ahead of the range check, which refuses other negative numbers.
  if (n == -1) return Long(-1);
  // Three bytes of colour at most: 0xFFFFFF passes, 0x1000000 does not.
  if (n < 0 || n > 0xFFFFFF) return std::nullopt;
  return static_cast<Long>(n);
}
}  // namespace

// These values repeat the initialisers above; a changed default has to be changed in both places.
void ResetReportSettings() {
  PdfRequested = 0;
  ViewPdfAfterCreate = 0;
  MM::ToAddress = "";
  MM::ToName = "";
  MM::Subject = "";
  REPORTTITLECOLOR = 0;
  REPORTSHADINGCOLOR = -1;
  REPORTFOOTERCOLOR = 0;
  REPORTFOOTERMESSAGE = "";
}

void LoadReportSettings(const klv::rt::IniFile& ini) {
  constexpr const char* S = "Reports";
  // An empty result skips the assignment, so the colour already in force stays.
  if (auto c = read_colour(ini.get(S, "TitleColor"))) REPORTTITLECOLOR = *c;
  if (auto c = read_colour(ini.get(S, "ShadingColor"))) REPORTSHADINGCOLOR = *c;
  if (auto c = read_colour(ini.get(S, "FooterColor"))) REPORTFOOTERCOLOR = *c;
  // The current text is passed as the fallback, so without a reset first, a previous company's
  // text would carry over.
  REPORTFOOTERMESSAGE = ini.get(S, "FooterMessage", REPORTFOOTERMESSAGE.str());
  MM::ToAddress = ini.get(S, "MailTo", MM::ToAddress.str());
  MM::ToName = ini.get(S, "MailToName", MM::ToName.str());
  MM::Subject = ini.get(S, "MailSubject", MM::Subject.str());
}

Queue<TagRow> TAGQUE;
Queue<TagRow> TAGQUE2;
Queue<RxRow> RXQUEUE;
Queue<RptLimitRow> RPTLIMITQ;
Queue<JobSearchRow> JOBSEARCHQ;
// Bound once to the queue's own buffer, so setting a field through JBQ fills the row that
// JOBSEARCHQ works on.
JobSearchRow& JBQ = JOBSEARCHQ.buf;

// With 3 and 7 queued, toggling 5 gives 3, 5, 7 and true; toggling 5 again removes it and gives
// false.
bool ToggleTag(Queue<TagRow>& q, Long id) {
  using klv::rt::by;
  q.buf.TAGID = id;
  if (q.get(by(&TagRow::TAGID)) == 0) {
    q.del();
    return false;
  }
  // Set again so that the added row does not depend on what the failed lookup left in the buffer.
  q.buf.TAGID = id;
  q.add(by(&TagRow::TAGID));
  return true;
}

void ResetGlobals() {
  // Being thread-local, these two are cleared for the calling thread alone.
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  REPORTFILTER = "";
  DECIMALVARIABLE = 0;
  ACCOUNTFIELD = "";
  JOBFIELD = "";
  EQUIPFIELD = "";
  TEST = 0;
  BADTYPE = "";
  GLOBALREPORTLIMIT = 0;
  CLOSEALL = 0;
  GLOBALDATE = 0;
  POSTTYPE = 0;
  PDFFILENAME = "";
  FULLNAME = "";
  EMAILME = 0;
  EXPORTME = 0;
  PREVIEWCHECKS = 0;
  UNIVERSALREPORT = 0;
  ResetReportSettings();
  GLTRANSDESC = "";
  ADVISEPOSTING = 0;
  PERMISSIONGRANTED = 0;
  OFFSETDATE = 0;
  SELECTEDFISCALPERIOD = 0;
  SELECTEDFPLABEL = "";
  CURRENTFPLABEL = "";
  DISABLEPRINTFROMPREVIEW = 0;
  TAGQUE.free();
  TAGQUE2.free();
  RXQUEUE.free();
  RPTLIMITQ.free();
  JOBSEARCHQ.free();
}

}  // namespace klvdata
