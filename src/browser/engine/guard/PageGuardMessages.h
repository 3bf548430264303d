#pragma once
// The messages between the window and its page guard in the engine's web process.

namespace qm {

// To a page: the person allows it the network until another document is shown.
inline constexpr const char* kAllowNetworkMessage = "quillmere.allow-network";
// From a page: it asked for the network and was refused.
inline constexpr const char* kNetworkRefusedMessage = "quillmere.network-refused";

// To a page, with the page's address and a media address, as "(ss)": the page of that address
// may play from that one address on the loopback (MediaServer.h). Answered once it holds.
inline constexpr const char* kAllowMediaMessage = "quillmere.allow-media";

// To a page, with the page's address and a font address as "(ss)": the page of that address may
// load the faces the program serves it under that address (FontPage.h). Answered once it holds.
inline constexpr const char* kAllowFontsMessage = "quillmere.allow-fonts";

// To a page, with the page's address as "(s)": the program shows that document as a PDF, in the
// engine's own viewer, which may load its parts. Answered once it holds.
inline constexpr const char* kAllowPdfViewerMessage = "quillmere.allow-pdf-viewer";

// From a page, as it is made in a web process, with the guard's version as "(s)": the guard
// holds there. Until the program hears it, it shows local pages locked down.
inline constexpr const char* kGuardReadyMessage = "quillmere.guard-ready";
// The program's version: a guard of another version is not taken for its own.
inline constexpr const char* kPageGuardVersion = QM_PAGE_GUARD_VERSION;

// To a page, answered at once by the guard: a web process that leaves it unanswered is busy.
inline constexpr const char* kPingMessage = "quillmere.ping";

// The file name of the page guard in its folder.
inline constexpr const char* kPageGuardModule = "libquillmere-page-guard.so";

}  // namespace qm
