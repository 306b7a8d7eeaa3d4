#pragma once
// RelationManager: a file with its relations (Relate::APVENDOR). Relations are declared
// once per file pair: a parent file, a child file, the child's key whose leading
// components are the linking fields, the linking fields (parent field, child field) and
// what an update of the linking fields and a delete of the parent do to the children:
//
//   add_relation(APVENDOR, APINV, APINV.KeyVendorID, {{"VendorID", "VendorID"}},
//                RI::Cascade /* update */, RI::Restrict /* delete */);
//
//   RI::None      nothing happens to the children;
//   RI::Cascade   update: the children take the new linking values; delete: the children
//                 are deleted too (with their own children, by their own relations);
//   RI::Restrict  the parent's change or delete is refused while children exist
//                 ("Referential Integrity ... Error" naming the child file, or a delete's
//                 refusal in the words SetRefusalWords gives); a refused update puts the
//                 original linking values back into the buffer;
//   RI::Clear     the children's linking fields are cleared (blank or 0).
//
// A parent side written in single quotes is a constant the children's field holds:
// {{"'APVendor'", "Type"}, {"VendorID", "NumericID"}} links the attachments of type
// APVendor to a vendor.
//
// Delete and Update run inside one transaction over the file and every file the cascades
// reach (5 seconds). When the caller has a transaction open they run inside it; when one
// cannot be had they write without it. Restrictions are checked, through the whole
// cascade, before anything is written (a delete's inside its transaction, and reported
// after it is rolled back).
//
// Open/Close open the file and its related files (the children the cascades reach and
// the direct parents) through their access objects, counted per thread.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/abc/file_manager.hpp"

namespace klv::abc {

enum class RI { None, Cascade, Restrict, Clear };

struct Relation {
  db::File* parent = nullptr;
  db::File* child = nullptr;
  db::Key* child_key = nullptr;
  std::vector<std::pair<std::string, std::string>> links;  // parent field, child field
  RI on_update = RI::None;
  RI on_delete = RI::None;
};

// Why the delete of the record in a relation's parent buffer is refused, in a clerk's words:
// what holds it and where to look ("Vendor 41 (Acme) cannot be deleted: invoice A-12 in
// batch 6 is not posted yet.|..."). Told with the child's rows that hold the record, in key
// order; the child's buffer may be used (it is put back). Empty: the standard words, which
// name the child file. Process-wide; the data library installs it.
using RefusalWords = std::function<std::string(const Relation& relation, const std::vector<db::Position>& rows)>;
void SetRefusalWords(RefusalWords words);

// Declares a relation (process-wide; normally at start-up).
void add_relation(db::File& parent, db::File& child, db::Key& child_key,
                  std::vector<std::pair<std::string, std::string>> links, RI on_update, RI on_delete);
// The relations a file is the parent of, and the child of.
std::vector<Relation> child_relations(const db::File& parent);
std::vector<Relation> parent_relations(const db::File& child);
// Forgets the relations between two files.
void remove_relation(const db::File& parent, const db::File& child);

class RelationManager {
 public:
  explicit RelationManager(db::File& file) : file_(&file) {}
  virtual ~RelationManager() = default;
  RelationManager(const RelationManager&) = delete;
  RelationManager& operator=(const RelationManager&) = delete;

  db::File& file() const { return *file_; }
  FileManager& Me() const { return access(*file_); }

  Level Open();
  Level Close();

  // Deletes the record in the buffer (the record last read) with its cascades. With
  // `ask`, the user confirms first ("Confirm Delete"; Cancel answers Level::Cancel).
  virtual Level Delete(bool ask = true);
  // A named lock the delete takes first inside its transaction, before it reads the
  // restrictions and the children: the one a writer that adds a row belonging to the record
  // takes before it reads the record again, so that nothing is added to a record being
  // deleted. Answers 0 or the lock's failure (reported, nothing deleted). None by default.
  std::function<int()> LockBeforeDelete;
  // Writes the buffer over the record last read, carrying changed linking fields to the
  // children. `original` is the record as it was read (a form's copy as loaded); without
  // it the row is read back from the file to find the old linking values. With `tell`
  // false the record's own write reports nothing (the caller reads Me().errorcode());
  // restrictions and the children's writes are still reported.
  virtual Level Update(const RecordCopy* original = nullptr, bool tell = true);
  Level Insert() { return Me().Insert(); }
  // Deletes (or clears) the children of the record in the buffer through the cascade and
  // clear relations, without the record itself: the rows left under the number of a
  // record that was never written. Restrictions are not consulted. One transaction, as
  // Delete; failures are reported.
  Level DeleteChildren();

  // Every file the cascades of this file reach (not the file itself), children first
  // seen first.
  std::vector<db::File*> cascade_files() const;

 private:
  db::File* file_;
};

// The relation manager of a file object (one per file, made on first use).
RelationManager& relate(db::File& file);

}  // namespace klv::abc
