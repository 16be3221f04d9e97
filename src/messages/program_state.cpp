/*
 * Defines the single program state that the message routing rules read.
 */
#include "messages/program_state.h"

ProgramState program_state;
