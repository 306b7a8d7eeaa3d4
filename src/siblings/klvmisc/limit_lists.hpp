#pragma once
// The value lists of saved report formats (LIMLIST rows), shared by the list editors,
// the user-defined tests and the footer lines.
// A format lives in one of three files, named by the text the callers put in JOBFIELD:
// "APLimits", "GLLimits" or "POLimits"; its rows carry that name in LL:LimitFile and the
// format's id in LL:LimitID.
#include <optional>
#include <string>
#include <vector>

#include "platform/rt/types.hpp"

namespace klvmisc {

struct LimitRow {
  klv::rt::Long recordId = 0;
  std::string text;           // LL:StringValue, clipped
  klv::rt::Long number = 0;   // LL:NumericValue
};

// The format id in the buffer of the file `limitFile` names; nullopt for another name.
std::optional<klv::rt::Long> LimitIdInBuffer(const std::string& limitFile);

// The rows of one kind of one format, in the order they were added (by row id).
std::vector<LimitRow> ReadLimitRows(const std::string& limitFile, klv::rt::Long limitId, const std::string& kind);

// Writes one row at once; answers the file's error code (0 when written).
int AddLimitRow(const std::string& limitFile, klv::rt::Long limitId, const std::string& kind, const std::string& text,
                klv::rt::Long number);

// Deletes the row with that id; answers the file's error code (0 when deleted).
int DeleteLimitRow(klv::rt::Long recordId);

// Compared as the tests and lists compare: upper case, trailing blanks ignored.
std::string FoldedValue(const std::string& s);

}  // namespace klvmisc

namespace klvmisc {

// User-defined tests: rows of kind "APVendorUD" (on the vendor's UD1-UD15) or
// "JCHeaderUD" (on the job's), the field's number in LL:NumericValue and the value it is
// compared with in LL:StringValue.
inline constexpr int UserFieldCount = 15;
// The USERDEF file name the kind's captions are kept under ("APVendor", "JCHeader");
// "" for another kind.
std::string UserDefinedFile(const std::string& kind);
// The text of user field n (1-15) in the kind's record buffer; nullopt for another kind
// or number.
std::optional<std::string> UserFieldValue(const std::string& kind, int n);
// The 15 captions of the kind's user fields as the company named them (blank when not).
std::vector<std::string> UserFieldCaptions(const std::string& kind);

}  // namespace klvmisc
