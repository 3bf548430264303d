// Files the pane reads as they are written: encodings without marks, NUL bytes, zip names from
// Japanese Windows, damaged archives and archives that unpack without end, broken and deeply
// nested JSON, CSV with other separators, empty files.
#include "previews/EmptyFilePage.h"
#include "previews/PreviewKind.h"
#include "previews/PreviewPage.h"
#include "previews/documents/ArchiveListing.h"
#include "previews/text/DelimiterFinder.h"
#include "previews/text/JsonLayout.h"
#include "previews/text/TextDecoding.h"

#include "base/GHandles.h"
#include "support/TempDir.h"

#include <archive.h>
#include <archive_entry.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

using qm::GCharPtr;
using qmtest::TempDir;
using qmtest::write_file;

// This helper and the next live in an unnamed namespace, so copies of them in other test sources
// do not clash when everything is linked into one program.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The encoding names are those of the system's converter, such as CP932 and EUC-JP-MS, which need
// not be spelled like the names the detector answers with.
std::string encode(const std::string& utf8, const char* encoding) {
    gsize written = 0;
    GCharPtr bytes(g_convert(utf8.data(), static_cast<gssize>(utf8.size()), encoding, "UTF-8",
                             nullptr, &written, nullptr));
    // A character the target encoding lacks makes the conversion fail, so a mistaken sample stops
    // the test instead of silently changing the bytes.
    if (!bytes) throw std::runtime_error(std::string("cannot encode to ") + encoding);
    return std::string(bytes.get(), written);
}

// The length is needed: built from the literal alone, the string would end before the zero byte
// and be empty.
const std::string kNul("\0", 1);
// Three bytes of UTF-8 for U+2400, so decoded text is longer than its source wherever a NUL was
// replaced.
const std::string kNulMark = "\xE2\x90\x80";  // ␀

// One sample with two separate expectations: what the detector says of the bytes, and what they
// read as when decoded from a given encoding.
struct ReadCase {
    const char* what;
    std::string bytes;
    const char* detected;  // by the program, or nullptr where only the decoding is tried
    const char* read_as;   // the encoding decoded from
    std::string text;
};

