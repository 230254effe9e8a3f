// The platform half may call the system.
#include <unistd.h>
