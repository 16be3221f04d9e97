#pragma once
// Line-mode answers for the questions come from a string, and the plain lines the program
// writes are collected, so a test needs neither a terminal nor real standard streams.
#include <cstdio>
#include <string>

#include "platform/line_io.h"

// Everything written to the file so far; further writes go on at its end.
inline std::string contents_of(std::FILE* file) {
    std::string text;
    if (!file) return text;
    std::fflush(file);
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fseek(file, 0, SEEK_END);
    return text;
}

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

    // More answers, read after those not read yet.
    void answer(const std::string& more) {
        if (!input_) return;
        long at = std::ftell(input_);
        std::fseek(input_, 0, SEEK_END);
        std::fwrite(more.data(), 1, more.size(), input_);
        std::fflush(input_);
        std::fseek(input_, at < 0 ? 0 : at, SEEK_SET);
    }

    // Everything written so far.
    std::string output() const { return contents_of(output_); }

private:
    std::FILE* input_ = nullptr;
    std::FILE* output_ = nullptr;
};