TEST(TextReading, EachFileIsFoundInItsEncodingAndReadWhole) {
    // Prose with no ASCII at all, not even a line end: no zero bytes to tell UTF-16 by.
    const std::string prose = "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。";
    // The ideographic space is U+3000 and the first kanji U+4E00, so in little-endian order their
    // zero byte comes first, where ASCII in big-endian order has it. Four such characters stand
    // against two line ends, and counting zero positions alone would pick the wrong byte order.
    const std::string spaced = "　一行目です。\n　二行目、一と二。\n";
    const std::string windows = "①②③、髙﨑さんの№１";
    // The two EUC-JP rows belong together: circled digits and the other Windows characters must
    // lead to EUC-JP-MS, while ordinary prose must not. In the UTF-16 row with a NUL, the two zero
    // bytes form a single unit and so give one mark, not two.
    const ReadCase cases[] = {
        {"UTF-16LE, no mark, no ASCII", encode(prose, "UTF-16LE"), "UTF-16LE", "UTF-16LE", prose},
        {"UTF-16BE, no mark, no ASCII", encode(prose, "UTF-16BE"), "UTF-16BE", "UTF-16BE", prose},
        {"UTF-16LE, no mark, ideographic spaces", encode(spaced, "UTF-16LE"), "UTF-16LE",
         "UTF-16LE", spaced},
        {"Windows EUC-JP", encode(windows + "\n" + prose, "EUC-JP-MS"), "EUC-JP-MS", "EUC-JP-MS",
         windows + "\n" + prose},
        {"standard EUC-JP stays EUC-JP", encode(prose + "〜", "EUC-JP"), "EUC-JP", "EUC-JP",
         prose + "〜"},
        {"ASCII with a NUL", "before" + kNul + "after\n", "UTF-8", "UTF-8",
         "before" + kNulMark + "after\n"},
        {"UTF-8 with a NUL", prose + kNul + prose, "UTF-8", "UTF-8", prose + kNulMark + prose},
        {"Shift_JIS with a NUL", encode(prose, "CP932") + kNul + encode(prose, "CP932"),
         "SHIFT_JIS", "SHIFT_JIS", prose + kNulMark + prose},
        {"EUC-JP with a NUL", encode(prose, "EUC-JP") + kNul + encode(prose, "EUC-JP"), nullptr,
         "EUC-JP", prose + kNulMark + prose},
        {"Windows-1252 with a NUL", "caf\xE9" + kNul + "cr\xE8me", nullptr, "WINDOWS-1252",
         "café" + kNulMark + "crème"},
        {"UTF-16LE with a NUL", encode("a", "UTF-16LE") + kNul + kNul + encode("b\n", "UTF-16LE"),
         nullptr, "UTF-16LE", "a" + kNulMark + "b\n"},
        // Latin text misread as UTF-16 would be kanji: it has no kana.
        {"ASCII without a line end", "just some words, no line end", "UTF-8", "UTF-8",
         "just some words, no line end"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A null expectation must be skipped, since comparing a string with a null pointer is
        // undefined.
        if (c.detected) {
            EXPECT_EQ(qm::detect_encoding(c.bytes), c.detected);
        }
        // Decodes from the encoding the row names, not from the one detected, so a wrong guess and
        // a wrong decoding show up as separate failures.
        EXPECT_EQ(qm::decode_text(c.bytes, c.read_as), c.text);
    }
}

TEST(TextReading, AFileWithANulIsShownWholeOnItsPage) {
    TempDir dir;
    // The zero byte sits between two complete Shift_JIS lines, so text lost after it would be
    // plainly missing from the page.
    write_file(dir / "log.txt", encode("前半の記録はここまでです。\n", "CP932") + kNul +
                                    encode("後半の行が続きます。\n", "CP932"));
    const qm::FileHead head = qm::read_file_head(dir / "log.txt", 1 << 20, "");
    EXPECT_EQ(head.encoding, "SHIFT_JIS");
    const std::string page = qm::text_page(head);
    // A raw zero byte in the page could end it early for whatever reads it as a C string, so none
    // may remain.
    EXPECT_EQ(page.find('\0'), std::string::npos);
    EXPECT_TRUE(contains(page, "ここまでです。\n" + kNulMark + "後半の行が続きます。")) << page;
}

// The bytes of a zip whose entries are stored as they are, each name flagged UTF-8 or not.
struct ZipName {
    std::string bytes;
    // Sets bit 11 of the entry's flags, which declares the name to be UTF-8. Left unset it
    // declares nothing, and the reader has to work out the encoding from the bytes.
    bool utf8_flag;
};

// Zip numbers are stored low byte first: 0x5821 is written as 21 58. Anything above 16 bits is cut
// off without notice.
void put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}
// The low half goes first as well, so 0x04034b50 comes out as 50 4B 03 04, the familiar "PK" at
// the start of a zip.
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The CRC-32 that zip uses, worked out bit by bit without a table: start with all ones, shift
// right, apply the reversed polynomial whenever a one falls out, and invert at the end. Readers
// compare it with the data.
std::uint32_t crc32_of(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFF;
    // The bytes must be unsigned. A negative char would be widened with ones and disturb the upper
    // 24 bits of the sum.
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

// Builds the file by hand, so that the name bytes and the flag can disagree as they do in real
// archives. One pass fills two buffers, the entries with their data and the central directory, and
// the end record is added once both sizes are known.
std::string zip_of(const std::vector<ZipName>& names) {
    const std::string data = "x";
    std::string local, central;
    for (const ZipName& name : names) {
        // Taken before anything is appended, so it is where this entry's header begins. The
        // entries come first in the file, so it is the file offset too. An entry called plain.txt
        // takes 30 + 9 + 1 = 40 bytes, and the next one starts 40 further on.
        const std::uint32_t offset = static_cast<std::uint32_t>(local.size());
        const unsigned flags = name.utf8_flag ? 0x0800 : 0;
        // The 26 bytes that both kinds of header share in the same order. Writing them from one
        // place keeps the two copies equal, as readers expect.
        auto common = [&](std::string& out) {
            put16(out, 20);      // version needed
            put16(out, flags);   // general purpose flags
            put16(out, 0);       // stored
            put16(out, 0);       // time
            put16(out, 0x5821);  // date
            put32(out, crc32_of(data));
            // Stored data is not compressed, so the compressed size and the unpacked size that
            // follows are the same.
            put32(out, static_cast<std::uint32_t>(data.size()));
            put32(out, static_cast<std::uint32_t>(data.size()));
            put16(out, static_cast<unsigned>(name.bytes.size()));
            put16(out, 0);  // extra field
        };
        put32(local, 0x04034b50);
        common(local);
        // The name follows the fixed header directly, with the data right behind it, since the
        // extra field has length 0.
        local += name.bytes + data;
        put32(central, 0x02014b50);
        put16(central, 20);  // made by
        common(central);
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, 0);  // external attributes
        // Leads from the directory back to the entry's own header, which is how a reader that
        // starts at the end of the file finds it.
        put32(central, offset);
        central += name.bytes;
    }
    std::string zip = local + central;
    put32(zip, 0x06054b50);
    // The number of this disk, then of the disk where the directory starts: both 0 for a zip in
    // one piece.
    put16(zip, 0);
    put16(zip, 0);
    // The entries on this disk and the entries in all, the same number here.
    put16(zip, static_cast<unsigned>(names.size()));
    put16(zip, static_cast<unsigned>(names.size()));
    put32(zip, static_cast<std::uint32_t>(central.size()));
    // Where the directory starts, which equals the size of everything before it.
    put32(zip, static_cast<std::uint32_t>(local.size()));
    put16(zip, 0);
    return zip;
}

