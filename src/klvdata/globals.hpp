#pragma once
// The suite's global data: the request/response hand-shake (per thread), the
// parameter globals that pass values between procedures (one per process), the
// signed-in user and company, the paths, the user's settings (GLO:) and the global
// queues.
//
// The parameter globals and queues are process-wide and not locked, as the procedures
// expect: a value is set just before a call and read just after it on the same thread.
#include "platform/rt/decimal.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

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

inline constexpr Long InsertRecord = 1;
inline constexpr Long ChangeRecord = 2;
inline constexpr Long DeleteRecord = 3;
inline constexpr Long SelectRecord = 4;
inline constexpr Long ProcessRecord = 5;
inline constexpr Long ViewRecord = 6;

inline constexpr Long RequestCompleted = 1;
inline constexpr Long RequestCancelled = 2;

extern thread_local Long GLOBALREQUEST;
extern thread_local Long GLOBALRESPONSE;

// ---- parameter globals (one per process)

extern Text<3000> REPORTFILTER;
extern Decimal<15, 2> DECIMALVARIABLE;
extern Text<10> ACCOUNTFIELD;
extern Text<10> JOBFIELD;
extern Text<10> EQUIPFIELD;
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
