#pragma once
// A print work file's rows held by the program that queued them, so that two stations signed
// in as one user each print their own: a reservation of each row's number noting the station
// and process, and a process lock each program takes before it holds any row, by which
// another station tells, whatever station it runs on, whether the program that holds a row
// still runs. A queue built removes this program's earlier rows of the user, the user's rows
// no program holds (a queue of an earlier version) and the rows of any program that has
// ended (killed, its station lost); another program's queue stays, whichever user's it is.
// Used by the lien waiver print queue and the purchase order print rows.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/types.hpp"

namespace klvap {

class HeldPrintRows {
 public:
  // `held_as`: the name the rows are held under (no file of the database); `lock_words`: the
  // words the name of each program's lock opens with, before its station and process. Both
  // are shared with every station: changing them loses the rows held under the old names.
  HeldPrintRows(std::string held_as, std::string lock_words);

  // The start of a queue's build: who holds each row is read, and this program takes its
  // lock (before it holds any row).
  void Start();
  // Whether the queue built now removes row `row`, which is the signed-in user's when
  // `users`: this program's rows of the user, the user's rows no program holds, and the rows
  // of a program that ended. Asked after Start().
  bool Removes(klv::rt::Long row, bool users);
  // The rows removed let go, those that were held (at Start() or by Hold()).
  void LetGo(const std::vector<klv::rt::Long>& removed) const;
  // Holds `rows` for this program, a run of consecutive numbers in one call.
  void Hold(std::vector<klv::rt::Long> rows);
  // The rows another program holds, ascending: a print leaves them to that station's, even of
  // this user (those of a program that ended are left until the next queue settles them).
  std::vector<klv::rt::Long> OfOtherPrograms() const;

 private:
  std::string Lock(const std::string& station, std::int64_t pid) const;
  std::string held_as_, lock_words_;
  std::string station_;
  std::int64_t pid_ = 0;
  std::map<std::int64_t, std::pair<std::string, std::int64_t>> holders_;  // row -> station, process
  std::map<std::pair<std::string, std::int64_t>, bool> ended_;            // asked once a program
};

}  // namespace klvap
