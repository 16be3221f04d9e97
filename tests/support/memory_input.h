#pragma once
// The run's input stream reading from a copy of a text held in memory, for the lifetime of
// the object.
#include <cstdio>
#include <string>

#include "files/file_services.h"

class MemoryInput {
public:
    explicit MemoryInput(const std::string& text) : text_(text) {
        if (input_stream.stream != nullptr) std::fclose(input_stream.stream);
        input_stream.stream = text_.empty() ? std::fopen("/dev/null", "rb")
                                            : fmemopen(text_.data(), text_.size(), "rb");
    }
    ~MemoryInput() {
        if (input_stream.stream != nullptr) std::fclose(input_stream.stream);
        input_stream.stream = nullptr;
    }
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;

private:
    std::string text_;
};
