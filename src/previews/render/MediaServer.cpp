/*
 * Serves one local file at a time over HTTP on the loopback address, with one thread that accepts
 * and another for each connection it keeps. serve puts a new Served into the shared State; a
 * connection's thread reads one request, takes its own reference to that Served if target and host
 * match, sends headers and bytes, and ends. State's mutex guards the served file and the list of
 * connections, and is not held while a request is read or an answer sent. Replacing or revoking a
 * file marks it revoked, then shuts down the sockets sending it.
 */
#include "previews/render/MediaServer.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace qm {
namespace {

constexpr std::size_t kMaxHeadBytes = 16 * 1024;
constexpr int kHeadTimeoutSeconds = 10;
constexpr std::size_t kMaxConnections = 32;
constexpr std::size_t kPiece = 64 * 1024;

// The file served now. Connections hold it while they send it, after it has been replaced.
struct Served {
    std::string target;  // the request path: "/media/<token>/<name>"
    std::string path, content_type;
    // Atomic because send_body reads it without holding the state's mutex.
    std::atomic<bool> revoked{false};
    // Two connections may ask for the file at once: one opens it while the other waits, and both
    // then use the same descriptor and size.
    std::mutex opening;
    bool opened = false;
    int fd = -1;
    std::uint64_t size = 0;

    // Runs when the last holder lets go, so the descriptor stays open for a connection still in
    // send_body.
    ~Served() {
        if (fd >= 0) close(fd);
    }
    // The file as it was at the first request; false when it cannot be read.
    bool open_once() {
        std::lock_guard lock(opening);
        if (!opened) {
            // Set before the attempt, so a failure is remembered too: later requests for this
            // address get false without another try.
            opened = true;
            fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat status;
            if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
                close(fd);
                fd = -1;
            }
            if (fd >= 0) size = static_cast<std::uint64_t>(status.st_size);
        }
        return fd >= 0;
    }
};

struct Connection {
    GSocket* socket;
    std::shared_ptr<Served> served;  // what it sends, once its request has been read
};

// Gives 16 bytes from the kernel as 32 hex digits. getrandom may return fewer bytes than asked
// for, hence the loop.
std::string random_token() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) throw std::runtime_error("no random numbers for the media address");
        got += static_cast<std::size_t>(n);
    }
    std::string token;
    for (unsigned char byte : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        token += hex;
    }
    return token;
}

// The whole text must be a number: "12x", "-5" and a value too large for 64 bits are all refused.
bool parse_number(std::string_view text, std::uint64_t& value) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

struct Request {
    std::string method, target, host, range;
};

// The request line and the headers needed; false for anything that is not an HTTP request.
bool parse_request(std::string_view head, Request& request) {
    std::size_t end = head.find("\r\n");
    const std::string_view line = head.substr(0, end);
    const std::size_t space = line.find(' ');
    const std::size_t second = line.find(' ', space + 1);
    if (space == std::string_view::npos || second == std::string_view::npos ||
        !line.substr(second + 1).starts_with("HTTP/1."))
        return false;
    request.method = line.substr(0, space);
    request.target = line.substr(space + 1, second - space - 1);
    // read_head leaves the last header's line end in place, so the final turn sees an empty line
    // without a colon and the loop stops. Of a header given twice, the later value counts.
    while (end != std::string_view::npos) {
        const std::size_t start = end + 2;
        end = head.find("\r\n", start);
        const std::string_view header = head.substr(start, end - start);
        const std::size_t colon = header.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = header.substr(0, colon);
        const std::string_view value = trimmed(header.substr(colon + 1));
        if (same_name(name, "Host")) request.host = value;
        if (same_name(name, "Range")) request.range = value;
    }
    return true;
}

// Reads up to the blank line that ends the request's head; false if the client gives none.
bool read_head(GSocket* socket, std::string& head) {
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        // Checked before each read, so the head can pass the limit by up to one buffer: 16384 +
        // 4096 bytes at most.
        if (head.size() > kMaxHeadBytes) return false;
        const gssize got = g_socket_receive(socket, buffer, sizeof buffer, nullptr, nullptr);
        if (got <= 0) return false;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    // Keeps the last header's line end and drops the blank line with whatever came after it.
    head.resize(head.find("\r\n\r\n") + 2);
    return true;
}

