// The template, the block the build appends to the program, and its extraction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/configuration.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "pcad/pdif_template.h"
#include "pcad/pdif_writer.h"
#include "support/line_answers.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"
#include "support/texts.h"

namespace {

// Checks the PDIF template in three forms: as plain text in four sections, as the encoded block at
// the end of the built program, and as the file extract_template writes from such a block. section
// cuts out section n, counted from 1, by adding up the lengths of the sections before it. The
// extraction tests run on the real program or on a made-up one from program_file, and compare the
// result with pdif_template_text.
std::string section(int n) {
    std::string text = pdif_template_text();
    std::size_t offset = 0;
    for (int i = 0; i < n - 1; ++i) offset += pdif_section_lengths[i];
    return text.substr(offset, pdif_section_lengths[n - 1]);
}

// The size test must come first: the subtraction is unsigned and would wrap if text were shorter
// than end.
bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class Extraction : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_globals();
        program_state.menu_mode = false;
        program_state.activity = activity_schematic_conversion;
    }
    TempDirectory directory;
    LineAnswers lines;
};

// A stand-in program file: filler up to and beyond the search start, then what is given.
std::string program_file(const std::string& before_block, const std::string& block) {
    // Puts before_block at offset 130 000, past the search start at 120 000. The 14 bytes at the
    // end make sure that extraction stops by the length and not at the end of the file.
    return std::string(130000, 'x') + before_block + block + "trailing bytes";
}

}  // namespace

TEST(PdifTemplate, FourSectionsOfTheirLengthsEndWhereTheGeneratedTextGoes) {
    std::string text = pdif_template_text();
    ASSERT_EQ(text.size(), 2556u);
    // Sections 1 and 2 break off inside a record and the next one closes it. With CMM written
    // between the first two, the output reads {DBunit "CMM"}.
    EXPECT_TRUE(ends_with(section(1), "{DBunit \""));
    EXPECT_EQ(section(2).substr(0, 2), "\"}");
    EXPECT_TRUE(ends_with(section(2), "{Vw"));
    EXPECT_EQ(section(3).substr(0, 2), "}}");
    EXPECT_TRUE(contains(section(3), "{ANNOTATE\r\n"));
    EXPECT_TRUE(ends_with(section(4), "}\r\n"));
    // Every layer a pen can draw on is declared; lines end in CR LF and stay short.
    for (int pen = 1; pen <= 24; ++pen)
        EXPECT_TRUE(contains(section(2), "{Lyrstr \"PEN_" + std::to_string(pen) + "\" ")) << pen;
    int depth = 0;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') ++depth;
        if (text[i] == '}') --depth;
        if (text[i] == '\n') {
            EXPECT_EQ(text[i - 1], '\r') << i;
            // The distance counts the CR but not the LF, so a line may hold 79 characters before
            // its line end.
            EXPECT_LE(i - line_start, 80u) << i;
            line_start = i + 1;
        }
    }
    // The generated text adds one "{Vw" closing pair of its own; the records are balanced.
    EXPECT_EQ(depth, 0);
}

TEST(PdifTemplate, BlockCarriesNameLengthAndEachByteRaisedByItsPosition) {
    std::string block = pdif_template_block();
    std::string head = "PGM INPDIF.$WF\r\n2556\r\n\x1a";
    ASSERT_EQ(block.substr(0, head.size()), head);
    std::string text = pdif_template_text();
    // Equal sizes keep the index into block within range in the loop below. The head takes 16 + 6
    // + 1 = 23 bytes, the whole block 2579.
    ASSERT_EQ(block.size(), head.size() + text.size());
    // The sum is cut to one byte: an 'A' (65) at k = 0 is stored as 66, at k = 255 it is raised by
    // 256 and stays 65, and at k = 256 it is 66 again.
    for (std::size_t k = 0; k < text.size(); ++k)
        ASSERT_EQ(static_cast<unsigned char>(block[head.size() + k]),
                  static_cast<unsigned char>(text[k] + k + 1))
            << k;
}

