// The bilingual message table: exact texts, the widths the screens line up on, and the
// formats that both languages must fill the same way.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "messages/message_table.h"

namespace {

class MessageTable : public ::testing::Test {
protected:
    void SetUp() override {
        live_configuration = Configuration{};
        set_scratch_message("", "");
    }
    void TearDown() override {
        live_configuration = Configuration{};
        set_scratch_message("", "");
    }
};

std::string english(int id) { return message_text_in(id, language_english); }
std::string russian(int id) { return message_text_in(id, language_russian); }

// Widths are counted in code page 866 characters, one byte each.
size_t width(const std::string& text) { return text.size(); }

// The printf conversions of a text, in order ("%%" is no conversion).
std::vector<std::string> conversions(const std::string& text) {
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t end = i + 1;
        if (end < text.size() && text[end] == '%') {
            i = end;
            continue;
        }
        while (end < text.size() && std::strchr("-+ #0123456789.hlLqjzt", text[end])) ++end;
        if (end < text.size()) ++end;
        found.push_back(text.substr(i, end - i));
        i = end - 1;
    }
    return found;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            result.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return result;
}

bool has_text(int id) { return id > 1 && id != 232 && (id < 250 || id >= 257); }

TEST_F(MessageTable, EnglishTextsAsTheProgramShowsThem) {
    struct Case {
        int id;
        const char* text;
    };
    const Case cases[] = {
        {2, "DRAVINOX "},
        {3, " V1.21 "},
        {14, "DRAVINOX V1.21: Pen plotter file converter"},
        {16,
         "Usage:\nDRAVINOX [inpfile] [outfile] [-options] [-C config_file] [-P pen_table]\n\n"
         " Options:\n"
         "   -H              : display this message\n"
         "   -R              : skip main menu\n"
         "   -S <scale>      : scale factor\n"
         "   -O <N/R/D>      : plot orientation\n"
         "   -I              : plot mirror\n"
         "   -V              : view plot image\n"
         "   -G              : preview the plot as NAME.SVG\n"
         "   -W <A/C/P> <X0 Y0 X1 Y1>: plot window\n"},
        {20, "[\x18\x19,PgUp,PgDn,Home,End]"},
        {41, "Output record length (byte)..........................."},
        {99, "**** ERROR   : "},
        {100, "**** WARNING : "},
        {105, "Unsupported comand"},
        {117, "XX there 'XX' - pen N"},
        {120, "Wait please ...\n"},
        {148, " Error during execution. Check DRAVINOX.ERR"},
        {169, "%u duplicate \"Pen Up\" commands detected"},
        {170, "%u duplicate \"Pen Down\" commands detected"},
        {218, "TERM not recived from port"},
        {223, "Block size exeeds"},
    };
    for (const Case& c : cases) EXPECT_EQ(english(c.id), c.text) << "message " << c.id;
}

// Code page 866 bytes of the Russian texts the program is known by.
TEST_F(MessageTable, GivenRussianTextsAreExactCodePage866) {
    struct Case {
        int id;
        const char* bytes;
    };
    const Case cases[] = {
        // Настройка инструментов
        {7, "\x8d\xa0\xe1\xe2\xe0\xae\xa9\xaa\xa0 \xa8\xad\xe1\xe2\xe0\xe3\xac\xa5\xad\xe2\xae\xa2"},
        {30, "\x8d\xa0\xe1\xe2\xe0\xae\xa9\xaa\xa0 \xa8\xad\xe1\xe2\xe0\xe3\xac\xa5\xad\xe2\xae\xa2"},
        // Конфигурация DRAVINOX
        {8, "\x8a\xae\xad\xe4\xa8\xa3\xe3\xe0\xa0\xe6\xa8\xef DRAVINOX "},
        // Выход в ДОС
        {12, "\x82\xeb\xe5\xae\xa4 \xa2 \x84\x8e\x91           "},
        // DRAVINOX V1.21: Препроцессор графопостроителей
        {14, "DRAVINOX V1.21: \x8f\xe0\xa5\xaf\xe0\xae\xe6\xa5\xe1\xe1\xae\xe0 "
             "\xa3\xe0\xa0\xe4\xae\xaf\xae\xe1\xe2\xe0\xae\xa8\xe2\xa5\xab\xa5\xa9"},
        {89, "\x84\xa0 "},                              // Да
        {90, "\x8d\xa5\xe2"},                           // Нет
        {99, "**** \x8e\x98\x88\x81\x8a\x80  : "},      // **** ОШИБКА  :
        {100, "**** \x8f\x90\x85\x84\x93\x8f\x90 : "},  // **** ПРЕДУПР :
        {101, "\x8f\xe0\xae\xa4\xae\xab\xa6\xa8\xe2\xec? "},  // Продолжить?
        // Нажмите любую клавишу...
        {102, "\x8d\xa0\xa6\xac\xa8\xe2\xa5 \xab\xee\xa1\xe3\xee \xaa\xab\xa0\xa2\xa8\xe8\xe3..."},
        // Немного терпения ...
        {120, "\x8d\xa5\xac\xad\xae\xa3\xae \xe2\xa5\xe0\xaf\xa5\xad\xa8\xef ...\n"},
        {233, "\x8f\xe0\xaf"},  // Прп
        {20, "[\x18\x19,PgUp,PgDn,Home,End]"},
    };
    for (const Case& c : cases) EXPECT_EQ(russian(c.id), c.bytes) << "message " << c.id;
}

