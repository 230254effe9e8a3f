#include "card_folder.h"

#include <sys/stat.h>
