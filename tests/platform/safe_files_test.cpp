/*
 * Checks the opening of files whose names may already be taken by a link, a pipe, a device or a
 * directory. Work files and the lock file replace a link found at their name, reading accepts
 * regular files only, and a finished output file is written under a temporary name and then put in
 * place of the old one. The order for that is create_file_beside, write, sync_file, close,
 * replace_with.
 */
#include "platform/safe_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/dos_files.h"
#include "support/temp_dir.h"

namespace {

void write_and_close(std::FILE* file, const char* text) {
    // A failed assertion leaves only this helper, before the null file is used; the calling test
    // goes on.
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
}

TEST(PlatformSafeFiles, WorkFilesAreNeverWrittenThroughALink) {
    TempDirectory directory;
    write_file("VICTIM.TXT", "mine");
    std::filesystem::create_symlink("VICTIM.TXT", "TR1.$WF");
    // Opening a pipe for writing waits for a reader, and there is none here, so the test would
    // hang if the pipe were opened instead of replaced.
    ASSERT_EQ(mkfifo("SG1.$WF", 0644), 0);
    write_and_close(create_private_file("TR1.$WF", false), "work");
    write_and_close(create_private_file("SG1.$WF", true), "work");
    EXPECT_EQ(read_file("VICTIM.TXT"), "mine");
    EXPECT_FALSE(std::filesystem::is_symlink("TR1.$WF"));
    EXPECT_EQ(read_file("TR1.$WF"), "work");
    EXPECT_EQ(read_file("SG1.$WF"), "work");
    // A link planted after the file was made is not followed when it is opened again.
    std::filesystem::remove("TR1.$WF");
    std::filesystem::create_symlink("VICTIM.TXT", "TR1.$WF");
    errno = 0;
    EXPECT_EQ(open_private_file("TR1.$WF", true), nullptr);
    // ELOOP is the error Linux gives when a link is met by an open that must not follow one.
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(read_file("VICTIM.TXT"), "mine");
    // A directory at a work file's name stays.
    std::filesystem::create_directory("TMP.$WF");
    EXPECT_EQ(create_private_file("TMP.$WF", false), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory("TMP.$WF"));
}

TEST(PlatformSafeFiles, OnlyRegularFilesAreOpenedForReading) {
    TempDirectory directory;
    write_file("PLAIN.HP", "IN;");
    ASSERT_EQ(mkfifo("FIFO.HP", 0644), 0);
    std::filesystem::create_directory("DIR.HP");
    // What counts is the file a link leads to: this one ends at a device and is refused, while
    // LINK.HP ends at a regular file and is accepted.
    std::filesystem::create_symlink("/dev/zero", "DEVICE.HP");
    std::filesystem::create_symlink("PLAIN.HP", "LINK.HP");
    for (const char* refused : {"FIFO.HP", "DIR.HP", "DEVICE.HP"}) {
        for (bool update : {false, true}) {
            errno = 0;
            EXPECT_EQ(open_regular_file(refused, update), nullptr) << refused;
            EXPECT_EQ(errno, error_not_regular_file) << refused;
        }
    }
    EXPECT_STREQ(system_error_text(error_not_regular_file), "Not a regular file");
    for (const char* name : {"PLAIN.HP", "LINK.HP"}) {
        std::FILE* file = open_regular_file(name, false);
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(std::fgetc(file), 'I');
        std::fclose(file);
    }
    errno = 0;
    EXPECT_EQ(open_regular_file("NONE.HP", false), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST(PlatformSafeFiles, AFileBesideTakesThePlaceOfTheOldOneWhole) {
    TempDirectory directory;
    std::filesystem::create_directory("sub");
    write_file("sub/OUT.HPN", "old");
    // An unusual mode, so the check further down shows that the new file took it over from the old
    // one.
    chmod("sub/OUT.HPN", 0640);
    std::string temporary;
    std::FILE* file = create_file_beside("sub/OUT.HPN", temporary);
    ASSERT_NE(file, nullptr);
    // The temporary file lies in the target's own directory, which keeps the later rename within
    // one file system.
    EXPECT_EQ(temporary.rfind("sub/.DRAVINOX-", 0), 0u) << temporary;
    std::fputs("new", file);
    EXPECT_EQ(sync_file(file), 0);
    std::fclose(file);
    EXPECT_EQ(read_file("sub/OUT.HPN"), "old");
    struct stat info;
    ASSERT_EQ(stat(temporary.c_str(), &info), 0);
    // The mask drops the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    ASSERT_EQ(replace_with(temporary, "sub/OUT.HPN"), 0);
    EXPECT_EQ(read_file("sub/OUT.HPN"), "new");
    EXPECT_FALSE(file_exists(temporary));
    // Two at once get names of their own.
    std::string first;
    std::string second;
    std::FILE* a = create_file_beside("X", first);
    std::FILE* b = create_file_beside("X", second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(first, second);
    std::fclose(a);
    std::fclose(b);
}

int polls = 0;
bool first_seen = false;
// Returns nonzero to go on waiting. The calls return 1, 1 and 0, so the third ends the wait.
// first_seen stays true only if first_wait was set on the first call and on no later one.
int give_up_after_three(bool first_wait) {
    if (polls == 0) first_seen = first_wait;
    else if (first_wait) first_seen = false;
    return ++polls < 3;
}

TEST(PlatformSafeFiles, TheLockFileWaitsForItsHolderAndReplacesALink) {
    TempDirectory directory;
    write_file("VICTIM.TXT", "mine");
    std::filesystem::create_symlink("VICTIM.TXT", "DRAVINOX.REP");
    std::FILE* held = open_locked_file("DRAVINOX.REP", nullptr);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(read_file("VICTIM.TXT"), "mine");
    EXPECT_FALSE(std::filesystem::is_symlink("DRAVINOX.REP"));
    std::fputs("first run", held);
    // Without the flush the text would still be in the stream's buffer, and the check that a
    // waiting open leaves the contents alone would read an empty file.
    std::fflush(held);
    // Another opening waits while the lock is held, and stops when its poll says so.
    polls = 0;
    errno = 0;
    EXPECT_EQ(open_locked_file("DRAVINOX.REP", give_up_after_three), nullptr);
    // With errno still 0, the caller can tell a wait that was given up from a failure to open.
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(polls, 3);
    EXPECT_TRUE(first_seen);
    EXPECT_EQ(read_file("DRAVINOX.REP"), "first run");
    // Closing the file gives up the lock, so the next opening does not call its poll at all.
    std::fclose(held);
    // Free again: taken at once, its contents emptied.
    polls = 0;
    std::FILE* next = open_locked_file("DRAVINOX.REP", give_up_after_three);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(polls, 0);
    EXPECT_EQ(read_file("DRAVINOX.REP"), "");
    std::fclose(next);
}

}  // namespace
