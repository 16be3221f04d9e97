// The 40 commands of CIL-5000 and DMP-51, searched in this order.
#include <cstring>

#include "cil/reader.h"

// Pairs each two-letter command with the handler that read_cil_file calls once its parameters are
// parsed; commands without effect on the drawing share cil_ignored, and those the user must hear
// about share cil_unsupported.
const CilCommand cil_commands[] = {
    {"SP", cil_sp},          {"MA", cil_ma},          {"DA", cil_da},          {"DT", cil_ignored},
    {"TX", cil_ignored},     {"SO", cil_so},          {"PK", cil_pk},          {"DS", cil_ignored},
    {"SY", cil_ignored},     {"TY", cil_ignored},     {"IG", cil_ignored},     {"CS", cil_ignored},
    {"MR", cil_mr},          {"DR", cil_dr},          {"PS", cil_ignored},     {"XX", cil_unsupported},
    {"LD", cil_ignored},     {"TL", cil_ignored},     {"AA", cil_ignored},     {"EL", cil_unsupported},
    {"SC", cil_ignored},     {"DC", cil_ignored},     {"CA", cil_ignored},     {"DD", cil_ignored},
    {"AD", cil_ignored},     {"OV", cil_ignored},     {"QY", cil_ignored},     {"WT", cil_ignored},
    {"SX", cil_unsupported}, {"RX", cil_ignored},     {"RL", cil_ignored},     {"VA", cil_ignored},
    {"SF", cil_ignored},     {"DM", cil_unsupported}, {"EM", cil_unsupported}, {"CM", cil_unsupported},
    {"XM", cil_unsupported}, {"CH", cil_unsupported}, {"CC", cil_unsupported}, {"CF", cil_unsupported},
};
// Other files see the array only as declared without a size, so they need this count to walk it.
const int cil_command_count = sizeof cil_commands / sizeof cil_commands[0];

const CilCommand* find_cil_command(const char* mnemonic) {
    // The match is exact and case-sensitive: "ma" or a lone "M" finds nothing.
    for (const CilCommand& command : cil_commands)
        if (std::strcmp(command.mnemonic, mnemonic) == 0) return &command;
    // For null, read_cil_file reports the command as cil_unsupported would.
    return nullptr;
}