TEST(PdifTemplate, TheBuiltProgramEndsWithOneBlock) {
    std::string image = read_file(DRAVINOX_BINARY);
    std::string block = pdif_template_block();
    ASSERT_TRUE(ends_with(image, block));
    std::string name_line = "PGM INPDIF.$WF\r\n";
    // find returns the first match, so the complete name line must not occur anywhere earlier in
    // the program.
    EXPECT_EQ(image.find(name_line), image.size() - block.size());
}

TEST_F(Extraction, TheProgramsOwnFileGivesTheTemplate) {
    // This also needs the block to start beyond byte 120 000 of the real program, since the search
    // begins there.
    ASSERT_EQ(extract_template(DRAVINOX_BINARY, "INPDIF.$WF"), 1) << lines.output();
    EXPECT_EQ(read_file("INPDIF.$WF"), pdif_template_text());
    EXPECT_EQ(lines.output(), "");
}

TEST_F(Extraction, CopiesOfTheMarkerWithoutTheNameLineArePassedOver) {
    // After each false start the search has to go on to the real block. "xxP" gives "xxPPGM",
    // where a matcher that has taken the first P must try again with the second. The length 11
    // keeps the NULs and the text behind them.
    const std::vector<std::string> before = {
        std::string("PGM \0\0\0data", 11),      // the program's own copy of the marker
        "PGM OTHER.$WF\r\n2556\r\n\x1a",       // another file's block
        "PGM INPDIF.$WF\r\n12\r\n\x1a",        // a length that is not the template's
        "PGM INPDIF.$WF.BAK\r\n",              // a longer name
        "xxP",                                 // a P just before the marker
    };
    for (const std::string& junk : before) {
        // An existing file is accepted as it is, so without this the later rounds would succeed
        // without searching.
        std::filesystem::remove("INPDIF.$WF");
        write_file("PROGRAM", program_file(junk, pdif_template_block()));
        EXPECT_EQ(extract_template("PROGRAM", "INPDIF.$WF"), 1) << junk << lines.output();
        EXPECT_EQ(read_file("INPDIF.$WF"), pdif_template_text()) << junk;
    }
    EXPECT_EQ(lines.output(), "");
}

TEST_F(Extraction, WithoutABlockNothingIsExtracted) {
    std::string block = pdif_template_block();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no block at all", program_file("", "")},
        // The search starts at byte 120 000: a block in front of it belongs to no program.
        {"block too early", block + std::string(130000, 'x')},
        {"block cut short", program_file("", block.substr(0, 1000))},
        {"no Ctrl-Z", program_file("", "PGM INPDIF.$WF\r\n2556\r\n" + block.substr(24))},
    };
    for (const auto& [what, bytes] : cases) {
        write_file("PROGRAM", bytes);
        LineAnswers case_lines;
        EXPECT_EQ(extract_template("PROGRAM", "INPDIF.$WF"), 0) << what;
        EXPECT_FALSE(file_exists("INPDIF.$WF")) << what;
        std::string shown = case_lines.output();
        // The first 1000 bytes hold the complete head, so the block is found, but only 977 + 14 of
        // the 2556 bytes follow. That is a read error, and no partial file may remain.
        if (what == "block cut short")
            EXPECT_TRUE(contains(shown, "PROGRAM: Read error")) << shown;
        else
            EXPECT_TRUE(contains(shown, "PGM : Not found\n") && contains(shown, "INPDIF.$WF: Can't extract\n"))
                << what << shown;
    }
    LineAnswers missing_lines;
    EXPECT_EQ(extract_template("NO-SUCH-PROGRAM", "INPDIF.$WF"), 0);
    EXPECT_TRUE(contains(missing_lines.output(), "NO-SUCH-PROGRAM: ")) << missing_lines.output();
}

TEST_F(Extraction, AnExistingTemplateIsUsedUnchanged) {
    write_file("INPDIF.$WF", "ours");
    // The program named here does not exist, so a result of 1 shows that the existing file is
    // enough and its content is not compared with the template.
    EXPECT_EQ(extract_template("NO-SUCH-PROGRAM", "INPDIF.$WF"), 1);
    EXPECT_EQ(read_file("INPDIF.$WF"), "ours");
}
