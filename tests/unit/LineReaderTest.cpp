// The reader behind the whole-file view: lines found around any offset, from either end, in
// the file's own encoding, a very long line in pieces, and a file that changes under it.
#include "previews/text/FileScan.h"
#include "previews/text/HexLayout.h"
#include "previews/text/LineReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using qm::LineReader;
using qm::TextLine;
using qmtest::TempDir;
using qmtest::write_file;

std::vector<std::string> texts(const std::vector<TextLine>& lines) {
    std::vector<std::string> out;
    for (const TextLine& line : lines) out.push_back(line.text);
    return out;
}

// Every line of the file, walked forward a few lines at a time.
std::vector<TextLine> walk_forward(const LineReader& reader) {
    // Goes on from the end of the last line returned, so a gap or an overlap between two calls
    // shows up in the result. Asking for three at a time puts several such seams into even a short
    // file.
    std::vector<TextLine> all;
    std::uint64_t at = 0;
    for (;;) {
        const auto some = reader.lines_from(at, 3);
        if (some.empty()) return all;
        all.insert(all.end(), some.begin(), some.end());
        at = some.back().end;
    }
}

std::vector<TextLine> walk_backward(const LineReader& reader) {
    std::vector<TextLine> all;
    std::uint64_t at = reader.size();
    for (;;) {
        const auto some = reader.lines_before(at, 3);
        if (some.empty()) return all;
        // lines_before() gives its lines in file order, so each earlier batch goes in front as a
        // whole, and the next call ends where this batch's first line starts.
        all.insert(all.begin(), some.begin(), some.end());
        at = some.front().offset;
    }
}

struct WalkCase {
    const char* name;
    // A std::string with an explicit length for the UTF-16 cases: their zero bytes would end a
    // plain literal early.
    std::string bytes;
    std::string encoding;
    // The decoded text in UTF-8 without line ends. An empty list means no line at all, unlike a
    // list holding one empty line.
    std::vector<std::string> lines;
};

class LineReaderWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(LineReaderWalk, BothWaysGiveTheSameLinesEachStartingWhereTheLastEnded) {
    TempDir dir;
    write_file(dir / "f", GetParam().bytes);
    LineReader reader(dir / "f", GetParam().encoding);
    ASSERT_TRUE(reader.is_open());
    const auto forward = walk_forward(reader);
    const auto backward = walk_backward(reader);
    EXPECT_EQ(texts(forward), GetParam().lines);
    EXPECT_EQ(texts(backward), GetParam().lines);
    // The ranges must cover the file without a gap, line ends included: in "one\ntwo\nthree\n"
    // they are 0 to 4, 4 to 8 and 8 to 14. A byte order mark lies in the first line's range, which
    // still starts at 0, but not in its text.
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < forward.size(); ++i) {
        EXPECT_EQ(forward[i].offset, at) << i;
        EXPECT_EQ(backward[i].offset, forward[i].offset) << i;
        EXPECT_EQ(backward[i].end, forward[i].end) << i;
        at = forward[i].end;
    }
    EXPECT_EQ(at, reader.size());
}

