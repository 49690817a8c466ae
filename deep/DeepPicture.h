// Deep pictures as images: the buffers of a deep part painted the way the main window's
// picture is drawn: the plot's black background, the coordinate axes, then
// the detailed set, each pixel in the colour of the highest orbit reaching it.
#pragma once

#include <QImage>
#include <atomic>

#include "DeepPart.h"

// Paints the part's orbits over Frame (Format_RGB32 of the part's size, already holding the
// jobs drawn before the set): ComposeIndexPicture with the part's colours (or Colours, one per
// orbit in grid order, when given), shaded when the part counts hits (Params.Shading).
void ComposeDeepPart(const TDeepPart& Part, QImage& Frame,
                     const std::vector<TColor>* Colours = nullptr);

// The part's orbits alone, to be laid over a frame later (on another thread, say): the pixels
// ComposeDeepPart paints, opaque, every other pixel transparent (0); Format_ARGB32_Premultiplied
// of the part's size. A null image when the memory for it cannot be had.
QImage DeepOverlay(const TDeepPart& Part);

// Frame's pixels where Overlay (DeepOverlay, of the frame's size) is opaque become Overlay's:
// DrawDeepOverlay(DeepOverlay(part), frame) paints what ComposeDeepPart(part, frame) does.
// Frame: a 32-bit image; else, or for another size, std::invalid_argument.
void DrawDeepOverlay(const QImage& Overlay, QImage& Frame);

// What the picture of Params shows below its orbits (Format_RGB32): black, the default
// coordinate axes when Axes (drawn by the plot's painter; needs a GUI application object). The
// same for every frame of a sweep. A null image when the memory for it cannot be had.
// Once Stop turns true the axes are cut short and the picture is not to be used.
QImage DeepBackground(const TDeepParams& Params, bool Axes,
                      const std::atomic<bool>* Stop = nullptr);

// The whole picture of the part (Format_RGB32): DeepBackground, then ComposeDeepPart. A null
// image when the memory for it cannot be had.
QImage DeepPicture(const TDeepPart& Part, bool Axes, const std::vector<TColor>* Colours = nullptr,
                   const std::atomic<bool>* Stop = nullptr);
