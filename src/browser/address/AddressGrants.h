#pragma once
// The program's own addresses are capabilities, not paths: each names an unguessable token that
// the program minted for a document the person chose, and a handler serves what the grant says,
// never what the address says. A grant lives while its document is on view in the view it was
// made for; showing another document retires it, and going back to it revives it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace qm {

// 128 random bits in hexadecimal.
std::string random_token();

struct AddressGrant {
    std::string path;      // the file it serves
    std::string encoding;  // what it is decoded from, where that matters
};

class AddressGrants {
public:
    // Retired grants kept for going back: the engine keeps 100 entries of each view's history
    // (its back/forward list), and a view's whole text and chosen encodings add a grant each to
    // some entries. A retired grant older than that is gone for good, its entry shown afresh.
    static constexpr std::size_t kKept = 256;

    // A new token for `grant` in `view` (any handle that names the view).
    std::string grant(const void* view, AddressGrant grant);
    // The grant of `token` while it is live in `view`; null for any other token or view.
    const AddressGrant* find(const std::string& token, const void* view) const;
    AddressGrant* find(const std::string& token, const void* view);
    // `view` shows another document: every grant of it but `kept`'s retires.
    void retire_except(const void* view, const std::string& kept);
    // The person went back or forward to `token`'s document in `view`: it lives again.
    bool revive(const std::string& token, const void* view);
    // The view has gone.
    void forget(const void* view);

private:
    struct Entry {
        std::string token;
        const void* view;
        AddressGrant grant;
        bool live;
    };
    Entry* entry(const std::string& token, const void* view);
    std::deque<Entry> entries_;  // the newest last; the oldest retired ones drop out
};

}  // namespace qm
