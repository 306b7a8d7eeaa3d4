#pragma once
// Kept for test files that still include this name; the family is in vendors_fixture.hpp.
#include "vendors_fixture.hpp"
