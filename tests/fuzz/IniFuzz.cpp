// Reads arbitrary bytes as a settings file, reads every key, writes the file back with one more
// key and reads it again: every value must read the same after the round trip.
#include "ini/IniFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::string>;

Values read_everything(const qm::IniFile& ini) {
    Values values;
    for (const std::string& section : ini.read_sections()) {
        for (const std::string& key : ini.read_section(section)) {
            values[{section, key}] = ini.read_string(section, key,
                                                     "\x01"
                                                     "default");
            (void)ini.read_integer(section, key, 7);
        }
    }
    return values;
}

std::string scratchDir;

const std::string& scratch_file() {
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
    const std::string& path = scratch_file();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    qm::IniFile before(path);
    Values values = read_everything(before);
    for (const auto& [name, value] : values) before.write_string(name.first, name.second, value);
    before.write_string("FuzzSection", "Added", "x");
    before.update_file();

    qm::IniFile after(path);
    for (const auto& [name, value] : values) {
        if (after.read_string(name.first, name.second,
                              "\x01"
                              "missing") != value)
            std::abort();
    }
    if (after.read_string("FuzzSection", "Added", "") != "x") std::abort();
    return 0;
}
