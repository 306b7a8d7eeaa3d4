#pragma once
// Fills the global job search list JOBSEARCHQ with every job's id and name, in job id
// order, when it is empty; a list that holds rows is left as it is. The JCHEADER buffer
// is kept.
namespace klvjc {
void FILLJOBSEARCHQ();
}
