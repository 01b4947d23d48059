// Returns the constant 1; it takes no input and keeps no state.
int model() { return 1; }
