/*
 * Defines twice(), which returns double a vector's element count as an int.
 */
#include "Whole.h"

int twice(const std::vector<int>& values) { return 2 * int(values.size()); }
