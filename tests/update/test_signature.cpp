// The installer's signature check: the verifier's answer, run without a shell, bounded.
#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "loopback.h"
#include "platform/signature.h"

using loopback::fixture;

TEST(Signature, OnlyAValidSignatureUnderTheGivenAuthorityPasses) {
    struct Case {
        std::string file, ca;
        bool valid;
    } cases[] = {
        {"signed.exe", "ca.pem", true},
        {"unsigned.exe", "ca.pem", false},
        {"tampered.exe", "ca.pem", false},
        {"foreign.exe", "ca.pem", false},   // signed, but under an authority not trusted
        {"signed.exe", "other.pem", false},
        {"foreign.exe", "other.pem", true},
        // The signer's certificate names a CRL distribution point that cannot be
        // reached: the verdict is the one of a verifier that fetches nothing.
        {"crl-point.exe", "ca.pem", true},
        {"crl-point.exe", "other.pem", false},
        {"routes-that-do-not-exist", "ca.pem", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::signature_valid(fixture(c.file), fixture(c.ca)), c.valid)
            << c.file << " under " << c.ca;

    std::string page = loopback::temp_dir() + "/error page.exe";
    std::ofstream(page) << "<html><body>404 Not Found</body></html>";
    EXPECT_FALSE(platform::signature_valid(page, fixture("ca.pem")));
}

class FakeVerifier : public ::testing::Test {
protected:
    void SetUp() override {
        dir = loopback::temp_dir();
        saved = platform::signature_tool;
    }
    void TearDown() override { platform::signature_tool = saved; }

    // A stand-in verifier that records its arguments and descriptors, then runs `tail`.
    // Asked for its help ("verify --help"), it notes that in "probes" and writes `help`.
    void install(const std::string& tail, const std::string& help = "", const std::string& name = "verifier") {
        std::string tool = dir + "/" + name;
        std::ofstream(tool) << "#!/bin/sh\n"
                               "if [ \"$2\" = --help ]; then echo \"$0\" >> '" << dir << "/probes'; "
                               "printf '%s' '" << help << "'; exit 255; fi\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << dir << "/args'\n"
                               "ls /proc/$$/fd > '" << dir << "/fds'\n"
                               "read line && echo got-input >> '" << dir << "/args'\n"
                            << tail << "\n";
        chmod(tool.c_str(), 0755);
        platform::signature_tool = tool;
    }

    std::string dir, saved;
};

TEST_F(FakeVerifier, PassesOnlyOnExitStatusZero) {
    struct Case {
        std::string tail;
        bool valid;
    } cases[] = {{"exit 0", true}, {"exit 1", false}, {"exit 255", false}, {"kill -9 $$", false}};
    for (const auto& c : cases) {
        install(c.tail);
        EXPECT_EQ(platform::signature_valid("/x", "/ca"), c.valid) << c.tail;
    }
    platform::signature_tool = dir + "/no such verifier";
    EXPECT_FALSE(platform::signature_valid("/x", "/ca"));
}

TEST_F(FakeVerifier, NamesReachItAsPlainArgumentsWithNothingInherited) {
    install("echo noise; echo more >&2; exit 0");
    // A descriptor of ours that is not marked close-on-exec must still not reach it.
    int ours = open("/dev/null", O_RDONLY);
    ASSERT_GE(ours, 3);
    std::string path = dir + "/Quorvix v2.0 $(touch pwned); setup.exe";
    EXPECT_TRUE(platform::signature_valid(path, "/etc/ca file.pem"));
    close(ours);
    // Its input is empty, so "got-input" never appears.
    EXPECT_EQ(loopback::read_file(dir + "/args"),
              "verify\n-CAfile\n/etc/ca file.pem\n-in\n" + path + "\n");
    std::string fds = "\n" + loopback::read_file(dir + "/fds");
    EXPECT_EQ(fds.find("\n" + std::to_string(ours) + "\n"), std::string::npos) << fds;
    struct stat st;
    EXPECT_NE(stat((dir + "/pwned").c_str(), &st), 0);
}

TEST_F(FakeVerifier, TheOfflineOptionGoesOnlyToAReleaseWhoseHelpListsIt) {
    struct Case {
        std::string help, option;  // the option passed, empty for none
    } cases[] = {
        {"-ignore-cdp             = disable fetching CRL Distribution Points\n"
         "-ignore-crl             = disable fetching and verifying CRL Distribution Points\n"
         "            [ -ignore-cdp ]\n            [ -ignore-crl ]\n",
         "-ignore-crl"},
        {"-ignore-cdp             = disable CRL Distribution Points online verification\n"
         "            [ -ignore-cdp ]\n",
         "-ignore-cdp"},
        {"-ignore-timestamp       = disable verification of the Timestamp Server signature\n"
         "            [ -ignore_timestamp ]\n",
         ""},
        {"-ignore-crls-from-cache = not the option\n", ""},
        {"", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "verifier" + std::to_string(n++);
        install("exit 0", c.help, name);
        EXPECT_TRUE(platform::signature_valid("/x", "/ca")) << name;
        EXPECT_TRUE(platform::signature_valid("/y", "/ca")) << name;
        const std::string option = c.option.empty() ? "" : c.option + "\n";
        EXPECT_EQ(loopback::read_file(dir + "/args"), "verify\n" + option + "-CAfile\n/ca\n-in\n/y\n") << name;
    }
    // Each verifier was asked once, however often it checked a file.
    std::string probes = loopback::read_file(dir + "/probes");
    EXPECT_EQ(std::count(probes.begin(), probes.end(), '\n'), n) << probes;
}

TEST_F(FakeVerifier, AVerifierThatHangsIsKilledAndFails) {
    install("exec sleep 60");
    EXPECT_FALSE(platform::signature_valid("/x", "/ca", 300));
}
