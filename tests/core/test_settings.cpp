/*
 * Tests where the indent setting lives and how it is read and written. A settings.dat in the
 * working folder, whether a file or a folder, takes precedence over the per-user file under
 * home/.config/Orvanel. Reads end in nullopt on any failure and still create the per-user folder,
 * while writes throw a message naming the file. A write always leaves exactly {"indent": N}, and
 * indent_from_text clamps integers to 0..10 and reads booleans as 1 and 0.
 */
#include "app/startup/settings.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// A working directory and a home folder of the test's own.
class SettingsFile : public ::testing::Test {
protected:
    // mkdtemp makes the folder and fills in the XXXXXX in place. The home name holds a space, so
    // every path built from it has one.
    void SetUp() override {
        char tmpl[] = "/tmp/quorvix-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        top = tmpl;
        work = top / "work";
        home = top / "home dir";
        fs::create_directories(work);
        fs::create_directories(home);
    }
    // Owner permissions come back first, since a test may leave files read-only. The error_code
    // overloads keep teardown from throwing.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(top, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(top, ec);
    }

    // The temporary stream creates or truncates the file and is closed at the end of the
    // statement, before any read.
    static void put(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Returns the raw bytes of the file, or an empty string when it cannot be opened.
    static std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path user_folder() const { return home / ".config" / "Orvanel"; }
    fs::path user_file() const { return user_folder() / "Quorvix Settings.dat"; }

    fs::path top, work, home;
};

TEST_F(SettingsFile, LocalNameWinsAsFileOrFolder) {
    put(work / "settings.dat", "{\"indent\": 4}");
    EXPECT_EQ(settings::settings_path(work, home), (work / "settings.dat").string());
    EXPECT_EQ(settings::load_indent(work, home), 4);
    settings::save_indent(work, home, 6);
    EXPECT_EQ(get(work / "settings.dat"), "{\"indent\": 6}");
    EXPECT_FALSE(fs::exists(home / ".config")) << "the per-user folder is not made while a local file exists";

    // A folder of that name is used too: reading leaves the default, writing fails
    // and says which file it could not write.
    fs::remove(work / "settings.dat");
    // A folder under the local name still counts as the local settings, so the per-user file is
    // not tried.
    fs::create_directory(work / "settings.dat");
    EXPECT_EQ(settings::load_indent(work, home), std::nullopt);
    try {
        settings::save_indent(work, home, 3);
        ADD_FAILURE() << "writing into a folder succeeded";
    } catch (const std::exception& e) {
        // The message must contain the file name.
        EXPECT_NE(std::string(e.what()).find("settings.dat"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(home / ".config"));
}

TEST_F(SettingsFile, PerUserFileAndItsFolder) {
    // No file anywhere: the read gives nothing, but the folder exists afterwards.
    EXPECT_EQ(settings::load_indent(work, home), std::nullopt);
    // The read alone creates the per-user folder, even though no file is found.
    EXPECT_TRUE(fs::is_directory(user_folder()));
    EXPECT_FALSE(fs::exists(user_file()));

    settings::save_indent(work, home, 2);
    EXPECT_EQ(get(user_file()), "{\"indent\": 2}");
    // {"indent": 2} is 13 bytes and {"indent": 10} is 14, so no newline or padding is written
    // after it.
    EXPECT_EQ(fs::file_size(user_file()), 13u);
    settings::save_indent(work, home, 10);
    EXPECT_EQ(get(user_file()), "{\"indent\": 10}");
    EXPECT_EQ(fs::file_size(user_file()), 14u);
    EXPECT_EQ(settings::load_indent(work, home), 10);

    // A folder removed while the program runs is made again by the next write.
    fs::remove_all(home / ".config");
    settings::save_indent(work, home, 0);
    EXPECT_EQ(get(user_file()), "{\"indent\": 0}");
}

TEST_F(SettingsFile, FailuresWhileReadingAreSilent) {
    // The per-user folder cannot be made: a file stands where a folder must go.
    put(home / ".config", "");
    EXPECT_EQ(settings::load_indent(work, home), std::nullopt);
    EXPECT_THROW(settings::save_indent(work, home, 1), std::exception);
    // With an empty home, reading still gives nothing quietly, but asking for the path throws.
    EXPECT_EQ(settings::load_indent(work, ""), std::nullopt);
    EXPECT_THROW(settings::settings_path(work, ""), std::exception);
}

TEST_F(SettingsFile, ReadOnlyFileRefusesTheWrite) {
    // The superuser can write a read-only file, so the test cannot run as root.
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
    put(work / "settings.dat", "{\"indent\": 4}");
    fs::permissions(work / "settings.dat", fs::perms::owner_read);
    EXPECT_THROW(settings::save_indent(work, home, 5), std::exception);
    // The refused write leaves the old bytes in place.
    EXPECT_EQ(get(work / "settings.dat"), "{\"indent\": 4}");
}

TEST_F(SettingsFile, OtherMembersAreDroppedAtTheNextWrite) {
    // The other member is read past and then lost, since a write keeps only indent.
    put(work / "settings.dat", "{\"theme\": \"dark\", \"indent\": 7}");
    EXPECT_EQ(settings::load_indent(work, home), 7);
    settings::save_indent(work, home, 7);
    EXPECT_EQ(get(work / "settings.dat"), "{\"indent\": 7}");
}

TEST(SettingsText, WhatIndentATextHolds) {
    // Booleans count as 1 and 0, a repeated name takes its last value, integers of any length are
    // clamped, and 7.0 is not an integer.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"{\"indent\": 7}", 7},
        {"{\"indent\":0}", 0},
        {" {\"a\": [1], \"indent\": 10}\n", 10},
        {"{\"indent\": true}", 1},
        {"{\"indent\": false}", 0},
        {"{\"indent\": 1, \"indent\": 3}", 3},
        // Out of range: brought to the nearest end of 0..10.
        {"{\"indent\": 11}", 10},
        {"{\"indent\": -1}", 0},
        {"{\"indent\": 1000000000000000000000000000000}", 10},
        {"{\"indent\": -1000000000000000000000000000000}", 0},
        // Not an integer member of a top-level object: nothing.
        {"{\"indent\": 7.0}", std::nullopt},
        {"{\"indent\": \"7\"}", std::nullopt},
        {"{\"indent\": null}", std::nullopt},
        {"{\"indent\": [7]}", std::nullopt},
        {"{\"Indent\": 7}", std::nullopt},
        {"{\"x\": {\"indent\": 7}}", std::nullopt},
        {"[7]", std::nullopt},
        {"7", std::nullopt},
        {"", std::nullopt},
        {"{\"indent\": 7", std::nullopt},
        {"{\"indent\": 7}x", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(settings::indent_from_text(text), expected) << text;
    }
}

}  // namespace
