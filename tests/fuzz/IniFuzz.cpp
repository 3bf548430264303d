// Reads arbitrary bytes as a settings file, reads every key, writes the file back with one more
// key and reads it again: every value must read the same after the round trip.
#include "platform/IniFile.h"

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <map>
#include <string>
#include <utility>

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::string>;

Values ReadEverything(const qm::TIniFile& ini) {
    Values values;
    for (const std::string& section : ini.ReadSections()) {
        for (const std::string& key : ini.ReadSection(section)) {
            values[{section, key}] = ini.ReadString(section, key, "\x01" "default");
            (void)ini.ReadInteger(section, key, 7);
        }
    }
    return values;
}

std::string scratchDir;

const std::string& ScratchFile() {
    static const std::string path = [] {
        std::atexit([] {
            std::remove((scratchDir + "/Quillmere.ini").c_str());
            std::remove(scratchDir.c_str());
        });
        // Memory-backed when the system has it: every run commits (and syncs) the file.
        char dir[] = "/dev/shm/ini-fuzz-XXXXXX";
        char fallback[] = "/tmp/ini-fuzz-XXXXXX";
        if (!mkdtemp(dir)) {
            std::copy(std::begin(fallback), std::end(fallback), std::begin(dir));
            if (!mkdtemp(dir)) std::abort();
        }
        scratchDir = dir;
        return scratchDir + "/Quillmere.ini";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = ScratchFile();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    qm::TIniFile before(path);
    Values values = ReadEverything(before);
    for (const auto& [name, value] : values) before.WriteString(name.first, name.second, value);
    before.WriteString("FuzzSection", "Added", "x");
    before.UpdateFile();

    qm::TIniFile after(path);
    for (const auto& [name, value] : values) {
        if (after.ReadString(name.first, name.second, "\x01" "missing") != value) std::abort();
    }
    if (after.ReadString("FuzzSection", "Added", "") != "x") std::abort();
    return 0;
}
