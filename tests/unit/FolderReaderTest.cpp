#include "folders/LocalFolder.h"
#include "folders/reading/FolderReader.h"
#include "folders/reading/FolderWatch.h"

#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <sched.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

std::optional<qm::FolderListing> read_and_wait(
    qm::FolderReader& reader, const std::string& folder, qm::ItemKinds types,
    qm::FolderReader::ReadWith with = qm::FolderReader::ReadWith::fastest) {
    std::optional<qm::FolderListing> result;
    reader.start(
        folder, types, [&](qm::FolderListing listing) { result = std::move(listing); }, with);
    // The outcome of the wait is not checked here: if it ends without a report the optional stays
    // empty, and the callers assert on that.
    qmtest::run_until([&] { return result.has_value(); });
    return result;
}

TEST(FolderReader, ReadsEveryBatchSorted) {
    qmtest::TempDir dir;
    // Two full batches and a third with 7 files, so both the joining of batches and a partly
    // filled last one are covered.
    const int count = qm::FolderReader::kBatchSize * 2 + 7;
    // Created from the highest number down, the reverse of the order expected below.
    for (int i = count - 1; i >= 0; --i)
        qmtest::write_file(dir / ("f" + std::to_string(i) + ".txt"), "x");
    // A folder was not asked for, so it must not raise the count.
    mkdir((dir / "sub").c_str(), 0755);

    qm::FolderReader reader;
    auto listing = read_and_wait(reader, dir.path(), {qm::ItemKind::non_folders});
    ASSERT_TRUE(listing);
    EXPECT_TRUE(listing->readable);
    ASSERT_EQ(listing->entries.size(), static_cast<size_t>(count));
    // The order is by number: f2.txt comes before f10.txt, unlike in byte order.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(listing->entries[i].name, "f" + std::to_string(i) + ".txt");
    EXPECT_FALSE(reader.busy());
}

// The first items come sorted before the rest, and while the names are read the count of
// items they promise grows, the last count being the whole folder's.
TEST(FolderReader, LargeFolderGivesItsFirstItemsSortedBeforeTheRest) {
    qmtest::TempDir dir;
    const int count = 20000;
    for (int i = 0; i < count; ++i) qmtest::write_file(dir / ("f" + std::to_string(i)), "");
    std::vector<std::string> calls;
    std::vector<std::size_t> counts;
    std::optional<qm::FolderListing> first, all;
    qm::FolderReader reader;
    reader.start(
        dir.path(), {qm::ItemKind::non_folders},
        [&](qm::FolderListing l) {
            calls.push_back("done");
            all = std::move(l);
        },
        qm::FolderReader::ReadWith::fastest,
        [&](qm::FolderListing l) {
            calls.push_back("first");
            first = std::move(l);
        },
        [&](std::size_t promised) {
            if (calls.empty() || calls.back() != "counted") calls.push_back("counted");
            counts.push_back(promised);
        });
    ASSERT_TRUE(qmtest::run_until([&] { return all.has_value(); }));
    // The workers are done by then: whatever they posted is ready to run.
    ASSERT_TRUE(qmtest::run_pending());
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "counted", "done"}));
    ASSERT_GE(counts.size(), 2u);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_GT(counts.front(), qm::kFirstEntries);
    EXPECT_EQ(counts.back(), static_cast<std::size_t>(count));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->entries.size(), qm::kFirstEntries);
    EXPECT_TRUE(std::is_sorted(first->entries.begin(), first->entries.end(),
                               [](const qm::FolderEntry& a, const qm::FolderEntry& b) {
                                   return qm::file_name_sort_key(a.shown_name) <
                                          qm::file_name_sort_key(b.shown_name);
                               }));
    EXPECT_EQ(all->entries.size(), static_cast<size_t>(count));
}

TEST(FolderReader, MissingFolderIsUnreadableAndEmpty) {
    qmtest::TempDir dir;
    qm::FolderReader reader;
    // A failed read still reports through the ordinary callback. The readable flag tells it from
    // an empty folder, and error holds the errno value.
    auto listing = read_and_wait(reader, dir / "gone", {qm::ItemKind::non_folders});
    ASSERT_TRUE(listing);
    EXPECT_FALSE(listing->readable);
    EXPECT_EQ(listing->error, ENOENT);
    EXPECT_TRUE(listing->entries.empty());
}

