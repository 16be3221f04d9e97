#pragma once
// The in-memory screen for the screen tests: every global the screens read starts fresh, the
// menus are in use (menu mode, English texts), the screens' hooks are installed, and the
// console keeps a picture of the whole screen at every key it hands out, so a test can look
// at what stood on the screen after each step of its key script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_support.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "screens/forms.h"
#include "screens/screen_hooks.h"
#include "support/temp_dir.h"

class StepConsole : public MemoryConsole {
public:
    int read_key() override {
        steps.push_back(screen);
        return MemoryConsole::read_key();
    }
    // The screen as it stood when key number step (from 0) was asked for.
    const ScreenModel& at(std::size_t step) const { return steps.at(step); }
    std::string row_at(std::size_t step, int row) const {
        std::string text;
        for (int column = 1; column <= screen_width; ++column)
            text += static_cast<char>(steps.at(step).cells[row - 1][column - 1].character);
        return text;
    }
    std::string trimmed_at(std::size_t step, int row) const {
        std::string text = row_at(step, row);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    uint8_t attribute_at_step(std::size_t step, int column, int row) const {
        return steps.at(step).cells[row - 1][column - 1].attribute;
    }

    std::vector<ScreenModel> steps;
};

// The characters of a row from a column on (1-based), as many as text has.
inline std::string cells(const MemoryConsole& console, int column, int row, std::size_t count) {
    return console.row_text(row).substr(static_cast<std::size_t>(column - 1), count);
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_config_state();
        program_state.menu_mode = true;
        form_state = FormState{};
        use_manual_clock();
        install_console(&console);
        set_text_mode();
        install_screens();
    }
    void TearDown() override {
        install_console(nullptr);
        remove_screens();
        clock_source = ClockSource{};
        reset_config_state();
    }
    void keys(std::initializer_list<int> codes) { console.type_keys(codes); }
    void text(const char* typed) { console.type_text(typed); }

    TempDirectory directory;
    LineAnswers lines;
    StepConsole console;
};
