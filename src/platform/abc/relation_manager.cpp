// RelationManager: the declared relations, the files they reach opened and closed with the
// file, and the cascades of an update or delete (cascade, clear, restrict) run in one
// transaction, restrictions checked inside it.
#include "platform/abc/relation_manager.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"

namespace klv::abc {

namespace {

struct Relations {
  std::mutex mutex;
  std::vector<Relation> all;
  std::map<const db::File*, std::unique_ptr<RelationManager>> managers;
};
Relations& relations() {
  static Relations r;
  return r;
}

constexpr double kTransactionSeconds = 5;

// The linking values of a relation, from the parent fields of a record (the buffer, or a
// copy of it).
std::vector<rt::Value> link_values(const Relation& r, const RecordCopy* from) {
  std::vector<rt::Value> out;
  for (const auto& [pf, cf] : r.links) {
    if (pf.size() >= 2 && pf.front() == '\'' && pf.back() == '\'') {
      out.emplace_back(pf.substr(1, pf.size() - 2));
      continue;
    }
    const rt::Ref ref = from ? from->field(pf) : r.parent->field(pf);
    out.push_back(ref ? ref.get() : rt::Value());
  }
  return out;
}

bool same_values(const std::vector<rt::Value>& a, const std::vector<rt::Value>& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (rt::compare(a[i], b[i]) != 0) return false;
  return true;
}

// The positions of the children holding `values` in their linking fields. Uses the
// child's buffer; the caller keeps it if it matters.
std::vector<db::Position> children(const Relation& r, const std::vector<rt::Value>& values) {
  std::vector<db::Position> out;
  db::File& c = *r.child;
  c.clear();
  for (std::size_t i = 0; i < r.links.size(); ++i)
    if (const rt::Ref ref = c.field(r.links[i].second)) ref.set(values[i]);
  if (c.set(*r.child_key, *r.child_key) != 0) return out;
  while (c.next() == 0) {
    bool match = true;
    for (std::size_t i = 0; i < r.links.size() && match; ++i) {
      const rt::Ref ref = c.field(r.links[i].second);
      match = ref && rt::compare(ref.get(), values[i]) == 0;
    }
    if (!match) break;
    out.push_back(c.position());
  }
  return out;
}

void clear_links(const Relation& r) {
  for (const auto& [pf, cf] : r.links)
    if (const rt::Ref ref = r.child->field(cf)) ref.set(ref.is_text() ? rt::Value(std::string()) : rt::Value(0));
}

void set_links(const Relation& r, const std::vector<rt::Value>& values) {
  for (std::size_t i = 0; i < r.links.size(); ++i)
    if (const rt::Ref ref = r.child->field(r.links[i].second)) ref.set(values[i]);
}

std::mutex refusal_mutex;
RefusalWords& installed_refusal_words() {
  static RefusalWords words;
  return words;
}
RefusalWords refusal_words() {
  std::lock_guard lock(refusal_mutex);
  return installed_refusal_words();
}

// What blocks a delete: the file holding the rows, and why in a clerk's words when known.
struct Blocked {
  const db::File* file = nullptr;
  std::string words;
};

// What holds rows blocking the delete of the record in `f`'s buffer (through the whole
// cascade); no file when nothing does.
Blocked blocking_delete(db::File& f, int depth) {
  if (depth > 32) return {};
  for (const Relation& r : child_relations(f)) {
    if (r.on_delete == RI::None || r.on_delete == RI::Clear) continue;
    RecordCopy keep(*r.child);
    const auto rows = children(r, link_values(r, nullptr));
    Blocked blocked;
    if (!rows.empty() && r.on_delete == RI::Restrict) {
      blocked.file = r.child;
      if (const RefusalWords words = refusal_words()) blocked.words = words(r, rows);
    }
    if (!blocked.file && r.on_delete == RI::Cascade) {
      for (const auto& p : rows) {
        if (r.child->get(p) != 0) continue;
        if ((blocked = blocking_delete(*r.child, depth + 1)).file) break;
      }
    }
    keep.restore();
    if (blocked.file) return blocked;
  }
  return {};
}

// Deletes or clears the children of the record in `f`'s buffer. False after a reported
// failure.
bool delete_children(db::File& f, int depth) {
  if (depth > 32) return true;
  for (const Relation& r : child_relations(f)) {
    if (r.on_delete != RI::Cascade && r.on_delete != RI::Clear) continue;
    RecordCopy keep(*r.child);
    const auto rows = children(r, link_values(r, nullptr));
    bool ok = true;
    for (const auto& p : rows) {
      if (r.child->get(p) != 0) continue;  // gone meanwhile
      if (r.on_delete == RI::Cascade) {
        ok = delete_children(*r.child, depth + 1) && access(*r.child).Delete() == Level::Benign;
      } else {
        clear_links(r);
        ok = access(*r.child).Update() == Level::Benign;
      }
      if (!ok) break;
    }
    keep.restore();
    if (!ok) return false;
  }
  return true;
}

// Opens a transaction over `files` unless the thread has one; answers whether this call
// opened it.
bool open_transaction(const std::vector<db::File*>& files) { return db::logout(kTransactionSeconds, files) == 0; }

// A rollback forgets every file's current record; the manager's file gets its record
// back (the buffer as it stands), so that the caller can correct the record and write
// again.
void rollback_keeping(db::File& f, const db::Position& at) {
  RecordCopy values(f);
  db::rollback();
  if (at.valid()) f.get(at);
  values.restore();
}

Level finish(bool own, bool ok, FileManager& m, const db::Position& at) {
  if (!own) return ok ? Level::Benign : Level::Notify;
  if (!ok) {
    rollback_keeping(m.file(), at);
    return Level::Notify;
  }
  if (db::commit() != 0) {
    ErrorClass& e = m.Errors();
    e.SetFile(m.Name());
    e.SetErrorFromDb();
    e.Throw(Msg::TransactionFailed);
    rollback_keeping(m.file(), at);
    return Level::Notify;
  }
  return Level::Benign;
}

}  // namespace

void SetRefusalWords(RefusalWords words) {
  std::lock_guard lock(refusal_mutex);
  installed_refusal_words() = std::move(words);
}

void add_relation(db::File& parent, db::File& child, db::Key& child_key,
                  std::vector<std::pair<std::string, std::string>> links, RI on_update, RI on_delete) {
  Relations& r = relations();
  std::lock_guard lock(r.mutex);
  r.all.push_back(Relation{&parent, &child, &child_key, std::move(links), on_update, on_delete});
}

std::vector<Relation> child_relations(const db::File& parent) {
  Relations& r = relations();
  std::lock_guard lock(r.mutex);
  std::vector<Relation> out;
  for (const auto& rel : r.all)
    if (rel.parent == &parent) out.push_back(rel);
  return out;
}

std::vector<Relation> parent_relations(const db::File& child) {
  Relations& r = relations();
  std::lock_guard lock(r.mutex);
  std::vector<Relation> out;
  for (const auto& rel : r.all)
    if (rel.child == &child) out.push_back(rel);
  return out;
}

void remove_relation(const db::File& parent, const db::File& child) {
  Relations& r = relations();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.all, [&](const Relation& rel) { return rel.parent == &parent && rel.child == &child; });
}

