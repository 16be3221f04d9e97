#include "platform/background_writes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The flushes along the way carry what the rename waits on: one that fails is a failed write
// of its stream, which the final flush may no longer see.
TEST(BackgroundWrites, AFlushOnTheWayThatFailsIsTheStreamsFailure) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    unsigned char* block = background_block();
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "drawing", 7);
    hand_over_in_background(file, block, 7);
    ASSERT_EQ(finish_background_writes(file), 0);

    // A descriptor that can be neither written nor flushed stands in the stream's place.
    const int descriptor = fileno(file);
    const int kept = dup(descriptor);
    const int no_file = open(".", O_PATH | O_CLOEXEC);
    ASSERT_GE(kept, 0);
    ASSERT_GE(no_file, 0);
    ASSERT_EQ(dup2(no_file, descriptor), descriptor);
    write_back_in_background(file);
    EXPECT_EQ(finish_background_writes(file), EBADF);

    ASSERT_EQ(dup2(kept, descriptor), descriptor);
    close(kept);
    close(no_file);
    EXPECT_EQ(std::fclose(file), 0);
}

}  // namespace
