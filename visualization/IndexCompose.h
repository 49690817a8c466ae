// Painting index buffers (IndexRaster.h) into a frame: the pixels the points reached take the
// colour of their set's number, over whatever the frame shows already (the background and
// the jobs drawn before the points).
#pragma once

#include <QImage>
#include <cstddef>

#include "ColorModels.h"
#include "IndexRaster.h"

// Every pixel whose number k lies in [0, ColourCount) becomes FramePixelOf(Colours[k]) (0xFF
// in the top byte, then red, green, blue); pixels without a number, or with one beyond the
// table, keep theirs. Frame: Format_RGB32 (or ARGB32) of the buffers' size (a null image for
// an empty frame), else std::invalid_argument.
//
// Shaded (Buffers must count hits): the colour's red, green and blue are each multiplied by
//   f(n) = 0.25 + 0.75 · ln(1 + n) / ln(1 + nmax)
// and rounded to nearest, ties to even, where n is the pixel's count and nmax the largest
// count of the frame (in double arithmetic, std::log1p; f = 0.25 when nmax is 0): the most
// visited pixels keep their colour, the least visited are about a quarter as bright.
void ComposeIndexPicture(const TIndexBuffers& Buffers, const TColor* Colours,
                         std::size_t ColourCount, bool Shaded, QImage& Frame);
