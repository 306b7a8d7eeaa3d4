#pragma once
// Check layouts as data: a layout is its paper, detail area, font and a table of bands;
// a band is a table of controls (kind, what it shows, position, size, picture, font,
// alignment, group). BuildCheckReport turns a layout into a report whose value controls
// read the current APCPRINT record, the MOD stub values, the company block and the
// procedure's own locals by name.
//
// Equates: a value control is "?<BAND>:<name>" ("?CHECK9085:APCP:CheckNumber"); a second
// control of the same name in a band gets ":2" after it. A group is its own equate
// ("?GROUPMAGNETIC9085"); text and box controls get "?<BAND>:<tag>" when the table gives
// a tag.
#include <functional>
#include <string>
#include <vector>

#include "platform/report/report.hpp"
#include "platform/rt/value.hpp"

namespace klvap::checks {

using klv::report::Long;

enum class Item { Value, Text, Box, Shade, Line };
enum class Align { Left, Right, Center };

struct FontDef {
  std::string face;  // empty: the band's (the report's) font
  Long size = 0;
  bool bold = false;
  Long color = klv::report::COLOR_BLACK;
  bool underline = false;
};

struct ControlDef {
  Item item = Item::Value;
  std::string name;  // the value's name ("APCP:CheckNumber", "MOD:NotPaid1", "CoName") or the text
  Long x = 0, y = 0, width = klv::report::DEFAULT_SIZE, height = klv::report::DEFAULT_SIZE;
  std::string picture;  // "@s15", "@n$-21.2B", "@d02"
  FontDef font;
  Align align = Align::Left;
  Long inset = 0;      // right(30)
  std::string group;   // the group equate it belongs to
  bool hidden = false;
  std::string tag;     // equate tag of a text, box or line
  // Never cut: a text wider than its box prints in the narrow face, then smaller (the
  // report's kept-whole texts). The amount in words, the check's legal amount.
  bool whole = false;
};

struct BandDef {
  std::string name;
  Long height = 0;  // DEFAULT_SIZE: natural
  std::vector<ControlDef> controls;
  std::vector<std::string> groups;  // hidden groups of the band
  FontDef font;                    // empty face: the report's font
  Long width = klv::report::DEFAULT_SIZE;
  bool page_after = false;          // what prints after it starts on a new page
};

struct LayoutDef {
  std::string name;
  klv::report::Paper paper = klv::report::Paper::letter();
  Long x = 0, y = 0, width = klv::report::DEFAULT_SIZE, height = klv::report::DEFAULT_SIZE;
  klv::report::Font font;
  std::vector<BandDef> bands;

  BandDef& band(const std::string& band_name);
  const BandDef& band(const std::string& band_name) const;
};

// Resolves a name of the layout to the variable it shows; an empty Ref when unknown.
using Resolver = std::function<klv::rt::Ref(const std::string& name)>;

// The names every check layout shows: "APCP:<field>" (the current APCPRINT record),
// "MOD:<name>", "CoName", "CoLine1".."CoLine4", "CheckDate"; then `extra` for the
// procedure's locals.
klv::rt::Ref ResolveCheckName(const std::string& name, const Resolver& extra = {});

// The equate of a band's value control.
std::string ValueEquate(const std::string& band, const std::string& name, int occurrence = 1);

// Builds the report from the layout. Throws std::logic_error on a name nothing resolves.
void BuildCheckReport(const LayoutDef& layout, klv::report::Report& report, const Resolver& extra = {});

// A stub text cut where its column ends (text[end] is the first character left out): whole
// words, and of a name's word the column cuts what fits; never part of a number, id, code
// or label, and nothing left dangling (a dash, an open bracket, a label with nothing after
// it). The first word alone when nothing else is left.
std::string StubTextBefore(std::string text, std::size_t end);

// Display pictures of money values through the company's currency ("Token", cut to 32).
std::string CurrencyToken(const std::string& base_picture);

}  // namespace klvap::checks
