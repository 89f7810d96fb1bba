/*
 * Tests for the indentation option screen, each run in a temporary working directory with a
 * temporary HOME. The fixture switches the working directory and HOME before any test opens the
 * window, and restores both, along with `wxg::indent`, afterwards. The tests check four things.
 * The spin control starts on `wxg::indent` without writing anything. Each simulated Up key
 * rewrites the settings file with only the indent. A settings path that is a folder makes the
 * write fail without losing the value. Once that folder is gone, the next change lands in the
 * per-user file under HOME.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "app/startup/wxg.h"
#include "window_fixture.h"

namespace fs = std::filesystem;
using testing_support::find_by_name;
using testing_support::settle;

namespace {

// A main window started in a working directory and a home folder of the test's own.
class OptionsScreen : public WindowTest {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/quorvix-options-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        top_dir = tmpl;
        fs::create_directories(top_dir / "work");
        fs::create_directories(top_dir / "home");
        old_cwd = fs::current_path();
        fs::current_path(top_dir / "work");
        const char* home = std::getenv("HOME");
        had_home = home != nullptr;
        if (home) old_home = home;
        setenv("HOME", (top_dir / "home").c_str(), 1);
        // The first test sets `wxg::indent` to 5, so the value is kept here for TearDown to put
        // back.
        old_indent = wxg::indent;
    }
    void TearDown() override {
        // The base teardown runs first, while the working directory and HOME still point into the
        // test folder that is removed below.
        WindowTest::TearDown();
        wxg::indent = old_indent;
        // HOME is unset again if it was unset before, rather than left set to an empty value.
        if (had_home) setenv("HOME", old_home.c_str(), 1); else unsetenv("HOME");
        fs::current_path(old_cwd);
        std::error_code ec;
        // The `error_code` overload keeps a failed removal from throwing out of teardown.
        fs::remove_all(top_dir, ec);
    }

    static void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    static std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // If the file does not exist, the stream fails and the range is empty, so this returns an
        // empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path local() const { return top_dir / "work" / "settings.dat"; }
    fs::path user_file() const { return top_dir / "home" / ".config" / "Orvanel" / "Quorvix Settings.dat"; }

    // Alt+3, then the Up key in the spin control, as a user changes the setting.
    void step_up() {
        win->options(nullptr);
        wxUIActionSimulator sim;
        // Without a window manager the keyboard follows the pointer.
        sim.MouseMove(win->indent->GetScreenRect().GetPosition() + wxPoint(3, 3));
        settle(50);
        win->indent->SetFocus();
        settle(50);
        // An `ASSERT` in a `void` helper returns only from `step_up`, so the caller's next checks
        // still run and report the missing step.
        ASSERT_EQ(wxWindow::FindFocus(), win->indent);
        sim.Char(WXK_UP);
        settle(100);
    }

    fs::path top_dir, old_cwd;
    std::string old_home;
    bool had_home = false;
    int old_indent = 2;
};

TEST_F(OptionsScreen, StartValueWritesNothingAndAChangeRewritesTheFile) {
    // The extra `theme` key shows that a change rewrites the file: afterwards it holds only
    // `indent`.
    put(local(), "{\"indent\": 5, \"theme\": \"dark\"}");
    wxg::indent = 5;
    open();

    auto* spin = dynamic_cast<wxSpinCtrl*>(find_by_name("indentation"));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin, win->indent);
    EXPECT_EQ(spin->GetValue(), 5);
    EXPECT_EQ(spin->GetMin(), 0);
    EXPECT_EQ(spin->GetMax(), 10);
    EXPECT_EQ(spin->GetParent(), win->optionspanel);
    bool labelled = false;
    for (wxWindow* child : win->optionspanel->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child)) labelled |= label->GetLabel() == "Indentation,.";
    }
    EXPECT_TRUE(labelled);
    EXPECT_EQ(get(local()), "{\"indent\": 5, \"theme\": \"dark\"}") << "setting the start value wrote the file";

    step_up();
    EXPECT_EQ(spin->GetValue(), 6);
    EXPECT_EQ(get(local()), "{\"indent\": 6}");
    EXPECT_FALSE(fs::exists(top_dir / "home" / ".config")) << "a local file keeps the per-user folder away";
    // The spin control's change goes to the file and leaves the global start value alone.
    EXPECT_EQ(wxg::indent, 5) << "a change touches the file only";

    // Every change rewrites the whole file, up to the two-digit value.
    for (int i = 0; i < 6; ++i) step_up();
    // Six more steps from 6 would give 12, but the control's maximum is 10, so the value and the
    // file stop at 10.
    EXPECT_EQ(spin->GetValue(), 10);
    EXPECT_EQ(get(local()), "{\"indent\": 10}");
}

TEST_F(OptionsScreen, AFailedWriteKeepsTheValueAndTheNextChangeTriesAgain) {
    // A folder standing where the local settings file would be makes the write fail.
    fs::create_directory(local());
    open();
    // No settings file was read, so the control starts on whatever `wxg::indent` already holds.
    EXPECT_EQ(win->indent->GetValue(), wxg::indent);

    testing::internal::CaptureStderr();
    step_up();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("settings.dat"), std::string::npos) << err;
    EXPECT_EQ(win->indent->GetValue(), wxg::indent + 1);

    // With the folder gone the next change goes to the per-user file.
    fs::remove(local());
    step_up();
    // The value is two above the start: one step from the failed write and one from this step.
    EXPECT_EQ(get(user_file()), "{\"indent\": " + std::to_string(wxg::indent + 2) + "}");
}

}  // namespace
