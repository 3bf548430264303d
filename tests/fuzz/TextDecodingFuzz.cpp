// Any bytes in any encoding the program finds or the encoding menu offers: the text made of them
// is valid UTF-8, so a damaged or mislabelled file still reads; a file's head is cut at a line end
// or character boundary within the bytes read.
#include "previews/text/TextDecoding.h"

#include "FuzzSupport.h"

#include <string>
#include <string_view>

namespace {

constexpr const char* kEncodings[] = {"UTF-8",    "SHIFT_JIS",    "EUC-JP",       "ISO-2022-JP",
                                      "UTF-16LE", "UTF-16BE",     "WINDOWS-1252", "GB18030",
                                      "BIG5",     "EUC-KR",       "KOI8-R",       "UTF-32",
                                      "",         "NO-SUCH-CODE", "UTF-7"};

void check(std::string_view bytes, const std::string& encoding) {
    using qmfuzz::require;
    require(qmfuzz::is_utf8(qm::decode_text(bytes, encoding)), "text that is not valid UTF-8",
            encoding);
    const std::size_t head = qm::head_length(bytes, encoding);
    require(head <= bytes.size(), "a head longer than the bytes", encoding);
    // A UTF-8 file's head never ends inside a character, so a valid file stays valid.
    if (encoding == "UTF-8" && qmfuzz::is_utf8(bytes))
        require(qmfuzz::is_utf8(bytes.substr(0, head)), "a head that splits a character");
    if (encoding.starts_with("UTF-16")) require(head % 2 == 0, "a UTF-16 head of odd length");
    require(qmfuzz::is_utf8(qm::decode_text(bytes.substr(0, head), encoding)),
            "a head that is not valid UTF-8", encoding);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string found = qm::detect_encoding(bytes);
    qmfuzz::require(!found.empty(), "no encoding found");
    check(bytes, found);
    check(bytes, kEncodings[data[0] % std::size(kEncodings)]);
    return 0;
}