// A final newline opens no further line, yet each newline of "\n\n\n" ends a blank one. The UTF-16
// files hold U+650A and U+0A00, characters with a 0x0a byte inside, which a search by bytes
// instead of two-byte units would take for a line end.
INSTANTIATE_TEST_SUITE_P(
    Files, LineReaderWalk,
    testing::Values(
        WalkCase{"TrailingNewline", "one\ntwo\nthree\n", "", {"one", "two", "three"}},
        WalkCase{"NoTrailingNewline", "one\ntwo\nthree", "", {"one", "two", "three"}},
        WalkCase{"Crlf", "one\r\ntwo\r\n\r\nend", "", {"one", "two", "", "end"}},
        WalkCase{"BlankLines", "\n\n\n", "", {"", "", ""}}, WalkCase{"Empty", "", "", {}},
        WalkCase{"ShiftJis", "\x93\xfa\x96\x7b\n\x8c\xea\r\n", "SHIFT_JIS", {"日本", "語"}},
        WalkCase{"Utf16WithMark",
                 std::string("\xff\xfe"
                             "a\0\n\0\x0a\x65\r\0\n\0b\0",
                             14),
                 "UTF-16LE",
                 {"a", "\xe6\x94\x8a", "b"}},
        WalkCase{"Utf16BigEndian",
                 std::string("\0a\0\n\x0a\x00\0\n", 8),
                 "UTF-16BE",
                 {"a", "\xe0\xa8\x80"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LineReader, TheEndShowsTheLastLinesAndAnOffsetAnywhereFindsItsLine) {
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += "line " + std::to_string(i) + "\n";
    write_file(dir / "log", bytes);
    LineReader reader(dir / "log", "UTF-8");
    EXPECT_EQ(texts(reader.lines_before(reader.size(), 2)),
              (std::vector<std::string>{"line 998", "line 999"}));
    // Three bytes into the line, so line_start() has to search back to its first byte.
    const std::uint64_t middle = bytes.find("line 500") + 3;
    const std::uint64_t start = reader.line_start(middle);
    EXPECT_EQ(start, bytes.find("line 500"));
    EXPECT_EQ(texts(reader.lines_from(start, 2)),
              (std::vector<std::string>{"line 500", "line 501"}));
    // The line starting at the given offset is not part of the answer, so paging back from a line
    // does not show it twice.
    EXPECT_EQ(texts(reader.lines_before(start, 1)), std::vector<std::string>{"line 499"});
    EXPECT_EQ(reader.line_start(0), 0u);
    EXPECT_TRUE(reader.lines_from(reader.size(), 5).empty());
}

TEST(LineReader, ALineLongerThanAWindowComesInPiecesThatSplitNoCharacter) {
    TempDir dir;
    std::string long_line;
    // Ten rounds of five bytes make 50, far more than the window of 8 given to the reader below,
    // and five does not divide eight, so a plain cut every 8 bytes would soon fall inside a
    // character.
    for (int i = 0; i < 10; ++i) long_line += "ab\xe3\x81\x82";  // "abあ", five bytes
    write_file(dir / "f", "x\n" + long_line + "\ny");
    LineReader reader(dir / "f", "UTF-8", 8);
    for (const auto& lines : {walk_forward(reader), walk_backward(reader)}) {
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines.front().text, "x");
        EXPECT_EQ(lines.back().text, "y");
        std::string joined;
        // Skips "x" and "y"; what lies between are the pieces of the long line.
        for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
            // Eight bytes of window, and one more for the newline that belongs to the last piece's
            // range.
            EXPECT_LE(lines[i].end - lines[i].offset, 9u);
            // The first piece begins a real line, and only those after it carry the mark. A view
            // can thus tell pieces from lines, and joining their texts gives the line back.
            EXPECT_EQ(lines[i].continued, i > 1) << i;
            EXPECT_EQ(lines[i].text.find("\xef\xbf\xbd"), std::string::npos) << lines[i].text;
            joined += lines[i].text;
        }
        EXPECT_EQ(joined, long_line);
        EXPECT_FALSE(lines.back().continued);
    }
    // A drag into the middle of the long line lands at a character in it.
    const std::uint64_t inside = 2 + 23;
    const std::uint64_t start = reader.line_start(inside);
    EXPECT_LE(start, inside);
    EXPECT_GE(start + 8, inside);
    EXPECT_EQ(reader.lines_from(start, 1).at(0).text.find("\xef\xbf\xbd"), std::string::npos);
}

TEST(LineReader, AGrowingFileIsSeenGrowingAndAShrunkOrReplacedOneStartsAgain) {
    TempDir dir;
    const std::string path = dir / "log";
    write_file(path, "first\n");
    LineReader reader(path, "UTF-8");
    EXPECT_EQ(reader.refresh(), LineReader::Change::none);

    {
        // Appends in place, so the reader sees the same file longer. The file is closed before
        // refresh() so that the bytes have left the stdio buffer.
        std::FILE* out = std::fopen(path.c_str(), "ab");
        std::fputs("second\n", out);
        std::fclose(out);
    }
    EXPECT_EQ(reader.refresh(), LineReader::Change::grown);
    EXPECT_EQ(texts(reader.lines_before(reader.size(), 1)), std::vector<std::string>{"second"});

    std::filesystem::resize_file(path, 3);
    // Text already shown may be gone, so a shorter file can't count as a change at its end: the
    // reader has to begin again from offset 0.
    EXPECT_EQ(reader.refresh(), LineReader::Change::restarted);
    EXPECT_EQ(texts(reader.lines_from(0, 5)), std::vector<std::string>{"fir"});

    // A log turned over: a new file under the old name.
    write_file(dir / "new", "fresh\n");
    std::filesystem::rename(dir / "new", path);
    // The new file has 6 bytes where the reader last saw 3, so by size alone it would look grown.
    // It has to be recognised as another file.
    EXPECT_EQ(reader.refresh(), LineReader::Change::restarted);
    EXPECT_EQ(texts(reader.lines_from(0, 5)), std::vector<std::string>{"fresh"});
}

TEST(LineReader, CountsLineEndsInTheFilesOwnCodeUnits) {
    EXPECT_EQ(qm::count_line_ends("a\nb\n\n", 1, false), 3u);
    // U+0A00 in UTF-16LE holds a 0x0a byte that is no line end.
    EXPECT_EQ(qm::count_line_ends(std::string("\0\x0a\n\0", 4), 2, false), 1u);
    // The same four bytes as in the line above, 00 0a 0a 00, read the other way round: big-endian
    // they are U+000A and U+0A00, so now the first unit is the line end.
    EXPECT_EQ(qm::count_line_ends(std::string("\0\n\x0a\0", 4), 2, true), 1u);
}

TEST(HexLayout, ARowShowsOffsetHexAndPrintableCharactersInFixedColumns) {
    const std::string full = qm::hex_row(0x10, std::string("Hello, world!\n\0\xff", 16), 8);
    EXPECT_EQ(full, "00000010  48 65 6c 6c 6f 2c 20 77  6f 72 6c 64 21 0a 00 ff  Hello, world!...");
    const std::string short_row = qm::hex_row(0x20, "AB", 8);
    // A row of two bytes is padded to the full width of the hex part, so its text begins in the
    // same column as in a full row: 60 with eight offset digits, which makes this row 62 long.
    EXPECT_EQ(short_row.size(), qm::hex_text_column(8) + 2);
    EXPECT_EQ(short_row.substr(0, 14), "00000020  41 4");
    EXPECT_EQ(short_row.substr(qm::hex_text_column(8)), "AB");
    EXPECT_EQ(full.substr(qm::hex_text_column(8), 5), "Hello");
}

TEST(HexLayout, OffsetsWidenOnlyForFilesPastFourGigabytes) {
    EXPECT_EQ(qm::hex_offset_digits(0), 8);
    EXPECT_EQ(qm::hex_offset_digits(0x100000000ull), 8);  // its last byte is 0xffffffff
    EXPECT_EQ(qm::hex_offset_digits(0x100000001ull), 9);
    EXPECT_EQ(qm::hex_row(0x123456789ull, "A", 9).substr(0, 9), "123456789");
    // Sixteen bytes to a row, rounded up: 17 bytes need a second row, and an empty file has none.
    EXPECT_EQ(qm::hex_row_count(0), 0u);
    EXPECT_EQ(qm::hex_row_count(16), 1u);
    EXPECT_EQ(qm::hex_row_count(17), 2u);
}

}  // namespace

