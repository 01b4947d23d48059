/*
 * Declares whole(), which Whole.cpp defines and which returns a std::string.
 */
#pragma once

#include <string>

std::string whole();
