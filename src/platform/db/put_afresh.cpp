// A record's fields changed on the record as stored, in a transaction of its own (see
// put_afresh.hpp).
#include "platform/db/put_afresh.hpp"

#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"

namespace klv::db {

int put_afresh(File& file, const std::function<void()>& change, double seconds) {
  const Position at = file.position();
  if (!at.valid()) return RecordNotAvailable;
  Transaction tx;
  if (int rc = tx.begin(seconds, {&file}); rc != 0 && rc != TransactionActive) return rc;
  // Each 89 means another station's write got in first; the row is taken again as it now
  // stands (bounded, so that a row changed without end cannot hold the caller forever).
  int rc = 0;
  for (int tries = 0; tries < 100; ++tries) {
    if ((rc = file.get(at)) != 0) return rc;
    change();
    if ((rc = file.put()) != RecordChanged) break;
  }
  if (rc != 0) return rc;
  return tx.commit();
}

}  // namespace klv::db
