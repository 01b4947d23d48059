// Returns the constant 2; it takes no input and keeps no state.
int render() { return 2; }
