#pragma once
// A main window on a test's own settings file, screen size and browser.

#include "browser/engine/WebKitBrowser.h"
#include "mainwindow/MainWindow.h"
#include "support/FakeBrowser.h"
#include "support/Frames.h"
#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace qmtest {

struct WindowOptions {
    Gdk::Rectangle screen{0, 0, 1280, 1024};
    std::vector<std::string> args;
    std::string documents = "/";
    bool real_engine = false;  // WebKit instead of the fake browser
};

class MainWindowTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<qm::MainWindow> window;

    std::string settings_path() const { return dir / "Quillmere.ini"; }

    qm::MainWindow& make(const WindowOptions& options = {}) {
        qm::Environment environment;
        environment.args = options.args;
        environment.settings_path = settings_path();
        environment.screen = options.screen;
        environment.documents_folder = [documents = options.documents] { return documents; };
        if (options.real_engine) {
            environment.make_browser = [] { return std::make_unique<qm::WebKitBrowser>(); };
        } else {
            environment.make_browser = [] { return std::make_unique<qm::FakeBrowser>(); };
        }
        window = std::make_unique<qm::MainWindow>(std::move(environment));
        return *window;
    }

    qm::FakeBrowser& browser() { return dynamic_cast<qm::FakeBrowser&>(*window->browser); }

    // The window as a person first sees it: shown, laid out and drawn once.
    qm::MainWindow& show(const WindowOptions& options = {}) {
        make(options).show();
        EXPECT_TRUE(qmtest::next_frame(*window)) << "the window was never drawn";
        return *window;
    }

    void next_frame() { EXPECT_TRUE(qmtest::next_frame(*window)) << "the window was not drawn"; }

    // Closes the window as the person does and waits until it is gone (its layout saved).
    void close_window(qm::MainWindow& closing) {
        closing.close();
        EXPECT_TRUE(run_until([&] { return !closing.get_visible(); })) << "the window stayed";
    }

    void TearDown() override {
        qm::set_application_error_handler({});
        window.reset();
        run_pending();  // what the window left queued runs before the next test's window
    }
};

}  // namespace qmtest
