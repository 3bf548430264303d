#pragma once
// The settings-file accessor: a Windows-style INI file read once into memory, edited there and
// written back as a whole, atomically, when the caller commits with update_file().

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// A write that the system refused; the message is "<path> に書き込めません".
class IniFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses an integer value by the settings file's grammar: leading spaces, one optional sign, then
// decimal digits in the signed 32-bit range or "$", "x" or "0x" and hex digits up to FFFFFFFF
// taken as a 32-bit pattern. Returns false (and leaves `out` alone) for any other text.
bool parse_ini_integer(std::string_view text, int& out);

// The longest value a read gives back, in bytes; a longer one is cut at a whole UTF-8 character.
inline constexpr std::size_t kIniMaxValueBytes = 2047;

class IniFile {
public:
    // Reads the file now. A missing file reads as empty; an unreadable one too, but such a
    // file is never overwritten (update_file refuses), so nothing in it can be lost. A file of
    // more than `max_bytes` counts as unreadable and is not read at all.
    explicit IniFile(std::string path, std::size_t max_bytes = kNoLimit);

    static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

    const std::string& file_name() const { return path_; }
    // Whether a regular file was there, read or not.
    bool exists() const { return exists_; }

    std::string read_string(std::string_view section, std::string_view key,
                            std::string_view def) const;
    int read_integer(std::string_view section, std::string_view key, int def) const;
    bool section_exists(std::string_view section) const;
    std::vector<std::string> read_sections() const;
    std::vector<std::string> read_section(std::string_view section) const;  // key names, in order

    // Edits are held in memory until update_file(). Names or values that hold CR or LF (and key
    // names with "=" or section names with "]") cannot be stored in this format and throw.
    void write_string(std::string_view section, std::string_view key, std::string_view value);
    void write_integer(std::string_view section, std::string_view key, int value);
    void erase_section(std::string_view section);

    // Commits every edit: the whole file goes to a temporary file in the same folder, is synced
    // and renamed over the old one, so the file on disk is always the old or the new content.
    // Throws IniFileError when the system refuses; the old file is then untouched.
    void update_file();
    // Commits the whole content to `path` instead, which is this file's name from then on.
    void update_file_as(std::string path);

    // The whole content as it would be written.
    std::string text() const;

private:
    enum class Kind { Header, Key, Comment, Other };
    // A line of the text: where it starts, where its line end starts and where the next line
    // starts. Lines are found in the text when needed, never kept one by one, so that a huge
    // file costs its own size and little more.
    struct LineSpan {
        std::size_t start = 0, end = 0, next = 0;
    };
    struct LineParts {
        Kind kind = Kind::Other;
        std::string_view name;   // section or key name, trimmed
        std::string_view value;  // key value, trimmed
    };

    static LineParts classify(std::string_view text);
    LineSpan line_at(std::size_t start) const;
    std::string_view text_of(const LineSpan& line) const;
    void index_headers();
    // Index in headers_ of the first header of `section`, or npos; and where that section's
    // lines end.
    std::size_t find_section(std::string_view section) const;
    std::size_t section_end(std::size_t header) const;
    // The key line of `key` in the section of headers_[header]; its start is npos when none.
    LineSpan find_key(std::size_t header, std::string_view key) const;
    // Replaces `count` bytes at `at` by `text`, keeping the headers' places right.
    void splice(std::size_t at, std::size_t count, std::string_view text);
    [[noreturn]] void fail_write() const;

    std::string path_;
    std::string bom_;
    std::string content_;               // everything after the byte-order mark
    std::vector<std::size_t> headers_;  // where each section header line starts, in order
    bool exists_ = false;
    bool unreadable_ = false;
    bool dirty_ = false;
};

}  // namespace qm
