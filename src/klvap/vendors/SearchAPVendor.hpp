#pragma once
// Vendor search: finds vendors by any fragment of their external id, name or address.
//
// The vendor browse sets SearchShowActive, SearchShowInactive and SearchVendorID = 0,
// calls SearchAPVendor and reads SearchVendorID (0: nothing chosen).
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

// Which vendors the search lists, and the vendor chosen there: one set per process.
extern klv::rt::Byte SearchShowActive;
extern klv::rt::Byte SearchShowInactive;
extern klv::rt::ULong SearchVendorID;

// One listed vendor with the text the search looks in.
struct SearchRow {
  klv::rt::ULong SQID = 0;
  klv::rt::Text<20> SQExternalID{};
  klv::rt::Text<60> SQDescription{};
  klv::rt::Text<200> SQAddress{};
  klv::rt::Text<280> SQSearchString{};
  KLV_QUEUE_FIELDS(&SearchRow::SQID, &SearchRow::SQExternalID, &SearchRow::SQDescription,
                   &SearchRow::SQAddress, &SearchRow::SQSearchString)
};

// The vendors of the last opening of the search, in name order.
extern klv::rt::Queue<SearchRow> SearchQueue;

void SearchAPVendor();

}  // namespace klvap