bool send_all(GSocket* socket, const char* data, std::size_t size) {
    while (size > 0) {
        const gssize sent = g_socket_send(socket, data, size, nullptr, nullptr);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool send_text(GSocket* socket, const std::string& text) {
    return send_all(socket, text.data(), text.size());
}

const std::string kNotFound =
    "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// Sends the bytes asked for, piece by piece, until they are sent, the client goes or the file
// stops being served.
void send_body(GSocket* socket, const Served& served, ByteRange range) {
    std::vector<char> piece(kPiece);
    for (std::uint64_t at = range.first; at <= range.last && !served.revoked;) {
        // The last byte is included: bytes 0 to 99999 go out as pieces of 65536 and 34464 bytes.
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, range.last - at + 1));
        // pread takes its own offset, so connections sharing the descriptor do not move each
        // other's place in the file.
        const ssize_t got = pread(served.fd, piece.data(), want, static_cast<off_t>(at));
        // A file cut short meanwhile ends the answer early; the client sees it fall short.
        if (got <= 0 || !send_all(socket, piece.data(), static_cast<std::size_t>(got))) return;
        at += static_cast<std::uint64_t>(got);
    }
}

}  // namespace

// The range is written just when the answer is part; otherwise the caller's value stays. For 1000
// bytes, "bytes=200-" gives 200 to 999, "bytes=-300" gives 700 to 999, "bytes=900-5000" gives 900
// to 999, and "bytes=1000-" is unsatisfiable.
RangeAnswer parse_byte_range(std::string_view header, std::uint64_t size, ByteRange& range) {
    header = trimmed(header);
    if (header.size() < 6 || !same_name(header.substr(0, 6), "bytes=")) return RangeAnswer::whole;
    const std::string_view bounds = trimmed(header.substr(6));
    const std::size_t dash = bounds.find('-');
    if (bounds.find(',') != std::string_view::npos || dash == std::string_view::npos)
        return RangeAnswer::whole;
    const std::string_view from = bounds.substr(0, dash);
    const std::string_view to = bounds.substr(dash + 1);
    std::uint64_t first = 0, last = 0;
    if (from.empty()) {  // the last `to` bytes
        if (!parse_number(to, last)) return RangeAnswer::whole;
        if (last == 0 || size == 0) return RangeAnswer::unsatisfiable;
        // Asked for the last 5000 of 1000 bytes, this gives them all; without the min the unsigned
        // subtraction would wrap.
        range = {size - std::min(last, size), size - 1};
        return RangeAnswer::part;
    }
    if (!parse_number(from, first)) return RangeAnswer::whole;
    if (to.empty()) {
        // An empty file has no last byte: the 0 keeps size - 1 from wrapping, and the check of
        // first against size then refuses the range.
        last = size == 0 ? 0 : size - 1;
    } else if (!parse_number(to, last) || last < first) {
        return RangeAnswer::whole;
    }
    if (first >= size) return RangeAnswer::unsatisfiable;
    range = {first, std::min(last, size - 1)};
    return RangeAnswer::part;
}

// The accepting thread and each connection's thread hold a reference, so the state outlives the
// server object while the last of them is still leaving run.
struct MediaServer::State {
    std::string host;  // "127.0.0.1:port", as requests name it
    std::mutex mutex;
    std::shared_ptr<Served> served;
    std::vector<Connection> open;
    std::condition_variable closed;

    // Ends the connections sending `what` (all of them for null); a blocked send returns.
    void end_connections(const Served* what) {
        // The caller holds the mutex. run drops its socket under the same mutex, so those listed
        // here are still alive.
        for (Connection& connection : open) {
            if (!what || connection.served.get() == what)
                g_socket_shutdown(connection.socket, TRUE, TRUE, nullptr);
        }
    }

    void answer(GSocket* socket);
    void run(GSocket* socket);
};

