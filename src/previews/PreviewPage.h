#pragma once
// The pages the program makes for files it shows itself: the head of a text file of any size,
// Markdown rendered, JSON pretty-printed, CSV and TSV as a table, highlighted code, a player for
// audio and video. Each is a whole HTML document in UTF-8 that runs no script (a content security
// policy says so) and loads nothing but pictures and media; it is shown under the file's own
// address, so that relative links and pictures resolve against the file's folder.

#include "previews/markdown/MarkdownNote.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// How much of a text file is read at most to show it at once.
constexpr std::size_t kTextHeadBytes = 256 * 1024;
// Code is coloured on the main thread (GtkSourceView is not for other threads), a slice at a
// time: 64 KB, about 1,700 lines; the whole file is a click away.
constexpr std::size_t kCodeHeadBytes = 64 * 1024;
// Markdown is rendered whole up to this size, since a cut can change what the rest means.
constexpr std::size_t kMarkdownHeadBytes = 4 * 1024 * 1024;
// A table shows at most this many rows.
constexpr std::size_t kTableRows = 1000;

// The first part of a text file, as UTF-8.
struct FileHead {
    std::string path;
    std::string text;
    std::string encoding;  // what it was read in (TextDecoding.h)
    std::uint64_t shown_bytes = 0;
    std::uint64_t file_size = 0;
    std::string whole_token;  // the grant the bar's "すべて表示" leads to (AddressGrants.h)
    bool whole() const { return shown_bytes >= file_size; }
};

// Reads the head of the file: at most `limit` bytes, cut at a line end, decoded from
// `encoding`, or from the encoding found in it when that is empty. Throws std::runtime_error when
// the file cannot be read.
FileHead read_file_head(const std::string& path, std::size_t limit, const std::string& encoding);

// The address that "すべて表示" leads to: the whole file, read in `encoding` and streamed. The
// program serves what the grant of `token` says; the path and encoding are there to be shown.
std::string whole_text_address(const std::string& token, const std::string& path,
                               const std::string& encoding);
// The file and encoding that a whole-text address names; false for any other address.
bool parse_whole_text_address(const std::string& address, std::string& path, std::string& encoding);
constexpr const char* kWholeTextScheme = "quillmere-text";

std::string text_page(const FileHead& head);
std::string markdown_page(const FileHead& head);
// The page of a Markdown note, and its fenced code that is to be coloured, each block's place
// given in the page.
struct MarkdownPage {
    std::string page;
    std::vector<FencedCode> code;
};
MarkdownPage markdown_note_page(const FileHead& head);
std::string json_page(const FileHead& head);
std::string delimited_page(const FileHead& head, char separator);
// A player for the audio or video file at `path`, of `size` bytes, which the engine reads from
// `address` (MediaServer.h); it starts only when the person plays it.
std::string media_page(const std::string& path, const std::string& address, bool video,
                       std::uint64_t size);
// `lines` are the text's lines as HTML, already escaped and coloured.
std::string code_page(const FileHead& head, const std::vector<std::string>& lines);
// The text's lines as HTML, escaped and not coloured, cut as the colouring cuts them.
std::vector<std::string> escaped_lines(const std::string& text);

// The fields of the first `maxRows` records of CSV or TSV text; quoted fields may hold the
// separator, doubled quotes and line ends.
std::vector<std::vector<std::string>> parse_delimited(const std::string& text, char separator,
                                                      std::size_t maxRows);

// "先頭 256 KB / 全 30.2 MB を表示しています" for a head that is not the whole file.
std::string head_bar_text(std::uint64_t shown, std::uint64_t total);

}  // namespace qm
