#pragma once
// The suite's global data: the request/response hand-shake (per thread), the
// parameter globals that pass values between procedures (one per process), the
// signed-in user and company, the paths, the user's settings (GLO:) and the global
// queues.
//
// The parameter globals and queues are process-wide and not locked, as the procedures
// expect: a value is set just before a call and read just after it on the same thread.
#include "platform/rt/decimal.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"
#include "platform/ui/requests.hpp"

namespace klvdata {

using klv::rt::Byte;
using klv::rt::CText;
using klv::rt::Date;
using klv::rt::Decimal;
using klv::rt::Long;
using klv::rt::Queue;
using klv::rt::Real;
using klv::rt::Short;
using klv::rt::Text;

// ---- requests and responses

// The window layer's own (platform/ui/requests.hpp).
using klv::ui::InsertRecord;
using klv::ui::ChangeRecord;
using klv::ui::DeleteRecord;
using klv::ui::SelectRecord;
using klv::ui::ProcessRecord;
using klv::ui::ViewRecord;
using klv::ui::RequestCompleted;
using klv::ui::RequestCancelled;

extern thread_local Long GLOBALREQUEST;
extern thread_local Long GLOBALRESPONSE;

// ---- parameter globals (one per process)

extern Text<3000> REPORTFILTER;
extern Decimal<15, 2> DECIMALVARIABLE;
extern Text<10> ACCOUNTFIELD;
extern Text<10> JOBFIELD;
extern Text<10> EQUIPFIELD;
extern Text<14> CODETYPEGROUPFIELD;  // a cost code with its type letter (the subcontract view)
extern Long TEST;
extern Text<1> BADTYPE;
extern Long GLOBALREPORTLIMIT;
extern Long CLOSEALL;  // a window chain's close-all signal (9: the user cancelled)
extern Date GLOBALDATE;
extern Long POSTTYPE;
extern Text<250> PDFFILENAME;
extern Text<20> FULLNAME;
extern Byte EMAILME;
extern Byte EXPORTME;
extern Byte PREVIEWCHECKS;
extern Byte UNIVERSALREPORT;

// ---- posting: the hand-off to the posting controller and the check run's period

extern Text<80> GLTRANSDESC;             // the reason of an invoice void, for the ledger rows
extern Byte ADVISEPOSTING;               // 0 quiet; 1 tell the other users; 2 ask their clearance
extern Byte PERMISSIONGRANTED;           // GETPOSTINGCLEARANCE's answer: non-zero when granted
extern Date OFFSETDATE;                  // the check run's posting date
extern Long SELECTEDFISCALPERIOD;        // the check run's posting period and its label
extern Text<5> SELECTEDFPLABEL;
extern Text<5> CURRENTFPLABEL;           // the label of CURRENTFISCALPERIOD
extern Byte DISABLEPRINTFROMPREVIEW;     // 1: the report previewer offers no printing

// ---- the signed-in user, the company, the installation

extern Text<3> USERID;
extern Text<5> COMPANYID;
extern Text<40> COMPANYNAME;
extern Text<20> COUNTRY;
extern Text<40> GNAME;       // the product name shown in titles
extern Byte GENERIC;         // the company keeps no job cost
extern Long JOBIDLEN;        // the lengths of job ids and cost codes
extern Long COSTCODELEN;
extern Long CURRENTFISCALPERIOD;
extern Byte PRESERVEWINDOWLOCATIONS;
extern Byte OPENMAX;

// ---- paths (folders without a trailing separator)

extern CText<256> DATAPATH;       // the company folder
extern CText<256> CONTROLPATH;    // the installation's control folder
extern CText<256> INIPATH;        // where the suite's ini files lie
extern CText<256> PDFPATH;        // where PDF files are written
extern CText<256> APPDATAFOLDER;  // the user's own application data
extern CText<256> WINDOWSPATH;

// ---- the user's settings

namespace GLO {
extern Byte PrintPreview;
extern Byte PreviewZoom;
extern Long ListBoxGreenBar;  // the colour of the green bar; -1 when none
extern Byte AudibleBeeps;
extern Byte RecordCounts;
extern Real Increment;
extern Byte ConfirmCancel;
extern Byte LogUserActivity;
extern Long ImageX;
extern Long ImageY;
extern Long ImageWidth;
extern Long ImageHeight;
extern CText<256> TempPath;
extern Byte EasyAutoEntry;
}  // namespace GLO

// ---- report output switches, recipient and colours
//
// PdfRequested: the previewer's "Generate PDF File" (and the e-mail buttons) ask for a
// PDF of the report; ViewPdfAfterCreate: the PDF opens with its program once made.
// Every report reads these two, whatever name its own code once gave them (see
// docs/naming.md). MM:ToAddress, MM:ToName and MM:Subject are the recipient and subject
// a report e-mail starts with; the colours and the footer message come from the
// company's settings (LoadReportSettings).

extern Byte PdfRequested;
extern Byte ViewPdfAfterCreate;
namespace MM {
extern Text<100> ToAddress;
extern Text<60> ToName;
extern Text<100> Subject;
}  // namespace MM
extern Long REPORTTITLECOLOR;    // font colour of the company name and the title
extern Long REPORTSHADINGCOLOR;  // fill of the heading shading; -1: no shading
extern Long REPORTFOOTERCOLOR;   // font colour of the footer's texts
extern Text<100> REPORTFOOTERMESSAGE;

// Reads the report settings from the company's ini file, section "Reports":
// TitleColor, ShadingColor, FooterColor (decimal, or hex as 0xBBGGRR; a value that is
// not a colour keeps the default: 0, -1, 0), FooterMessage, MailTo, MailToName,
// MailSubject. Missing keys leave the starting values.
void LoadReportSettings(const klv::rt::IniFile& company_ini);
// Puts the report settings back to their starting values.
void ResetReportSettings();

// ---- global queues

struct TagRow {
  Long TAGID = 0;
  static constexpr auto fields() { return klv::rt::queue_fields(&TagRow::TAGID); }
};
struct RxRow {
  Text<2000> RXLINE;
  static constexpr auto fields() { return klv::rt::queue_fields(&RxRow::RXLINE); }
};
struct RptLimitRow {
  Text<150> RPTLINE;
  Long RPTLINE_NFG = -1, RPTLINE_NBG = -1, RPTLINE_SFG = -1, RPTLINE_SBG = -1;
  static constexpr auto fields() {
    return klv::rt::queue_fields(&RptLimitRow::RPTLINE, &RptLimitRow::RPTLINE_NFG, &RptLimitRow::RPTLINE_NBG,
                                 &RptLimitRow::RPTLINE_SFG, &RptLimitRow::RPTLINE_SBG);
  }
};
struct JobSearchRow {  // prefix JBQ
  Text<10> JOBID;
  Text<60> JOBNAME;
  Byte UNCOMPLETED = 0;
  klv::rt::ULong SUBCONTRACTOR = 0;
  Text<30> SUBNAME;
  static constexpr auto fields() {
    return klv::rt::queue_fields(&JobSearchRow::JOBID, &JobSearchRow::JOBNAME, &JobSearchRow::UNCOMPLETED,
                                 &JobSearchRow::SUBCONTRACTOR, &JobSearchRow::SUBNAME);
  }
};

extern Queue<TagRow> TAGQUE;           // tagged record ids, unique, in ascending order
extern Queue<TagRow> TAGQUE2;          // tagged note ids
extern Queue<RxRow> RXQUEUE;           // report rows for export and pick lists
extern Queue<RptLimitRow> RPTLIMITQ;   // report-limit footer lines
extern Queue<JobSearchRow> JOBSEARCHQ; // the job search list
extern JobSearchRow& JBQ;              // its buffer, by its prefix

// Adds the id to TAGQUE when it is missing and removes it when it is there, keeping
// the queue in ascending order; answers whether the id is now tagged.
bool ToggleTag(Queue<TagRow>& q, Long id);

// Puts every global back to its starting value (used when a company is opened).
void ResetGlobals();

}  // namespace klvdata
