// Any bytes as an archive: reading them starts no program; the listing counts what it lists and
// lists no more than it shows, and its HTML shows every entry's name as text, in a row of its
// own, with none of it markup.
#include "previews/documents/ArchiveListing.h"

#include "FuzzSupport.h"

#include <glib.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// The PATH holds only programs that leave a mark when run, under the names of the decompressors
// the library knows how to run.
std::string mark_programs() {
    const std::string folder = qmfuzz::scratch_path("archive") + ".bin";
    const std::string mark = folder + "/ran";
    if (mkdir(folder.c_str(), 0700) != 0) std::abort();
    for (const char* name : {"gzip", "bzip2", "xz", "lzma", "lzip", "zstd", "lz4", "lzop", "lrzip",
                             "grzip", "compress", "uncompress", "uudecode", "rpm2cpio"}) {
        const std::string program = folder + "/" + name;
        const std::string script = "#!/bin/sh\necho \"$0\" >>'" + mark + "'\ncat >/dev/null\n";
        qmfuzz::write_scratch(program, reinterpret_cast<const std::uint8_t*>(script.data()),
                              script.size());
        if (chmod(program.c_str(), 0700) != 0) std::abort();
    }
    setenv("PATH", folder.c_str(), 1);
    return mark;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qmfuzz;
    const std::string& file = scratch_path("archive");
    static const std::string mark = mark_programs();
    write_scratch(file, data, size);
    const qm::ArchiveListing listing = qm::list_archive(file);
    require(access(mark.c_str(), F_OK) != 0, "a program run to read the archive");
    require(listing.entries.size() <= qm::kListedEntries && listing.count >= listing.entries.size(),
            "a listing that counts fewer entries than it lists");
    require(!listing.unreadable || listing.entries.empty(), "entries of an unreadable archive");

    const std::string html = qm::archive_listing_html(listing);
    require(is_utf8(html), "a listing that is not valid UTF-8", html);
    const std::vector<Tag> tags = read_tags(html);
    require_only(tags, {"p", "table", "tr", "th", "td"}, {"class"}, html);
    std::vector<std::string> names;
    for (std::size_t i = 0; i + 1 < tags.size(); ++i) {
        const Tag& row = tags[i];
        if (row.name != "tr" || row.closing || tags[i + 1].name != "td") continue;
        require(tags[i + 2].name == "td" && tags[i + 2].closing, "a name holding tags",
                html.substr(row.begin, 200));
        names.push_back(text_between(html, tags[i + 1], tags[i + 2]));
    }
    require(names.size() == listing.entries.size(), "entries not listed one to a row", html);
    for (std::size_t i = 0; i < names.size(); ++i) {
        gchar* shown = g_filename_display_name(listing.entries[i].name.c_str());
        const bool same = names[i] == shown;
        g_free(shown);
        require(same, "a name shown other than it is stored", names[i]);
    }
    return 0;
}
