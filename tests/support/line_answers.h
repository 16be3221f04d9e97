#pragma once
// Line-mode answers for the questions come from a string, and the plain lines the program
// writes are collected, so a test needs neither a terminal nor real standard streams.
#include <cstdio>
#include <string>

#include "platform/line_io.h"

class LineAnswers {
public:
    explicit LineAnswers(const std::string& answers = "") {
        input_ = std::tmpfile();
        if (input_) {
            std::fwrite(answers.data(), 1, answers.size(), input_);
            std::rewind(input_);
        }
        output_ = std::tmpfile();
        line_streams.input = input_;
        line_streams.output = output_;
    }
    ~LineAnswers() {
        line_streams = LineStreams{};
        if (input_) std::fclose(input_);
        if (output_) std::fclose(output_);
    }
    LineAnswers(const LineAnswers&) = delete;
    LineAnswers& operator=(const LineAnswers&) = delete;

    // Everything written so far.
    std::string output() const {
        std::string text;
        if (!output_) return text;
        std::fflush(output_);
        long end = std::ftell(output_);
        std::rewind(output_);
        text.resize(static_cast<std::size_t>(end < 0 ? 0 : end));
        text.resize(std::fread(text.data(), 1, text.size(), output_));
        std::fseek(output_, 0, SEEK_END);
        return text;
    }

private:
    std::FILE* input_ = nullptr;
    std::FILE* output_ = nullptr;
};
