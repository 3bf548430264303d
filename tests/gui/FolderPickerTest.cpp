/*
 * Opens the folder picker on a plain window and answers its dialog from a timer, since the call
 * that shows the dialog does not return until it is answered. What the dialog looked like is kept
 * in the fixture's seen members, and the path or nothing that comes back is what the tests
 * compare.
 */
#include "base/GHandles.h"
#include "support/MainLoop.h"
#include "support/TempDir.h"
#include "widgets/FolderPicker.h"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

// The picker's own dialog, once it is up.
Gtk::FileChooserDialog* open_picker() {
    // Gives null until a file chooser is mapped, which the polling timer takes as a sign to try
    // again.
    for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
        if (auto* d = dynamic_cast<Gtk::FileChooserDialog*>(w); d && d->get_mapped()) return d;
    }
    return nullptr;
}

class FolderPickerTest : public ::testing::Test {
protected:
    // The owner has to be on screen before a dialog is made transient for it.
    void SetUp() override {
        owner.show();
        ASSERT_TRUE(qmtest::run_until([&] { return owner.get_mapped(); }));
    }

    // Runs the picker; `answer` is given its dialog once it is shown.
    std::optional<std::string> pick(const std::function<void(Gtk::FileChooserDialog&)>& answer,
                                    const std::string& start = "") {
        // Tries every 20 ms from inside the picker's own main loop. Returning false after the
        // answer ends the timer, so the answer is given once. The references captured stay valid
        // because pick is still running then.
        qm::ScopedConnection poll = Glib::signal_timeout().connect(
            [&] {
                Gtk::FileChooserDialog* dialog = open_picker();
                if (!dialog) return true;
                seenTitle = dialog->get_title();
                seenAction = dialog->get_action();
                seenLocalOnly = dialog->get_local_only();
                seenOwner = dialog->get_transient_for();
                answer(*dialog);
                return false;
            },
            20);
        return qm::pick_folder(owner, "フォルダを選択して下さい。", start);
    }

    Gtk::Window owner;
    std::string seenTitle;
    Gtk::FileChooserAction seenAction = Gtk::FILE_CHOOSER_ACTION_OPEN;
    bool seenLocalOnly = false;
    Gtk::Window* seenOwner = nullptr;
};

// The picker opens in the folder given, not on the recent files, and what is chosen in it is
// what comes back.
TEST_F(FolderPickerTest, StartsInTheFolderGivenAndGivesTheOneChosenThere) {
    qmtest::TempDir dir;
    std::filesystem::create_directory(dir / "chosen");
    std::filesystem::create_directory(dir / "other");
    std::string opened;
    auto chosen = pick(
        [&](Gtk::FileChooserDialog& dialog) {
            // The chooser sets its folder while the main loop runs, so reading it at once could
            // give an empty string.
            qmtest::run_until([&] { return !dialog.get_current_folder().empty(); });
            opened = dialog.get_current_folder();
            dialog.select_filename(dir / "chosen");
            // The selection takes effect later as well; a response sent before that could return
            // another folder.
            qmtest::run_until([&] { return dialog.get_filename() == dir / "chosen"; });
            dialog.response(Gtk::RESPONSE_ACCEPT);
        },
        dir.path());
    EXPECT_EQ(opened, dir.path());
    EXPECT_EQ(chosen, dir / "chosen");
}

TEST_F(FolderPickerTest, AsksForALocalFolderAndGivesItsPath) {
    qmtest::TempDir dir;
    // No start folder is passed, so the dialog is moved to the temporary one by hand.
    auto chosen = pick([&](Gtk::FileChooserDialog& dialog) {
        dialog.set_current_folder(dir.path());
        qmtest::run_until([&] { return dialog.get_current_folder() == dir.path(); });
        dialog.response(Gtk::RESPONSE_ACCEPT);
    });
    EXPECT_EQ(seenTitle, "フォルダを選択して下さい。");
    EXPECT_EQ(seenAction, Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);
    EXPECT_TRUE(seenLocalOnly);
    EXPECT_EQ(seenOwner, &owner);
    EXPECT_EQ(chosen, dir.path());
}

TEST_F(FolderPickerTest, CancelGivesNothing) {
    // Cancelling must give no value at all, not an empty path.
    EXPECT_EQ(pick([](Gtk::FileChooserDialog& dialog) { dialog.response(Gtk::RESPONSE_CANCEL); }),
              std::nullopt);
}

}  // namespace
