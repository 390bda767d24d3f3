// A virtual X server of the test's own: started with -displayfd (the server picks a free
// display, so tests may run in parallel), DISPLAY pointed at it, stopped by its process id.
// Without Xvfb the test is skipped, unless CI is set: then it fails. Includes Xlib: include
// it after the project's own headers.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <X11/Xlib.h>

extern char** environ;

namespace korve_test {

class xvfb_server {
  public:
    // `font_path` non-empty starts the server with that font path (-fp).
    explicit xvfb_server(const std::string& font_path = "") {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd",   fd,          "-screen",
                                         "0",    "1280x1024x24", "-nolisten", "tcp"};
        if (!font_path.empty()) {
            args.emplace_back("-fp");
            args.push_back(font_path);
        }
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            pid_ = -1;
            close(fds[0]);
            return;
        }
        found_ = true;
        // The server writes its display number and a line feed once it accepts connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char ch = 0;
        while (poll(&p, 1, 20000) > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n')
            number += ch;
        close(fds[0]);
        if (ch != '\n' || number.empty()) return;
        display_ = ":" + number;
        const char* old = std::getenv("DISPLAY");
        had_display_ = old != nullptr;
        if (had_display_) old_display_ = old;
        setenv("DISPLAY", display_.c_str(), 1);
        // The server starts afresh, which takes half a second, whenever its last client
        // leaves: the fixture stays connected so that runs may come and go.
        keeper_ = XOpenDisplay(nullptr);
    }
    ~xvfb_server() {
        if (keeper_ != nullptr) XCloseDisplay(keeper_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (had_display_)
            setenv("DISPLAY", old_display_.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    xvfb_server(const xvfb_server&) = delete;
    xvfb_server& operator=(const xvfb_server&) = delete;

    bool found() const { return found_; }          // the program could be started
    bool ok() const { return keeper_ != nullptr; } // it accepts connections
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    Display* keeper_ = nullptr;
    bool found_ = false;
    std::string display_;
    bool had_display_ = false;
    std::string old_display_;
};

} // namespace korve_test

// Starts the test's server `name` (font path `...`), skipping the test when Xvfb is missing
// outside CI.
#define KORVE_XVFB(name, ...)                                                                      \
    korve_test::xvfb_server name{__VA_ARGS__};                                                     \
    if (!name.found()) {                                                                           \
        if (std::getenv("CI") != nullptr) FAIL() << "Xvfb is missing";                             \
        GTEST_SKIP() << "Xvfb is missing";                                                         \
    }                                                                                              \
    ASSERT_TRUE(name.ok()) << "Xvfb did not start"
