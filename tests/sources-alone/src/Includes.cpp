/*
 * Defines count(), which returns a vector's element count as an int.
 */
#include <vector>

int count(const std::vector<int>& values) { return int(values.size()); }
