#pragma once
// CIL-5000 and DMP-51 statements into work elements.
#include <cstdint>

#include "files/point.h"

constexpr int cil_parameter_count = 8;
constexpr int cil_statement_limit = 256;

struct CilReaderState {
    // Never cleared: a parameter a statement leaves out, or gives as "$", keeps its value.
    int16_t parameters[cil_parameter_count] = {};
    int parameter_count = 0;
    bool relative = false;  // coordinate mode of the last move or draw
    Point saved_origin;     // input units; set by SO, used and cleared by PK, kept between runs
    bool statement_dropped = false;  // an overlong statement the user passed over
    // The statement being read and its command; "#" repeats the command of the one before.
    char statement[cil_statement_limit + 1] = {};
    char mnemonic[3] = {};
};
extern CilReaderState cil_reader;

// The read_input of CIL-5000 and DMP-51 (the run's input format tells them apart).
int read_cil_file();
// -1 end of input, 0 stop, n >= 1 a statement with n - 1 parameters.
int read_statement();
int report_cil_syntax_error();

struct CilCommand {
    char mnemonic[3];
    int (*handler)();
};
extern const CilCommand cil_commands[];
extern const int cil_command_count;
const CilCommand* find_cil_command(const char* mnemonic);

// Handlers: 0 stop, -1 end of input, anything else go on.
int cil_ignored();
int cil_unsupported();
int cil_sp();
int cil_ma();
int cil_mr();
int cil_da();
int cil_dr();
int cil_so();
int cil_pk();
