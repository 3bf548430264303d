/*
 * Holds an INI file as one text in memory and edits it in place, so that comments and the order of
 * lines outlast a save. The constructor reads the file, sets the byte-order mark aside and indexes
 * where header lines start; lookups walk from one header to the next and split each line afresh.
 * Edits change the text, keep that index in step and set a dirty flag. The disk changes only at
 * the commit, which writes a temporary file and renames it over the target.
 */
#include "ini/IniFile.h"

#include "base/FileSystem.h"
#include "base/Text.h"
#include "ini/StaleTempFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace qm {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kNewLine = "\r\n";
// A temporary file this old belongs to no save that is still running: it was left by a killed one.
constexpr std::chrono::minutes kStaleTempFileAge{10};

std::string_view trim_blanks(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool has_line_break(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// A single write may take only part of the data, so the loop drops what was taken and goes on with
// the rest; a call interrupted by a signal is repeated.
bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads the whole file; false when something of that name cannot be read as a file, or the file
// holds more than `max_bytes`. `exists` tells whether a regular file was found.
bool read_all(const std::string& path, std::size_t max_bytes, std::string& content, bool& exists) {
    exists = false;
    // Non-blocking, so that a pipe of that name cannot hold the program up; it is no file.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // An absent file counts as a successful read of nothing. Any other failure, such as a
        // denied permission, returns false, and stat then tells whether a regular file is there
        // all the same.
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        struct stat st {};
        exists = !missing && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        return missing;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    exists = ok;
    // The size is checked before reading, so an oversized file costs no memory.
    ok = ok && static_cast<std::uintmax_t>(st.st_size) <= max_bytes;
    if (ok) content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    while (ok) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
        ok = content.size() <= max_bytes;  // it grew while being read
    }
    ::close(fd);
    return ok;
}

// The mode a program's new file gets from open(): 0666 less the process's umask. The umask is
// read from /proc rather than set and reset, which would race with files other threads create.
mode_t new_file_mode() {
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            unsigned value = 0;
            // The value is octal: a umask of 0022 leaves 0666 & ~022 = 0644. Without a readable
            // line the preset 022 stands.
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value & 0777);
                break;
            }
        }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

}  // namespace

IniFile::IniFile(std::string path, std::size_t max_bytes) : path_(std::move(path)) {
    if (!read_all(path_, max_bytes, content_, exists_)) {
        content_.clear();
        unreadable_ = true;
        return;
    }
    // The mark is kept apart so that offsets count from the first line and a header there is
    // recognised; text() and update_file() put it back in front.
    if (std::string_view(content_).starts_with(kBom)) {
        bom_ = kBom;
        content_.erase(0, kBom.size());
    }
    index_headers();
}

// The first "=" divides name from value: " Size = a=b " gives "Size" and "a=b". A header without
// "]" takes the rest of the line as its name. Name and value are views into `text`, so they must
// not be used after content_ changes.
IniFile::LineParts IniFile::classify(std::string_view text) {
    LineParts line;
    std::string_view body = trim_blanks(text);
    if (body.starts_with('[')) {
        line.kind = Kind::Header;
        std::string_view name = body.substr(1);
        line.name = trim_blanks(name.substr(0, name.find(']')));
    } else if (body.starts_with(';')) {
        line.kind = Kind::Comment;
    } else if (auto eq = body.find('='); eq != std::string_view::npos) {
        line.kind = Kind::Key;
        line.name = trim_blanks(body.substr(0, eq));
        line.value = trim_blanks(body.substr(eq + 1));
    }
    return line;
}

// A line ends at CR LF, a lone LF or a lone CR.
IniFile::LineSpan IniFile::line_at(std::size_t start) const {
    const char* begin = content_.data();
    const std::size_t size = content_.size();
    LineSpan line{start, size, size};
    const void* lf = std::memchr(begin + start, '\n', size - start);
    std::size_t stop = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : size;
    // Looking for CR only before the LF finds whichever comes first. In "a\r\nb" the LF is at 2
    // and the CR at 1, so the line ends at 1 and the next starts at 3. A last line without a line
    // end has end and next both equal to the size.
    const void* cr = std::memchr(begin + start, '\r', stop - start);
    if (cr) stop = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
    line.end = stop;
    if (stop == size) return line;
    line.next = stop + 1;
    if (begin[stop] == '\r' && stop + 1 < size && begin[stop + 1] == '\n') line.next = stop + 2;
    return line;
}

