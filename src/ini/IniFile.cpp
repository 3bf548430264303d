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
#include <cstdio>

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

// Reads the whole file; false when it exists but cannot be read.
bool read_all(const std::string& path, std::string& content, bool& exists) {
    exists = false;
    // Non-blocking, so that a pipe of that name cannot hold the program up; it is no file.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
    exists = true;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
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

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    std::string content;
    bool exists = false;
    if (!read_all(path_, content, exists)) {
        unreadable_ = true;
        return;
    }
    parse(content);
}

IniFile::Line IniFile::classify(std::string text, std::string eol) {
    Line line;
    line.text = std::move(text);
    line.eol = std::move(eol);
    std::string_view body = trim_blanks(line.text);
    if (body.starts_with('[')) {
        line.kind = Kind::Header;
        std::string_view name = body.substr(1);
        name = name.substr(0, name.find(']'));
        line.name = trim_blanks(name);
    } else if (body.starts_with(';')) {
        line.kind = Kind::Comment;
    } else if (auto eq = body.find('='); eq != std::string_view::npos) {
        line.kind = Kind::Key;
        line.name = trim_blanks(body.substr(0, eq));
        line.value = trim_blanks(body.substr(eq + 1));
    }
    return line;
}

void IniFile::parse(std::string_view content) {
    if (content.starts_with(kBom)) {
        bom_ = kBom;
        content.remove_prefix(kBom.size());
    }
    while (!content.empty()) {
        std::size_t end = content.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            lines_.push_back(classify(std::string(content), ""));
            break;
        }
        std::size_t eolSize = content.substr(end).starts_with("\r\n") ? 2 : 1;
        lines_.push_back(classify(std::string(content.substr(0, end)),
                                  std::string(content.substr(end, eolSize))));
        content.remove_prefix(end + eolSize);
    }
}

// Section and key names match with the case of ASCII letters aside, and UTF-8 never folded.
std::size_t IniFile::find_section(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::Header && equal_ignoring_ascii_case(lines_[i].name, section))
            return i;
    }
    return std::string::npos;
}

std::size_t IniFile::section_end(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Header) ++i;
    return i;
}

std::size_t IniFile::find_key(std::size_t header, std::string_view key) const {
    std::size_t end = section_end(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Key && equal_ignoring_ascii_case(lines_[i].name, key)) return i;
    }
    return std::string::npos;
}

std::string IniFile::read_string(std::string_view section, std::string_view key,
                                 std::string_view def) const {
    std::size_t header = find_section(section);
    if (header == std::string::npos) return std::string(def);
    std::size_t line = find_key(header, key);
    if (line == std::string::npos) return std::string(def);
    return cut_utf8(lines_[line].value, kIniMaxValueBytes);
}

int IniFile::read_integer(std::string_view section, std::string_view key, int def) const {
    int value = def;
    return parse_ini_integer(read_string(section, key, ""), value) ? value : def;
}

bool IniFile::section_exists(std::string_view section) const {
    return find_section(section) != std::string::npos;
}

std::vector<std::string> IniFile::read_sections() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (line.kind != Kind::Header) continue;
        bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return equal_ignoring_ascii_case(n, line.name);
        });
        if (!seen) names.push_back(line.name);
    }
    return names;
}

std::vector<std::string> IniFile::read_section(std::string_view section) const {
    std::vector<std::string> keys;
    std::size_t header = find_section(section);
    if (header == std::string::npos) return keys;
    std::size_t end = section_end(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind != Kind::Key) continue;
        bool seen = std::any_of(keys.begin(), keys.end(), [&](const std::string& k) {
            return equal_ignoring_ascii_case(k, lines_[i].name);
        });
        if (!seen) keys.push_back(lines_[i].name);
    }
    return keys;
}

void IniFile::fail_write() const { throw IniFileError(path_ + " に書き込めません"); }

void IniFile::write_string(std::string_view section, std::string_view key, std::string_view value) {
    if (has_line_break(section) || has_line_break(key) || has_line_break(value) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
        trim_blanks(key) != key || trim_blanks(section) != section || key.starts_with('[') ||
        key.starts_with(';')) {
        fail_write();
    }
    dirty_ = true;

    std::size_t header = find_section(section);
    if (header == std::string::npos) {
        if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = kNewLine;
        lines_.push_back(classify("[" + std::string(section) + "]", std::string(kNewLine)));
        lines_.push_back(
            classify(std::string(key) + "=" + std::string(value), std::string(kNewLine)));
        return;
    }
    if (std::size_t line = find_key(header, key); line != std::string::npos) {
        Line& l = lines_[line];
        l = classify(l.name + "=" + std::string(value), l.eol);
        return;
    }
    std::size_t at = header;
    std::size_t end = section_end(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Key) at = i;
    }
    if (lines_[at].eol.empty()) lines_[at].eol = kNewLine;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at + 1),
                  classify(std::string(key) + "=" + std::string(value), std::string(kNewLine)));
}

void IniFile::write_integer(std::string_view section, std::string_view key, int value) {
    write_string(section, key, std::to_string(value));
}

void IniFile::erase_section(std::string_view section) {
    // Every section of that name goes, so that no duplicate can bring old keys back to light.
    bool inSection = false;
    std::size_t before = lines_.size();
    std::erase_if(lines_, [&](const Line& line) {
        if (line.kind == Kind::Header) inSection = equal_ignoring_ascii_case(line.name, section);
        return inSection && (line.kind == Kind::Header || line.kind == Kind::Key);
    });
    if (lines_.size() != before) dirty_ = true;
}

std::string IniFile::text() const {
    std::string text = bom_;
    for (const Line& line : lines_) {
        text += line.text;
        text += line.eol;
    }
    return text;
}

void IniFile::update_file_as(std::string path) {
    path_ = std::move(path);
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
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) fail_write();

    struct stat old {};
    mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : new_file_mode();
    bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, text()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        fail_write();
    }
    if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    dirty_ = false;
}

}  // namespace qm
