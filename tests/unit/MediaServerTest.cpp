// The loopback server that plays the shown audio or video file to the engine: byte ranges, the
// one address it answers, and a file replaced or no longer shown.
#include "previews/render/MediaServer.h"

#include "base/GHandles.h"
#include "support/TempDir.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace {

using qm::ByteRange;
using qm::GObjectRef;
using qm::RangeAnswer;
using qmtest::TempDir;
using qmtest::write_file;

// One row of the range table: a Range header value and what parse_byte_range should make of it for
// a file of 1000 bytes. The name becomes the suffix of the generated test's name, so it must be
// unique in the table and made of letters and digits.
struct RangeCase {
    const char* name;
    const char* header;
    RangeAnswer answer;
    // Both ends are inclusive. They are compared only when the answer is a part; the other rows
    // hold zeros that nothing reads.
    std::uint64_t first, last;  // for a part
};

// The parameterised tests run as "Cases/ByteRanges", so the plain TEST further down can share the
// name without needing this fixture.
class ByteRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ByteRanges, OfAThousandByteFile) {
    const RangeCase& c = GetParam();
    // No row expects 7 at either end, so a parser that reports a part without filling in the range
    // fails here.
    ByteRange range{7, 7};
    EXPECT_EQ(qm::parse_byte_range(c.header, 1000, range), c.answer);
    if (c.answer == RangeAnswer::part) {
        EXPECT_EQ(range.first, c.first);
        EXPECT_EQ(range.last, c.last);
    }
}

// With 1000 bytes the valid offsets are 0 to 999. "bytes=-100" counts from the end, 1000 - 100 =
// 900, and "bytes=-5000" stops at 0; an end past the file is cut to 999. A well-formed range that
// selects no byte is unsatisfiable, while one that is reversed, multiple, in another unit or
// unreadable counts as no range and gives the whole file. The twenty-digit start does not fit in
// 64 bits and must not wrap into a valid offset.
INSTANTIATE_TEST_SUITE_P(
    Cases, ByteRanges,
    ::testing::Values(
        RangeCase{"None", "", RangeAnswer::whole, 0, 0},
        RangeCase{"FirstBytes", "bytes=0-99", RangeAnswer::part, 0, 99},
        RangeCase{"ToTheEnd", "bytes=500-", RangeAnswer::part, 500, 999},
        RangeCase{"LastBytes", "bytes=-100", RangeAnswer::part, 900, 999},
        RangeCase{"MoreLastBytesThanThereAre", "bytes=-5000", RangeAnswer::part, 0, 999},
        RangeCase{"EndPastTheFile", "bytes=990-5000", RangeAnswer::part, 990, 999},
        RangeCase{"LastByte", "bytes=999-999", RangeAnswer::part, 999, 999},
        RangeCase{"StartAtTheEnd", "bytes=1000-", RangeAnswer::unsatisfiable, 0, 0},
        RangeCase{"NoLastBytes", "bytes=-0", RangeAnswer::unsatisfiable, 0, 0},
        RangeCase{"Backwards", "bytes=5-1", RangeAnswer::whole, 0, 0},
        RangeCase{"Several", "bytes=0-1,5-6", RangeAnswer::whole, 0, 0},
        RangeCase{"OtherUnit", "items=0-1", RangeAnswer::whole, 0, 0},
        RangeCase{"NotNumbers", "bytes=a-b", RangeAnswer::whole, 0, 0},
        RangeCase{"Negative", "bytes=-5-9", RangeAnswer::whole, 0, 0},
        RangeCase{"TooLarge", "bytes=99999999999999999999-", RangeAnswer::whole, 0, 0}),
    [](const auto& range) { return std::string(range.param.name); });

// With no bytes even offset 0 lies past the end, so both forms of range are unsatisfiable; only a
// request without a range gets the empty whole.
TEST(ByteRanges, OfAnEmptyFile) {
    ByteRange range;
    EXPECT_EQ(qm::parse_byte_range("bytes=0-", 0, range), RangeAnswer::unsatisfiable);
    EXPECT_EQ(qm::parse_byte_range("bytes=-10", 0, range), RangeAnswer::unsatisfiable);
    EXPECT_EQ(qm::parse_byte_range("", 0, range), RangeAnswer::whole);
}

struct Answer {
    std::string head;  // status line and headers
    std::string body;
    std::string status() const { return head.substr(0, head.find("\r\n")); }
    // Matches a complete header line, case included, by requiring a line break on both sides. This
    // relies on split() leaving the last header's line break in the head.
    bool has(const std::string& header) const {
        return head.find("\r\n" + header + "\r\n") != std::string::npos;
    }
};

