/*
 * Builds small office documents, books and pictures in memory and saves the documents and books as
 * zip files. Each document writer assembles its XML by joining strings, then hands the finished
 * parts to one shared zip writer, which keeps their order. Caller text goes into the XML
 * unescaped, so it must already be well formed there: an ampersand has to arrive as an entity. The
 * picture bytes are made without an image or compression library, and can go into a book as one of
 * its extra parts. No state is kept between calls.
 */
#pragma once
// Office documents and books made by a test from their parts: a zip of XML as Word, OpenDocument
// and EPUB write them, each with the fewest parts LibreOffice and a reader take.

#include <archive.h>
#include <archive_entry.h>

#include <glib.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qmtest {

// One zip entry: name is its path inside the archive, with forward slashes, and data its raw
// bytes, which may include zeros because they are written by size.
struct ZipPart {
    std::string name, data;
};

// The zip of `parts` in order, each deflated (the readers take a "mimetype" deflated too).
inline void write_zip(const std::string& path, const std::vector<ZipPart>& parts) {
    // The deleter frees the writer on every way out, including the throw below when the file
    // cannot be opened.
    std::unique_ptr<archive, int (*)(archive*)> out(archive_write_new(), &archive_write_free);
    archive_write_set_format_zip(out.get());
    // The option is addressed to the zip format by name, so the format has to be set first, and
    // both before the file is opened.
    archive_write_set_format_option(out.get(), "zip", "compression", "deflate");
    if (archive_write_open_filename(out.get(), path.c_str()) != ARCHIVE_OK)
        throw std::runtime_error("cannot write " + path);
    for (const ZipPart& part : parts) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, part.name.c_str());
        // The size is declared ahead of the header, since libarchive takes no more data for an
        // entry than its header announced.
        archive_entry_set_size(entry, static_cast<la_int64_t>(part.data.size()));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // A fixed time in place of the clock keeps the entry's timestamp the same from run to run.
        archive_entry_set_mtime(entry, 1700000000, 0);
        archive_write_header(out.get(), entry);
        archive_write_data(out.get(), part.data.data(), part.data.size());
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory, without which readers cannot find the entries.
    archive_write_close(out.get());
}

