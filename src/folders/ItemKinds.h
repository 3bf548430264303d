/*
 * A set of item kinds packed into one unsigned, usable in constant expressions; with() and
 * without() return a changed copy and leave the original as it was.
 */
#pragma once
// Which kinds of items a folder view reads: folders, non-folder items, hidden ones as well.

#include <initializer_list>

namespace qm {

enum class ItemKind { folders, non_folders, hidden };

class ItemKinds {
public:
    constexpr ItemKinds() = default;
    constexpr ItemKinds(std::initializer_list<ItemKind> types) {
        for (ItemKind type : types) bits_ |= bit(type);
    }

    constexpr bool contains(ItemKind type) const { return (bits_ & bit(type)) != 0; }
    constexpr ItemKinds with(ItemKind type) const { return from_bits(bits_ | bit(type)); }
    constexpr ItemKinds without(ItemKind type) const { return from_bits(bits_ & ~bit(type)); }
    constexpr bool operator==(const ItemKinds&) const = default;

private:
    // The enumerator's value is the bit's position: folders 1, non_folders 2, hidden 4, so folders
    // with hidden is 5.
    static constexpr unsigned bit(ItemKind type) { return 1u << static_cast<unsigned>(type); }
    static constexpr ItemKinds from_bits(unsigned bits) {
        ItemKinds types;
        types.bits_ = bits;
        return types;
    }
    unsigned bits_ = 0;
};

}  // namespace qm
