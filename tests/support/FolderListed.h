#pragma once
// Whether the file list shows a folder with all its rows. Before the first location opens it
// shows none, and then has nothing left to read either.

#include "folders/views/FileList.h"

namespace qmtest {

inline bool folder_listed(const qm::FileList& list) {
    return !list.folder().empty() && list.loaded();
}

}  // namespace qmtest
