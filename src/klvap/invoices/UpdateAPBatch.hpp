#pragma once
// The batch form: one invoice batch (APBATCH) added, changed, viewed or deleted, with the
// entry defaults of its invoices, its security and its repetition. The caller sets
// GLOBALREQUEST and, but for an insert, leaves the batch in APB; the answer is in
// GLOBALRESPONSE.
#include <string>
#include <string_view>

namespace klvap {

void UpdateAPBatch();

// Tries of the system password per opening of the form.
inline constexpr int SystemPasswordTries = 5;

// Whether `entered` is the system password kept (hashed) in the first CONTROL record: both
// taken as their first 20 characters in capitals, compared in constant time. No hash on
// file matches nothing.
bool SystemPasswordMatches(std::string_view entered);
// Keeps `password` as the system password of the first CONTROL record (added when there is
// none); `iterations` as the data layer's password hashes take them. 0 or the file error.
int SetSystemPassword(std::string_view password, int iterations);

// The text a cost-type row shows: the standard word alone when the company's own name is
// blank or that word, else the clipped name, a blank and the code in parentheses.
std::string CostTypeCaption(std::string_view standard, std::string_view own, char code);

}  // namespace klvap
