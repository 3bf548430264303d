/*
 * Holds an INI file in memory as a list of lines, each keeping its exact text and line ending
 * beside the name and value parsed from it, so that lines nobody changed are saved byte for byte.
 * The constructor reads and parses the file once; lookups and edits then work on lines_ alone,
 * going from a section's header to the keys before the next header. Edits only set dirty_, and
 * nothing reaches the disk until UpdateFile writes a temporary file and renames it over the old
 * one. After a failed read the object acts as an empty file that UpdateFile refuses to save.
 */
#include "platform/IniFile.h"

#include "platform/StaleTempFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace qm {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kNewLine = "\r\n";
// A temporary file this old belongs to no save that is still running: it was left by a killed one.
constexpr std::chrono::minutes kStaleTempFileAge{10};

std::string_view TrimBlanks(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// ASCII letters only: bytes of 0x80 and above compare exactly, so UTF-8 is never folded.
bool SameName(std::string_view a, std::string_view b) {
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
           });
}

// Cuts at most to `limit` bytes without splitting a UTF-8 character that crosses the limit.
std::string CutValue(std::string_view v, std::size_t limit) {
    if (v.size() <= limit) return std::string(v);
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(v[i]); };
    // Steps back from the first byte to be dropped to the byte that starts its character. With
    // limit 4 and the bytes 61 62 63 C3 A9, lead goes from 4 to 3; the two-byte character there
    // would end at 5, past the limit, so the cut moves to 3.
    std::size_t lead = limit;
    while (lead > 0 && limit - lead < 3 && (byte(lead) & 0xC0) == 0x80) --lead;
    std::size_t cut = limit;
    // When lead has not moved, a character starts right at the limit and the cut is already clean.
    // When no lead byte turns up within three steps, the bytes are not UTF-8 and are cut at the
    // limit.
    if (lead < limit && (byte(lead) & 0xC0) == 0xC0) {
        std::size_t length = byte(lead) >= 0xF0 ? 4 : byte(lead) >= 0xE0 ? 3 : 2;
        if (lead + length > limit) cut = lead;
    }
    return std::string(v.substr(0, cut));
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

bool WriteAll(int fd, std::string_view data) {
    // write may take fewer bytes than it was given, so the rest is offered again until none is
    // left.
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
bool ReadAll(const std::string& path, std::string& content, bool& exists) {
    exists = false;
    // Non-blocking, so that a pipe of that name cannot hold the program up; it is no file.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A missing file or folder counts as a successful read of nothing, which lets a first save
    // create the file. Other failures make the file unreadable.
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
    exists = true;
    struct stat st {};
    // A folder can be opened for reading too, so the type is checked before the first read.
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

}  // namespace

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
    std::string content;
    bool exists = false;
    if (!ReadAll(path_, content, exists)) {
        unreadable_ = true;
        return;
    }
    Parse(content);
}

// The first character that is not a blank decides the kind, so "[a=b]" is a header and ";a=b" a
// comment. The text keeps its blanks while name and value lose theirs: " Width = 10 " gives
// "Width" and "10".
TIniFile::Line TIniFile::Classify(std::string text, std::string eol) {
    Line line;
    line.text = std::move(text);
    line.eol = std::move(eol);
    // body points into line.text, so the text has to be moved into the line before this.
    std::string_view body = TrimBlanks(line.text);
    if (body.starts_with('[')) {
        line.kind = Kind::Header;
        std::string_view name = body.substr(1);
        // Without a closing bracket the rest of the line is the name; whatever follows the bracket
        // is ignored but stays in the text.
        name = name.substr(0, name.find(']'));
        line.name = TrimBlanks(name);
    } else if (body.starts_with(';')) {
        line.kind = Kind::Comment;
    } else if (auto eq = body.find('='); eq != std::string_view::npos) {
        // Only the first equals sign separates: "a=b=c" is the key "a" with the value "b=c".
        line.kind = Kind::Key;
        line.name = TrimBlanks(body.substr(0, eq));
        line.value = TrimBlanks(body.substr(eq + 1));
    }
    return line;
}

void TIniFile::Parse(std::string_view content) {
    // The mark is set aside for Text() to put back. Left in place, it would hide a "[" at the
    // start of the first line.
    if (content.starts_with(kBom)) {
        bom_ = kBom;
        content.remove_prefix(kBom.size());
    }
    while (!content.empty()) {
        std::size_t end = content.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            lines_.push_back(Classify(std::string(content), ""));
            break;
        }
        // A pair of CR and LF is one line ending, and either of them alone is one too. Each line
        // keeps its own, so files with mixed endings survive a save.
        std::size_t eolSize = content.substr(end).starts_with("\r\n") ? 2 : 1;
        lines_.push_back(Classify(std::string(content.substr(0, end)),
                                  std::string(content.substr(end, eolSize))));
        content.remove_prefix(end + eolSize);
    }
}

// The first header of that name wins. Keys above the first header belong to no section and are not
// found.
std::size_t TIniFile::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::Header && SameName(lines_[i].name, section)) return i;
    }
    return std::string::npos;
}

std::size_t TIniFile::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Header) ++i;
    return i;
}