// Padded texts share screen columns: menu items, option values of fields that are not cleared
// before drawing, labels that end in a leader, and the report prefixes.
TEST_F(MessageTable, PaddedTextsKeepTheirWidthInBothLanguages) {
    struct Case {
        int first;
        int last;
        size_t english_width;
        size_t russian_width;
    };
    const Case cases[] = {
        {7, 13, 18, 22},    // main menu items
        {99, 100, 15, 15},  // report prefixes
        {31, 31, 27, 27},   {35, 36, 33, 33},   {38, 38, 32, 32},   {41, 41, 54, 54},
        {51, 51, 36, 36},   {49, 49, 31, 31},   {95, 95, 18, 18},   {229, 229, 18, 18},
        {113, 113, 17, 17},                     // labels with leaders and aligned colons
        {42, 42, 22, 22},   {43, 43, 9, 9},     {44, 44, 7, 7},     {45, 45, 10, 10},  // port row
        {71, 72, 13, 13},                       // coordinates
        {73, 74, 6, 6},     {76, 79, 10, 10},   // units
        {89, 90, 3, 3},                         // Yes / No
        {139, 140, 4, 4},                       // MM / INCH
        {151, 156, 8, 8},                       // plot format names
        {158, 167, 2, 2},                       // paper sizes
        {210, 212, 5, 5},                       // parity
        {213, 216, 4, 4},   {235, 237, 4, 4},   // rates, block sizes
        {233, 233, 3, 3},                       // bypass, in the 3-wide pen column
    };
    for (const Case& c : cases) {
        for (int id = c.first; id <= c.last; ++id) {
            EXPECT_EQ(width(english(id)), c.english_width) << "English message " << id;
            EXPECT_EQ(width(russian(id)), c.russian_width) << "Russian message " << id;
        }
    }
}

TEST_F(MessageTable, LeadersAndRightAlignmentSurviveTranslation) {
    // A leader ends the same way in both languages, so the value lands where it should.
    for (int id : {31, 35, 36, 38, 41, 49, 51, 95, 113, 229}) {
        std::string e = english(id), r = russian(id);
        ASSERT_GE(r.size(), 2u);
        EXPECT_EQ(r.substr(r.size() - 2), e.substr(e.size() - 2)) << "message " << id;
    }
    // Right-aligned values end in a character, not a blank.
    for (int id : {71, 72, 210, 211, 212}) {
        std::string r = russian(id);
        EXPECT_NE(r.back(), ' ') << "message " << id;
    }
}

// Texts that go into fixed fields of the report header, the pen table headings and the
// pen table title row must not push the columns after them.
TEST_F(MessageTable, TextsFitTheirFields) {
    struct Case {
        int first;
        int last;
        size_t at_most;
    };
    const Case cases[] = {
        {14, 14, 54},   {15, 15, 69},   {108, 112, 10}, {151, 156, 20}, {175, 175, 20},
        {121, 121, 20},                                  // column 61 to the screen's edge
        {128, 129, 10}, {130, 131, 18}, {132, 133, 11}, {134, 135, 9},  {136, 137, 16},
    };
    for (const Case& c : cases) {
        for (int id = c.first; id <= c.last; ++id) {
            EXPECT_LE(width(english(id)), c.at_most) << "English message " << id;
            EXPECT_LE(width(russian(id)), c.at_most) << "Russian message " << id;
        }
    }
}