void MediaServer::State::answer(GSocket* socket) {
    std::string head;
    Request request;
    if (!read_head(socket, head) || !parse_request(head, request)) return;
    std::shared_ptr<Served> file;
    {
        // The file is looked up and noted on the connection under one lock. Were the lock let go
        // in between, serve or revoke could replace the file and miss this connection when ending
        // the old ones.
        std::lock_guard lock(mutex);
        if (served && request.target == served->target && request.host == host) file = served;
        for (Connection& connection : open) {
            if (connection.socket == socket) connection.served = file;
        }
    }
    // The file is opened outside the state's mutex, so a slow disk does not hold up serve or
    // revoke.
    if (!file || (request.method != "GET" && request.method != "HEAD") || !file->open_once()) {
        send_text(socket, kNotFound);
        return;
    }
    ByteRange range{0, file->size == 0 ? 0 : file->size - 1};
    const RangeAnswer answer = parse_byte_range(request.range, file->size, range);
    if (answer == RangeAnswer::unsatisfiable) {
        send_text(socket, "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" +
                              std::to_string(file->size) +
                              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    // Both ends are included, so 200 to 999 is 800 bytes. An empty file has the range 0 to 0,
    // which would count as one byte, hence its own case.
    const std::uint64_t length = file->size == 0 ? 0 : range.last - range.first + 1;
    std::string response =
        answer == RangeAnswer::part ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    response += "Content-Type: " + file->content_type +
                "\r\nContent-Length: " + std::to_string(length) + "\r\nAccept-Ranges: bytes\r\n";
    if (answer == RangeAnswer::part) {
        response += "Content-Range: bytes " + std::to_string(range.first) + "-" +
                    std::to_string(range.last) + "/" + std::to_string(file->size) + "\r\n";
    }
    response += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    // HEAD gets the headers a GET would, length included, and no body.
    if (!send_text(socket, response) || request.method == "HEAD" || length == 0) return;
    send_body(socket, *file, range);
}

void MediaServer::State::run(GSocket* socket) {
    // GSocket applies this to each blocking call by itself, receives and sends alike, not to the
    // request as a whole.
    g_socket_set_timeout(socket, kHeadTimeoutSeconds);
    answer(socket);
    g_socket_shutdown(socket, FALSE, TRUE, nullptr);
    // Leaving the list and dropping the reference happen under one lock, so end_connections cannot
    // meet a freed socket. The destructor waits for this notice.
    std::lock_guard lock(mutex);
    std::erase_if(open, [&](const Connection& connection) { return connection.socket == socket; });
    g_object_unref(socket);
    closed.notify_all();
}

MediaServer::MediaServer()
    : state_(std::make_shared<State>()),
      stopping_(GObjectRef<GCancellable>::adopt(g_cancellable_new())) {
    GErrorPtr error;
    listener_ = GObjectRef<GSocket>::adopt(g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM,
                                                        G_SOCKET_PROTOCOL_TCP, out_ptr(error)));
    auto loopback =
        GObjectRef<GInetAddress>::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    auto address = GObjectRef<GSocketAddress>::adopt(g_inet_socket_address_new(loopback.get(), 0));
    if (!listener_ || !g_socket_bind(listener_.get(), address.get(), FALSE, out_ptr(error)) ||
        !g_socket_listen(listener_.get(), out_ptr(error)))
        throw std::runtime_error(std::string("the media server cannot listen: ") +
                                 (error ? error->message : ""));
    // The socket was bound to port 0, so the real port is known just now.
    auto local = GObjectRef<GSocketAddress>::adopt(
        g_socket_get_local_address(listener_.get(), out_ptr(error)));
    if (!local) throw std::runtime_error("the media server has no address");
    state_->host =
        "127.0.0.1:" +
        std::to_string(g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local.get())));
    // Started last, when the host is set: it does not change afterwards, so it can be read without
    // the lock. The lambda holds its own references instead of the server object.
    accepting_ = std::thread([state = state_, listener = listener_, stopping = stopping_] {
        while (!g_cancellable_is_cancelled(stopping.get())) {
            GSocket* socket = g_socket_accept(listener.get(), stopping.get(), nullptr);
            if (!socket) continue;
            std::lock_guard lock(state->mutex);
            // Dropping the reference closes the socket: with 32 connections open, one more is hung
            // up on without an answer.
            if (state->open.size() >= kMaxConnections) {
                g_object_unref(socket);
                continue;
            }
            // Listed before its thread starts, and under the mutex, so run cannot look for the
            // entry before it is there.
            state->open.push_back({socket, nullptr});
            std::thread([state, socket] { state->run(socket); }).detach();
        }
    });
}

MediaServer::~MediaServer() {
    g_cancellable_cancel(stopping_.get());
    // Joined before the mutex is taken, since the accepting thread needs it to finish a turn.
    // After this no connection is added, and the wait below, which lets the mutex go, can see the
    // list run empty.
    accepting_.join();
    std::unique_lock lock(state_->mutex);
    state_->served.reset();
    state_->end_connections(nullptr);
    state_->closed.wait(lock, [&] { return state_->open.empty(); });
}

std::string MediaServer::serve(const std::string& path, const std::string& content_type) {
    auto served = std::make_shared<Served>();
    GCharPtr name(g_path_get_basename(path.c_str()));
    // "my clip.mp4" becomes "my%20clip.mp4"; the request's target is compared in this escaped
    // form, without decoding.
    GCharPtr escaped(g_uri_escape_string(name.get(), nullptr, FALSE));
    served->target = "/media/" + random_token() + "/" + escaped.get();
    served->path = path;
    served->content_type = content_type;
    std::lock_guard lock(state_->mutex);
    if (state_->served) {
        // Marked before the sockets are shut down, so a sender between two pieces stops at its
        // next check, while one blocked in a send is woken by the shutdown.
        state_->served->revoked = true;
        state_->end_connections(state_->served.get());
    }
    state_->served = served;
    return "http://" + state_->host + served->target;
}

void MediaServer::revoke() {
    std::lock_guard lock(state_->mutex);
    if (!state_->served) return;
    state_->served->revoked = true;
    state_->end_connections(state_->served.get());
    state_->served.reset();
}

std::string MediaServer::origin() const { return "http://" + state_->host; }

}  // namespace qm
