// The HP-GL command table: 90 mnemonics in ascending order, each with its handler.
// Ignored commands change nothing and their parameters are passed over between commands;
// unsupported ones ask whether to go on.
#include "hpgl/labels.h"
#include "hpgl/reader.h"

// Rows must stay in ascending order of their two letters, because find_hpgl_command halves the
// table by comparing them; a row out of place can make itself or its neighbours impossible to
// find.
const HpglCommand hpgl_commands[] = {
    {"AA", hpgl_aa},
    {"AF", hpgl_unsupported},
    {"AH", hpgl_unsupported},
    {"AP", hpgl_ignored},
    {"AR", hpgl_ar},
    {"AS", hpgl_ignored},
    {"BL", hpgl_bl},
    {"CA", hpgl_ca},
    {"CC", hpgl_ignored},
    {"CI", hpgl_ci},
    {"CM", hpgl_unsupported},
    {"CP", hpgl_cp},
    {"CS", hpgl_cs},
    {"CT", hpgl_ct},
    {"CV", hpgl_ignored},
    {"DC", hpgl_ignored},
    {"DF", hpgl_df},
    {"DI", hpgl_di},
    {"DL", hpgl_unsupported},
    {"DP", hpgl_ignored},
    {"DR", hpgl_dr},
    {"DS", hpgl_unsupported},
    {"DT", hpgl_dt},
    {"EA", hpgl_ea},
    {"EC", hpgl_ignored},
    {"EP", hpgl_unsupported},
    {"ER", hpgl_er},
    {"ES", hpgl_unsupported},
    {"EW", hpgl_unsupported},
    {"FP", hpgl_unsupported},
    {"FR", hpgl_unsupported},
    {"FS", hpgl_ignored},
    {"FT", hpgl_ignored},
    {"GC", hpgl_ignored},
    {"GM", hpgl_ignored},
    {"GP", hpgl_ignored},
    {"IM", hpgl_ignored},
    {"IN", hpgl_in},
    {"IP", hpgl_ip},
    {"IV", hpgl_unsupported},
    {"IW", hpgl_iw},
    {"KY", hpgl_ignored},
    {"LB", hpgl_lb},
    {"LO", hpgl_lo},
    {"LT", hpgl_lt},
    {"NR", hpgl_ignored},
    {"OA", hpgl_ignored},
    {"OC", hpgl_ignored},
    {"OD", hpgl_ignored},
    {"OE", hpgl_ignored},
    {"OF", hpgl_ignored},
    {"OG", hpgl_ignored},
    {"OH", hpgl_ignored},
    {"OI", hpgl_ignored},
    {"OK", hpgl_ignored},
    {"OL", hpgl_ignored},
    {"OO", hpgl_ignored},
    {"OP", hpgl_ignored},
    {"OS", hpgl_ignored},
    {"OT", hpgl_ignored},
    {"OW", hpgl_ignored},
    {"PA", hpgl_pa},
    {"PB", hpgl_pb},
    {"PD", hpgl_pd},
    {"PG", hpgl_ignored},
    {"PM", hpgl_unsupported},
    {"PR", hpgl_pr},
    {"PS", hpgl_ps},
    {"PT", hpgl_pt},
    {"PU", hpgl_pu},
    {"RA", hpgl_unsupported},
    {"RO", hpgl_unsupported},
    {"RR", hpgl_unsupported},
    {"SA", hpgl_sa},
    {"SC", hpgl_sc},
    {"SG", hpgl_ignored},
    {"SI", hpgl_si},
    {"SL", hpgl_sl},
    {"SM", hpgl_unsupported},
    {"SP", hpgl_sp},
    {"SR", hpgl_sr},
    {"SS", hpgl_ss},
    {"TL", hpgl_ignored},
    {"UC", hpgl_unsupported},
    {"UF", hpgl_unsupported},
    {"VS", hpgl_ignored},
    {"WD", hpgl_ignored},
    {"WG", hpgl_unsupported},
    {"XT", hpgl_unsupported},
    {"YT", hpgl_unsupported},
};
const int hpgl_command_count = sizeof hpgl_commands / sizeof hpgl_commands[0];
// Stops the build when a row is added or lost, but does not notice rows that are out of order.
static_assert(sizeof hpgl_commands / sizeof hpgl_commands[0] == 90);

namespace {
// Zero-based places of PA, PD and PU in the table. A row added or removed before one of them
// shifts it, and nothing checks these numbers against the mnemonics, so they must be changed
// together with the table.
constexpr int pa_row = 61;
constexpr int pd_row = 63;
constexpr int pu_row = 69;
}  // namespace

namespace {

// The two letters as one number that sorts as the mnemonics do.
int mnemonic_key(const char* mnemonic) {
    // The first letter weighs 256 times the second: "PA" gives 80 * 256 + 65 = 20545. Going
    // through unsigned char keeps bytes above 127 from turning negative where char is signed.
    return static_cast<unsigned char>(mnemonic[0]) << 8 | static_cast<unsigned char>(mnemonic[1]);
}

}  // namespace

// Needs two readable bytes and looks at no more, so the mnemonic may be followed directly by its
// parameters. Letters are compared exactly, which means lower case finds nothing. The result
// points into the table itself and is not to be freed.
const HpglCommand* find_hpgl_command(const char* mnemonic) {
    // Most of a drawing is pen moves.
    if (mnemonic[0] == 'P') {
        if (mnemonic[1] == 'A') return &hpgl_commands[pa_row];
        if (mnemonic[1] == 'D') return &hpgl_commands[pd_row];
        if (mnemonic[1] == 'U') return &hpgl_commands[pu_row];
    }
    const int key = mnemonic_key(mnemonic);
    int low = 0;
    int high = hpgl_command_count - 1;
    // The row sought, if there is one, lies from low to high. "IN" is found at row 37 after trying
    // rows 44, 21, 32, 38, 35 and 36; 90 rows never take more than seven tries.
    while (low <= high) {
        int middle = (low + high) / 2;
        int row_key = mnemonic_key(hpgl_commands[middle].mnemonic);
        if (row_key == key) return &hpgl_commands[middle];
        if (key < row_key) high = middle - 1;
        else low = middle + 1;
    }
    // Reached when low has passed high: no row has these letters, and the caller must test for
    // null before using the handler.
    return nullptr;
}
