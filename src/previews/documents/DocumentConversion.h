#pragma once
// Office documents (Word, OpenDocument, spreadsheets, presentations) are shown as their pages:
// LibreOffice, run headless in a process group of its own with a private profile, converts them
// to PDF, which is kept in the person's cache folder per file and modification time. Display-free:
// the conversion runs on a worker thread and blocks it, never the main one.

#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace qm {

// The packages that bring LibreOffice's converter without its windows, named on the page shown
// where it is missing.
inline constexpr const char* kOfficePackages =
    "libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui";
inline constexpr int kConversionSeconds = 30;

// Whether the file at `path` is a document shown through LibreOffice, by its name as the file
// list shows it: .docx, .doc, .odt, .ods, .odp, .xlsx, .xls, .pptx.
bool is_office_document(const std::string& path);

struct ConversionOptions {
    std::string cache_dir;  // where the PDFs and the profiles go; empty for the person's own
    std::string program;    // LibreOffice's command; empty for "soffice" found on PATH
    std::chrono::milliseconds timeout{kConversionSeconds * 1000};
    std::uint64_t cache_bytes = std::uint64_t{512} << 20;  // the PDFs kept, at most
};

enum class ConversionOutcome {
    converted,      // LibreOffice made the PDF now
    cached,         // made before for this file as it is now
    not_installed,  // no LibreOffice to be found
    failed,         // it ran and made nothing, or the file cannot be read
    timed_out,      // it was ended after the time allowed
    cancelled,      // ended because the person moved on
};

struct ConversionResult {
    ConversionOutcome outcome = ConversionOutcome::failed;
    std::string pdf_path;  // in the cache, for converted and cached
};

// $XDG_CACHE_HOME/quillmere/documents.
std::string document_cache_dir();
// The program that converts, as it would be run; empty when there is none.
std::string office_program(const ConversionOptions& options);
// The cached PDF of the file as it is now (its path, size and modification time), or "".
std::string cached_document_pdf(const std::string& path, const ConversionOptions& options);
// Converts the file at `path`, or finds it converted. Blocks until LibreOffice ends, the time
// allowed runs out or `cancellable` is cancelled; in the last two its whole process group is
// killed before this returns.
ConversionResult convert_document(const std::string& path, const ConversionOptions& options,
                                  GCancellable* cancellable);

}  // namespace qm
