// The file dialog shown on the company folder while this process has the company file
// open: the engine's locks on the file and on its log's index stay with the process (the
// dialog tells each file's type and picture by its name, never by reading the file).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>

#include <string>

#include "platform/ui/driver.hpp"
#include "qt/dialog_boxes.hpp"
#include "platform/db/engine_locks.hpp"

namespace klv::qt::test {
namespace {

TEST(FileDialogLocks, TheCompanyFolderListedInTheFileDialogLeavesTheEnginesLocksHeld) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string file = dir.filePath("company.db").toStdString();
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "PRAGMA journal_mode=WAL; CREATE TABLE t(a); INSERT INTO t VALUES (1); SELECT a FROM t;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const klv_test::EngineLocks open = klv_test::engine_locks_of_this_process(file);
  ASSERT_TRUE(open.database && open.index) << "the open connection holds the engine's locks";

  ui::FileDialog choice;
  choice.title = "Select An Attachment";
  choice.file = dir.path().toStdString();
  auto* files = qobject_cast<QFileDialog*>(show_file_dialog(nullptr, choice, [](bool, const std::string&) {}));
  ASSERT_NE(files, nullptr);
  auto* model = files->findChild<QFileSystemModel*>();
  ASSERT_NE(model, nullptr);
  const QModelIndex folder = model->index(dir.path());
  // The folder read in the background: the database, its log and the log's index.
  EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(folder) >= 3; }, 5000));
  // Every row's type and picture, as the list shows them.
  for (int row = 0; row < model->rowCount(folder); ++row) {
    (void)model->data(model->index(row, 2, folder));
    (void)model->fileIcon(model->index(row, 0, folder));
  }
  QTest::qWait(300);

  const klv_test::EngineLocks listed = klv_test::engine_locks_of_this_process(file);
  EXPECT_TRUE(listed.database) << "the dialog opened the database file and let the engine's shared lock go";
  EXPECT_TRUE(listed.index) << "the dialog opened the log's index and let the engine's lock on it go";
  files->reject();
  delete files;
  sqlite3_close(h);
}

}  // namespace
}  // namespace klv::qt::test