TEST(ArchiveNames, AZipFromJapaneseWindowsListsItsNamesInJapanese) {
    TempDir dir;
    // Encodings are mixed inside one archive on purpose: Shift_JIS without the flag, UTF-8 with
    // it, UTF-8 without it, and ASCII. The encoding has to be settled for each name, as one choice
    // for the whole file would garble some of them.
    write_file(dir / "win.zip", zip_of({{encode("資料/①見積書.txt", "CP932"), false},
                                        {"資料/日本語.txt", true},
                                        {"資料/unflagged-utf8-名前.txt", false},
                                        {"plain.txt", false}}));
    const qm::ArchiveListing listing = qm::list_archive(dir / "win.zip");
    EXPECT_FALSE(listing.damaged || listing.unreadable);
    // Ends the test if an entry is missing, because the lines below index into the list.
    ASSERT_EQ(listing.entries.size(), 4u);
    EXPECT_EQ(listing.entries[0].name, "資料/①見積書.txt");
    EXPECT_EQ(listing.entries[1].name, "資料/日本語.txt");
    EXPECT_EQ(listing.entries[2].name, "資料/unflagged-utf8-名前.txt");
    EXPECT_EQ(listing.entries[3].name, "plain.txt");
    EXPECT_TRUE(contains(qm::archive_listing_html(listing), "<td>資料/①見積書.txt</td>"));
}

// Writes an archive with libarchive, of `entries` small files.
void write_archive(const std::string& path, const char* format, const char* filter, int entries) {
    // Freed by the deleter on every way out, including the early return of a failed assertion.
    std::unique_ptr<archive, int (*)(archive*)> out(archive_write_new(), &archive_write_free);
    ASSERT_EQ(archive_write_set_format_by_name(out.get(), format), ARCHIVE_OK);
    if (filter) {
        ASSERT_EQ(archive_write_add_filter_by_name(out.get(), filter), ARCHIVE_OK);
    }
    ASSERT_EQ(archive_write_open_filename(out.get(), path.c_str()), ARCHIVE_OK);
    for (int i = 0; i < entries; ++i) {
        const std::string name = "folder/file" + std::to_string(i) + ".txt";
        // Data that does not compress to nothing, so that a cut falls among the entries.
        std::string data;
        // The remainder is taken before the sum: for i = 1 and k = 1 that is 7919 + 729 = 8648.
        // The numbers differ from entry to entry, yet every run writes the same data.
        for (int k = 0; k < 200; ++k) data += std::to_string(i * 7919 + k * 104729 % 1000);
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        // Must match the length of the data exactly and be set before the header is written, as
        // the header carries it.
        archive_entry_set_size(entry, static_cast<la_int64_t>(data.size()));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_write_header(out.get(), entry);
        archive_write_data(out.get(), data.data(), data.size());
        archive_entry_free(entry);
    }
    archive_write_close(out.get());
}

