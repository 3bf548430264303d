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

}  // namespace qmtest
