#pragma once
// How the program's own schemes answer: a file is opened off the main thread, and only a regular
// file is served, so a pipe or a device named by a page never holds a thread or the window; what
// is refused is refused one way, so a page cannot tell a missing grant from a missing file.

#include <functional>
#include <string>

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _GInputStream GInputStream;

namespace qm {

void refuse_request(WebKitURISchemeRequest* request);

// Puts what the file is read through between the file and the engine, off the main thread;
// returns the stream to read (owned by the caller), or null to refuse.
using StreamWrap = std::function<GInputStream*(GInputStream* file)>;

// Names the file to serve, off the main thread, as it may read the disk; empty to refuse.
using FileChoice = std::function<std::string()>;

// Answers `request` with the regular file `choose` names, as `mime_type`, or the type found from
// its name and head when that is empty.
void answer_with_file(WebKitURISchemeRequest* request, FileChoice choose,
                      const std::string& mime_type, StreamWrap wrap = {});

}  // namespace qm
