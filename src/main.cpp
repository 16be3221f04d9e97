/*
 * Passes the command line on and returns the result as exit status.
 */
#include "run/startup.h"

int main(int argc, char** argv) { return dravinox_main(argc, argv); }