TEST(ArchiveListing, EveryKindOfDamagedArchiveSaysSoTheSameWay) {
    TempDir dir;
    struct Kind {
        const char* name;
        const char* format;
        const char* filter;
        const char* mime;
    };
    const Kind kinds[] = {
        {"a.zip", "zip", nullptr, "application/zip"},
        {"a.7z", "7zip", nullptr, "application/x-7z-compressed"},
        {"a.tar", "pax", nullptr, "application/x-tar"},
        {"a.tar.gz", "pax", "gzip", "application/x-compressed-tar"},
        {"a.tar.bz2", "pax", "bzip2", "application/x-bzip-compressed-tar"},
        {"a.tar.xz", "pax", "xz", "application/x-xz-compressed-tar"},
        {"a.tar.zst", "pax", "zstd", "application/x-zstd-compressed-tar"},
    };
    // One sentence for every format and both kinds of damage, whatever the library itself reports.
    const std::string damaged = "このアーカイブは壊れています。読めたところまでを示します。";
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // The good archive gets a name of its own, so it is still there for the check at the end
        // of the loop after the broken ones are written.
        const std::string whole = dir / (std::string("whole-") + kind.name);
        write_archive(whole, kind.format, kind.filter, 300);
        const std::string bytes = qmtest::read_file(whole);
        // Cut in half, and with its last third overwritten (where a zip and a 7z keep their
        // index): the two ways files are damaged.
        std::string overwritten = bytes;
        const std::size_t third = overwritten.size() / 3;
        // Keeps the length and spoils only the end: of 900 bytes, those from 600 to 899 would be
        // overwritten.
        std::memset(overwritten.data() + overwritten.size() - third, 0x55, third);
        for (const std::string& broken : {bytes.substr(0, bytes.size() / 2), overwritten}) {
            const std::string path = dir / kind.name;
            write_file(path, broken);
            const qm::ArchiveListing listing = qm::list_archive(path);
            // Either flag will do. A format read from the front can give some entries before it
            // breaks, while one whose index is gone may not open at all.
            EXPECT_TRUE(listing.damaged || listing.unreadable);
            // The page is made from the listing already at hand. It must still present itself as a
            // list of contents and not as a file that cannot be shown.
            const std::string page = qm::unshown_local_file_page(path, kind.mime, listing);
            EXPECT_TRUE(contains(page, damaged)) << page.substr(0, 2000);
            EXPECT_TRUE(contains(page, "アーカイブの中身の一覧です"));
            EXPECT_FALSE(contains(page, "表示できません"));
        }
        // The counterpart to the checks above: a reader that called every archive damaged would
        // pass them all and fail here.
        EXPECT_FALSE(qm::list_archive(whole).damaged);
    }
}

// The bytes of a tar.bz2 whose one member declares `size` bytes of zeros and holds them as
// the same small bzip2 stream over and over (the library reads concatenated streams as one).
std::string make_bzip2_bomb(std::uint64_t& size) {
    // The raw format adds no header of its own, so the result is a bare bzip2 stream. Such streams
    // can be joined end to end, which the bomb relies on.
    auto compress = [](const std::string& data) {
        std::unique_ptr<archive, int (*)(archive*)> out(archive_write_new(), &archive_write_free);
        archive_write_set_format_raw(out.get());
        archive_write_add_filter_bzip2(out.get());
        // Turns off the padding of the last block. Zero bytes after each stream would stand
        // between the joined streams and break the chain.
        archive_write_set_bytes_in_last_block(out.get(), 1);
        // Room for a hundredth of the input plus 4 KiB, about 476 KB for the 45 MB. That is plenty
        // for zeros but would be too little for data that compresses badly.
        std::string bytes(data.size() / 100 + 4096, '\0');
        std::size_t used = 0;
        archive_write_open_memory(out.get(), bytes.data(), bytes.size(), &used);
        archive_entry* entry = archive_entry_new();
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_write_header(out.get(), entry);
        archive_write_data(out.get(), data.data(), data.size());
        archive_entry_free(entry);
        // Closing flushes the compressor, and only then does `used` hold the final length.
        // Trimming the buffer before it would lose the end of the stream.
        archive_write_close(out.get());
        bytes.resize(used);
        return bytes;
    };
    const std::string zeros(45 << 20, '\0');
    const std::string stream = compress(zeros);
    const int streams = 1000;
    // Comes to 47,185,920,000 bytes, while the eleven octal digits of a tar size field end at
    // 8,589,934,591. The product is formed in 64 bits so that it cannot overflow.
    size = std::uint64_t{zeros.size()} * streams;
    // A tar header by hand, its size in base 256 since it passes what octal digits hold.
    std::string header(512, '\0');
    std::memcpy(header.data(), "bomb.bin", 8);
    std::memcpy(header.data() + 100, "0000644", 7);
    std::memcpy(header.data() + 108, "0000000", 7);
    std::memcpy(header.data() + 116, "0000000", 7);
    std::memcpy(header.data() + 136, "00000000000", 11);
    // The high bit of the field's first byte tells readers that the size is binary and not octal
    // digits.
    header[124] = static_cast<char>(0x80);
    // Fills the field from its last byte backwards, from 135 down to 128, so the most significant
    // byte comes first.
    for (int i = 0; i < 8; ++i) header[135 - i] = static_cast<char>(size >> (8 * i) & 0xFF);
    header[156] = '0';
    std::memcpy(header.data() + 257, "ustar", 6);
    std::memcpy(header.data() + 263, "00", 2);
    // The checksum is defined over the header with its own eight bytes taken as spaces, so they
    // must be blank before the sum is formed.
    std::memset(header.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : header) sum += c;
    // Six octal digits and a zero byte, followed by a space. 512 bytes of at most 255 each sum to
    // 130,560, which always fits.
    std::snprintf(header.data() + 148, 8, "%06o", sum);
    header[155] = ' ';
    // The header is a stream of its own. Unpacked in sequence, the streams give the 512 bytes of
    // header and then the zeros it announces.
    std::string bomb = compress(header);
    for (int i = 0; i < streams; ++i) bomb += stream;
    return bomb;
}

