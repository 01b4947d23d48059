/*
 * Defines whole() as a fixed prefix followed by the string from alone().
 */
#include "Whole.h"

#include "Alone.h"

std::string whole() { return std::string("intero") + alone(); }
