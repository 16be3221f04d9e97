#include "platform/codepage866.h"

#include <gtest/gtest.h>

#include <string>

TEST(PlatformCodepage866, EveryByteRoundTripsThroughUtf8) {
    for (int byte = 1; byte < 256; ++byte) {
        std::string text(1, static_cast<char>(byte));
        std::string utf8 = cp866_to_utf8(text.c_str());
        EXPECT_EQ(utf8_to_cp866(utf8.c_str()), text) << "byte " << byte;
    }
}

TEST(PlatformCodepage866, KnownCharacters) {
    struct Case {
        unsigned char byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0x80, "А"}, {0x9F, "Я"}, {0xA0, "а"}, {0xAF, "п"}, {0xE0, "р"}, {0xEF, "я"},
        {0xF0, "Ё"}, {0xF1, "ё"}, {0xC9, "╔"}, {0xCD, "═"}, {0xBB, "╗"}, {0xBA, "║"},
        {0xFC, "№"}, {0x41, "A"},
    };
    for (const Case& c : cases) {
        std::string text(1, static_cast<char>(c.byte));
        EXPECT_EQ(cp866_to_utf8(text.c_str()), c.utf8) << int(c.byte);
    }
}

TEST(PlatformCodepage866, TextConversionBothWays) {
    EXPECT_EQ(utf8_to_cp866("Да Нет"), "\x84\xA0 \x8D\xA5\xE2");
    EXPECT_EQ(cp866_to_utf8("\x84\xA0 \x8D\xA5\xE2"), "Да Нет");
    // Characters code page 866 does not have become "?".
    EXPECT_EQ(utf8_to_cp866("a€b"), "a?b");
    EXPECT_EQ(utf8_to_cp866("\xC3("), "?(");
}

TEST(PlatformCodepage866, ScreenGlyphsOfControlBytes) {
    EXPECT_EQ(cp866_screen_code_point(0x18), 0x2191u);  // ↑
    EXPECT_EQ(cp866_screen_code_point(0x19), 0x2193u);  // ↓
    EXPECT_EQ(cp866_screen_code_point(0x41), 0x41u);
    // Written out as text, control bytes stay themselves.
    EXPECT_EQ(cp866_to_utf8("\x18"), "\x18");
    EXPECT_EQ(cp866_from_code_point(0x2191), 0x18);
}

TEST(PlatformCodepage866, UpperCaseOfLatinAndCyrillic) {
    EXPECT_EQ(cp866_upper('y'), 'Y');
    EXPECT_EQ(cp866_upper('Y'), 'Y');
    EXPECT_EQ(cp866_upper(0xA0), 0x80);  // а
    EXPECT_EQ(cp866_upper(0xAF), 0x8F);  // п
    EXPECT_EQ(cp866_upper(0xE0), 0x90);  // р
    EXPECT_EQ(cp866_upper(0xEF), 0x9F);  // я
    EXPECT_EQ(cp866_upper(0xF1), 0xF0);  // ё
    EXPECT_EQ(cp866_upper(0xC9), 0xC9);  // box drawing stays
}

TEST(PlatformCodePage866, OnlyTextsThatComeBackWholeFit) {
    for (const char* fits : {"", "plain.hp", "чертёж.hp", "a?b*", "\xE2\x94\x80 box"}) EXPECT_TRUE(fits_cp866(fits)) << fits;
    // "é" and "日" have no byte; "☺" is a screen glyph of control byte 1, which would come
    // back as the control byte; a broken sequence comes back as "?".
    for (const char* refused : {"café.hp", "日本.hp", "\xE2\x98\xBA.hp", "bad\xC3.hp", "\xC0\x80"})
        EXPECT_FALSE(fits_cp866(refused)) << refused;
}
