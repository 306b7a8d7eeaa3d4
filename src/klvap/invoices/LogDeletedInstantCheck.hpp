#pragma once
// The POSTLOG audit line ('D') of an unposted invoice with a printed instant check that is
// being deleted, for the invoice in APIB. Answers 0 in every case.

namespace klvap {

int LogDeletedInstantCheck();

}  // namespace klvap