std::vector<db::File*> RelationManager::cascade_files() const {
  std::vector<db::File*> out;
  std::vector<db::File*> todo{file_};
  while (!todo.empty()) {
    db::File* f = todo.back();
    todo.pop_back();
    for (const Relation& r : child_relations(*f)) {
      if (r.child == file_ || std::find(out.begin(), out.end(), r.child) != out.end()) continue;
      out.push_back(r.child);
      todo.push_back(r.child);
    }
  }
  return out;
}

Level RelationManager::Open() {
  const Level l = Me().Open();
  if (l != Level::Benign) return l;
  std::vector<db::File*> related = cascade_files();
  for (const Relation& r : parent_relations(*file_))
    if (r.parent != file_ && std::find(related.begin(), related.end(), r.parent) == related.end())
      related.push_back(r.parent);
  for (db::File* f : related) access(*f).Open();
  return Level::Benign;
}

Level RelationManager::Close() {
  std::vector<db::File*> related = cascade_files();
  for (const Relation& r : parent_relations(*file_))
    if (r.parent != file_ && std::find(related.begin(), related.end(), r.parent) == related.end())
      related.push_back(r.parent);
  for (db::File* f : related) access(*f).Close();
  return Me().Close();
}

Level RelationManager::Delete(bool ask) {
  FileManager& me = Me();
  if (ask && me.Errors().Throw(Msg::ConfirmDelete) != Level::Benign) return Level::Cancel;
  std::vector<db::File*> files{file_};
  for (db::File* f : cascade_files()) files.push_back(f);
  const db::Position at = file_->position();
  const bool own = open_transaction(files);
  if (LockBeforeDelete) {
    if (const int rc = LockBeforeDelete(); rc != 0 && rc != db::NoTransaction) {
      ErrorClass& e = me.Errors();
      e.SetFile(me.Name());
      e.SetErrorFromDb();
      if (own) rollback_keeping(*file_, at);
      e.Throw(Msg::TransactionFailed);
      return Level::Notify;
    }
  }
  // The restrictions are checked inside the transaction, so that no other station adds a
  // restricting row between the check and the delete; the refusal is reported once the
  // transaction is given up (a caller's transaction stays open: its owner decides).
  if (const Blocked blocked = blocking_delete(*file_, 0); blocked.file) {
    if (own) rollback_keeping(*file_, at);
    ErrorClass& e = me.Errors();
    e.SetFile(access(const_cast<db::File&>(*blocked.file)).Name());
    if (blocked.words.empty()) e.Throw(Msg::RestrictDelete);
    else e.ThrowMessage(Msg::RestrictDeleteWhy, blocked.words);
    return Level::Notify;
  }
  const bool ok = delete_children(*file_, 0) && me.Delete() == Level::Benign;
  return finish(own, ok, me, at);
}

