#include "cil/reader.h"

int read_cil_file() { return 0; }  // unfinished
