// Corvahl: a top-down space shooter.
#include "globals.h"

int main() { return corvahl::run(); }
END_OF_MAIN()
