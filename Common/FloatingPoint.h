// The floating-point state the whole process runs with: x87 precision control extended
// (64-bit significand), round to nearest, all exceptions masked; SSE likewise (round to
// nearest, all exceptions masked, no flush-to-zero, no denormals-are-zero).
#pragma once

// Puts the state in place for the calling thread (new threads inherit it).
void SetFloatingPointState();
// True when the calling thread runs with exactly that state.
bool FloatingPointStateIsStandard();
