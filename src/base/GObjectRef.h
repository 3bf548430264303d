#pragma once
// Kept for the engine's sources until they include base/GHandles.h, where GObjectRef and
// SignalHandler now live with the other ownership handles.

#include "base/GHandles.h"
