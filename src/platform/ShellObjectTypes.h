/*
 * Keeps a set of item kinds as bits in one number, usable in constant expressions; With and
 * Without leave the set they are called on as it is and return a changed copy.
 */
#pragma once
// Which kinds of items a folder view reads: folders, non-folder items, hidden ones as well.

#include <initializer_list>

namespace qm {

enum TShellObjectType { otFolders, otNonFolders, otHidden };

class TShellObjectTypes {
public:
    constexpr TShellObjectTypes() = default;
    constexpr TShellObjectTypes(std::initializer_list<TShellObjectType> types) {
        for (TShellObjectType type : types) bits_ |= Bit(type);
    }

    constexpr bool Contains(TShellObjectType type) const { return (bits_ & Bit(type)) != 0; }
    constexpr TShellObjectTypes With(TShellObjectType type) const { return FromBits(bits_ | Bit(type)); }
    constexpr TShellObjectTypes Without(TShellObjectType type) const { return FromBits(bits_ & ~Bit(type)); }
    constexpr bool operator==(const TShellObjectTypes&) const = default;

private:
    // The enumerator's value is the bit's position: otFolders gives 1, otNonFolders 2 and otHidden
    // 4, so {otFolders, otHidden} is 5.
    static constexpr unsigned Bit(TShellObjectType type) { return 1u << static_cast<unsigned>(type); }
    static constexpr TShellObjectTypes FromBits(unsigned bits) {
        TShellObjectTypes types;
        types.bits_ = bits;
        return types;
    }
    unsigned bits_ = 0;
};

}  // namespace qm