Level RelationManager::DeleteChildren() {
  FileManager& me = Me();
  std::vector<db::File*> files{file_};
  for (db::File* f : cascade_files()) files.push_back(f);
  const db::Position at = file_->position();
  const bool own = open_transaction(files);
  const bool ok = delete_children(*file_, 0);
  return finish(own, ok, me, at);
}

Level RelationManager::Update(const RecordCopy* original, bool tell) {
  FileManager& me = Me();
  me.SetError(0);
  auto write = [&] { return tell ? me.Update() : me.TryUpdate(); };
  std::vector<Relation> rels;
  for (const Relation& r : child_relations(*file_))
    if (r.on_update != RI::None) rels.push_back(r);
  if (rels.empty()) return write();

  RecordCopy old;
  if (original && !original->empty()) {
    old = *original;
  } else {
    // Read the row back from the file to learn its linking values as stored.
    RecordCopy now(*file_);
    const db::Position at = file_->position();
    if (file_->get(at) == 0) old.take(*file_);
    now.restore();
    if (old.empty()) return write();
  }

  struct Change {
    Relation rel;
    std::vector<rt::Value> from, to;
    std::vector<db::Position> rows;
  };
  std::vector<Change> changes;
  for (const Relation& r : rels) {
    Change c{r, link_values(r, &old), link_values(r, nullptr), {}};
    if (same_values(c.from, c.to)) continue;
    RecordCopy keep(*r.child);
    c.rows = children(r, c.from);
    keep.restore();
    if (c.rows.empty()) continue;
    if (r.on_update == RI::Restrict) {
      // The linking fields go back to what they were; nothing is written.
      for (const auto& [pf, cf] : r.links)
        if (const rt::Ref ref = file_->field(pf)) ref.set(old.field(pf).get());  // a constant names no field
      ErrorClass& e = me.Errors();
      e.SetFile(access(*r.child).Name());
      e.Throw(Msg::RestrictUpdate);
      return Level::Notify;
    }
    changes.push_back(std::move(c));
  }

  // No child row to change: a plain write.
  if (changes.empty()) return write();
  std::vector<db::File*> files{file_};
  for (db::File* f : cascade_files()) files.push_back(f);
  const db::Position at = file_->position();
  const bool own = open_transaction(files);
  bool ok = write() == Level::Benign;
  for (const Change& c : changes) {
    if (!ok) break;
    RecordCopy keep(*c.rel.child);
    for (const auto& p : c.rows) {
      if (c.rel.child->get(p) != 0) continue;
      RecordCopy child_old(*c.rel.child);
      if (c.rel.on_update == RI::Cascade) set_links(c.rel, c.to);
      else clear_links(c.rel);
      ok = relate(*c.rel.child).Update(&child_old) == Level::Benign;
      if (!ok) break;
    }
    keep.restore();
  }
  return finish(own, ok, me, at);
}

RelationManager& relate(db::File& file) {
  Relations& r = relations();
  std::lock_guard lock(r.mutex);
  auto& m = r.managers[&file];
  if (!m) m = std::make_unique<RelationManager>(file);
  return *m;
}

}  // namespace klv::abc
