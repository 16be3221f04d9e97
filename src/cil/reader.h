#pragma once
// CIL-5000 and DMP-51 statements into work elements.
int read_cil_file();
