#pragma once
// Text in records, queues and values is held as Windows-1252 bytes, one byte per
// character, so that widths and positions are the framework's. It is turned into
// UTF-8 only where it leaves the program's values: the screen, PDF pages, the
// database's text columns and files that are written as UTF-8.
#include <string>
#include <string_view>

namespace klv::rt {

// Windows-1252 bytes to UTF-8. The five unassigned bytes (81, 8D, 8F, 90, 9D)
// map to the C1 control characters of the same number so that nothing is lost.
std::string cp1252_to_utf8(std::string_view text);

// UTF-8 to Windows-1252. Characters outside the code page become '?'; malformed
// UTF-8 bytes are taken as Windows-1252 bytes as they stand.
std::string utf8_to_cp1252(std::string_view text);
// The same, except that characters outside the code page are left out of the result and
// appended, as UTF-8, to `unkept` (typed text, where a '?' would replace them unseen).
std::string utf8_to_cp1252(std::string_view text, std::string& unkept);

// The bullet, character 149.
inline constexpr char BULLET = '\x95';

} // namespace klv::rt
