// Pipes, folders and devices where the editor expects a document or its settings:
// none of them is read or written, and nothing waits on them.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

#include "app/startfile.h"
#include "dialog_expect.h"
#include "file_expect.h"
#include "window_fixture.h"

namespace fs = std::filesystem;

namespace {

// Ends the run with a message instead of letting a blocked read or write hang it.
class Watchdog {
public:
    explicit Watchdog(std::string what) : what_(std::move(what)), thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!wake_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) {
            std::fprintf(stderr, "blocked: %s\n", what_.c_str());
            std::_Exit(3);
        }
    }
    std::string what_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

class FileTypes : public WindowTest {
protected:
    // The settings write goes to the local settings file in the working directory,
    // never to the per-user one.
    void SetUp() override {
        char tmpl[] = "/tmp/quorvix-types-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directory(dir / "work");
        old_cwd = fs::current_path();
        fs::current_path(dir / "work");
    }
    void TearDown() override {
        WindowTest::TearDown();
        fs::current_path(old_cwd);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A device of the test's own where the superuser runs the tests, so that a fault
    // could never replace the system's; the system's device otherwise, which an
    // ordinary user cannot replace.
    std::string device(const char* name, unsigned minor) {
        std::string own = (dir / name).string();
        if (geteuid() == 0 && ::mknod(own.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) return own;
        return std::string("/dev/") + name;
    }
    static std::string kind(const std::string& p) {
        struct stat st;
        if (::stat(p.c_str(), &st) != 0) return "missing";
        if (S_ISFIFO(st.st_mode)) return "pipe";
        if (S_ISDIR(st.st_mode)) return fs::is_empty(p) ? "empty folder" : "folder with files";
        if (S_ISCHR(st.st_mode)) return "character device";
        return "other";
    }
    std::size_t entries() { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }

    fs::path dir, old_cwd;
};

}  // namespace

TEST_F(FileTypes, NoneIsReadOrWrittenAndNothingWaits) {
    const std::string pipe = (dir / "pipe.json").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    const std::string folder = (dir / "folder.json").string();
    fs::create_directory(folder);
    struct Case {
        const char* what;
        std::string read;   // given to the start, Open and the settings read
        std::string write;  // given to Save and the settings write
        std::string kind;
    };
    const Case cases[] = {
        {"a pipe without a writer", pipe, pipe, "pipe"},
        {"a folder", folder, folder, "empty folder"},
        {"the null device", "/dev/null", device("null", 3), "character device"},
        {"an endless device", "/dev/zero", device("zero", 5), "character device"},
    };
    const std::size_t before = entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Watchdog watchdog(c.what);

        // --file: the message, and the --raw text stays the start text.
        StartText start;
        start.bytes = "[7]";
        wxTEST_DIALOG(read_start_file(c.read, start), dialog_expect::ExpectInfo("Error while opening file."));
        EXPECT_EQ(start.bytes, "[7]");
        EXPECT_FALSE(start.from_file);
        open(start.bytes, start.from_file, wxString::FromUTF8(c.read));
        EXPECT_EQ(win->path, wxString::FromUTF8(c.read));
        EXPECT_EQ(qv::write_compact(win->json), "[7]");

        // Open: nothing changes.
        wxTreeItemId item = top().at(0);
        wxTEST_DIALOG(EXPECT_ANY_THROW(win->openfile(nullptr)), ExpectFileDialog(wxString::FromUTF8(c.read)));
        EXPECT_EQ(qv::write_compact(win->json), "[7]");
        EXPECT_EQ(top().at(0), item);

        // Save: the reason instead of "File Saved!", a line on standard error, and
        // nothing put in the file's place.
        win->path = wxString::FromUTF8(c.write);
        testing::internal::CaptureStderr();
        wxTEST_DIALOG(run_guarded([&] { win->savefile(nullptr); }),
                      dialog_expect::ExpectInfo("Error while saving file.\nNot a regular file"));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(": Not a regular file"), std::string::npos) << err;
        EXPECT_EQ(kind(c.write), c.kind);

        // The settings write, to a local settings file of that kind.
        fs::create_symlink(c.write, "settings.dat");
        EXPECT_ANY_THROW(win->save_settings(nullptr));
        EXPECT_EQ(kind(c.write), c.kind);
        fs::remove("settings.dat");

        EXPECT_EQ(entries(), before) << "a file was made beside them";
        win->Destroy();
        testing_support::settle(20);
    }
}
