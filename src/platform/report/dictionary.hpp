#pragma once
// Field dictionaries of user-designed reports: the text a report hands the designer run
// time to say which files and variables a layout may use, with each field's caption,
// bound name and default picture; the caption rule; reading a dictionary back as a tree;
// and binding its names.
//
// The text is a run of entries of five items (caption, kind, level, name, picture), each
// item followed by "|":
//   "@ProcessedFiles|1|0|PrintVendorListFM||'APVendor'|2|-1|APVendor||Vendor ID|5|2|APV:VendorID|@n6_|..."
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/expr.hpp"

namespace klv::report {

enum class EntryKind : int { Top = 1, Primary = 2, Lookup = 3, Child = 4, Field = 5 };

struct DictionaryEntry {
  std::string caption;
  EntryKind kind = EntryKind::Field;
  int level = 2;
  std::string name;
  std::string picture;
  bool operator==(const DictionaryEntry&) const = default;
};

class DictionaryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The caption of a field name: the name without its prefix, split into words before a
// capital that follows a small letter, between a letter and a digit (either way), and
// before a small letter that follows two capitals ("APV:DBAName" gives "DBAN ame").
std::string field_caption(std::string_view name);

// Builds a dictionary text in the order the entries are added.
class DictionaryBuilder {
 public:
  // The captions that do not follow the rule, by bound name (case as given).
  explicit DictionaryBuilder(std::map<std::string, std::string> exceptions = {});

  DictionaryBuilder& processed_files(std::string_view report_type);        // kind 1, level 0
  DictionaryBuilder& primary(std::string_view label);                     // kind 2, level -1
  DictionaryBuilder& lookup(std::string_view label, int depth);           // kind 3, level -depth
  DictionaryBuilder& child(std::string_view label, int depth);            // kind 4, level -depth
  // kind 5 at level `level`; the caption by the rule unless an exception names it.
  DictionaryBuilder& field(std::string_view name, std::string_view picture, int level = 2);
  DictionaryBuilder& others();                                            // "@Others", "@Data"

  const std::vector<DictionaryEntry>& entries() const { return entries_; }
  std::string text() const;

 private:
  std::map<std::string, std::string> exceptions_;
  std::vector<DictionaryEntry> entries_;
};

// Writes entries as the text.
std::string dictionary_text(const std::vector<DictionaryEntry>& entries);
// Reads a dictionary text; throws DictionaryError on a text that is not one (items not a
// multiple of five, a bad kind or level, a "|" missing at the end).
std::vector<DictionaryEntry> parse_dictionary(std::string_view text);

// The designer's tree: a node per file or group entry, with its fields and the files that
// hang from it.
struct DictionaryNode {
  DictionaryEntry entry;
  std::vector<DictionaryEntry> fields;
  std::vector<DictionaryNode> children;
};
std::vector<DictionaryNode> dictionary_tree(const std::vector<DictionaryEntry>& entries);

// Binds every field name of the dictionary in `bindings`: a host variable of that name
// when `variables` has one, else what `lookup` finds (the data layer's field lookup).
// A name neither knows is refused: DictionaryError naming it, and nothing is bound.
void bind_dictionary(const std::vector<DictionaryEntry>& entries, const std::map<std::string, rt::Ref>& variables,
                     const std::function<rt::Ref(std::string_view)>& lookup,
                     rt::Bindings& bindings = rt::Bindings::current());

}  // namespace klv::report
