#include "platform/codepage866.h"

namespace {

// Bytes 80h to FFh, sixteen to a row.
constexpr uint16_t high_half[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 80 А Б В Г Д Е Ж З
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 88 И Й К Л М Н О П
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 90 Р С Т У Ф Х Ц Ч
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 98 Ш Щ Ъ Ы Ь Э Ю Я
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // A0 а б в г д е ж з
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // A8 и й к л м н о п
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0 ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8 ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0 └ ┴ ┬ ├ ─ ┼ ╞ ╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8 ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8 ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // E0 р с т у ф х ц ч
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // E8 ш щ ъ ы ь э ю я
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // F0 Ё ё Є є Ї ї Ў ў
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  // F8 ° ∙ · √ № ¤ ■ nbsp
};

// What the PC screen shows for the control bytes 00h to 1Fh.
constexpr uint16_t control_glyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00 ☺ ☻ ♥ ♦ ♣ ♠ •
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08 ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10 ► ◄ ↕ ‼ ¶ § ▬ ↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18 ↑ ↓ → ← ∟ ↔ ▲ ▼
};

// Decodes one UTF-8 sequence at text; advances text. Malformed input gives 0xFFFD.
uint32_t next_code_point(const unsigned char*& text) {
    unsigned char lead = *text++;
    if (lead < 0x80) return lead;
    int extra;
    uint32_t code;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        if ((*text & 0xC0) != 0x80) return 0xFFFD;
        code = (code << 6) | (*text++ & 0x3F);
    }
    return code;
}

}  // namespace

uint32_t cp866_code_point(uint8_t byte) { return byte < 0x80 ? byte : high_half[byte - 0x80]; }

uint32_t cp866_screen_code_point(uint8_t byte) {
    if (byte < 0x20) return control_glyphs[byte];
    if (byte == 0x7F) return 0x2302;  // ⌂
    return cp866_code_point(byte);
}

uint8_t cp866_from_code_point(uint32_t code_point) {
    if (code_point < 0x80) return static_cast<uint8_t>(code_point);
    for (int i = 0; i < 128; ++i)
        if (high_half[i] == code_point) return static_cast<uint8_t>(0x80 + i);
    for (int i = 1; i < 32; ++i)
        if (control_glyphs[i] == code_point) return static_cast<uint8_t>(i);
    if (code_point == 0x2302) return 0x7F;
    return 0;
}

void append_utf8(std::string& out, uint32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

std::string cp866_to_utf8(const char* text) {
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; ++p) append_utf8(out, cp866_code_point(static_cast<uint8_t>(*p)));
    return out;
}

std::string utf8_to_cp866(const char* text) {
    std::string out;
    if (!text) return out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t code = next_code_point(p);
        uint8_t byte = cp866_from_code_point(code);
        // Control characters come through as themselves, not as their screen glyphs.
        out += static_cast<char>(byte != 0 || code == 0 ? byte : '?');
    }
    return out;
}

bool fits_cp866(const char* text) {
    if (!text) return true;
    return cp866_to_utf8(utf8_to_cp866(text).c_str()) == text;
}

uint8_t cp866_upper(uint8_t byte) {
    if (byte >= 'a' && byte <= 'z') return static_cast<uint8_t>(byte - 32);
    if (byte >= 0xA0 && byte <= 0xAF) return static_cast<uint8_t>(byte - 0x20);  // а-п
    if (byte >= 0xE0 && byte <= 0xEF) return static_cast<uint8_t>(byte - 0x50);  // р-я
    if (byte >= 0xF0 && byte <= 0xF7 && (byte & 1)) return static_cast<uint8_t>(byte - 1);
    return byte;
}
