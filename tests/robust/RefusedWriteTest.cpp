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
class TRefusal {
public:
    virtual ~TRefusal() = default;
    // Empty when it can be done here, else why not.
    virtual std::string Prepare(const std::string& folder) = 0;
    virtual bool Refuse() = 0;
    virtual void Lift() = 0;
};

// chattr +i: nothing can be created in the folder.
class TImmutable : public TRefusal {
public:
    std::string Prepare(const std::string& folder) override {
        folder_ = folder;
        TImmutableFolder probe(folder);
        return probe.Active() ? "" : "this file system cannot make a folder immutable";
    }
    bool Refuse() override {
        immutable_ = std::make_unique<TImmutableFolder>(folder_);
        return immutable_->Active();
    }
    void Lift() override { immutable_.reset(); }

private:
    std::string folder_;
    std::unique_ptr<TImmutableFolder> immutable_;
};

// A small file system of its own, filled up: the temporary file is created, its writing fails.
class TDiskFull : public TRefusal {
public:
    ~TDiskFull() override { Unmount(); }
    std::string Prepare(const std::string& folder) override {
        folder_ = folder;
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) return "cannot mount a small tmpfs here";
        mounted_ = true;
        return "";
    }
    bool Refuse() override {
        int fd = ::open((folder_ + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) return false;
        std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
        return true;
    }
    void Lift() override { std::filesystem::remove(folder_ + "/filler"); }

private:
    void Unmount() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        mounted_ = false;
    }
    std::string folder_;
    bool mounted_ = false;
};

// An ordinary user's folder whose write permission is taken away.
class TReadOnlyForUser : public TRefusal {
public:
    std::string Prepare(const std::string& folder) override {
        folder_ = folder;
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || ::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return TAsNobody::SkipReason();
        user_ = std::make_unique<TAsNobody>();
        return user_->Active() ? "" : TAsNobody::SkipReason();
    }
    bool Refuse() override { return ::chmod(folder_.c_str(), 0555) == 0; }
    void Lift() override {
        ::chmod(folder_.c_str(), 0755);
        user_.reset();
    }

private:
    std::string folder_;
    std::unique_ptr<TAsNobody> user_;
};

struct RefusalKind {
    const char* name;
    std::function<std::unique_ptr<TRefusal>()> make;
};

const RefusalKind kKinds[] = {
    {"ImmutableFolder", [] { return std::make_unique<TImmutable>(); }},
    {"DiskFull", [] { return std::make_unique<TDiskFull>(); }},
    {"ReadOnlyForUser", [] { return std::make_unique<TReadOnlyForUser>(); }},
};

class RefusedWrite : public RobustTest, public ::testing::WithParamInterface<RefusalKind> {};

TEST_P(RefusedWrite, FavouritesShowTheErrorBoxClosingShowsNothingAndTheFileStays) {
    std::unique_ptr<TRefusal> refusal = GetParam().make();
    if (std::string why = refusal->Prepare(dir.path()); !why.empty()) GTEST_SKIP() << why;
    std::filesystem::create_directory(dir / "kept");
    const std::string original = "; by hand\r\n[Window]\r\nWidth=700\r\n[FavoritesFolders]\r\n1=" + (dir / "kept") + "\r\n";
    WriteFile(SettingsPath(), original);
    Start();
    ASSERT_TRUE(refusal->Refuse());

    EditFavorites([&] {
        editor.ClearFolders();
        editor.AppendFolder(dir.path());
    }, true);
    EXPECT_EQ(boxes, std::vector<std::string>{RefusedWriteBox(SettingsPath())});
    EXPECT_EQ(MenuCaptions(), std::vector<std::string>{dir / "kept"}) << "the menu is not rebuilt";
    boxes.clear();
    form->Placement().SetBounds({10, 10, 650, 490});
    form->mnToolBarClick();
    CloseWindow();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(form->get_visible());
    EXPECT_EQ(TempFilesBeside(SettingsPath()), 0);

    refusal->Lift();
    EXPECT_EQ(ReadFile(SettingsPath()), original);
}

INSTANTIATE_TEST_SUITE_P(Folders, RefusedWrite, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<RefusalKind>& test) { return std::string(test.param.name); });

}  // namespace