std::string_view IniFile::text_of(const LineSpan& line) const {
    return std::string_view(content_).substr(line.start, line.end - line.start);
}

// Must run again whenever content_ is replaced as a whole, since headers_ holds byte offsets into
// it.
void IniFile::index_headers() {
    headers_.clear();
    for (std::size_t at = 0; at < content_.size();) {
        const LineSpan line = line_at(at);
        std::string_view text = text_of(line);
        std::size_t first = text.find_first_not_of(" \t");
        if (first != std::string_view::npos && text[first] == '[') headers_.push_back(at);
        at = line.next;
    }
}

// Section and key names match with the case of ASCII letters aside, and UTF-8 never folded.
std::size_t IniFile::find_section(std::string_view section) const {
    // With duplicate sections the first one wins, for reads and writes alike.
    for (std::size_t i = 0; i < headers_.size(); ++i) {
        if (equal_ignoring_ascii_case(classify(text_of(line_at(headers_[i]))).name, section))
            return i;
    }
    return std::string::npos;
}

std::size_t IniFile::section_end(std::size_t header) const {
    return header + 1 < headers_.size() ? headers_[header + 1] : content_.size();
}

IniFile::LineSpan IniFile::find_key(std::size_t header, std::string_view key) const {
    const std::size_t end = section_end(header);
    for (std::size_t at = line_at(headers_[header]).next; at < end;) {
        const LineSpan line = line_at(at);
        const LineParts parts = classify(text_of(line));
        if (parts.kind == Kind::Key && equal_ignoring_ascii_case(parts.name, key)) return line;
        at = line.next;
    }
    return LineSpan{std::string::npos, 0, 0};
}

std::string IniFile::read_string(std::string_view section, std::string_view key,
                                 std::string_view def) const {
    std::size_t header = find_section(section);
    if (header == std::string::npos) return std::string(def);
    const LineSpan line = find_key(header, key);
    if (line.start == std::string::npos) return std::string(def);
    return cut_utf8(classify(text_of(line)).value, kIniMaxValueBytes);
}

int IniFile::read_integer(std::string_view section, std::string_view key, int def) const {
    // A key that is absent reads as "", which the parser refuses, so it yields `def` just as
    // malformed text does.
    int value = def;
    return parse_ini_integer(read_string(section, key, ""), value) ? value : def;
}

bool IniFile::section_exists(std::string_view section) const {
    return find_section(section) != std::string::npos;
}

std::vector<std::string> IniFile::read_sections() const {
    std::vector<std::string> names;
    for (std::size_t start : headers_) {
        std::string_view name = classify(text_of(line_at(start))).name;
        // Names that differ only in ASCII case are listed once, in the spelling met first.
        bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return equal_ignoring_ascii_case(n, name);
        });
        if (!seen) names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> IniFile::read_section(std::string_view section) const {
    std::vector<std::string> keys;
    std::size_t header = find_section(section);
    if (header == std::string::npos) return keys;
    const std::size_t end = section_end(header);
    for (std::size_t at = line_at(headers_[header]).next; at < end;) {
        const LineSpan line = line_at(at);
        at = line.next;
        const LineParts parts = classify(text_of(line));
        if (parts.kind != Kind::Key) continue;
        bool seen = std::any_of(keys.begin(), keys.end(), [&](const std::string& k) {
            return equal_ignoring_ascii_case(k, parts.name);
        });
        if (!seen) keys.emplace_back(parts.name);
    }
    return keys;
}

void IniFile::fail_write() const { throw IniFileError(path_ + " に書き込めません"); }

void IniFile::splice(std::size_t at, std::size_t count, std::string_view text) {
    content_.replace(at, count, text);
    const std::ptrdiff_t shift =
        static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(count);
    // Headers behind the change move by the difference in length; one exactly at `at` moves only
    // for a pure insertion. Inserting 5 bytes at 20 takes a header from 20 to 25. A negative shift
    // wraps as unsigned, and the addition wraps back to the right offset. The replaced bytes must
    // not contain another header's start.
    for (std::size_t& start : headers_)
        if (start > at || (start == at && count == 0)) start += static_cast<std::size_t>(shift);
}

