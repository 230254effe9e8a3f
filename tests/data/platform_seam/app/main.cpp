#include "program_path.h"

// Where the program lies.
const char* where = "/proc/self/exe";
