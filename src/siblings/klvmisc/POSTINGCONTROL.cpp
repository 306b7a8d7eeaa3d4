#include "siblings/klvmisc/POSTINGCONTROL.hpp"

#include <exception>
#include <string>

#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/posting_kinds.hpp"

namespace klvmisc {

using namespace klvdata;
using klv::ui::MessageIcon;

namespace {

// The right each kind of posting needs, and the refusal's text.
struct Right {
  bool allowed = false;
  const char* refusal = "";
};

Right RightFor(long type) {
  const USERFILE_Record saved = USR;
  USERFILE.clear();
  USR.UserID = USERID;
  const bool found = USERFILE.get(USERFILE.KeyUserID) == 0;
  Right r;
  switch (type) {
    case 9:
    case 6:
    case 14:
      r.allowed = found && USR.MayPostAP != 0;
      r.refusal = "This user is not allowed to post Accounts Payable invoices.";
      break;
    case 10:
      r.allowed = found && USR.MayVoidChecks != 0;
      r.refusal = "This user is not allowed to void checks.";
      break;
    default:
      r.refusal = "This kind of posting is not known.";
      break;
  }
  USR = saved;
  return r;
}

std::string RunKind(long type, posting::Journal& journal) {
  switch (type) {
    case 9:
      return posting::PostInvoiceBatches(journal);
    default:
      throw posting::Refused("This kind of posting is not known.");
  }
}

}  // namespace

void POSTINGCONTROL() {
  const long type = POSTTYPE;
  const Right right = RightFor(type);
  if (!right.allowed) {
    klv::ui::message(right.refusal, "Access Denied", MessageIcon::Exclamation);
    POSTTYPE = 0;
    return;
  }
  if (type == 9 && TAGQUE.records() == 0) {
    POSTTYPE = 0;
    return;
  }
  try {
    klv::db::Transaction tx;
    const int rc = tx.begin_all(10);
    if (rc != 0 && rc != klv::db::TransactionActive) throw posting::Refused(klv::db::error() + " Starting the posting");
    posting::Journal journal;
    const std::string text = RunKind(type, journal);
    journal.require_balanced();
    posting::LogPosting(text, journal.number());
    if (tx.commit() != 0) throw posting::Refused(klv::db::error() + " Committing the posting");
  } catch (const posting::Refused& refused) {
    klv::ui::message(refused.what(), "Posting", MessageIcon::Exclamation);
    POSTTYPE = 0;
    return;
  } catch (const std::exception& failure) {  // an amount too large for its field, say
    klv::ui::message(std::string("The posting failed; nothing was posted.|") + failure.what(), "Posting",
                     MessageIcon::Exclamation);
    POSTTYPE = 0;
    return;
  }
  POSTTYPE = 99;
}

}  // namespace klvmisc