void IniFile::write_string(std::string_view section, std::string_view key, std::string_view value) {
    // Refuses names that would read back differently, such as a key starting with ";" that would
    // turn into a comment. The check comes before any change, so a throw leaves the content as it
    // was.
    if (has_line_break(section) || has_line_break(key) || has_line_break(value) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
        trim_blanks(key) != key || trim_blanks(section) != section || key.starts_with('[') ||
        key.starts_with(';')) {
        fail_write();
    }
    dirty_ = true;
    const std::string keyLine = std::string(key) + "=" + std::string(value);

    std::size_t header = find_section(section);
    if (header == std::string::npos) {
        // The new header must start a line of its own, so an unfinished last line is ended first.
        // Appending its offset keeps headers_ in ascending order.
        if (!content_.empty() && content_.back() != '\r' && content_.back() != '\n')
            content_ += kNewLine;
        headers_.push_back(content_.size());
        content_ += "[" + std::string(section) + "]" + std::string(kNewLine);
        content_ += keyLine + std::string(kNewLine);
        return;
    }
    if (const LineSpan line = find_key(header, key); line.start != std::string::npos) {
        // The line is written anew from the name as it stands, the value replaced.
        const std::string name(classify(text_of(line)).name);
        // Only the text before the line end is replaced: writing 7 to "width" turns " Width = 5"
        // into "Width=7" and keeps the line end it had.
        splice(line.start, line.end - line.start, name + "=" + std::string(value));
        return;
    }
    // `at` ends up on the section's last key line, or on the header if it has no keys, so a new
    // key goes before any comments and blank lines that trail the section.
    LineSpan at = line_at(headers_[header]);
    const std::size_t end = section_end(header);
    for (std::size_t next = at.next; next < end;) {
        const LineSpan line = line_at(next);
        if (classify(text_of(line)).kind == Kind::Key) at = line;
        next = line.next;
    }
    std::size_t insert = at.next;
    if (at.next == at.end) {  // the last line of the file, without a line end
        // For a file holding just "[A]", at.end is 3; the added line end makes 5 the place for the
        // key.
        splice(at.end, 0, kNewLine);
        insert = at.end + kNewLine.size();
    }
    splice(insert, 0, keyLine + std::string(kNewLine));
}

void IniFile::write_integer(std::string_view section, std::string_view key, int value) {
    write_string(section, key, std::to_string(value));
}

void IniFile::erase_section(std::string_view section) {
    // Every section of that name goes, so that no duplicate can bring old keys back to light.
    if (find_section(section) == std::string::npos) return;
    std::string kept;
    kept.reserve(content_.size());
    bool inSection = false;
    for (std::size_t at = 0; at < content_.size();) {
        const LineSpan line = line_at(at);
        at = line.next;
        const LineParts parts = classify(text_of(line));
        // Each header switches the flag on or off, so all sections of that name are covered.
        // Comments, blank lines and other text inside them are kept.
        if (parts.kind == Kind::Header) inSection = equal_ignoring_ascii_case(parts.name, section);
        if (inSection && (parts.kind == Kind::Header || parts.kind == Kind::Key)) continue;
        kept.append(content_, line.start, line.next - line.start);
    }
    content_ = std::move(kept);
    index_headers();
    dirty_ = true;
}

std::string IniFile::text() const { return bom_ + content_; }

void IniFile::update_file_as(std::string path) {
    path_ = std::move(path);
    // Forces the write even without edits, as the content has yet to reach the new path.
    dirty_ = true;
    update_file();
}

void IniFile::update_file() {
    if (unreadable_) fail_write();  // never replace what could not be read
    if (!dirty_) return;

    // A settings file kept elsewhere through a symbolic link stays a link: the new content
    // replaces the file it points to, beside which the temporary file therefore lies.
    const std::string target = link_target(path_);
    const std::string dir = parent_folder(target);
    remove_stale_temp_files(target, kStaleTempFileAge);
    std::string temp = temp_file_template(target);
    // mkostemp replaces the X's in `temp` with the name it created. Lying in the target's folder,
    // the file can be renamed over it within one file system.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) fail_write();

    struct stat old {};
    // mkostemp creates the file for its owner alone, so the old file's permissions are carried
    // over, or those of an ordinary new file are applied.
    mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : new_file_mode();
    // The data is synced before the rename, so that a crash cannot leave the target's name on
    // content that never reached the disk.
    bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, bom_) && write_all(fd, content_) &&
              ::fsync(fd) == 0;
    // close() stands first so that it runs even after an earlier failure; its own error also
    // counts.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        fail_write();
    }
    // Syncing the folder makes the rename itself durable. A failure here is ignored, since the new
    // content is already in place.
    if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    // Cleared only on success, so a failed commit can be tried again.
    dirty_ = false;
}

}  // namespace qm
