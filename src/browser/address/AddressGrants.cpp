/*
 * Keeps the grants of all views in one queue, oldest first. A grant starts live; showing another
 * document only clears its flag, so the same token can be revived until the entry is pushed out or
 * its view is forgotten. Lookups match both token and view.
 */
#include "browser/address/AddressGrants.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace qm {

std::string random_token() {
    std::array<unsigned char, 16> bytes{};
    std::size_t got = 0;
    // getrandom may hand over fewer bytes than asked, so the rest is asked for until all 16 are
    // filled.
    while (got < bytes.size()) {
        const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0) throw std::runtime_error("no random bytes");
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token += kHex[byte >> 4];
        token += kHex[byte & 15];
    }
    return token;
}

std::string AddressGrants::grant(const void* view, AddressGrant grant) {
    std::string token = random_token();
    entries_.push_back(Entry{token, view, std::move(grant), true});
    // Past 256 entries the oldest retired one goes first, and the oldest live one only when none
    // is retired. The new entry is live and last, so its token stays valid here.
    while (entries_.size() > kKept) {
        auto oldest = std::find_if(entries_.begin(), entries_.end(),
                                   [](const Entry& entry) { return !entry.live; });
        entries_.erase(oldest == entries_.end() ? entries_.begin() : oldest);
    }
    return token;
}

AddressGrants::Entry* AddressGrants::entry(const std::string& token, const void* view) {
    if (token.empty()) return nullptr;
    for (Entry& entry : entries_) {
        if (entry.token == token) return entry.view == view ? &entry : nullptr;
    }
    return nullptr;
}

const AddressGrant* AddressGrants::find(const std::string& token, const void* view) const {
    return const_cast<AddressGrants*>(this)->find(token, view);
}

// The pointer leads into the queue: don't keep it across grant() or forget(), which may erase
// entries.
AddressGrant* AddressGrants::find(const std::string& token, const void* view) {
    Entry* found = entry(token, view);
    return found && found->live ? &found->grant : nullptr;
}

// An empty `kept` matches no token, so it retires every grant of the view.
void AddressGrants::retire_except(const void* view, const std::string& kept) {
    for (Entry& entry : entries_) {
        if (entry.view == view && entry.token != kept) entry.live = false;
    }
}

bool AddressGrants::revive(const std::string& token, const void* view) {
    Entry* found = entry(token, view);
    if (!found) return false;
    found->live = true;
    return true;
}

void AddressGrants::forget(const void* view) {
    std::erase_if(entries_, [&](const Entry& entry) { return entry.view == view; });
}

}  // namespace qm
