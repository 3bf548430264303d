// A scripted session of the whole program, for the memory checks: it starts as the program
// does (settings beside its executable), shows the folder given, previews the files in it one
// after the other, opens the dialogs and answers them, and closes the main window.
//
//   qm_session <folder> [<files to preview>]
//
// Exits with 0 when every step was done, 1 when one timed out.
#include "app/App.h"
#include "favorites/PathForm.h"
#include "mainwindow/Main.h"
#include "platform/MessageDialog.h"
#include "platform/ModalHook.h"

#include <gtkmm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The steps, each run from the main loop once the one before it is done.
class TSession {
public:
    TSession(qm::TMainForm& form, int files) : form_(form), files_(files) {
        form_.WebBrowser->DocumentComplete.connect([this](const std::string& url) { completed_ = url; });
        qm::SetModalHook([this](Gtk::Dialog& dialog) {
            ++dialogs_;
            dialog.response(Gtk::RESPONSE_OK);
        });
        qm::SetMessageDlgHook([this](qm::TMessageDialog& box) {
            ++dialogs_;
            box.Buttons().front()->clicked();
        });
        Wait([this] { return form_.WebBrowser->HasDocument() && form_.ShellListView.Loaded(); },
             [this] { PreviewNext(); });
    }
    ~TSession() {
        qm::SetModalHook({});
        qm::SetMessageDlgHook(nullptr);
    }
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    bool Failed() const { return failed_; }
    int Previewed() const { return previewed_; }
    int DialogsAnswered() const { return dialogs_; }

private:
    // Polls `ready` from the main loop; runs `then` once it holds, or ends the session as failed.
    void Wait(std::function<bool()> ready, std::function<void()> then) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        Glib::signal_timeout().connect([this, ready, then, deadline] {
            if (ready()) {
                then();
                return false;
            }
            if (Clock::now() > deadline) {
                std::fprintf(stderr, "qm_session: a step timed out after %d previews\n", previewed_);
                failed_ = true;
                form_.close();
                return false;
            }
            return true;
        }, 20);
    }

    void PreviewNext() {
        const int rows = form_.ShellListView.RowCount();
        if (previewed_ >= rows || previewed_ >= files_) return OpenDialogs();
        const std::string path = form_.ShellListView.ItemPath(previewed_);
        form_.ShellListView.SelectRow(previewed_);
        Wait([this, path] { return completed_ == path || IsShortcut(path); }, [this] {
            ++previewed_;
            PreviewNext();
        });
    }
    static bool IsShortcut(const std::string& path) { return path.ends_with(".url"); }

    qm::TPathForm* Editor() {
        for (Gtk::Window* window : Gtk::Window::list_toplevels())
            if (auto* editor = dynamic_cast<qm::TPathForm*>(window)) return editor;
        return nullptr;
    }

    void OpenDialogs() {
        form_.mnVersionClick();
        // A favourite folder that is gone gives the message box.
        for (Gtk::Widget* child : form_.menuPathMenu.get_children())
            if (auto* item = dynamic_cast<Gtk::MenuItem*>(child); item && item != &form_.mnSetPath && item != &form_.mnSep07)
                item->activate();
        if (qm::TPathForm* editor = Editor()) {
            editor->SetFolderPicker([](Gtk::Window&) { return std::optional<std::string>("/"); });
            Glib::signal_idle().connect_once([editor] {
                editor->btnAdd.clicked();
                editor->lstPath.get_selection()->select(Gtk::TreePath("0"));
                editor->btnDown.clicked();
                editor->btnUp.clicked();
                editor->btnDelete.clicked();
                editor->btnOK.clicked();
            });
            form_.btnPathClick();
        }
        qm::ReportError(std::make_exception_ptr(std::runtime_error("a session's own error")));
        form_.mnHiddenClick();
        form_.mnToolBarClick();
        form_.mnToolBarClick();
        form_.cmbAddr.get_entry()->set_text("about:blank");
        form_.btnGoClick();
        Wait([this] { return completed_ == "about:blank"; }, [this] { form_.close(); });
    }

    qm::TMainForm& form_;
    int files_;
    std::string completed_;
    int previewed_ = 0;
    int dialogs_ = 0;
    bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <folder> [<files to preview>]\n", argv[0]);
        return 2;
    }
    const int files = argc == 3 ? std::atoi(argv[2]) : 1 << 30;
    std::unique_ptr<TSession> session;
    int exitCode = qm::RunQuillmere(2, argv, [&](qm::TMainForm& form) { session = std::make_unique<TSession>(form, files); });
    const bool failed = !session || session->Failed();
    std::printf("session: %d files previewed, %d dialogs answered, %s\n", session ? session->Previewed() : 0,
                session ? session->DialogsAnswered() : 0, failed ? "failed" : "done");
    std::fflush(stdout);  // the leak check ends the process without flushing
    session.reset();
    return exitCode != 0 || failed ? 1 : 0;
}
