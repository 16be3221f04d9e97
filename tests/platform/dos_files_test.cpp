/*
 * Checks how DOS file names are carried over to a case-sensitive disk: lookup in any case,
 * creation, removal, renaming, wildcard listings, device names, error texts and length limits.
 * Names inside the program are in code page 866 and may use backslashes; names on the disk are
 * UTF-8 with slashes. Tests that touch files work in a TempDirectory with relative names. A
 * listing starts with dos_find_first and goes on with dos_find_next on the same DosFindState until
 * it returns false.
 */
#include "platform/dos_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

TEST(PlatformDosFiles, LookupIgnoresCaseAndKeepsCreatedNames) {
    TempDirectory directory;
    std::filesystem::create_directory("Sub");
    write_file("draw.hp", "x");
    write_file("Sub/file.txt", "abc");
    EXPECT_EQ(host_path("DRAW.HP"), "draw.hp");
    EXPECT_TRUE(dos_file_exists("Draw.Hp"));
    EXPECT_EQ(host_path("SUB\\FILE.TXT"), "Sub/file.txt");
    EXPECT_EQ(host_path("sub/File.TXT"), "Sub/file.txt");
    EXPECT_EQ(dos_file_length("SUB\\FILE.TXT"), 3);
    // A new file keeps its name as built, in the directory as it exists.
    EXPECT_EQ(host_path_for_create("SUB\\NEW.TXT"), "Sub/NEW.TXT");
    // Even with draw.hp on the disk, the last part is kept as given; only the directory part is
    // matched to what exists.
    EXPECT_EQ(host_path_for_create("DRAW.HP"), "DRAW.HP");
    // Nothing found: the name as built.
    EXPECT_EQ(host_path("NOPE\\X.Y"), "NOPE/X.Y");
    EXPECT_FALSE(dos_file_exists("NOPE.HP"));
    EXPECT_EQ(dos_file_length("NOPE.HP"), -1);
    // A directory is not a file.
    EXPECT_FALSE(dos_file_exists("SUB"));
}

TEST(PlatformDosFiles, ExactMatchWinsOverOtherSpellings) {
    TempDirectory directory;
    write_file("Draw.hp", "1");
    write_file("DRAW.HP", "2");
    write_file("draw.hp", "3");
    EXPECT_EQ(host_path("Draw.hp"), "Draw.hp");
    EXPECT_EQ(host_path("draw.hp"), "draw.hp");
    // No exact match: the bytewise first spelling, every time.
    EXPECT_EQ(host_path("dRAW.HP"), "DRAW.HP");
}

TEST(PlatformDosFiles, CyrillicNamesAreCodePage866InsideAndUtf8OnDisk) {
    TempDirectory directory;
    write_file("чертёж.hp", "x");
    // "ЧЕРТЁЖ.HP" in code page 866, as the program builds it in upper case.
    const char* built = "\x97\x85\x90\x92\xF0\x86.HP";
    EXPECT_EQ(host_path(built), "чертёж.hp");
    EXPECT_EQ(host_path_for_create(built), "ЧЕРТЁЖ.HP");
    DosFindState search;
    std::string found;
    ASSERT_TRUE(dos_find_first("*.HP", search, found));
    // The name comes back in code page 866 but in the small letters it has on the disk; the
    // capital pattern only selects it.
    EXPECT_EQ(found, "\xE7\xA5\xE0\xE2\xF1\xA6.hp");
}

TEST(PlatformDosFiles, RemoveAndRenameFindTheFile) {
    TempDirectory directory;
    write_file("old.txt", "x");
    // The old name is found in any case, while the new one is written exactly as given.
    EXPECT_EQ(dos_rename("OLD.TXT", "NEW.TXT"), 0);
    EXPECT_TRUE(file_exists("NEW.TXT"));
    EXPECT_EQ(dos_remove("new.txt"), 0);
    EXPECT_FALSE(file_exists("NEW.TXT"));
    EXPECT_EQ(dos_remove("NEW.TXT"), ENOENT);
}