// A read abandoned (its reader gone, or another read started) never reports, even when its
// reading ends afterwards.
TEST(FolderReader, AbandonedReadsNeverReport) {
    qmtest::TempDir folder;
    qmtest::write_file(folder / "second.txt", "");
    // Each abandoned reading holds a token till it is gone, and goes on only once let go.
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> open = gate->get_future().share();
    auto token = std::make_shared<int>();
    std::weak_ptr<int> held = token;
    auto slow_read = [&] {
        return [open, token] {
            open.wait();
            return qm::FolderListing{};
        };
    };
    int abandonedReports = 0;
    std::optional<qm::FolderListing> secondListing;
    {
        qm::FolderReader dropped;
        dropped.start_with(slow_read(), [&](qm::FolderListing) { ++abandonedReports; });
    }
    qm::FolderReader reader;
    reader.start_with(slow_read(), [&](qm::FolderListing) { ++abandonedReports; });
    reader.start(folder.path(), {qm::ItemKind::non_folders},
                 [&](qm::FolderListing l) { secondListing = std::move(l); });
    token.reset();
    ASSERT_TRUE(qmtest::run_until([&] { return secondListing.has_value(); }));
    gate->set_value();
    // Gone once each reading's end has come back to the main loop.
    ASSERT_TRUE(qmtest::run_until([&] { return held.expired(); }));
    EXPECT_EQ(abandonedReports, 0);
    ASSERT_EQ(secondListing->entries.size(), 1u);
    EXPECT_EQ(secondListing->entries[0].name, "second.txt");
}

// What a view shows of an entry, its content type spelled out.
using Shown = std::tuple<std::string, std::string, bool, std::int64_t, std::int64_t, std::string>;
// Indexes are looked up in the listing's own table, so two listings can be compared even if their
// tables are ordered differently. A negative index means no content type and becomes empty text.
std::vector<Shown> shown(const qm::FolderListing& listing) {
    std::vector<Shown> rows;
    for (const qm::FolderEntry& e : listing.entries)
        rows.emplace_back(e.name, e.shown_name, e.is_folder, e.size, e.modified,
                          e.content_type < 0 ? "" : listing.content_types[e.content_type]);
    return rows;
}

// A folder of the entries that tell readers apart, and names whose order is easy to get wrong.
void make_odd_entries(const qmtest::TempDir& dir) {
    // The É is a literal of its own because a hex escape takes in all hex digits that follow, and
    // the c of "clair" is one.
    for (const char* name :
         {"a10.txt", "a9.txt", "A2.txt", "b.TXT", "B.txt",
          "\xc3\x89"
          "clair.txt",
          "eclair.txt", "\xe6\x97\xa5\xe6\x9c\xac.txt", "\xe3\x81\xab\xe3\x81\xbb\xe3\x82\x93.txt",
          "file.tar.gz", "file.txt", "file", ".dotfile", "listed-hidden.txt", "backup~",
          "caf\xe9.txt", "page.html", "Makefile"})
        qmtest::write_file(dir / name, "x");
    qmtest::write_file(dir / "empty.html", "");
    // GIO treats the names listed in a folder's .hidden file as hidden, so listed-hidden.txt is
    // hidden without a leading dot.
    qmtest::write_file(dir / ".hidden", "listed-hidden.txt\n");
    qmtest::write_file(dir / "locked.txt", "secret");
    // Without permissions an ordinary user cannot open the content, but name, size and time can
    // still be read.
    chmod((dir / "locked.txt").c_str(), 0);
    mkdir((dir / "sub").c_str(), 0755);
    mkdir((dir / ".hidden-sub").c_str(), 0755);
    // Opening a FIFO for reading normally waits for a writer, so a reader that opened each entry
    // would hang here.
    mkfifo((dir / "pipe").c_str(), 0644);
    // The targets are relative to the folder that holds the links. Following loop-a leads to
    // loop-b and back, which the system ends with an error.
    symlink("page.html", (dir / "link-to-file").c_str());
    symlink("sub", (dir / "link-to-folder").c_str());
    symlink("nowhere", (dir / "link-to-nowhere").c_str());
    symlink("loop-b", (dir / "loop-a").c_str());
    symlink("loop-a", (dir / "loop-b").c_str());
}