// `header` must be a real index: npos + 1 wraps to 0, which would search the lines above the first
// header.
std::size_t TIniFile::FindKey(std::size_t header, std::string_view key) const {
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Key && SameName(lines_[i].name, key)) return i;
    }
    return std::string::npos;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
    std::size_t header = FindSection(section);
    if (header == std::string::npos) return std::string(def);
    std::size_t line = FindKey(header, key);
    if (line == std::string::npos) return std::string(def);
    // Only the returned copy is cut; the line keeps its full value and is saved with it.
    return CutValue(lines_[line].value, kIniMaxValueBytes);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    int value = def;
    return ParseIniInteger(ReadString(section, key, ""), value) ? value : def;
}

bool TIniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != std::string::npos;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (line.kind != Kind::Header) continue;
        // Repeated sections are listed once, in the spelling that came first, which is also the
        // one FindSection finds.
        bool seen = std::any_of(names.begin(), names.end(),
                                [&](const std::string& n) { return SameName(n, line.name); });
        if (!seen) names.push_back(line.name);
    }
    return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    std::size_t header = FindSection(section);
    if (header == std::string::npos) return keys;
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind != Kind::Key) continue;
        bool seen = std::any_of(keys.begin(), keys.end(),
                                [&](const std::string& k) { return SameName(k, lines_[i].name); });
        if (!seen) keys.push_back(lines_[i].name);
    }
    return keys;
}

void TIniFile::FailWrite() const {
    throw EIniFileException(path_ + " に書き込めません");
}

void TIniFile::WriteString(std::string_view section, std::string_view key,
                           std::string_view value) {
    // Refuses names that Classify would read back differently, such as the key "a=b", which would
    // return as "a", and line breaks, which would start another line. This comes before any
    // change, so a refused write leaves the lines and dirty_ as they were.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
        TrimBlanks(key) != key || TrimBlanks(section) != section || key.starts_with('[') ||
        key.starts_with(';')) {
        FailWrite();
    }
    dirty_ = true;

    std::size_t header = FindSection(section);
    if (header == std::string::npos) {
        // A last line without an ending would otherwise run into the new header, as in "a=1[New]".
        if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = kNewLine;
        lines_.push_back(Classify("[" + std::string(section) + "]", std::string(kNewLine)));
        lines_.push_back(Classify(std::string(key) + "=" + std::string(value),
                                  std::string(kNewLine)));
        return;
    }
    if (std::size_t line = FindKey(header, key); line != std::string::npos) {
        Line& l = lines_[line];
        // Keeps the key's spelling and the line's ending from the file, but blanks around the
        // equals sign go. Of duplicate keys only the first changes, the one that reads find.
        l = Classify(l.name + "=" + std::string(value), l.eol);
        return;
    }
    // A new key goes after the section's last key, or right under the header if there is none, so
    // blank lines and comments that end the section stay below it. With the header at 0, a key at
    // 1 and a blank line at 2, it is inserted at 2.
    std::size_t at = header;
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Key) at = i;
    }
    if (lines_[at].eol.empty()) lines_[at].eol = kNewLine;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at + 1),
                  Classify(std::string(key) + "=" + std::string(value), std::string(kNewLine)));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::EraseSection(std::string_view section) {
    // Every section of that name goes, so that no duplicate can bring old keys back to light.
    bool inSection = false;
    std::size_t before = lines_.size();
    // inSection carries over from a header to the lines after it until the next header resets it.
    // Comments and blank lines of the erased section stay in the file.
    std::erase_if(lines_, [&](const Line& line) {
        if (line.kind == Kind::Header) inSection = SameName(line.name, section);
        return inSection && (line.kind == Kind::Header || line.kind == Kind::Key);
    });
    if (lines_.size() != before) dirty_ = true;
}

std::string TIniFile::Text() const {
    std::string text = bom_;
    for (const Line& line : lines_) {
        text += line.text;
        text += line.eol;
    }
    return text;
}

void TIniFile::UpdateFile() {
    if (unreadable_) FailWrite();  // never replace what could not be read
    // Without an edit nothing is written, so a missing file is not created either.
    if (!dirty_) return;

    std::string dir = ".";
    if (auto slash = path_.rfind('/'); slash != std::string::npos) {
        dir = slash == 0 ? "/" : path_.substr(0, slash);
    }
    RemoveStaleTempFiles(path_, kStaleTempFileAge);
    // The temporary file lies beside the target because rename cannot cross file systems. mkostemp
    // replaces the X's in this string, which then names the file.
    std::string temp = path_ + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) FailWrite();

    struct stat old {};
    // mkostemp makes a file that only its owner can use, so the old file's permission bits are
    // copied, or 0644 is set for a new file.
    mode_t mode = ::stat(path_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    // The data must be on disk before the rename, or a power cut could leave the real name on an
    // incomplete file.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, Text()) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is closed even when an earlier step failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path_.c_str()) != 0) {
        ::unlink(temp.c_str());
        FailWrite();
    }
    // Syncing the folder makes the rename itself last. Failure is ignored, as the new file is
    // already in place.
    if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    // Reached only on success; after a failed save the edits still count as unsaved and the next
    // call tries again.
    dirty_ = false;
}

}  // namespace qm