TEST(PlatformDosFiles, WildcardMatchesAsDosDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.$WF", "TR3.$WF", true},    {"*.$WF", "tr3.$wf", true},
        {"*.$WF", "TR3.WF", false},    {"*.$WF", "$CFGPEN.WF", false},
        {"OUT.P??", "OUT.P01", true},  {"OUT.P??", "OUT.PEN", true},
        {"OUT.P??", "OUT.P1", true},   {"OUT.P??", "OUT.P", true},
        {"OUT.P??", "OUT.P123", false}, {"OUT.P??", "OUT", false},
        {"OUT.P??", "OUTX.P01", false}, {"A?C", "AC", false},
        {"A??", "A", true},            {"TR*.$WF", "TR12.$WF", true},
        {"A*B.TXT", "AXX.TXT", true},  // DOS ignores what follows "*"
        {"*", "NAME", true},           {"*", "NAME.TXT", false},
        {"*.*", "NAME", true},         {"*.*", "NAME.TXT", true},
        {"NAME", "name", true},        {"NAME.", "NAME", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(PlatformDosFiles, FindReturnsRegularFilesSortedByName) {
    TempDirectory directory;
    for (const char* name : {"TR2.$WF", "SG1.$WF", "TR10.$WF", "keep.txt", ".hidden.$WF"})
        write_file(name, "x");
    // The directory's name fits the pattern, so its absence from the result shows that only
    // regular files are listed.
    std::filesystem::create_directory("DIR.$WF");
    DosFindState search;
    std::string found;
    std::vector<std::string> names;
    for (bool more = dos_find_first("*.$WF", search, found); more; more = dos_find_next(search, found))
        names.push_back(found);
    // The order is by characters, not by number: "TR10" comes before "TR2" because "1" sorts
    // before "2".
    EXPECT_EQ(names, (std::vector<std::string>{"SG1.$WF", "TR10.$WF", "TR2.$WF"}));
    EXPECT_FALSE(dos_find_first("*.XYZ", search, found));
}

TEST(PlatformDosFiles, FindLooksInTheNamedDirectory) {
    TempDirectory directory;
    std::filesystem::create_directory("Data");
    write_file("Data/draw.p01", "x");
    write_file("Data/draw.p02", "x");
    write_file("draw.p03", "x");
    DosFindState search;
    std::string found;
    ASSERT_TRUE(dos_find_first("DATA\\DRAW.P??", search, found));
    // The name is returned without its directory, so a caller that wants to open the file has to
    // put the directory back in front.
    EXPECT_EQ(found, "draw.p01");
    ASSERT_TRUE(dos_find_next(search, found));
    EXPECT_EQ(found, "draw.p02");
    EXPECT_FALSE(dos_find_next(search, found));
    // The offset where the file name begins: "DATA\" takes five characters, and a drive such as
    // "C:" takes two.
    EXPECT_EQ(dos_name_offset("DATA\\DRAW.P??"), 5u);
    EXPECT_EQ(dos_name_offset("C:DRAW.HP"), 2u);
    EXPECT_EQ(dos_name_offset("DRAW.HP"), 0u);
}

TEST(PlatformDosFiles, DeviceNamesAndTheirOverrides) {
    // A value left in the environment would hide the default path checked next.
    unsetenv("DRAVINOX_COM1");
    EXPECT_EQ(dos_device_path("COM1"), "/dev/ttyS0");
    EXPECT_EQ(dos_device_path("com2"), "/dev/ttyS1");
    // DOS counts ports from 1 and Linux from 0, so LPT2 is lp1; a colon at the end is accepted.
    EXPECT_EQ(dos_device_path("LPT2:"), "/dev/lp1");
    EXPECT_EQ(dos_device_path("PRN"), "/dev/lp0");
    // With an extension the name is an ordinary file's, and the empty result says that it is no
    // device.
    EXPECT_EQ(dos_device_path("COM1.TXT"), "");
    EXPECT_EQ(dos_device_path("OUT.P00"), "");
    setenv("DRAVINOX_COM1", "/dev/ttyUSB0", 1);
    EXPECT_EQ(dos_device_path("COM1"), "/dev/ttyUSB0");
    EXPECT_EQ(host_path("COM1"), "/dev/ttyUSB0");
    unsetenv("DRAVINOX_COM1");
}

TEST(PlatformDosFiles, SystemErrorTextsAreTheDosTexts) {
    EXPECT_STREQ(system_error_text(ENOENT), "No such file or directory");
    EXPECT_STREQ(system_error_text(ENOTDIR), "Path not found");
    EXPECT_STREQ(system_error_text(EMFILE), "Too many open files");
    EXPECT_STREQ(system_error_text(EACCES), "Permission denied");
    EXPECT_STREQ(system_error_text(EBADF), "Bad file number");
    EXPECT_STREQ(system_error_text(ENOMEM), "Not enough memory");
    EXPECT_STREQ(system_error_text(ENODEV), "No such device");
    EXPECT_STREQ(system_error_text(EINVAL), "Invalid argument");
    EXPECT_STREQ(system_error_text(ENOSPC), "No space left on device");
    EXPECT_STREQ(system_error_text(99999), "Unknown error");
}

TEST(PlatformDosFiles, RemovingAFileNamedLikeADeviceNeverTouchesTheDevice) {
    TempDirectory directory;
    write_file("device-stand-in", "keep");
    std::string stand_in = (directory.path() / "device-stand-in").string();
    setenv("DRAVINOX_PRN", stand_in.c_str(), 1);
    write_file("PRN", "a file of that name");
    EXPECT_EQ(dos_remove("PRN"), 0);
    EXPECT_FALSE(file_exists("PRN"));
    EXPECT_EQ(read_file(stand_in), "keep");
    write_file("LPT3", "x");
    setenv("DRAVINOX_LPT3", stand_in.c_str(), 1);
    EXPECT_EQ(dos_rename("LPT3", "PLAIN.TXT"), 0);
    EXPECT_TRUE(file_exists("PLAIN.TXT"));
    EXPECT_EQ(read_file(stand_in), "keep");
    unsetenv("DRAVINOX_PRN");
    unsetenv("DRAVINOX_LPT3");
}

// Names beginning with "." are found by their exact name, or by a pattern that begins with
// the "." itself; a wildcard never lists them. Names that code page 866 cannot hold are never
// listed nor found: they would come back with "?" in their place.
TEST(PlatformDosFiles, ListingsPassOverHiddenNamesAndNamesCodePage866CannotHold) {
    TempDirectory directory;
    for (const char* name : {".keep.hpn", "b.hpn", "café.hpn", "日本.hpn", ".KEEP.P01", "\xE2\x98\xBA.hpn"})
        write_file(name, "x");
    struct Case {
        const char* pattern;
        std::vector<std::string> found;
    };
    // "*" finds nothing here because the names without a leading dot all have an extension.
    // "CAF?.HPN" would match "café.hpn" if its last letter were turned into "?" before comparing.
    const Case cases[] = {
        {"*.HPN", {"b.hpn"}},
        {"?.HPN", {"b.hpn"}},
        {"*", {}},
        {".KEEP.HPN", {".keep.hpn"}},
        {".KEEP.P??", {".KEEP.P01"}},
        {"CAF?.HPN", {}},
        {"CAFE.HPN", {}},
    };
    for (const Case& c : cases) {
        DosFindState search;
        std::string found;
        std::vector<std::string> names;
        for (bool more = dos_find_first(c.pattern, search, found); more; more = dos_find_next(search, found))
            names.push_back(found);
        EXPECT_EQ(names, c.found) << c.pattern;
    }
    EXPECT_TRUE(dos_file_exists(".KEEP.HPN"));
    EXPECT_FALSE(dos_file_exists("CAF?.HPN"));
}

TEST(PlatformDosFiles, NamesKeepWithinLinuxLimits) {
    struct Case {
        std::string name;
        bool fits;
    };
    // Each part may take 255 bytes on the disk and the whole path 4095, so two parts of 255 joined
    // by a backslash still fit. The length that counts is the UTF-8 one: 127 Cyrillic letters make
    // 254 bytes and fit, 128 make 256 and do not.
    const Case cases[] = {
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"dir/" + std::string(255, 'a'), true},
        {std::string(256, 'd') + "/a", false},
        {std::string(255, 'd') + "\\" + std::string(255, 'e'), true},
        // Cyrillic letters take two bytes each on the disk.
        {std::string(127, '\xE7'), true},
        {std::string(128, '\xE7'), false},
        {std::string(4095, '/'), true},
        {std::string(4096, '/'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_name_fits(c.name.c_str()), c.fits) << c.name.size();
}

TEST(PlatformDosFiles, RemovingNeverTakesADirectory) {
    TempDirectory directory;
    std::filesystem::create_directory("EMPTY.$WF");
    // The C library's remove also deletes an empty directory, so a plain call to it would fail
    // this test.
    EXPECT_NE(dos_remove("EMPTY.$WF"), 0);
    EXPECT_TRUE(std::filesystem::is_directory("EMPTY.$WF"));
}
