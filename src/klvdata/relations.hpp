#pragma once
// The relations between the data files, declared in one table (relations.cpp) for the
// class library's referential integrity (klv::abc::add_relation): what deleting a record or
// changing its linking fields does to the rows of other files that hang on it.
//
// prepare_company_data() runs when a company is opened: it declares the relations (once
// per process) and drops the number reservations of adds that died with their process
// (on this station, or on another whose NETUSER row names a process that has ended:
// ended_reservations()), with the rows that hung on them, and sums duplicate 1099 history rows
// of a vendor and year into one (history_rows.hpp).
#include <cstddef>

namespace klvdata {

void declare_relations();
// The reservations dropped (each with its child rows, through the cascade relations).
std::size_t drop_orphaned_reservations();
void prepare_company_data();

}  // namespace klvdata
