/*
 * Defines the single shared instance, which starts with the header's defaults.
 */
#include "platform/memory_figures.h"

MemoryFigures memory_figures;
