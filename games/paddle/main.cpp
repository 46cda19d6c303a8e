// Rallix War: a paddle battle of two flags and a missile.
#include "paddle.h"

int main() { return rallix::run(); }
END_OF_MAIN()
