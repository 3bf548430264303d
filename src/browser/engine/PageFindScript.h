#pragma once
// Finding text in the page, as a script run in a world of its own beside the page's scripts.
// The engine's own find compares at the primary strength of the collation, which folds case and
// full-width letters but keeps a half-width katakana with its voiced mark ("ｶﾞ") apart from the
// same kana written whole ("ガ"): Japanese text from older systems is full of such forms. The
// script folds both the text and what is sought the same way (compatibility forms, case,
// accents, hiragana and katakana, a kana with its mark), marks the matches on screen with the
// CSS highlight API and selects the current one.

namespace qm {

// The world the script runs in: the page's own scripts never see it.
inline constexpr const char* kFindWorld = "quillmere-find";

// The body of an async function of the arguments `op` ("search", "step" or "clear"), `needle`
// and `limit` (for "search": at most `limit` matches are kept) and `delta` (for "step": 1 or -1).
// Every call answers with the number of matches kept, one more when there were more; "step"
// moves to the next or the previous one, wrapping round.
const char* page_find_script();

// The style of the matches: all of them, and the current one.
const char* page_find_style();

}  // namespace qm
