#pragma once
// The robustness cases' common ground: a main window on a temporary settings file, with every
// box it shows recorded and answered, and ways to take away a folder's or a file's access.

#include "gui/MainFormFixture.h"

#include "favorites/PathForm.h"
#include "platform/MessageDialog.h"
#include "platform/ModalHook.h"
#include "platform/StaleTempFiles.h"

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
inline std::string RefusedWriteBox(const std::string& path) {
    return "ｱﾌﾟﾘｹｰｼｮﾝ内部で何らかのｴﾗｰが発生しました．\n" + path + " に書き込めません.";
}

// The temporary files of a save that are lying beside `path`.
inline int TempFilesBeside(const std::string& path) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        if (qm::IsTempFileOf(path, entry.path().string())) ++count;
    return count;
}

// Runs as the user "nobody" while it lives, so that file permissions bind as they bind an
// ordinary user; root's own power to read and write everything is gone meanwhile.
class TAsNobody {
public:
    TAsNobody() {
        const passwd* nobody = ::getpwnam("nobody");
        if (::geteuid() != 0 || !nobody) return;
        uid_ = nobody->pw_uid;
        switched_ = ::seteuid(uid_) == 0;
    }
    ~TAsNobody() {
        if (switched_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    TAsNobody(const TAsNobody&) = delete;
    TAsNobody& operator=(const TAsNobody&) = delete;

    bool Active() const { return switched_; }
    uid_t Uid() const { return uid_; }
    static const char* SkipReason() { return "cannot run as the user nobody (not root, or no such user)"; }

private:
    uid_t uid_ = 0;
    bool switched_ = false;
};

// Makes a folder immutable (nothing in it can be created, renamed or removed) while it lives.
class TImmutableFolder {
public:
    explicit TImmutableFolder(std::string folder) : folder_(std::move(folder)) {
        active_ = std::system(("chattr +i '" + folder_ + "' 2>/dev/null").c_str()) == 0;
    }
    ~TImmutableFolder() {
        if (active_) std::system(("chattr -i '" + folder_ + "'").c_str());
    }
    TImmutableFolder(const TImmutableFolder&) = delete;
    TImmutableFolder& operator=(const TImmutableFolder&) = delete;

    bool Active() const { return active_; }

private:
    std::string folder_;
    bool active_ = false;
};

class RobustTest : public MainFormTest {
protected:
    qm::TPathForm editor;
    std::vector<std::string> boxes;  // the text of every box shown, in order

    void SetUp() override {
        qm::SetMessageDlgHook([this](qm::TMessageDialog& box) {
            boxes.push_back(box.Text());
            box.Buttons().back()->clicked();
        });
        qm::SetModalHook([this](Gtk::Dialog& dialog) {
            auto* message = dynamic_cast<Gtk::MessageDialog*>(&dialog);
            boxes.push_back(message ? message->property_text().get_value() : "dialog " + dialog.get_title());
            dialog.response(Gtk::RESPONSE_OK);
        });
    }
    void TearDown() override {
        qm::SetMessageDlgHook(nullptr);
        qm::SetModalHook({});
        MainFormTest::TearDown();
    }

    qm::TMainForm& Start(const FormOptions& options = {}) {
        qm::TMainForm& f = Make(options);
        f.SetPathForm(&editor);
        f.show();
        Drain(std::chrono::milliseconds(100));
        return f;
    }

    // Opens the favourites editor from the menu, lets `edit` change its list, and closes it
    // with OK or Cancel.
    void EditFavorites(const std::function<void()>& edit, bool ok) {
        Glib::signal_idle().connect_once([&] {
            edit();
            (ok ? editor.btnOK : editor.btnCancel).clicked();
        });
        form->mnSetPath.activate();
    }

    // The favourite folders' menu entries, by caption.
    std::vector<std::string> MenuCaptions() const {
        std::vector<std::string> captions;
        for (Gtk::Widget* child : form->menuPathMenu.get_children()) {
            auto* item = dynamic_cast<Gtk::MenuItem*>(child);
            if (item && item != &form->mnSetPath && item != &form->mnSep07) captions.push_back(item->get_label());
        }
        return captions;
    }

    // Closes the main window as its close box does.
    void CloseWindow() {
        form->close();
        Drain();
    }

    bool WaitListLoaded(std::chrono::milliseconds bound = std::chrono::seconds(20)) {
        bool loaded = RunUntil([&] { return form->ShellListView.Loaded(); }, bound);
        Drain(std::chrono::milliseconds(20));
        return loaded;
    }

    std::string SelectedItem() const {
        auto row = form->ShellListView.SelectedRow();
        return row ? form->ShellListView.ItemPath(*row) : std::string();
    }
};

}  // namespace qmtest
