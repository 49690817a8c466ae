// Writing a picture to a file that other programs open: a Windows bitmap or a PNG image.
#pragma once

#include <QByteArray>
#include <QString>

class QImage;

// Writes Picture to FileName in Format ("BMP" or "PNG") through a temporary file that replaces
// the target only when complete, so a failed write leaves an existing file as it was. Raises
// std::runtime_error naming the file and the reason when the picture is empty or the file
// cannot be written.
void WritePicture(const QImage& Picture, const QString& FileName, const QByteArray& Format);
