#pragma once
// Display pictures: how a value is shown in a control, a list column, a report field or a
// formatted text, and how text typed by a user is read back (format and deformat).
//
// A picture is written with or without the leading "@" ("@n-21.2b", "n$-15.2", "d01b",
// "s40", "T3", "pPage: <<<#p"); letter case does not matter outside literal texts.
// docs/pictures.md describes the picture language as implemented here.
#include "platform/rt/value.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace klv::rt {

// What a checked deformat made of a typed text.
enum class DeformatStatus : std::uint8_t {
  Ok,          // read; a blank text is Ok (0, no date, no time)
  Unreadable,  // not a number, date or time the picture can read ("1e10", "12x", "3/4/5/6")
  Negative,    // a negative number typed into a picture that shows no sign
  TooLarge,    // more digits than the picture shows, once rounded to its places
  NoSuchDate,  // parts that make no date or time (13/45/2020, 02/30/2021, 25:00)
  OutOfRange,  // a date the picture cannot show (outside the calendar, or a year a
               // two-digit picture would read back in another century)
};

class Picture {
 public:
  enum class Kind : std::uint8_t { String, Number, Date, Time, Pattern };
  struct Parsed;
  struct Checked;

  // Parses a picture text once; on failure `picture` is empty and `error` says why.
  static Parsed parse(std::string_view text);

  // The value shown through the picture: always exactly width() characters (Windows-1252).
  // A number too wide for the picture shows as width() "#" characters.
  std::string format(const Value& value) const;

  // The value formatted for a text (a message, a note, an activity line): format()'s
  // result without leading and trailing blanks, except that a number too wide for the
  // picture is written in full in the picture's form (separators, sign, currency, places)
  // instead of as "#" characters.
  std::string format_text(const Value& value) const;

  // The value for a field that never shows a number otherwise than whole (a check's amount,
  // shrunk to its box by the report): format()'s result when the picture shows the number
  // as it shows every number; a number too wide for that, "#" or grouped with blank fill but
  // shown without its thousands separators, is written in full in the picture's form as
  // format_text() writes it ("$7,777,777,777,777.77" through "n$-17.2", not
  // "$7777777777777.77" nor "#################").
  std::string format_whole(const Value& value) const;

  // Text typed by a user back to a value: numbers as Dec, dates as day numbers and times
  // as clock values (both as integers), pattern pictures as the text of their digits,
  // string pictures as the text as it stands. Lenient about blanks, grouping, currency
  // signs, separators and two-digit years; what cannot be read gives 0 (no date, no time).
  Value deformat(std::string_view text) const;

  // Text typed into an entry, read strictly: the value only when the picture can show it
  // as it was meant, otherwise a status and the reason, and no guess. Numbers come back
  // rounded half away from zero to the picture's places (what the entry then shows).
  Checked deformat_checked(std::string_view text) const;

  // The lowest and highest number a number picture shows at its places (the lowest is 0
  // when it shows no sign); for other kinds both are 0.
  Dec lowest() const;
  Dec highest() const;
  // The dates a date picture shows and reads back: the calendar, or the century window
  // of two-digit years (today's year - 80 .. + 19); as day numbers.
  Date first_date() const;
  Date last_date() const;
  int places() const { return places_; }

  Kind kind() const { return kind_; }
  int width() const { return width_; }
  // The picture text as it was given to parse().
  const std::string& text() const { return text_; }

 private:
  enum class Sign : std::uint8_t { None, Leading, Trailing, Parens };

  Picture() = default;

  std::string format_number(const Value& value) const;
  std::string format_date(const Value& value) const;
  std::string format_time(const Value& value) const;
  std::string format_pattern(const Value& value) const;
  Value deformat_number(std::string_view text) const;
  Value deformat_date(std::string_view text) const;
  Value deformat_time(std::string_view text) const;
  Checked checked_number(std::string_view text) const;
  Checked checked_date(std::string_view text) const;
  Checked checked_time(std::string_view text) const;
  Int128 max_units(bool negative) const;
  std::string format_widened(const Value& value) const;

  std::string text_;
  Kind kind_ = Kind::String;
  int width_ = 0;
  bool blank_when_zero_ = false;
  // Numbers.
  Sign sign_ = Sign::None;
  bool left_justify_ = false;
  char fill_ = ' ';            // ' ', '0' or '*'
  char group_ = ',';           // thousands separator, or 0 for none
  char point_ = '.';           // decimal point, or 0 when the places are implied ("v")
  int places_ = 0;
  std::string prefix_;         // currency or literal text before the number
  std::string suffix_;         // literal text after the number
  // Dates and times.
  int format_no_ = 0;          // @d1..@d18, @t1..@t8
  bool leading_zero_ = false;  // @d01, @t01
  char separator_ = 0;         // a separator other than the format's own
  // Patterns: '#' and '<' are digit positions, everything else is shown as it stands.
  std::string pattern_;
};

struct Picture::Parsed {
  std::optional<Picture> picture;
  std::string error;
  explicit operator bool() const { return picture.has_value(); }
};

struct Picture::Checked {
  Value value;  // the value read; when not ok(), what the lenient deformat gives
  DeformatStatus status = DeformatStatus::Ok;
  std::string reason;  // why it was not read ("'1e10' is not a number"); empty when ok()
  bool ok() const { return status == DeformatStatus::Ok; }
};

// format(value, picture) and deformat(text, picture) with the picture text parsed once and
// kept in a small thread-safe cache. An invalid picture formats the value as its plain
// text and deformats the text as it stands.
std::string format(const Value& value, std::string_view picture);
Value deformat(std::string_view text, std::string_view picture);
// Picture::format_text through the cache; an invalid picture gives the value's plain text.
std::string format_text(const Value& value, std::string_view picture);
// Picture::format_whole through the cache; an invalid picture gives the value's plain text.
std::string format_whole(const Value& value, std::string_view picture);
// The checked deformat through the cache; an invalid picture takes the text as it stands.
Picture::Checked deformat_checked(std::string_view text, std::string_view picture);

// The width of a picture text (0 when it is invalid).
int picture_width(std::string_view picture);

} // namespace klv::rt