// Made once: compressing the 45 MB takes a while.
std::string bzip2_bomb(std::uint64_t& size) {
    // Declared ahead of the bomb because making the bomb fills it in. Being static as well, it
    // still holds the size on later calls, when nothing is made again.
    static std::uint64_t unpacked = 0;
    static const std::string bomb = make_bzip2_bomb(unpacked);
    size = unpacked;
    return bomb;
}

TEST(ArchiveListing, AnEntryThatUnpacksWithoutEndIsStoppedInsideItsData) {
    TempDir dir;
    std::uint64_t unpacked = 0;
    const std::string bomb = bzip2_bomb(unpacked);
    // Allows about 131 bytes for each of the thousand streams. It makes sure the sample really is
    // a tiny file that unpacks to a huge one.
    ASSERT_LT(bomb.size(), 128u * 1024);
    write_file(dir / "bomb.tar.bz2", bomb);

    // Stopped from the start of the data on: the header is read, the rest never.
    int asked = 0;
    // The callback is asked again and again during the reading and ends it by returning true, here
    // from the 21st time on.
    const qm::ArchiveListing early =
        qm::list_archive(dir / "bomb.tar.bz2", [&] { return ++asked > 20; });
    // Being stopped is a state of its own and must not be mistaken for damage.
    EXPECT_TRUE(early.stopped);
    EXPECT_FALSE(early.damaged);
    ASSERT_EQ(early.count, 1u);
    // The size comes from the header, so it is known although almost none of the data was
    // unpacked.
    EXPECT_EQ(early.entries[0].size, unpacked);
    // Counts bytes of the compressed file, not of what they unpack to.
    EXPECT_LT(early.read_bytes, bomb.size() / 10);
    const std::string html = qm::archive_listing_html(early);
    // The number of seconds before this text is left out of the comparison, as it depends on the
    // run.
    EXPECT_TRUE(contains(html, "秒で読むのをやめました（1 個目の項目まで、ファイルの ")) << html;

    // Cancelled from another thread while the data is being read, as when another file is
    // chosen: the reading thread ends, having read little of the file.
    std::atomic<bool> reading{false}, cancel{false};
    // Written by the worker and read only after the join, so it needs no lock. The two flags are
    // touched by both threads at the same time and have to be atomic.
    qm::ArchiveListing cancelled;
    std::thread worker([&] {
        cancelled = qm::list_archive(dir / "bomb.tar.bz2", qm::listing_budget([&] {
                                         // Set from inside the callback, which proves that the
                                         // listing has begun. Cancelling before that would not
                                         // test stopping in the middle.
                                         reading = true;
                                         return cancel.load();
                                     }));
    });
    while (!reading) std::this_thread::yield();
    // Seen by the worker the next time the listing asks, so how soon it ends depends on how often
    // it asks while unpacking.
    cancel = true;
    worker.join();
    EXPECT_TRUE(cancelled.stopped);
    EXPECT_LT(cancelled.read_bytes, bomb.size());
}

