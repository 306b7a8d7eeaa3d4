#pragma once
// Attachments among stations: what the company's store of attachment files holds, and a
// station that adds an attachment to a record as a form's Attachments tab does (the record
// read again under its lock inside the add's transaction) and holds that transaction open
// for the test, so that a delete of the record at the test's station meets an add under
// way; and the test's side of that station, from its start to its commit. Header-only: its
// helpers write through the library's attachment store, which the support library does not
// link.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "klvdata/files/IMAGES.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/access.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"
#include "support/held_station.hpp"

namespace klv_test {

// The record ids of the attachments kept in the open company's store: the names of the
// folders that hold a stored file.
inline std::set<std::string> StoredAttachments() {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(klv::rt::clip(klvdata::DATAPATH.str())) / "attachments", ec))
    if (e.is_regular_file()) out.insert(e.path().parent_path().filename().string());
  return out;
}

// An attachment of `type` for record `id` added as a form's Attachments tab adds one: the
// row numbered and inserted, the file `path` stored. Its record id; 0 when it failed.
inline unsigned long AddAttachment(const char* type, unsigned long id, const std::string& path) {
  using namespace klvdata;
  auto& images = klv::abc::access(IMAGES);
  images.UseFile();
  IMAGES.clear();
  if (images.TryPrimeAutoInc() != klv::abc::Level::Benign) return 0;
  IMG.Type = type;
  IMG.NumericID = id;
  IMG.FileName = path;
  IMG.Caption = std::filesystem::path(path).filename().string();
  IMG.ImageType = "PDF";
  if (images.TryInsert() != klv::abc::Level::Benign || !klvmisc::STOREIMAGEFILE()) return 0;
  return IMG.RecordID;
}

// Station `host` (the company closed here meanwhile and opened again by `open`): says 'r'
// once open; at the test's go opens a transaction whose first step is `owner` (the record
// read again under the lock its delete takes: "" when it is on file), adds the file `path`
// to record `id` of `type` and stores its copy (before the row commits, so that the store
// holds it whichever station goes first afterwards), says 'h' and holds the transaction
// open; at the next go commits and says 'c' ('x' when anything failed). `close` closes the
// company in the station's process before it ends. Here the company is closed by `close`
// while the station starts and opened again by `open`; the station's 'r' is the test's to
// wait for.
inline HeldStation HeldAttachmentAdd(const std::string& host, const std::function<void()>& open,
                                     const std::function<void()>& close, const std::function<std::string()>& owner,
                                     const char* type, unsigned long id, const std::string& path) {
  close();
  HeldStation b = StartHeldStation(host, [=](const StationPipes& p) {
    open();
    p.Say('r');
    p.WaitGo();
    klv::db::Transaction tx;
    if (tx.begin_all(5) != 0 || !owner().empty() || AddAttachment(type, id, path) == 0) {
      p.Say('x');
      return 2;
    }
    p.Say('h');
    p.WaitGo();
    const int rc = tx.commit();
    p.Say(rc == 0 ? 'c' : 'x');
    close();
    return rc == 0 ? 0 : 3;
  });
  open();
  return b;
}

// The test's step meeting the add of HeldAttachmentAdd's station `b` under way: the go, the
// station's hold awaited, `held` (the test's look at the rows and the store meanwhile), and
// the station's commit asked for a second later from `commit`'s thread, so that what the
// step goes on to do (a delete of the record) waits for that commit.
inline void AddHeldThenCommitted(const HeldStation& b, LaterGo& commit, const std::function<void()>& held) {
  b.Go();
  ASSERT_EQ(b.Next(), 'h');
  held();
  commit.After(b, 1000);
}

// Once the test's step is done: the station's commit and its end.
inline void ExpectAddCommitted(HeldStation& b, LaterGo& commit) {
  commit.Join();
  EXPECT_EQ(b.Next(), 'c');
  EXPECT_EQ(b.End(), 0);
}

}  // namespace klv_test
