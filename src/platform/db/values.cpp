// Field values to and from statement parameters and columns.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/db/internal.hpp"
#include "platform/rt/encoding.hpp"

namespace klv::db::internal {

using Type = rt::Ref::Type;

namespace {

// Looked at eight bytes at a time: every text column of every row written passes here, and
// fixed texts are mostly blank.
bool ascii(std::string_view s) {
  // memcpy loads each group into the word, so the text may start at any address.
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, sizeof w);
    // The mask picks the top bit of each of the eight bytes, which is set exactly when a byte is
    // 0x80 or above. One test therefore covers the whole group.
    if (w & 0x8080808080808080ull) return false;
  }
  // The last zero to seven bytes are tested one by one.
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

// The length of a fixed text of n bytes without its trailing blanks.
std::size_t unpadded(const char* p, std::size_t n) {
  // Whole groups of eight blanks are dropped from the end, then the byte loop takes the rest. With
  // "ABC" in 20 bytes, n goes 20, 12, 4 by groups and then 3 by bytes. An all-blank text gives 0.
  for (; n >= 8; n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p + n - 8, sizeof w);
    if (w != 0x2020202020202020ull) break;
  }
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
}

// ASCII bytes are the same in UTF-8, so they need no conversion. Converted text is a temporary, so
// it goes through bind_text even when in_place is asked for.
void bind_cp1252(Statement& st, int param, std::string_view s, bool in_place) {
  if (!ascii(s)) st.bind_text(param, rt::cp1252_to_utf8(s));
  else if (in_place) st.bind_text_in_place(param, s);  // the record's own bytes
  else st.bind_text(param, s);
}

// UTF-8 column text into a fixed text of n bytes, blank padded.
void put_text(char* dst, std::size_t n, std::string_view utf8, char pad) {
  std::string conv;
  std::string_view s = utf8;
  // Conversion comes before the cut to n bytes, so the cut falls between single-byte characters
  // and cannot split a UTF-8 sequence.
  if (!ascii(s)) {
    conv = rt::utf8_to_cp1252(s);
    s = conv;
  }
  std::size_t k = std::min(n, s.size());
  std::memcpy(dst, s.data(), k);
  std::memset(dst + k, pad, n - k);
}

// Reads optional blanks, one sign and the digits up to the first other character. Text without
// digits gives 0, and "12.5" gives 12.
rt::Int128 parse_int128(std::string_view s) {
  rt::Int128 v = 0;
  bool neg = false;
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
  return neg ? -v : v;
}