// A Word document of `pages` pages, each opening with its paragraph of `paragraphs`.
inline void write_docx(const std::string& path, const std::vector<std::string>& paragraphs) {
    std::string body;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        // The break stands in a paragraph of its own between two texts, so three paragraphs get
        // two breaks and no break comes before the first.
        if (i > 0) body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
        body += "<w:p><w:r><w:t>" + paragraphs[i] + "</w:t></w:r></w:p>";
    }
    write_zip(
        path,
        {{"[Content_Types].xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
          "Extension=\"rels\" "
          "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
          "Extension=\"xml\" ContentType=\"application/xml\"/><Override "
          "PartName=\"/word/document.xml\" "
          "ContentType=\"application/"
          "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
         {"_rels/.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
          "Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
         {"word/document.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
          "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
              body + "</w:body></w:document>"}});
}

// An OpenDocument text, each of `paragraphs` on a page of its own.
inline void write_odt(const std::string& path, const std::vector<std::string>& paragraphs) {
    std::string body;
    // The style name alone makes the pages: "Next" is declared in content.xml with a page break
    // before it, "First" without one.
    for (std::size_t i = 0; i < paragraphs.size(); ++i)
        body += std::string("<text:p text:style-name=\"") + (i > 0 ? "Next" : "First") + "\">" +
                paragraphs[i] + "</text:p>";
    // The mimetype part comes first, where OpenDocument expects it, and write_zip keeps it there.
    write_zip(
        path,
        {{"mimetype", "application/vnd.oasis.opendocument.text"},
         {"META-INF/manifest.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
          "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
          "manifest:version=\"1.2\"><manifest:file-entry manifest:full-path=\"/\" "
          "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/><manifest:file-entry "
          "manifest:full-path=\"content.xml\" "
          "manifest:media-type=\"text/xml\"/></manifest:manifest>"},
         {"content.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
          "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
          "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
          "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
          "office:version=\"1.2\"><office:automatic-styles><style:style style:name=\"First\" "
          "style:family=\"paragraph\"/><style:style style:name=\"Next\" "
          "style:family=\"paragraph\"><style:paragraph-properties "
          "fo:break-before=\"page\"/></style:style></office:automatic-styles><office:body><office:"
          "text>" +
              body + "</office:text></office:body></office:document-content>"}});
}

// A PNG of `size` × `size` pixels of one colour.
inline std::string png_picture(int size = 4) {
    // A PNG chunk is the data's length, a four-letter type, the data and a CRC. The length counts
    // the data only, while the CRC covers type and data, so even the empty IEND chunk has one.
    auto chunk = [](const char* type, const std::string& data) {
        std::string out;
        const std::uint32_t length = static_cast<std::uint32_t>(data.size());
        // Big-endian, highest byte first; the cast keeps the low eight bits of each shift. A
        // length of 13 gives 00 00 00 0d.
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(length >> shift);
        const std::string typed = type + data;
        out += typed;
        std::uint32_t crc = 0xffffffffu;
        for (unsigned char c : typed) {
            crc ^= c;
            // CRC-32 bit by bit, without a table: the subtraction gives all ones when the low bit
            // is set and zero otherwise, so the polynomial is applied only for a set bit.
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xffffffffu;
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(crc >> shift);
        return out;
    };
    auto be32 = [](std::uint32_t value) {
        std::string out;
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
        return out;
    };
    // Stored (uncompressed) deflate blocks inside zlib, one per row.
    std::string rows;
    for (int y = 0; y < size; ++y) {
        // Each row starts with its filter type, 0 for unfiltered, then three bytes a pixel. At
        // size 4 a row is 13 bytes and the picture 52.
        rows += '\0';
        for (int x = 0; x < size; ++x) rows += std::string("\xd0\x40\x30", 3);
    }
    std::string zlib = "\x78\x01";
    // A stored block gives its length in 16 bits and all rows share one block, so size * (1 + 3 *
    // size) must stay within 65535. Size 147 gives 64974 and fits; 148 gives 65860 and does not.
    const std::uint16_t length = static_cast<std::uint16_t>(rows.size());
    // Marks the block as the last one and as stored. The length follows low byte first, then its
    // complement: 52 becomes 34 00 cb ff.
    zlib += '\x01';
    zlib += static_cast<char>(length & 0xff);
    zlib += static_cast<char>(length >> 8);
    zlib += static_cast<char>(~length & 0xff);
    zlib += static_cast<char>((~length >> 8) & 0xff);
    zlib += rows;
    // Adler-32, which ends a zlib stream, is taken over the uncompressed rows and not over the
    // block header; unlike the block's length it is stored big-endian.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : rows) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    zlib += be32((b << 16) | a);
    // The explicit lengths matter for the IHDR bytes, where a plain literal would end at its first
    // zero. They say eight bits a channel, RGB, and no interlacing.
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", be32(size) + be32(size) + std::string("\x08\x02\x00\x00\x00", 5)) +
           chunk("IDAT", zlib) + chunk("IEND", "");
}

// An EPUB 3 book titled `title` whose chapters are `chapters` (XHTML bodies), listed in its
// navigation document as "第N章", with `extra` parts beside them (pictures, under OEBPS/).
inline void write_epub(const std::string& path, const std::string& title,
                       const std::vector<std::string>& chapters, std::vector<ZipPart> extra = {}) {
    std::string manifest, spine, contents;
    std::vector<ZipPart> parts{
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml",
         "<?xml version=\"1.0\"?><container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
         "full-path=\"OEBPS/content.opf\" "
         "media-type=\"application/oebps-package+xml\"/></rootfiles></container>"}};
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        // The id ties a chapter together: the first is c1 in the manifest and the spine, and its
        // file is text/c1.xhtml. Links are relative to OEBPS, where content.opf and nav.xhtml also
        // lie.
        const std::string id = "c" + std::to_string(i + 1);
        manifest += "<item id=\"" + id + "\" href=\"text/" + id +
                    ".xhtml\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"" + id + "\"/>";
        contents +=
            "<li><a href=\"text/" + id + ".xhtml\">第" + std::to_string(i + 1) + "章</a></li>";
        parts.push_back({"OEBPS/text/" + id + ".xhtml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html "
                         "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" +
                             id + "</title></head><body>" + chapters[i] + "</body></html>"});
    }
    parts.push_back({"OEBPS/content.opf",
                     "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" "
                     "version=\"3.0\"><metadata "
                     "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
                         title +
                         "</dc:title></metadata><manifest><item id=\"nav\" href=\"nav.xhtml\" "
                         "media-type=\"application/xhtml+xml\" properties=\"nav\"/>" +
                         manifest + "</manifest><spine>" + spine + "</spine></package>"});
    parts.push_back({"OEBPS/nav.xhtml",
                     "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" "
                     "xmlns:epub=\"http://www.idpf.org/2007/ops\"><body><nav "
                     "epub:type=\"toc\"><ol>" +
                         contents + "</ol></nav></body></html>"});
    // Names are given relative to OEBPS, so a chapter, being in text/, reaches a part named a.png
    // as ../a.png. The vector is the function's own copy, so its data can be moved out.
    for (ZipPart& part : extra) parts.push_back({"OEBPS/" + part.name, std::move(part.data)});
    write_zip(path, parts);
}

}  // namespace qmtest