// The kernel reader gives what the GIO reader gives, entry for entry and in the same order:
// odd names, links to files, folders, nowhere and themselves, unreadable files, hidden ones.
TEST(FolderReader, LocalReaderAgreesWithGioOnOddEntries) {
    qmtest::TempDir dir;
    make_odd_entries(dir);
    using qm::ItemKind;
    for (qm::ItemKinds types : {qm::ItemKinds{ItemKind::non_folders},
                                qm::ItemKinds{ItemKind::non_folders, ItemKind::hidden},
                                qm::ItemKinds{ItemKind::folders, ItemKind::hidden},
                                qm::ItemKinds{ItemKind::folders, ItemKind::non_folders}}) {
        qm::FolderReader reader;
        auto local = read_and_wait(reader, dir.path(), types);
        // Started only after the first read has reported, because a new start on the same reader
        // abandons one still under way.
        auto gio = read_and_wait(reader, dir.path(), types, qm::FolderReader::ReadWith::gio);
        ASSERT_TRUE(local && gio);
        // Makes sure that two different readers were used; otherwise GIO might be compared with
        // itself.
        EXPECT_FALSE(local->through_gio);
        EXPECT_TRUE(gio->through_gio);
        EXPECT_EQ(shown(*local), shown(*gio));
        // Two empty listings would also be equal, so agreement alone is not enough.
        EXPECT_FALSE(local->entries.empty());
    }
}

TEST(FolderReader, SortsNamesAsPeopleReadThem) {
    qmtest::TempDir dir;
    make_odd_entries(dir);
    qm::FolderReader reader;
    auto listing = read_and_wait(reader, dir.path(), {qm::ItemKind::non_folders});
    ASSERT_TRUE(listing);
    std::vector<std::string> names;
    for (const qm::FolderEntry& e : listing->entries) names.push_back(e.name);
    // A name that is not found gives names.size(), which can never pass as the smaller side of the
    // checks below.
    auto at = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    // Letter case does not separate these names and digits count as numbers: 2, 9, 10.
    EXPECT_LT(at("A2.txt"), at("a9.txt"));
    EXPECT_LT(at("a9.txt"), at("a10.txt"));
    EXPECT_LT(at("file"), at("file.tar.gz"));
    EXPECT_LT(at("file.tar.gz"), at("file.txt"));
    EXPECT_LT(at("eclair.txt"), at("file"));
    EXPECT_LT(at("page.html"), at("\xe3\x81\xab\xe3\x81\xbb\xe3\x82\x93.txt"));
    EXPECT_EQ(std::count(names.begin(), names.end(), "listed-hidden.txt"), 0);
}

TEST(FolderReader, EntryGoneBeforeItsStatusIsLeftOut) {
    qmtest::TempDir dir;
    int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    // These are types a directory scan can report, DT_UNKNOWN among them for file systems that do
    // not tell. "gone" does not exist in the folder, just like an entry deleted between the scan
    // and the status call, and must give no entry for each of them.
    for (unsigned char type : {DT_REG, DT_UNKNOWN, DT_LNK})
        EXPECT_FALSE(qm::read_local_entry(fd, "gone", type, {qm::ItemKind::non_folders}, {}))
            << int(type);
    close(fd);
}

TEST(FolderReader, FolderReplacedWhileReadGivesOneFolderNotAMix) {
    qmtest::TempDir dir;
    const std::string folder = dir / "shown";
    mkdir(folder.c_str(), 0755);
    for (int i = 0; i < 20000; ++i) qmtest::write_file(folder + "/old" + std::to_string(i), "");
    qm::FolderReader reader;
    std::optional<qm::FolderListing> result;
    reader.start(folder, {qm::ItemKind::non_folders},
                 [&](qm::FolderListing l) { result = std::move(l); });
    rename(folder.c_str(), (dir / "old").c_str());
    mkdir(folder.c_str(), 0755);
    qmtest::write_file(folder + "/new", "");
    ASSERT_TRUE(qmtest::run_until([&] { return result.has_value(); }));
    // The old folder whole, or the new one as it stood when it was read: empty if that was
    // before "new" was written in it. Never some of each.
    const auto& entries = result->entries;
    const bool old = !entries.empty() && entries[0].name != "new";
    if (old) {
        EXPECT_EQ(entries.size(), 20000u);
    } else {
        EXPECT_LE(entries.size(), 1u);
    }
    for (const auto& entry : entries) EXPECT_EQ(entry.name.rfind(old ? "old" : "new", 0), 0u);
}

TEST(FolderReader, FolderOffTheLocalFileSystemsIsReadByGio) {
    qmtest::TempDir dir;
    EXPECT_TRUE(qm::is_local_file_system(dir.path()));
    // /proc is a file system made by the kernel, which is not counted as local, so the read below
    // has to go through GIO.
    EXPECT_FALSE(qm::is_local_file_system("/proc/self"));
    qm::FolderReader reader;
    auto listing = read_and_wait(reader, "/proc/self", {qm::ItemKind::non_folders});
    ASSERT_TRUE(listing);
    EXPECT_TRUE(listing->through_gio);
    auto names = shown(*listing);
    EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                            [](const Shown& s) { return std::get<0>(s) == "cmdline"; }));
}

}  // namespace