GObjectRef<GSocketConnection> connect_to(const std::string& origin) {
    auto client = GObjectRef<GSocketClient>::adopt(g_socket_client_new());
    // Port 80 is only the default for an address that names none. A failed connection is recorded
    // as a test failure and comes back empty.
    auto connection = GObjectRef<GSocketConnection>::adopt(
        g_socket_client_connect_to_uri(client.get(), origin.c_str(), 80, nullptr, nullptr));
    EXPECT_TRUE(connection) << origin;
    return connection;
}

void send_request(GSocketConnection* connection, const std::string& text) {
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    EXPECT_TRUE(
        g_output_stream_write_all(out, text.data(), text.size(), nullptr, nullptr, nullptr));
}

// Reads until the server closes the connection, so it blocks for as long as the server keeps it
// open. An error ends the loop just as the end of the stream does, and what had arrived by then is
// returned.
std::string read_to_end(GSocketConnection* connection) {
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    std::string all;
    char buffer[65536];
    for (gssize got; (got = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr)) > 0;)
        all.append(buffer, static_cast<std::size_t>(got));
    return all;
}

// Cuts at the blank line: end + 2 keeps the line break of the last header, end + 4 starts after
// the blank line. Without a blank line everything is head and the body is empty.
Answer split(const std::string& all) {
    const std::size_t end = all.find("\r\n\r\n");
    if (end == std::string::npos) return {all, ""};
    return {all.substr(0, end + 2), all.substr(end + 4)};
}

// One request as a client writes it; `url` is the address the server gave.
Answer request(const std::string& url, const std::string& extra = "",
               const std::string& method = "GET") {
    const std::size_t path = url.find('/', std::string("http://").size());
    const std::string host = url.substr(7, path - 7);
    auto connection = connect_to(url.substr(0, path));
    if (!connection) return {};
    // Each line in `extra` must bring its own line break, since the last one added here is the
    // blank line that ends the request.
    send_request(connection.get(), method + " " + url.substr(path) + " HTTP/1.1\r\nHost: " + host +
                                       "\r\n" + extra + "\r\n");
    return split(read_to_end(connection.get()));
}

// The alphabet repeats every 26 bytes, so a slice taken from a slightly wrong offset differs:
// offset 100000 is an 'e', the start of the file an 'a'.
std::string sample_bytes(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>('a' + i % 26);
    return bytes;
}

// Members are destroyed in reverse order, so the server goes before the folder it serves from.
class MediaServerTest : public ::testing::Test {
protected:
    TempDir dir;
    qm::MediaServer server;
};

TEST_F(MediaServerTest, ServesTheFileWholeAndInRanges) {
    const std::string bytes = sample_bytes(200000);
    write_file(dir / "音.wav", bytes);
    const std::string url = server.serve(dir / "音.wav", "audio/wav");
    EXPECT_TRUE(url.starts_with(server.origin() + "/media/")) << url;
    // These are the three UTF-8 bytes of the file's name, percent-encoded.
    EXPECT_TRUE(url.ends_with("/%E9%9F%B3.wav")) << url;
    EXPECT_TRUE(server.origin().starts_with("http://127.0.0.1:")) << server.origin();

    Answer whole = request(url);
    EXPECT_EQ(whole.status(), "HTTP/1.1 200 OK");
    EXPECT_TRUE(whole.has("Content-Type: audio/wav")) << whole.head;
    EXPECT_TRUE(whole.has("Accept-Ranges: bytes")) << whole.head;
    EXPECT_EQ(whole.body, bytes);

    Answer part = request(url, "Range: bytes=100000-100009\r\n");
    EXPECT_EQ(part.status(), "HTTP/1.1 206 Partial Content");
    EXPECT_TRUE(part.has("Content-Range: bytes 100000-100009/200000")) << part.head;
    // Both ends count: 100009 - 100000 + 1 = 10.
    EXPECT_TRUE(part.has("Content-Length: 10")) << part.head;
    EXPECT_EQ(part.body, bytes.substr(100000, 10));

    // Header names are case-insensitive in HTTP, so the lower-case form must work too. The last
    // five bytes start at 200000 - 5.
    Answer tail = request(url, "range: bytes=-5\r\n");
    EXPECT_EQ(tail.body, bytes.substr(199995));

    Answer head = request(url, "", "HEAD");
    EXPECT_EQ(head.status(), "HTTP/1.1 200 OK");
    EXPECT_TRUE(head.has("Content-Length: 200000")) << head.head;
    EXPECT_EQ(head.body, "");

    Answer past = request(url, "Range: bytes=200000-\r\n");
    EXPECT_EQ(past.status(), "HTTP/1.1 416 Range Not Satisfiable");
    EXPECT_TRUE(past.has("Content-Range: bytes */200000")) << past.head;
}

