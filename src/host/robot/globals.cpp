// The table of the data library's globals a robot script may set by name, the look-up that
// ignores case, and the reading of a script's value (quoted text or number) into the
// global's kind.
#include "host/robot/globals.hpp"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <functional>

#include "klvdata/globals.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/rt/decimal.hpp"

namespace klv::robot {

namespace {

// One entry of the table: the name a script writes and the way to reach the variable behind it.
struct Global {
  const char* name;
  std::function<rt::Ref()> ref;  // a function: the hand-shake globals are per thread
};

// Built once, on the first call, and shared afterwards. It holds functions rather than references,
// so building it on one thread does not tie the per-thread globals to that thread.
const std::vector<Global>& table() {
  using namespace klvdata;
  using rt::ref;
  // A prefix is part of the name: GLO:PrintPreview is found, PrintPreview alone is not. GLOBALDATE
  // and OFFSETDATE go through ref_date instead of ref, which marks them as dates; a new date
  // global needs the same.
  static const std::vector<Global> t = {
      {"GLOBALREQUEST", [] { return ref(GLOBALREQUEST); }},
      {"GLOBALRESPONSE", [] { return ref(GLOBALRESPONSE); }},
      {"REPORTFILTER", [] { return ref(REPORTFILTER); }},
      {"DECIMALVARIABLE", [] { return ref(DECIMALVARIABLE); }},
      {"ACCOUNTFIELD", [] { return ref(ACCOUNTFIELD); }},
      {"JOBFIELD", [] { return ref(JOBFIELD); }},
      {"EQUIPFIELD", [] { return ref(EQUIPFIELD); }},
      {"TEST", [] { return ref(TEST); }},
      {"BADTYPE", [] { return ref(BADTYPE); }},
      {"GLOBALREPORTLIMIT", [] { return ref(GLOBALREPORTLIMIT); }},
      {"GLOBALDATE", [] { return rt::ref_date(GLOBALDATE); }},
      {"POSTTYPE", [] { return ref(POSTTYPE); }},
      {"PDFFILENAME", [] { return ref(PDFFILENAME); }},
      {"FULLNAME", [] { return ref(FULLNAME); }},
      {"EMAILME", [] { return ref(EMAILME); }},
      {"EXPORTME", [] { return ref(EXPORTME); }},
      {"PREVIEWCHECKS", [] { return ref(PREVIEWCHECKS); }},
      {"UNIVERSALREPORT", [] { return ref(UNIVERSALREPORT); }},
      {"USERID", [] { return ref(USERID); }},
      {"COMPANYID", [] { return ref(COMPANYID); }},
      {"COMPANYNAME", [] { return ref(COMPANYNAME); }},
      {"COUNTRY", [] { return ref(COUNTRY); }},
      {"GNAME", [] { return ref(GNAME); }},
      {"GENERIC", [] { return ref(GENERIC); }},
      {"JOBIDLEN", [] { return ref(JOBIDLEN); }},
      {"COSTCODELEN", [] { return ref(COSTCODELEN); }},
      {"CURRENTFISCALPERIOD", [] { return ref(CURRENTFISCALPERIOD); }},
      {"PRESERVEWINDOWLOCATIONS", [] { return ref(PRESERVEWINDOWLOCATIONS); }},
      {"OPENMAX", [] { return ref(OPENMAX); }},
      {"DATAPATH", [] { return ref(DATAPATH); }},
      {"CONTROLPATH", [] { return ref(CONTROLPATH); }},
      {"INIPATH", [] { return ref(INIPATH); }},
      {"PDFPATH", [] { return ref(PDFPATH); }},
      {"APPDATAFOLDER", [] { return ref(APPDATAFOLDER); }},
      {"WINDOWSPATH", [] { return ref(WINDOWSPATH); }},
      {"GLTRANSDESC", [] { return ref(GLTRANSDESC); }},
      {"ADVISEPOSTING", [] { return ref(ADVISEPOSTING); }},
      {"PERMISSIONGRANTED", [] { return ref(PERMISSIONGRANTED); }},
      {"OFFSETDATE", [] { return rt::ref_date(OFFSETDATE); }},
      {"SELECTEDFISCALPERIOD", [] { return ref(SELECTEDFISCALPERIOD); }},
      {"SELECTEDFPLABEL", [] { return ref(SELECTEDFPLABEL); }},
      {"CURRENTFPLABEL", [] { return ref(CURRENTFPLABEL); }},
      {"DISABLEPRINTFROMPREVIEW", [] { return ref(DISABLEPRINTFROMPREVIEW); }},
      {"GLO:PrintPreview", [] { return ref(GLO::PrintPreview); }},
      {"GLO:PreviewZoom", [] { return ref(GLO::PreviewZoom); }},
      {"FRB::REPORTEDITACTION", [] { return ref(klv::report::FRB::REPORTEDITACTION); }},
      {"FRB::REPORTSEARCHPATH", [] { return ref(klv::report::FRB::REPORTSEARCHPATH); }},
      {"FRB::REPORTFILENAME", [] { return ref(klv::report::FRB::REPORTFILENAME); }},
      {"FRB::LIBLANGUAGE", [] { return ref(klv::report::FRB::LIBLANGUAGE); }},
      {"FRB::USESAVEDDEVMODE", [] { return ref(klv::report::FRB::USESAVEDDEVMODE); }},
      {"GLO:ListBoxGreenBar", [] { return ref(GLO::ListBoxGreenBar); }},
      {"GLO:AudibleBeeps", [] { return ref(GLO::AudibleBeeps); }},
      {"GLO:RecordCounts", [] { return ref(GLO::RecordCounts); }},
      {"GLO:Increment", [] { return ref(GLO::Increment); }},
      {"GLO:ConfirmCancel", [] { return ref(GLO::ConfirmCancel); }},
      {"GLO:LogUserActivity", [] { return ref(GLO::LogUserActivity); }},
      {"GLO:ImageX", [] { return ref(GLO::ImageX); }},
      {"GLO:ImageY", [] { return ref(GLO::ImageY); }},
      {"GLO:ImageWidth", [] { return ref(GLO::ImageWidth); }},
      {"GLO:ImageHeight", [] { return ref(GLO::ImageHeight); }},
      {"GLO:TempPath", [] { return ref(GLO::TempPath); }},
      {"GLO:EasyAutoEntry", [] { return ref(GLO::EasyAutoEntry); }},
  };
  return t;
}

// Compares without regard to case, so userid matches USERID.
bool same_name(std::string_view a, std::string_view b) {
  // Equal lengths are settled first, which keeps the index into b within bounds below and stops a
  // mere beginning of a name from matching.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

// Searches the table from the top and returns nothing for an unknown name. The reference is made
// during the call, on the caller's thread; for a per-thread global it therefore reaches that
// thread's own copy, and another thread should look the name up itself.
std::optional<rt::Ref> find_global(std::string_view name) {
  for (const Global& g : table())
    if (same_name(g.name, name)) return g.ref();
  return std::nullopt;
}

// Gives the names in table order, spelled as in the table, in a new vector that the caller owns.
std::vector<std::string> global_names() {
  std::vector<std::string> out;
  for (const Global& g : table()) out.emplace_back(g.name);
  return out;
}

// Tries the kinds in turn: quoted text stays text, then a whole number, then a decimal. Quoted 12
// is therefore the text 12, and unquoted 12 is an integer. Nothing is returned for unquoted text
// that is no number, including empty text, whereas quoted empty text is a valid empty value.
std::optional<rt::Value> script_value(const std::string& text, bool quoted) {
  if (quoted) return rt::Value(text);
  std::int64_t i = 0;
  const char* end = text.data() + text.size();
  // The whole text must be used up. For 12.50 from_chars reads 12 and stops at the point, so r.ptr
  // is not end and the decimal branch takes over. A whole number too large for 64 bits reports an
  // error and goes on to that branch as well.
  if (auto r = std::from_chars(text.data(), end, i); r.ec == std::errc() && r.ptr == end && !text.empty())
    return rt::Value(i);
  // Lets only digits, points and minus signs through to the decimal parser, so 1e5 and +5 are
  // refused here. The order of the characters is not checked: 1-2 passes this test and is left to
  // Dec::parse.
  bool plain = !text.empty();
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-') plain = false;
  if (plain)
    if (auto d = rt::Dec::parse(text)) return rt::Value(*d);
  // Tells the caller that the text is neither quoted nor a number, as with a bare word.
  return std::nullopt;
}

}  // namespace klv::robot