// The watch is set up on a worker: one the list has moved on from before it was ready neither
// says it is ready nor reports, and the one moved to sees a change made once it is ready.
TEST(FolderWatch, OnlyTheLastFolderAskedForIsWatchedAndReady) {
    qmtest::TempDir first, second;
    std::vector<std::string> seen;
    qm::FolderWatch watch;
    auto report = [&](const char* which) {
        return [&seen, which](qm::FolderChanges changes) {
            for (const std::string& name : changes.names) seen.push_back(which + (":" + name));
        };
    };
    watch.watch(first.path(), report("first"), [&] { seen.push_back("first ready"); });
    bool ready = false;
    watch.watch(second.path(), report("second"), [&] { ready = true; });
    ASSERT_TRUE(qmtest::run_until([&] { return ready; }));
    // The kernel reports changes in the order made, and each report is handed on the same
    // moment after it: one of the first folder would come before the second's.
    qmtest::write_file(first / "a.txt", "");
    qmtest::write_file(second / "b.txt", "");
    ASSERT_TRUE(qmtest::run_until([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, (std::vector<std::string>{"second:b.txt"}));

    // Stopped, it reports nothing: a change made after it, in a folder watched on, is seen.
    watch.stop();
    qmtest::TempDir later;
    qm::FolderWatch other;
    bool otherReady = false, otherSeen = false;
    other.watch(
        later.path(), [&](qm::FolderChanges) { otherSeen = true; }, [&] { otherReady = true; });
    ASSERT_TRUE(qmtest::run_until([&] { return otherReady; }));
    qmtest::write_file(second / "c.txt", "");
    qmtest::write_file(later / "d.txt", "");
    ASSERT_TRUE(qmtest::run_until([&] { return otherSeen; }));
    EXPECT_EQ(seen.size(), 1u);
}

// However many threads read a folder, it gives the same sorted entries, its first ones and the
// count its names promise; one stopped while the names still come in ends at once. (This
// machine may have two cores, where one thread reads: the others are asked for here.)
TEST(LocalFolder, SeveralReadingThreadsGiveWhatOneGives) {
    qmtest::TempDir dir;
    const int count = 9000;
    // One file in three is a .png, and sizes run from 0 to 4 bytes, so a row with another file's
    // size would show up in most cases.
    for (int i = 0; i < count; ++i)
        qmtest::write_file(dir / ("f" + std::to_string(i) + (i % 3 ? ".txt" : ".png")),
                           std::string(static_cast<std::size_t>(i % 5), 'x'));
    for (int i = 0; i < 50; ++i) mkdir((dir / ("d" + std::to_string(i))).c_str(), 0755);
    qmtest::write_file(dir / ".hidden-one", "");
    const qm::ItemKinds types{qm::ItemKind::non_folders, qm::ItemKind::folders};

    auto names_and_sizes = [](const qm::FolderListing& listing) {
        std::vector<std::pair<std::string, std::int64_t>> seen;
        for (const qm::FolderEntry& entry : listing.entries)
            seen.emplace_back(entry.name, entry.size);
        return seen;
    };
    std::optional<std::vector<std::pair<std::string, std::int64_t>>> byOne;
    for (std::size_t threads : {1u, 3u, 4u}) {
        qm::set_folder_reading_threads(threads);
        // Stays false, so this read runs to its end; the one further down is stopped.
        std::atomic<bool> never(false);
        std::size_t firstCount = 0, promised = 0;
        qm::FolderListing listing = qm::read_local_folder(
            dir.path(), types, never,
            [&](qm::FolderListing part) { firstCount = part.entries.size(); },
            [&](std::size_t names) { promised = names; });
        EXPECT_EQ(listing.entries.size(), static_cast<std::size_t>(count + 50)) << threads;
        // The first names read, but for the hidden one should it be among them.
        EXPECT_GE(firstCount + 1, qm::kFirstEntries) << threads;
        EXPECT_LE(firstCount, qm::kFirstEntries) << threads;
        EXPECT_EQ(promised, static_cast<std::size_t>(count + 50)) << threads;
        // One type for .txt and one for .png: neither the folders nor the empty files add another.
        EXPECT_EQ(listing.content_types.size(), 2u) << threads;
        // The round with one thread sets the standard, and the later ones must match it in order
        // as well as in content.
        if (!byOne)
            byOne = names_and_sizes(listing);
        else
            EXPECT_EQ(names_and_sizes(listing), *byOne) << threads;

        std::atomic<bool> stop(false);
        // The flag is set from within the callback for the first entries, so the read is stopped
        // at a known stage and must return fewer entries than there are files.
        qm::FolderListing stopped =
            qm::read_local_folder(dir.path(), types, stop, [&](qm::FolderListing) { stop = true; });
        EXPECT_LT(stopped.entries.size(), static_cast<std::size_t>(count)) << threads;
    }
    // The setting outlasts the test, so the 4 of the last round must not stay. The loop uses only
    // EXPECT checks, as a failed ASSERT would return before this line.
    qm::set_folder_reading_threads(0);
}

// The default counts the cores that the reading thread may run on, as taskset or a CPU set
// narrows them, not all the machine has.
TEST(read_local_folder, ReadsWithOneThreadPerCoreItMayRunOn) {
    qm::set_folder_reading_threads(0);
    std::size_t onOneCore = 0, onAll = 0;
    std::thread([&] {
        cpu_set_t all;
        ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
        onAll = qm::folder_reading_threads();
        int first = 0;
        while (!CPU_ISSET(first, &all)) ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
        onOneCore = qm::folder_reading_threads();
    }).join();
    EXPECT_EQ(onOneCore, 1u);
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(onAll, std::min<std::size_t>(static_cast<std::size_t>(CPU_COUNT(&all)), 4));
}

// A burst of reports so large that the kernel may have dropped some asks, once the folder is
// quiet, for every item to be compared; a small one does not.
TEST(FolderWatch, AfterABurstThatMayHaveLostReportsEveryItemIsToBeChecked) {
    qmtest::TempDir dir;
    qm::FolderWatch watch;
    int checks = 0;
    // A file's two reports may fall in two batches: each name is counted once.
    std::set<std::string> named;
    bool ready = false;
    watch.watch(
        dir.path(),
        [&](qm::FolderChanges changes) {
            checks += changes.check_all;
            named.insert(changes.names.begin(), changes.names.end());
        },
        [&] { ready = true; });
    ASSERT_TRUE(qmtest::run_until([&] { return ready; }));

    for (int i = 0; i < 100; ++i) qmtest::write_file(dir / ("small-" + std::to_string(i)), "");
    ASSERT_TRUE(qmtest::run_until([&] { return named.size() == 100; }));
    ASSERT_TRUE(qmtest::run_until([&] { return watch.quiet(); }));
    EXPECT_EQ(checks, 0);

    // Each file made and closed is reported twice (made, written).
    const int files = static_cast<int>(qm::FolderWatch::kBurstMayLoseReports);
    for (int i = 0; i < files; ++i) qmtest::write_file(dir / ("big-" + std::to_string(i)), "");
    ASSERT_TRUE(qmtest::run_until([&] { return checks > 0; }, std::chrono::seconds(20)));
    EXPECT_TRUE(
        qmtest::run_until([&] { return named.size() == static_cast<std::size_t>(100 + files); }));
}

// The tree's arrow: a folder holds a subfolder when it holds a folder, a hidden one or a link to
// one, not for files, links to files or links to nowhere; unknown for a folder not there.
TEST(has_subfolders, CountsFoldersAsTheTreeShowsThem) {
    qmtest::TempDir dir;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        std::optional<bool> expected;
    };
    const std::vector<Case> cases{
        {"files only",
         [](const std::string& f) {
             qmtest::write_file(f + "/a.txt", "");
             symlink("a.txt", (f + "/to-file").c_str());
             symlink("nowhere", (f + "/to-nowhere").c_str());
         },
         false},
        {"a folder", [](const std::string& f) { mkdir((f + "/sub").c_str(), 0755); }, true},
        {"a hidden folder", [](const std::string& f) { mkdir((f + "/.sub").c_str(), 0755); }, true},
        {"a link to a folder",
         [&](const std::string& f) { symlink(dir.path().c_str(), (f + "/to-folder").c_str()); },
         true},
    };
    for (const Case& c : cases) {
        const std::string folder = dir / c.what;
        mkdir(folder.c_str(), 0755);
        c.make(folder);
        EXPECT_EQ(qm::has_subfolders(folder), c.expected) << c.what;
    }
    EXPECT_EQ(qm::has_subfolders(dir / "not there"), std::nullopt);
}
