/*
 * Fills a TEnvironment from the test's options and builds the main form on it. Make() only builds
 * the form, while Show() also shows it and turns the main loop; one of them must come before
 * Browser(), which reads the form they leave in the fixture.
 */
#pragma once
// A main window on a test's own settings file, screen size and browser.

#include "mainwindow/Main.h"
#include "platform/FakeBrowser.h"
#include "platform/WebKitBrowser.h"
#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace qmtest {

struct FormOptions {
    Gdk::Rectangle screen{0, 0, 1280, 1024};
    std::vector<std::string> args;
    std::string documents = "/";
    bool realEngine = false;  // WebKit instead of the fake browser
};

class MainFormTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<qm::TMainForm> form;

    std::string SettingsPath() const { return dir / "Quillmere.ini"; }

    qm::TMainForm& Make(const FormOptions& options = {}) {
        qm::TEnvironment environment;
        environment.args = options.args;
        environment.settingsPath = SettingsPath();
        environment.screen = options.screen;
        // Copies the string, since `options` may be a temporary that ends with the call.
        environment.documentsFolder = [documents = options.documents] { return documents; };
        if (options.realEngine) {
            environment.makeBrowser = [] { return std::make_unique<qm::WebKitBrowser>(); };
        } else {
            environment.makeBrowser = [] { return std::make_unique<qm::FakeBrowser>(); };
        }
        form = std::make_unique<qm::TMainForm>(std::move(environment));
        return *form;
    }

    // Throws std::bad_cast for a form made with realEngine.
    qm::FakeBrowser& Browser() { return dynamic_cast<qm::FakeBrowser&>(*form->WebBrowser); }

    qm::TMainForm& Show(const FormOptions& options = {}) {
        Make(options).show();
        Drain(std::chrono::milliseconds(150));
        return *form;
    }

    void TearDown() override {
        // The error handler goes before the form does, and the loop then turns while the temporary
        // folder still exists.
        qm::SetApplicationErrorHandler({});
        form.reset();
        Drain(std::chrono::milliseconds(10));
    }
};

}  // namespace qmtest
