#pragma once
// The posting controller: unposted work reaches the ledgers here.
namespace klvmisc {

// Posts what POSTTYPE names (9 invoice batches of TAGQUE; see docs/posting.md for every
// kind) in one transaction and sets POSTTYPE to 99 only after that transaction was
// committed. Any other answer (0) leaves every file as it was: a user without the right
// the kind needs, an empty TAGQUE, a refusal (an invoice dated in a fiscal period that is
// not open, an invoice already posted, a file error) that is shown to the user.
void POSTINGCONTROL();

}  // namespace klvmisc
