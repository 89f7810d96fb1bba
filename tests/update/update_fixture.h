// Shared set-up of the update window tests: a clean result state, the loopback
// server's routes, recorded desktop calls, and no update window left behind.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include "loopback.h"
#include "platform/host.h"
#include "support/gui_harness.h"
#include "updator/updator.h"

class UpdateWindowTest : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }

    // A clean start, also between the cases of one test.
    void fresh() {
        // A check still running would store its result into the next case's state.
        if (started_)
            loopback::wait_until([] { return updator::there_is_an_update.load() != nullptr; });
        started_ = false;
        destroy_update_windows();
        delete updator::there_is_an_update.exchange(nullptr);
        loopback::Server::get().reset();
        testing_support::last_exit_status = -1;
        opened_urls.clear();
        opened_files.clear();
        open_result = true;
        platform::open_url_hook = [this](const std::string& url) {
            opened_urls.push_back(url);
            return open_result;
        };
        platform::open_file_hook = [this](const std::string& path) {
            opened_files.push_back(path);
            return open_result;
        };
    }

    void TearDown() override {
        fresh();
        platform::open_url_hook = [](const std::string&) { return true; };
        platform::open_file_hook = [](const std::string&) { return true; };
    }

    static std::vector<updator::Updator*> update_windows() {
        std::vector<updator::Updator*> found;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* u = dynamic_cast<updator::Updator*>(w); u && !u->IsBeingDeleted()) found.push_back(u);
        return found;
    }

    static void destroy_update_windows() {
        for (auto* u : update_windows()) u->Destroy();
        testing_support::settle(20);
    }

    // Starts the check as the main window does and returns the update window it made.
    updator::Updator* start_check(const updator::Source& source, int portable = 0,
                                  const std::string& running = "1.0") {
        started_ = true;
        updator::check_update("Quorvix", running, 4242, portable, source);
        auto windows = update_windows();
        EXPECT_EQ(windows.size(), 1u);
        return windows.empty() ? nullptr : windows.back();
    }

    static bool gone(const wxWeakRef<updator::Updator>& w) { return !w || w->IsBeingDeleted(); }

    bool open_result = true;
    std::vector<std::string> opened_urls, opened_files;

private:
    bool started_ = false;
};
