#pragma once
// Plays a local audio or video file to the engine. The engine's media framework runs in the
// sandboxed web process, which cannot read the person's files, and streams only what comes over
// HTTP; so the one file shown is served on the loopback address under an address no page can
// guess, in byte ranges for seeking, and only while it is shown. Requests are answered on threads
// of the server's own: the window never waits for the disk or for the engine.

#include "base/GHandles.h"

#include <gio/gio.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace qm {

// The bytes `first` to `last`, both included.
struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

enum class RangeAnswer {
    whole,          // no range, or one the server may ignore: the whole file
    part,           // the range given
    unsatisfiable,  // starts past the end
};

// What a request's Range header (`header`, empty for none) asks of a file of `size` bytes.
// Several ranges are answered with the whole file, as HTTP allows.
RangeAnswer parse_byte_range(std::string_view header, std::uint64_t size, ByteRange& range);

class MediaServer {
public:
    // Listens on 127.0.0.1, on a port the system chooses. Throws std::runtime_error.
    MediaServer();
    ~MediaServer();
    MediaServer(const MediaServer&) = delete;
    MediaServer& operator=(const MediaServer&) = delete;

    // Serves the file at `path` as `content_type` and gives its address. The file is opened at
    // the first request and read as it was then until it is no longer served, so a file replaced
    // meanwhile never mixes into what the engine has. Any address given before is refused from
    // now on.
    std::string serve(const std::string& path, const std::string& content_type);
    // Serves nothing: the address is refused and transfers under way end.
    void revoke();
    // "http://127.0.0.1:port"
    std::string origin() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    GObjectRef<GSocket> listener_;
    GObjectRef<GCancellable> stopping_;
    std::thread accepting_;
};

}  // namespace qm