TEST(ArchiveListing, TheTimeBudgetEndsAListingThatWouldRunOn) {
    TempDir dir;
    std::uint64_t unpacked = 0;
    write_file(dir / "bomb.tar.bz2", bzip2_bomb(unpacked));
    // 45 GB of bzip2 take minutes to read; the budget ends it with the one entry listed.
    const qm::ArchiveListing listing =
        qm::list_archive(dir / "bomb.tar.bz2", qm::listing_budget(nullptr));
    // No callback of the caller's is given, so only the time limit can set this flag. The test
    // therefore takes as long as that limit allows.
    EXPECT_TRUE(listing.stopped);
    EXPECT_EQ(listing.count, 1u);
}

TEST(ArchiveKinds, ZipsUnderOtherNamesAreListed) {
    using K = qm::PreviewKind;
    // The row without an extension is recognised by its type alone.
    const std::pair<const char*, const char*> files[] = {
        {"/d/app.jar", "application/x-java-archive"},
        {"/d/app.apk", "application/vnd.android.package-archive"},
        {"/d/comic.cbz", "application/vnd.comicbook+zip"},
        {"/d/comic.cb7", "application/x-cb7"},
        {"/d/noname", "application/zip"},
        {"/d/a.tar.xz", "application/x-xz-compressed-tar"},
    };
    for (const auto& [path, mime] : files) {
        EXPECT_EQ(qm::preview_kind(path, mime), K::archive) << path;
    }
    // A .gz by itself is one compressed file with no list of entries to show, so it is left to the
    // engine. The name makes the difference, as a .tar.gz of the same type is an archive.
    EXPECT_EQ(qm::preview_kind("/d/a.gz", "application/gzip"), K::engine);
}