TEST_F(MediaServerTest, AnswersOnlyTheAddressOfTheFileShownNow) {
    write_file(dir / "a.wav", "first");
    write_file(dir / "b.wav", "second");
    const std::string first = server.serve(dir / "a.wav", "audio/wav");
    EXPECT_EQ(request(first).body, "first");
    // "/media/" is 7 characters long, and the token is the 32 after it.
    const std::string token = first.substr(first.find("/media/") + 7, 32);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << first;

    const std::string second = server.serve(dir / "b.wav", "audio/wav");
    EXPECT_NE(second.find("/b.wav"), std::string::npos);
    EXPECT_EQ(second.find(token), std::string::npos) << "a new token for each file";
    EXPECT_EQ(request(second).body, "second");

    const std::string origin = server.origin();
    // Each row departs from the live address in its token, name, path, query or method, and all
    // must get the same empty 404.
    const std::string refused[][3] = {
        {first, "", "GET"},  // the file shown before
        {second.substr(0, second.rfind('/')) + "/a.wav", "", "GET"},
        {origin + "/media/" + token + "/b.wav", "", "GET"},
        {origin + "/", "", "GET"},
        {second + "?x", "", "GET"},
        {second, "", "POST"},
        {second, "", "DELETE"},
    };
    for (const auto& [url, extra, method] : refused) {
        SCOPED_TRACE(method + " " + url);
        Answer answer = request(url, extra, method);
        EXPECT_EQ(answer.status(), "HTTP/1.1 404 Not Found");
        EXPECT_EQ(answer.body, "");
    }

    // A page that reaches the loopback through a name of its own gives another host.
    auto connection = connect_to(origin);
    send_request(connection.get(), "GET " + second.substr(origin.size()) +
                                       " HTTP/1.1\r\nHost: rebound.example:80\r\n\r\n");
    EXPECT_EQ(split(read_to_end(connection.get())).status(), "HTTP/1.1 404 Not Found");

    // The address answered a moment ago; after this the server still accepts connections but has
    // nothing to show.
    server.revoke();
    EXPECT_EQ(request(second).status(), "HTTP/1.1 404 Not Found");
}

TEST_F(MediaServerTest, AFileReplacedAfterItsFirstRequestIsServedAsItWas) {
    write_file(dir / "clip.webm", "old content");
    const std::string url = server.serve(dir / "clip.webm", "video/webm");
    EXPECT_EQ(request(url, "Range: bytes=0-2\r\n").body, "old");
    write_file(dir / "new.webm", "replacing content, longer");
    // The rename puts another file under the same name, yet the first request has already fixed
    // the content: offsets 4 to 10 of the 11 bytes of "old content".
    std::filesystem::rename(dir / "new.webm", dir / "clip.webm");
    Answer rest = request(url, "Range: bytes=4-\r\n");
    EXPECT_TRUE(rest.has("Content-Range: bytes 4-10/11")) << rest.head;
    EXPECT_EQ(rest.body, "content");

    // Shown anew, it is read anew.
    EXPECT_EQ(request(server.serve(dir / "clip.webm", "video/webm")).body,
              "replacing content, longer");

    write_file(dir / "gone.wav", "x");
    const std::string gone = server.serve(dir / "gone.wav", "audio/wav");
    // Removed before any request came, unlike the clip above, so there is no earlier content to
    // fall back on.
    std::filesystem::remove(dir / "gone.wav");
    EXPECT_EQ(request(gone).status(), "HTTP/1.1 404 Not Found");
}

TEST_F(MediaServerTest, ATransferUnderWayEndsWhenTheFileIsNoLongerShown) {
    // Larger than the socket buffers hold, read by a client that has stopped reading.
    const std::string path = dir / "long.mp4";
    write_file(path, "");
    std::filesystem::resize_file(path, 64 << 20);
    const std::string url = server.serve(path, "video/mp4");
    // The request is written out by hand because request() would read the answer to its end, and
    // this connection has to stay open and unread.
    const std::size_t at = url.find('/', 7);
    auto connection = connect_to(url.substr(0, at));
    send_request(connection.get(), "GET " + url.substr(at) +
                                       " HTTP/1.1\r\nHost: " + url.substr(7, at - 7) + "\r\n\r\n");
    char first[4096];
    // Having some bytes in hand shows that the transfer has begun before another file is served.
    ASSERT_GT(g_input_stream_read(g_io_stream_get_input_stream(G_IO_STREAM(connection.get())),
                                  first, sizeof first, nullptr, nullptr),
              0);
    // A client that connects and says nothing does not hold the server's end either.
    auto silent = connect_to(server.origin());

    write_file(dir / "next.wav", "next");
    EXPECT_EQ(request(server.serve(dir / "next.wav", "audio/wav")).body, "next");
    EXPECT_LT(read_to_end(connection.get()).size(), std::size_t(64 << 20));
}

}  // namespace