TEST_F(MessageTable, EveryLineFitsTheScreen) {
    for (int id = 0; id < message_count; ++id)
        for (const std::string& text : {english(id), russian(id)})
            for (const std::string& line : lines(text))
                EXPECT_LE(width(line), 79u) << "message " << id << ": " << line;
}

TEST_F(MessageTable, EveryEnglishTextHasARussianOneAndTheEmptyEntriesStayEmpty) {
    for (int id = 0; id < message_count; ++id) {
        if (has_text(id)) {
            EXPECT_FALSE(english(id).empty()) << "message " << id;
            EXPECT_FALSE(russian(id).empty()) << "message " << id;
        } else {
            EXPECT_EQ(english(id), "") << "message " << id;
            EXPECT_EQ(russian(id), "") << "message " << id;
        }
    }
}

TEST_F(MessageTable, BothLanguagesHaveTheSameConversions) {
    for (int id = 0; id < message_count; ++id)
        EXPECT_EQ(conversions(russian(id)), conversions(english(id))) << "message " << id;
    EXPECT_EQ(conversions(russian(144)), (std::vector<std::string>{"%s", "%s", "%s"}));
    EXPECT_EQ(conversions(russian(226)), std::vector<std::string>{"%li"});
}

// A status line with "..." is the progress line shown again after a question; a "?" would be
// a character the code page has no byte for.
TEST_F(MessageTable, TranslationKeepsProgressMarksAndHasNoUnmappedCharacters) {
    for (int id = 0; id < message_count; ++id) {
        std::string e = english(id), r = russian(id);
        EXPECT_EQ(r.find("...") != std::string::npos, e.find("...") != std::string::npos)
            << "message " << id;
        size_t english_marks = 0, russian_marks = 0;
        for (char ch : e) english_marks += ch == '?';
        for (char ch : r) russian_marks += ch == '?';
        EXPECT_EQ(russian_marks, english_marks) << "message " << id;
        for (char ch : r) {
            auto byte = static_cast<unsigned char>(ch);
            // Cyrillic letters of the code page: 80h-AFh, E0h-EFh, Ё and ё.
            bool allowed = byte == '\n' || byte == 0x18 || byte == 0x19 ||
                           (byte >= 0x20 && byte < 0x7F) || (byte >= 0x80 && byte <= 0xAF) ||
                           (byte >= 0xE0 && byte <= 0xF1);
            EXPECT_TRUE(allowed) << "message " << id << " byte " << int(byte);
        }
    }
}

TEST_F(MessageTable, CurrentLanguageFollowsTheLiveConfiguration) {
    live_configuration.language = language_english;
    EXPECT_STREQ(message_text(101), "Continue? ");
    live_configuration.language = language_russian;
    EXPECT_EQ(std::string(message_text(101)), russian(101));
    EXPECT_NE(std::string(message_text(101)), english(101));
}

TEST_F(MessageTable, NumbersOutsideTheTableGiveAnEmptyText) {
    for (int id : {-1, message_count, 1000})
        for (int language : {0, 1}) EXPECT_STREQ(message_text_in(id, language), "") << id;
}

TEST_F(MessageTable, ScratchEntryHoldsTheCurrentQuestion) {
    set_scratch_message("Continue? ", "\x8f\xe0\xae\xa4\xae\xab\xa6\xa8\xe2\xec? ");
    EXPECT_STREQ(message_text_in(1, language_english), "Continue? ");
    EXPECT_EQ(russian(1), russian(101));

    live_configuration.language = language_english;
    set_scratch_message(message_text(85), message_text(85));
    EXPECT_STREQ(message_text(1), "Save this configuration? ");
    EXPECT_STREQ(message_text_in(1, language_russian), "Save this configuration? ");

    // The scratch texts passed back in, as a caller redrawing the question would.
    set_scratch_message(message_text_in(1, language_english), message_text_in(1, language_russian));
    EXPECT_STREQ(message_text(1), "Save this configuration? ");

    // Without a Russian text both languages ask the same question.
    set_scratch_message("Begin for tool 3 : ", nullptr);
    EXPECT_STREQ(message_text_in(1, language_russian), "Begin for tool 3 : ");
    set_scratch_message(nullptr, nullptr);
    EXPECT_STREQ(message_text(1), "");
}

}  // namespace
