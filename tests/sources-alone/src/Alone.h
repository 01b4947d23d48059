/*
 * Declares alone(), an inline function that returns a fixed string.
 */
#pragma once

inline std::string alone() { return "da solo"; }
