#pragma once
// A web server on 127.0.0.1 for tests that writes down every request that reaches it (an image,
// a beacon, a WebSocket's handshake alike) and answers from a table of paths, any other path with
// `fallback`.

#include "base/GHandles.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <map>
#include <string>
#include <vector>

namespace qmtest {

class RecordingServer {
public:
    struct Answer {
        std::string type = "text/html";
        std::string body;
        std::string disposition;  // Content-Disposition, when not empty
    };

    RecordingServer()
        : server_(qm::GObjectRef<SoupServer>::adopt(soup_server_new(nullptr, nullptr))) {
        soup_server_add_handler(server_.get(), nullptr, on_request, this, nullptr);
        qm::GErrorPtr error;
        if (!soup_server_listen_local(server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY,
                                      qm::out_ptr(error))) {
            ADD_FAILURE() << error->message;
            return;
        }
        GSList* uris = soup_server_get_uris(server_.get());
        root_ = qm::GCharPtr(g_uri_to_string(static_cast<GUri*>(uris->data))).get();
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        if (!root_.empty() && root_.back() == '/') root_.pop_back();
    }

    // "http://127.0.0.1:port", without a closing slash.
    const std::string& root() const { return root_; }
    // Every path asked for, in order.
    const std::vector<std::string>& requests() const { return requests_; }
    void clear() { requests_.clear(); }

    std::map<std::string, Answer> answers;
    Answer fallback{"text/plain", "ok", ""};
    // Paths answered with a "302 Found" to the address given.
    std::map<std::string, std::string> redirects;

private:
    static void on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                           gpointer data) {
        auto& self = *static_cast<RecordingServer*>(data);
        self.requests_.push_back(path);
        auto found = self.answers.find(path);
        const Answer& answer = found != self.answers.end() ? found->second : self.fallback;
        if (auto moved = self.redirects.find(path); moved != self.redirects.end()) {
            soup_server_message_set_redirect(message, 302, moved->second.c_str());
            return;
        }
        soup_server_message_set_status(message, 200, nullptr);
        if (!answer.disposition.empty())
            soup_message_headers_append(soup_server_message_get_response_headers(message),
                                        "Content-Disposition", answer.disposition.c_str());
        soup_server_message_set_response(message, answer.type.c_str(), SOUP_MEMORY_COPY,
                                         answer.body.data(), answer.body.size());
    }

    qm::GObjectRef<SoupServer> server_;
    std::string root_;
    std::vector<std::string> requests_;
};

// A bare listener on 127.0.0.1 that counts the connections made to it, whether or not anything
// is sent: a preconnect opens one and asks nothing.
class ConnectionCounter {
public:
    ConnectionCounter() : service_(qm::GObjectRef<GSocketService>::adopt(g_socket_service_new())) {
        qm::GErrorPtr error;
        auto address =
            qm::GObjectRef<GInetAddress>::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
        auto socket_address =
            qm::GObjectRef<GSocketAddress>::adopt(g_inet_socket_address_new(address.get(), 0));
        GSocketAddress* bound = nullptr;
        if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), socket_address.get(),
                                           G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr,
                                           &bound, qm::out_ptr(error))) {
            ADD_FAILURE() << error->message;
            return;
        }
        port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
        g_object_unref(bound);
        g_signal_connect(service_.get(), "incoming", G_CALLBACK(on_incoming), this);
        g_socket_service_start(service_.get());
    }
    ~ConnectionCounter() { g_socket_service_stop(service_.get()); }
    std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int connections() const { return connections_; }

private:
    static gboolean on_incoming(GSocketService*, GSocketConnection*, GObject*, gpointer data) {
        ++static_cast<ConnectionCounter*>(data)->connections_;
        return FALSE;
    }
    qm::GObjectRef<GSocketService> service_;
    guint16 port_ = 0;
    int connections_ = 0;
};

}  // namespace qmtest