namespace {

TEST(FileScan, FindsEveryMatchAcrossReadsInTheFilesEncodingAndNumbersLines) {
    TempDir dir;
    // Matches fall across the reads' edges, a mebibyte apart.
    std::string bytes;
    while (bytes.size() < 3 * 1024 * 1024) bytes += "some text Needle more text\n";
    write_file(dir / "f", bytes);
    std::atomic<bool> cancelled{false};
    // The needle is in lower case while the file has "Needle", so case is ignored. The limit of 5
    // cuts the list of offsets, not the count.
    const qm::FoundText found = qm::find_in_file(dir / "f", "needle", "UTF-8", cancelled, 5);
    EXPECT_TRUE(found.finished);
    EXPECT_EQ(found.count, bytes.size() / 27);
    ASSERT_EQ(found.offsets.size(), 5u);
    // A line is 27 bytes and the word starts at byte 10 of it, so the second match is at 37.
    EXPECT_EQ(found.offsets[1], 27u + 10);

    write_file(dir / "sjis", "abc\n\x93\xfa\x96\x7b\n\x93\xfa");
    // The needle is given in UTF-8 and has to be found as the file's bytes 93 fa, which occur in
    // the second and the third line.
    EXPECT_EQ(qm::find_in_file(dir / "sjis", "日", "SHIFT_JIS", cancelled).count, 2u);

    LineReader reader(dir / "f", "UTF-8");
    qm::LineIndex index;
    const std::uint64_t far = reader.line_start(2 * 1024 * 1024 + 100);
    // Without extend() the index has not counted the line ends up to there, and it gives no number
    // rather than a wrong one.
    EXPECT_FALSE(index.line_number(reader, far));
    index.extend(dir / "f", reader.size(), 1, false, cancelled);
    EXPECT_EQ(index.line_number(reader, 0), 1u);
    EXPECT_EQ(index.line_number(reader, 27), 2u);
    EXPECT_EQ(index.line_number(reader, far), far / 27 + 1);
}

}  // namespace
