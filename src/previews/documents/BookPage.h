#pragma once
// The made page of an EPUB book: its title, its table of contents and its first chapter, the
// chapter's XHTML cleaned as a note's raw HTML is (HtmlSanitizer.h) and its pictures inlined from
// the book itself. The book is read as a zip within caps, so a bomb of an entry costs nothing.

#include <cstddef>
#include <string>

namespace qm {

// What is read from a book, at most.
inline constexpr std::size_t kBookEntries = 10000;
inline constexpr std::size_t kBookTextBytes = std::size_t{8} << 20;       // one XHTML or XML file
inline constexpr std::size_t kBookPictureBytes = std::size_t{4} << 20;    // one picture
inline constexpr std::size_t kBookReadBytes = std::size_t{64} << 20;      // all kept together
inline constexpr std::size_t kBookPicturesShown = std::size_t{16} << 20;  // inlined in the page

// The page of the book at `path`; throws when it is no book that can be read.
std::string book_page(const std::string& path);

}  // namespace qm
