#pragma once
// The robustness cases' common ground: a main window on a temporary settings file, with every
// box it shows recorded and answered, and ways to take away a folder's or a file's access.

#include "gui/MainWindowFixture.h"
#include "support/ModalAnswers.h"

#include "favorites/FavoritesEditor.h"
#include "ini/StaleTempFiles.h"
#include "widgets/MessageDialog.h"
#include "widgets/Modal.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qmtest {

// The error box's text for a refused write of the settings file at `path`.
inline std::string refused_write_box(const std::string& path) {
    return "ｱﾌﾟﾘｹｰｼｮﾝ内部で何らかのｴﾗｰが発生しました．\n" + path + " に書き込めません.";
}

// The temporary files of a save that are lying beside `path`.
inline int temp_files_beside(const std::string& path) {
    int count = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        if (qm::is_temp_file_of(std::filesystem::path(path).filename().string(),
                                entry.path().filename().string()))
            ++count;
    return count;
}

// Runs as the user "nobody" while it lives, so that file permissions bind as they bind an
// ordinary user; root's own power to read and write everything is gone meanwhile.
class AsNobody {
public:
    AsNobody() {
        const passwd* nobody = ::getpwnam("nobody");
        if (::geteuid() != 0 || !nobody) return;
        uid_ = nobody->pw_uid;
        switched_ = ::seteuid(uid_) == 0;
    }
    ~AsNobody() {
        if (switched_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

    bool active() const { return switched_; }
    uid_t uid() const { return uid_; }
    static const char* skip_reason() {
        return "cannot run as the user nobody (not root, or no such user)";
    }

private:
    uid_t uid_ = 0;
    bool switched_ = false;
};

// Makes a folder immutable (nothing in it can be created, renamed or removed) while it lives.
class ImmutableFolder {
public:
    explicit ImmutableFolder(std::string folder) : folder_(std::move(folder)) {
        active_ = std::system(("chattr +i '" + folder_ + "' 2>/dev/null").c_str()) == 0;
    }
    ~ImmutableFolder() {
        if (active_) std::system(("chattr -i '" + folder_ + "'").c_str());
    }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;

    bool active() const { return active_; }

private:
    std::string folder_;
    bool active_ = false;
};

class RobustTest : public MainWindowTest {
protected:
    qm::FavoritesEditor editor;
    std::vector<std::string> boxes;  // the text of every box shown, in order

    void SetUp() override {
        qmtest::answer_modal_windows(
            [this](qm::MessageDialog& box) {
                boxes.push_back(box.text());
                box.buttons().back()->clicked();
            },
            [this](Gtk::Dialog& dialog) {
                auto* message = dynamic_cast<Gtk::MessageDialog*>(&dialog);
                boxes.push_back(message ? message->property_text().get_value()
                                        : "dialog " + dialog.get_title());
                dialog.response(Gtk::RESPONSE_OK);
            });
    }
    void TearDown() override {
        qmtest::stop_answering_modal_windows();
        MainWindowTest::TearDown();
    }

    qm::MainWindow& start(const WindowOptions& options = {}) {
        qm::MainWindow& f = make(options);
        f.set_favorites_editor([&] { return &editor; });
        f.show();
        next_frame();
        return f;
    }

    // Opens the favourites editor from the menu, lets `edit` change its list, and closes it
    // with OK or cancel.
    void edit_favorites(const std::function<void()>& edit, bool ok) {
        Glib::signal_idle().connect_once([&] {
            edit();
            (ok ? editor.ok_button : editor.cancel_button).clicked();
        });
        window->menu().edit_favorites_item.activate();
    }

    // The favourite folders' menu entries, by caption.
    std::vector<std::string> menu_captions() const {
        std::vector<std::string> captions;
        for (Gtk::Widget* child : window->menu().favorites_menu.get_children()) {
            auto* item = dynamic_cast<Gtk::MenuItem*>(child);
            if (item && item != &window->menu().edit_favorites_item &&
                item != &window->menu().separator7)
                captions.push_back(item->get_label());
        }
        return captions;
    }

    // Closes the main window as its close box does.
    void close_window() { MainWindowTest::close_window(*window); }

    bool wait_list_loaded(std::chrono::milliseconds bound = std::chrono::seconds(20)) {
        // A folder shown and read: before the first location opens, the list has none to read.
        bool loaded = run_until(
            [&] {
                const auto& list = window->folder_panes().list();
                return !list.folder().empty() && list.loaded();
            },
            bound);
        next_frame();
        return loaded;
    }

    std::string selected_item() const {
        auto row = window->folder_panes().list().selected_row();
        return row ? window->folder_panes().list().item_path(*row) : std::string();
    }
};

}  // namespace qmtest