std::string int128_text(rt::Int128 v) {
  if (v == 0) return "0";
  bool neg = v < 0;
  // The lowest value has no positive counterpart, so one is added before negating and once more
  // after going unsigned. For -5 that is -(-4) = 4, then 5.
  rt::UInt128 u = neg ? static_cast<rt::UInt128>(-(v + 1)) + 1 : static_cast<rt::UInt128>(v);
  std::string r;
  while (u) {
    r.insert(r.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  }
  if (neg) r.insert(r.begin(), '-');
  return r;
}

// Fields lie at byte offsets in a record that need not suit their type's alignment, so load and
// store copy bytes rather than dereference a typed pointer.
template <class T>
T load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void store(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Takes the column in whatever type the database reports: a real loses its fraction, a text is
// parsed as digits, and a null gives 0.
std::int64_t column_as_int(Statement& st, int c) {
  std::int64_t v = 0;
  switch (st.column_typed_int(c, v)) {
    case ColumnType::Integer: return v;
    case ColumnType::Real: return static_cast<std::int64_t>(st.column_real(c));
    case ColumnType::Text: return static_cast<std::int64_t>(parse_int128(st.column_text(c)));
    default: return 0;
  }
}

}  // namespace

// Element counts from 0, and each element lies stride bytes after the one before. read_field uses
// the same address rule, so the two must change together.
void bind_field(Statement& st, int param, const Field& f, const void* record, int element, bool in_place) {
  const char* p = static_cast<const char*>(record) + f.offset + static_cast<std::size_t>(element) * f.stride;
  switch (f.type) {
    case Type::Text: bind_cp1252(st, param, std::string_view(p, unpadded(p, f.size)), in_place); break;
    // The last byte is kept for the terminator, so at most size - 1 bytes are looked at. Unlike
    // Text, trailing blanks are sent as they are.
    case Type::CText: bind_cp1252(st, param, std::string_view(p, ::strnlen(p, f.size - 1)), in_place); break;
    case Type::Byte: st.bind_int(param, load<std::uint8_t>(p)); break;
    case Type::Short: st.bind_int(param, load<std::int16_t>(p)); break;
    case Type::UShort: st.bind_int(param, load<std::uint16_t>(p)); break;
    case Type::Long:
    case Type::Date:
    case Type::Time: st.bind_int(param, load<std::int32_t>(p)); break;
    case Type::ULong: st.bind_int(param, load<std::uint32_t>(p)); break;
    case Type::SReal: st.bind_real(param, load<float>(p)); break;
    case Type::Real: st.bind_real(param, load<double>(p)); break;
    case Type::Decimal:
      // A wide decimal is held in 128 bits and travels as decimal digits in text, which fits the
      // text column that column_decl gives it.
      if (f.wide) st.bind_text(param, int128_text(load<rt::Int128>(p)));
      else st.bind_int(param, load<std::int64_t>(p));
      break;
  }
}

void read_field(Statement& st, int c, const Field& f, void* record, int element) {
  char* p = static_cast<char*>(record) + f.offset + static_cast<std::size_t>(element) * f.stride;
  switch (f.type) {
    case Type::Text: put_text(p, f.size, st.column_text(c), ' '); break;
    case Type::CText:
      // Zeros fill the rest of the field, so no bytes of an earlier, longer value remain behind
      // the terminator.
      put_text(p, f.size - 1, st.column_text(c), '\0');
      p[f.size - 1] = '\0';
      break;
    case Type::Byte: store(p, static_cast<std::uint8_t>(column_as_int(st, c))); break;
    case Type::Short: store(p, static_cast<std::int16_t>(column_as_int(st, c))); break;
    case Type::UShort: store(p, static_cast<std::uint16_t>(column_as_int(st, c))); break;
    case Type::Long:
    case Type::Date:
    case Type::Time: store(p, static_cast<std::int32_t>(column_as_int(st, c))); break;
    case Type::ULong: store(p, static_cast<std::uint32_t>(column_as_int(st, c))); break;
    case Type::SReal: store(p, static_cast<float>(st.column_real(c))); break;
    case Type::Real: store(p, st.column_real(c)); break;
    case Type::Decimal:
      if (f.wide) {
        // Text is parsed here at full width, because column_as_int would narrow it to 64 bits.
        rt::Int128 v = st.column_type(c) == ColumnType::Text ? parse_int128(st.column_text(c))
                                                              : static_cast<rt::Int128>(column_as_int(st, c));
        store(p, v);
      } else {
        store(p, column_as_int(st, c));
      }
      break;
  }
}

// The defaults stand for an empty field in the form bind_field would store it: '' for text, 0 for
// numbers, and the text '0' for a wide decimal, which is what int128_text gives for zero.
std::string column_decl(const Dialect& d, const Field& f) {
  switch (f.type) {
    case Type::Text:
    case Type::CText: return d.text_type + " NOT NULL DEFAULT ''";
    case Type::SReal:
    case Type::Real: return d.real_type + " NOT NULL DEFAULT 0";
    case Type::Decimal:
      if (f.wide) return d.text_type + " NOT NULL DEFAULT '0'";
      return d.integer_type + " NOT NULL DEFAULT 0";
    default: return d.integer_type + " NOT NULL DEFAULT 0";
  }
}

}  // namespace klv::db::internal