TEST(JsonLayout, DeepNestingGrowsThePageLinearly) {
    // The second depth is fifty times the first, so growth with the square of the depth would show
    // at once.
    for (const std::size_t depth : {std::size_t{20'000}, std::size_t{1'000'000}}) {
        SCOPED_TRACE(depth);
        const std::string json = std::string(depth, '[') + "1" + std::string(depth, ']');
        const std::string html = qm::pretty_json_html(json);
        // The levels up to the cap are indented, the deeper ones written as they come.
        const std::size_t capped = 2 * qm::kJsonIndentLevels * (qm::kJsonIndentLevels + 2);
        // For L indented levels, a line end and two spaces a level add up to L × (L + 2) bytes,
        // and twice that for opening and closing: 240 for L = 10. The bound allows double.
        // Indenting a million levels in full would take around 10^12 spaces each way.
        EXPECT_LE(html.size(), json.size() + 2 * capped + 64);
        // Checking must cope with the depth as well. A function calling itself once for each
        // bracket could run out of stack here.
        EXPECT_FALSE(qm::find_json_break(json, true));
    }
    // Objects too, keys and all.
    std::string object;
    // Each level is 6 bytes with its closing brace and becomes about 40 on the page, since the key
    // is escaped and wrapped in a span. The limit of eight times the input leaves room for that
    // and the capped indentation.
    for (int i = 0; i < 50'000; ++i) object += "{\"k\":";
    object += "0" + std::string(50'000, '}');
    EXPECT_LE(qm::pretty_json_html(object).size(), 8 * object.size());
    EXPECT_FALSE(qm::find_json_break(object, true));
}

TEST(JsonLayout, BrokenJsonSaysWhereItBreaks) {
    // `whole` says whether the text is the entire file. An end reached too early is a break only
    // then.
    struct Case {
        const char* json;
        bool whole;
        // Both count from 1, and columns count characters, not bytes.
        std::size_t line, column;  // 0: no break
        bool at_end;
    };
    // The position is that of the first character that cannot stand: in the row with "tru" the
    // start of the word, in "[01]" the digit after the zero, in the bad escape the letter after
    // the backslash. An unexpected end lies one past the last character. The last row shows that a
    // cut head is still broken if the fault is inside it.
    const Case cases[] = {
        {R"({"a": [1, 2, 3], "b": {"c": null}})", true, 0, 0, false},
        {"{\n  \"名前\": 1,\n  \"b\": tru\n}", true, 3, 8, false},
        {"[1, 2,]", true, 1, 7, false},
        {"{\"a\" 1}", true, 1, 6, false},
        {"[1]\n]", true, 2, 1, false},
        {"[01]", true, 1, 3, false},
        {"[\"tab\there\"]", true, 1, 6, false},
        {"[\"\\x\"]", true, 1, 4, false},
        {"{\"a\": [1,\n 2", true, 2, 3, true},
        {"", true, 1, 1, true},
        // A head cut anywhere is not broken: the rest of the file follows.
        {"{\"a\": [1,\n 2", false, 0, 0, false},
        {"[\"ab", false, 0, 0, false},
        {"[tr", false, 0, 0, false},
        {"[-1.", false, 0, 0, false},
        {"[1, }", false, 1, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto broken = qm::find_json_break(c.json, c.whole);
        if (c.line == 0) {
            EXPECT_FALSE(broken);
            continue;
        }
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->line, c.line);
        EXPECT_EQ(broken->column, c.column);
        EXPECT_EQ(broken->at_end, c.at_end);
    }
    // The page says so above what was read, and keeps the rest as it stands.
    const std::string text = "{\n  \"名前\": 1,\n  \"b\": tru\n}";
    // Both sizes are the real length of the text, so the page treats it as a whole file and may
    // report a break.
    const std::string page =
        qm::json_page({"/d/a.json", text, "UTF-8", text.size(), text.size(), ""});
    const std::size_t notice = page.find("この JSON は 3 行目、8 文字目で壊れています。");
    ASSERT_NE(notice, std::string::npos) << page;
    // The notice has to come before the text, where it is seen without scrolling.
    EXPECT_LT(notice, page.find("<pre"));
    // The unread rest is kept unchanged from the space before the word on, although the column
    // reported is that of the word itself.
    EXPECT_TRUE(contains(page, "<span class=\"x\"> tru\n}</span>")) << page;
}

TEST(DelimiterFinder, TheSeparatorIsFoundFromTheFirstRecords) {
    struct Case {
        const char* text;
        // The preferred separator is the one the file's name suggests. It is the answer whenever
        // the records do not speak clearly for another.
        char preferred, found;
    };
    // Counting is not enough: with decimal commas each record has two commas and one semicolon,
    // both regular, and the semicolon must still win. In the row before it the commas vary between
    // records, none, two and none, while the semicolons stay at two.
    const Case cases[] = {
        {"名前,値\na,1\nb,2\n", ',', ','},
        {"名前;値;率\nA;1,5;2,25\nB;3;4\n", ',', ';'},
        {"1,5;2,5\n3,5;4,5\n", ',', ';'},  // decimal commas in every field
        {"a\tb\tc\n1\t2\t3\n", ',', '\t'},
        {"a|b\n1|2\n", ',', '|'},
        // Separators inside quoted fields do not count.
        {"\"a;b;c\",d\n\"e;f;g\",h\n", ',', ','},
        {"\"x,y\";z\n\"1,2\";3\n", ',', ';'},
        // One column: the name's choice stands.
        {"one\ntwo\n", '\t', '\t'},
        {"", ',', ','},
        // A tie goes to the name's choice.
        {"a,b;c\n1,2;3\n", ';', ';'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is passed as it stands, so quoted fields have to be recognised by the finder
        // itself.
        EXPECT_EQ(qm::find_delimiter(c.text, c.preferred), c.found);
    }
}

TEST(EmptyFile, AnEmptyFileGetsAPageSayingSoWithItsName) {
    TempDir dir;
    write_file(dir / "空.png", "");
    using qm::PreviewRoute;
    // The choice is that of a picture, the way any PNG goes, and its kind is handed on to the
    // build below unchanged.
    const qm::PreviewChoice choice =
        qm::choose_preview(qm::FileType::regular, dir / "空.png", "image/png", false);
    EXPECT_EQ(choice.route, PreviewRoute::made_page);
    qm::MadePageBuild build;
    build.path = dir / "空.png";
    build.kind = choice.kind;
    qm::build_made_page(build);
    // The empty file must not be reported as a damaged picture: the page gives its name and says
    // that it is empty.
    EXPECT_TRUE(contains(build.page, "<h1>空.png</h1>")) << build.page;
    EXPECT_TRUE(contains(build.page, "このファイルは空です"));
    // The build must hand on the page of this function exactly, with nothing added for the kind
    // that was asked for.
    EXPECT_EQ(qm::empty_file_page(dir / "空.png"), build.page);
}

}  // namespace
