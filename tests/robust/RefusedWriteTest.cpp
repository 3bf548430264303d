// The settings folder stops taking writes between start and close: closing shows nothing,
// saving the favourites shows the error box, and the old file stays byte for byte.
#include "RobustFixture.h"

#include <fcntl.h>
#include <sys/mount.h>

#include <memory>

using namespace qmtest;

namespace {

// One way for a folder to refuse writes: made ready before the settings file is written,
// then turned on after start-up, and off again before the file is looked at.
class Refusal {
public:
    virtual ~Refusal() = default;
    // Empty when it can be done here, else why not.
    virtual std::string prepare(const std::string& folder) = 0;
    virtual bool refuse() = 0;
    virtual void lift() = 0;
};

// chattr +i: nothing can be created in the folder.
class Immutable : public Refusal {
public:
    std::string prepare(const std::string& folder) override {
        folder_ = folder;
        ImmutableFolder probe(folder);
        return probe.active() ? "" : "this file system cannot make a folder immutable";
    }
    bool refuse() override {
        immutable_ = std::make_unique<ImmutableFolder>(folder_);
        return immutable_->active();
    }
    void lift() override { immutable_.reset(); }

private:
    std::string folder_;
    std::unique_ptr<ImmutableFolder> immutable_;
};

// A small file system of its own, filled up: the temporary file is created, its writing fails.
class DiskFull : public Refusal {
public:
    ~DiskFull() override { unmount(); }
    std::string prepare(const std::string& folder) override {
        folder_ = folder;
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0)
            return "cannot mount a small tmpfs here";
        mounted_ = true;
        return "";
    }
    bool refuse() override {
        int fd = ::open((folder_ + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) return false;
        std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
        return true;
    }
    void lift() override { std::filesystem::remove(folder_ + "/filler"); }

private:
    void unmount() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        mounted_ = false;
    }
    std::string folder_;
    bool mounted_ = false;
};

// An ordinary user's folder whose write permission is taken away.
class ReadOnlyForUser : public Refusal {
public:
    std::string prepare(const std::string& folder) override {
        folder_ = folder;
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || ::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
            return AsNobody::skip_reason();
        user_ = std::make_unique<AsNobody>();
        return user_->active() ? "" : AsNobody::skip_reason();
    }
    bool refuse() override { return ::chmod(folder_.c_str(), 0555) == 0; }
    void lift() override {
        ::chmod(folder_.c_str(), 0755);
        user_.reset();
    }

private:
    std::string folder_;
    std::unique_ptr<AsNobody> user_;
};

struct RefusalKind {
    const char* name;
    std::function<std::unique_ptr<Refusal>()> make;
};

const RefusalKind kKinds[] = {
    {"ImmutableFolder", [] { return std::make_unique<Immutable>(); }},
    {"DiskFull", [] { return std::make_unique<DiskFull>(); }},
    {"ReadOnlyForUser", [] { return std::make_unique<ReadOnlyForUser>(); }},
};

class RefusedWrite : public RobustTest, public ::testing::WithParamInterface<RefusalKind> {};

TEST_P(RefusedWrite, FavouritesShowTheErrorBoxClosingShowsNothingAndTheFileStays) {
    std::unique_ptr<Refusal> refusal = GetParam().make();
    if (std::string why = refusal->prepare(dir.path()); !why.empty()) GTEST_SKIP() << why;
    std::filesystem::create_directory(dir / "kept");
    const std::string original =
        "; by hand\r\n[Window]\r\nWidth=700\r\n[FavoritesFolders]\r\n1=" + (dir / "kept") + "\r\n";
    write_file(settings_path(), original);
    start();
    ASSERT_TRUE(refusal->refuse());

    edit_favorites(
        [&] {
            editor.clear_folders();
            editor.append_folder(dir.path());
        },
        true);
    EXPECT_EQ(boxes, std::vector<std::string>{refused_write_box(settings_path())});
    EXPECT_EQ(menu_captions(), std::vector<std::string>{dir / "kept"}) << "the menu is not rebuilt";
    boxes.clear();
    window->placement().set_bounds({10, 10, 650, 490});
    window->toggle_tool_bar();
    close_window();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(window->get_visible());
    EXPECT_EQ(temp_files_beside(settings_path()), 0);

    refusal->lift();
    EXPECT_EQ(read_file(settings_path()), original);
}

INSTANTIATE_TEST_SUITE_P(Folders, RefusedWrite, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<RefusalKind>& test) {
                             return std::string(test.param.name);
                         });

}  // namespace
