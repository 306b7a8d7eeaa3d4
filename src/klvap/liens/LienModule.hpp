#pragma once
// What the lien waiver procedures share: the module's values (one set per process, kept
// between windows), the waiver's status from its two dates, the company's "Lien Waivers"
// settings row, the current-run flag the check run and instant checks clear, the payer
// block, and the user's print queue (APLIENP) for the user-designed waiver form.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "klvap/shared/RunWaivers.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

struct LienModuleValues {
  // The waiver types to print, as codes in the order "CP", "CF", "UP", "UF".
  klv::rt::Text<10> LienTypes{};
  klv::rt::Byte Notary = 0;             // 1: the notary acknowledgment after each waiver
  klv::rt::Byte ReplaceAPLienDate = 0;  // 1: the cutoff date instead of the run date
  // The payer block of the user-designed waiver form.
  klv::rt::Text<50> CompanyName{}, CompanyAddress1{}, CompanyAddress2{}, CompanyCity{};
  klv::rt::Text<2> CompanyState{};
  klv::rt::Text<10> CompanyZip{};
  klv::rt::Text<20> CompanyPhone{};
  // A user-designed form's path split into its file name and its folder.
  klv::rt::Text<250> FormFileName{}, FormSearchPath{};
  // Who is paid and signs, and who pays, with the payer's address, as the last waiver
  // printed on a built-in form left them (the user-designed form reads PayeeString too).
  klv::rt::Text<200> PayeeString{};
  klv::rt::Text<50> PayerString{}, PayerAddress1{}, PayerAddress2{}, PayerCity{};
  klv::rt::Text<2> PayerState{};
  klv::rt::Text<10> PayerZip{};
};

LienModuleValues& LienModule();
void ClearLienModule();

// A waiver's status from its sent and signed dates (0: none).
enum class LienStatus { NotSent, Sent, Received };
LienStatus StatusOf(klv::rt::Long dateSent, klv::rt::Long dateSigned);
// "Not yet sent", "Waiver sent", "Signed waiver received".
const char* StatusText(LienStatus status);

// The four waiver types, in the order the codes are listed in LienTypes.
enum class LienType { CP = 0, CF = 1, UP = 2, UF = 3 };
inline constexpr std::array<LienType, 4> kLienTypes{LienType::CP, LienType::CF, LienType::UP, LienType::UF};
const char* CodeOf(LienType type);

// The "Lien Waivers" row of APLIMITS into the APL buffer; with `create`, a missing row is
// added with every form style 1 and no form files (a failure is shown and answers false).
bool ReadLienSettings(bool create = false);
// The form style (1 and 2 built-in forms, 3 the user-designed form) and the user-designed
// form's file of a type, from the settings row in the APL buffer.
int FormStyle(LienType type);
std::string FormFile(LienType type);

// The current run's waivers held by their run: klvap/shared/RunWaivers.hpp.

// Copies the payer block from the company settings (the first SYSTEMS row).
void CopyPayerBlock();

// The designed form's sample waiver: its check number, and whether a row is one (that
// check number, of no run, for 99,999.99).
inline constexpr const char* kLienSampleCheck = "999TEST";
bool IsLienSample(const klvdata::APLIEN_Record& w);
// The process lock a sample's program holds from the commit of its sample waiver (and the
// waivers it parked at APLW:Print 99) until it has put them back: another station tells a
// running sample from the leftovers of one whose program ended.
std::string LienSampleLock(klv::rt::ULong id);
// The leftovers of samples whose program ended (killed, or its station lost): their sample
// waivers deleted and, when no sample runs at any station, the waivers parked at 99 marked
// 1 again. Failures are shown and the walk goes on.
void SettleEndedLienSamples();
// Sets the print mark of each waiver in `ids` that is still marked `from` to `to` (one read
// again, whose mark another station changed meanwhile, is left as it is); a failed save is
// shown and the walk goes on.
void RemarkWaivers(const std::vector<klv::rt::ULong>& ids, klv::rt::Byte from, klv::rt::Byte to);

// Rebuilds this station's print queue for the user-designed form: APLW:Print 1 for
// exactly the waivers tagged in TAGQUE whose APLW:CurrentRun equals `run` (any run when
// `run` is negative), 0 for every other waiver marked 1, and APLIENP rows of the current
// user one per such waiver, in the order of their ids, each held by this program (a
// reservation noting the station and process). The rows this program queued before for
// the user go, with the user's rows no program holds and the rows of any program that has
// ended (told by a process lock each program takes with its first queue); the
// queue of another program that still runs is left alone, even one signed in as this
// user, and so are the waivers a running sample parked at 99 (SettleEndedLienSamples
// first). In one transaction when it can be had within 5 seconds. Answers the number of
// waivers queued.
long BuildLienPrintQueue(int run = -1);
// The queue rows (APLP:RowNumber) that another program queued and holds, ascending: the
// designed form leaves them to that station's print, even of this user (those of a program
// that ended are left until the next queue settles them).
std::vector<klv::rt::Long> QueueRowsOfOtherStations();

// A stored form path split at its last separator ("\" or "/"): the folder with its
// separator, and the file name. A path without one is a file name with an empty folder.
std::pair<std::string, std::string> SplitFormPath(std::string_view path);
// Whether the form file a stored path names exists (a relative path starts at the
// company's folder).
bool FormFileExists(std::string_view path);
// The module's FormFileName and FormSearchPath set to the user-designed form a stored path
// names, and true; false, after telling "FormMaker filename: <path> does not exist.", when
// the file is not there.
bool UseFormFile(const std::string& file);
// Points the report designer's globals at the form a stored path names, to open it in the
// designer (FRB::REPORTEDITACTION 1), and answers true. A path naming a file that does not
// exist, or longer than the globals hold, is told ("FormMaker filename: <path> does not
// exist." / "... is too long.") and answers false. An empty path names no form: the
// designer then starts a new one.
bool PointDesignerAt(std::string_view path);

// Prints the waivers chosen in TAGQUE in the types of `types` (a set of LienType bits:
// 1 << type) with the run selector `run` (DECIMALVARIABLE of the built-in print run): the
// built-in run once for every type on style 1 or 2, then the user-designed form per type on
// style 3 in `order`, its queue rebuilt first. A missing form file is told per type.
// Afterwards preview is on again. The settings row must be in the APL buffer.
void PrintLienTypes(unsigned types, int run, const std::array<LienType, 4>& order);

}  // namespace klvap
