// A scripted session of the whole program, for the memory checks: it starts as the program
// does (settings beside its executable), shows the folder given, previews the files in it one
// after the other, opens the dialogs and answers them, and closes the main window.
//
//   qm_session <folder> [<files to preview>]
//
// Exits with 0 when every step was done, 1 when one timed out.
#include "app/App.h"
#include "favorites/FavoritesEditor.h"
#include "mainwindow/MainWindow.h"
#include "support/FolderListed.h"
#include "support/ModalAnswers.h"
#include "widgets/MessageDialog.h"
#include "widgets/Modal.h"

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
class Session {
public:
    // Only hooks things up: the signal handlers and answerers are set and the first wait is
    // started, but no step runs until the main loop turns.
    Session(qm::MainWindow& window, int files) : window_(window), files_(files) {
        window_.browser->signal_finished().connect(
            [this](const std::string& url) { completed_ = url; });
        window_.browser->signal_committed().connect(
            [this](const std::string& url) { committed_ = url; });
        window_.browser->signal_status_text().connect(
            [this](const std::string& text) { status_ = text; });
        // Both answerers count the box before answering it. A message box gets its first button,
        // any other dialog an OK response, so no step is left waiting for a user.
        qmtest::answer_modal_windows(
            [this](qm::MessageDialog& box) {
                ++dialogs_;
                box.buttons().front()->clicked();
            },
            [this](Gtk::Dialog& dialog) {
                ++dialogs_;
                dialog.response(Gtk::RESPONSE_OK);
            });
        // Previewing starts only once the browser holds a document and the folder is listed, since
        // preview_next() takes its row count and paths from that list.
        wait(
            [this] {
                return window_.browser->has_document() &&
                       qmtest::folder_listed(window_.folder_panes().list());
            },
            [this] { preview_next(); });
    }
    ~Session() { qmtest::stop_answering_modal_windows(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool failed() const { return failed_; }
    int previewed() const { return previewed_; }
    int dialogs_answered() const { return dialogs_; }

private:
    // Polls `ready` from the main loop; runs `then` once it holds, or ends the session as failed.
    void wait(std::function<bool()> ready, std::function<void()> then) {
        // The deadline is taken afresh for each wait, so the 60 seconds bound a single step and
        // not the whole session.
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        Glib::signal_timeout().connect(
            [this, ready, then, deadline] {
                // The condition is tried before the deadline, so a step that is ready on a late
                // poll still counts as done. Returning false removes this timer; by then `then`
                // may already have started the next wait with a timer of its own.
                if (ready()) {
                    then();
                    return false;
                }
                if (Clock::now() > deadline) {
                    std::fprintf(stderr,
                                 "qm_session: a step timed out after %d previews; the pane "
                                 "completed %s last, committed %s last, is at %s and says %s\n",
                                 previewed_, completed_.c_str(), committed_.c_str(),
                                 window_.browser->location().c_str(), status_.c_str());
                    // The only place where a session fails. main() reads the flag after the main
                    // loop has ended.
                    failed_ = true;
                    window_.close();
                    return false;
                }
                return true;
            },
            20);
    }

    // previewed_ is both the count so far and the row to show next. With 3 rows and a limit of 2,
    // rows 0 and 1 are shown, then 2 >= 2 leads on to the dialogs. An empty folder or a limit of 0
    // goes there directly.
    void preview_next() {
        const int rows = window_.folder_panes().list().row_count();
        if (previewed_ >= rows || previewed_ >= files_) return open_dialogs();
        const std::string path = window_.folder_panes().list().item_path(previewed_);
        window_.folder_panes().list().select_row(previewed_);
        // A shortcut may load the address it holds, so the finished address need not be its path;
        // it passes at the first poll without waiting for its load.
        wait([this, path] { return completed_ == path || is_shortcut(path); },
             [this] {
                 ++previewed_;
                 preview_next();
             });
    }
    static bool is_shortcut(const std::string& path) { return path.ends_with(".url"); }

    // Finds the editor among the toplevel windows by its type; null when there is none, and the
    // editor's steps are then left out.
    qm::FavoritesEditor* open_editor() {
        for (Gtk::Window* window : Gtk::Window::list_toplevels())
            if (auto* editor = dynamic_cast<qm::FavoritesEditor*>(window)) return editor;
        return nullptr;
    }

    void open_dialogs() {
        window_.show_about();
        // A favourite folder that is gone gives the message box.
        for (Gtk::Widget* child : window_.menu().favorites_menu.get_children())
            if (auto* item = dynamic_cast<Gtk::MenuItem*>(child);
                item && item != &window_.menu().edit_favorites_item &&
                item != &window_.menu().separator7)
                item->activate();
        if (qm::FavoritesEditor* editor = open_editor()) {
            // The picker answers "/" at once, so that the add button needs no folder chooser.
            editor->set_folder_picker([](Gtk::Window&) { return std::optional<std::string>("/"); });
            // Queued before edit() so that the clicks come from the main loop while the editor is
            // open; queued after it, they would wait until edit() had returned.
            Glib::signal_idle().connect_once([editor] {
                editor->add_button.clicked();
                // Path "0" is the first row, selected so that the buttons that follow have a row
                // to work on.
                editor->folder_list.get_selection()->select(Gtk::TreePath("0"));
                editor->down_button.clicked();
                editor->up_button.clicked();
                editor->delete_button.clicked();
                editor->ok_button.clicked();
            });
            window_.favorites().edit();
        }
        qm::report_error(std::make_exception_ptr(std::runtime_error("a session's own error")));
        window_.toggle_hidden_files();
        // Toggled twice, so both directions run and the tool bar ends as it began.
        window_.toggle_tool_bar();
        window_.toggle_tool_bar();
        window_.tool_bar().address_box.get_entry()->set_text("about:blank");
        window_.browser_pane().go_to_address();
        // The last step: once the blank page has finished, closing the window ends the session
        // with failed_ still false.
        wait([this] { return completed_ == "about:blank"; }, [this] { window_.close(); });
    }

    qm::MainWindow& window_;
    int files_;
    // completed_ decides when a step is done; committed_ and status_ serve only the timeout
    // message.
    std::string completed_;
    std::string committed_;
    std::string status_;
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
    // Without a count the limit is 1 << 30, in effect every row. atoi gives 0 for text that is no
    // number, which means no previews.
    const int files = argc == 3 ? std::atoi(argv[2]) : 1 << 30;
    // Declared outside the callback so that the results can still be read after the program's run
    // has returned.
    std::unique_ptr<Session> session;
    // The argument count passed on is 2 whatever argc is, so the program sees the folder but not
    // the number of files.
    int exitCode = qm::run_quillmere(2, argv, [&](qm::MainWindow& window) {
        session = std::make_unique<Session>(window, files);
    });
    // A null session means the callback was never called, which counts as a failure too.
    const bool failed = !session || session->failed();
    std::printf("session: %d files previewed, %d dialogs answered, %s\n",
                session ? session->previewed() : 0, session ? session->dialogs_answered() : 0,
                failed ? "failed" : "done");
    std::fflush(stdout);  // the leak check ends the process without flushing
    session.reset();
    return exitCode != 0 || failed ? 1 : 0;
}
