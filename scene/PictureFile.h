// Writing a picture to a file that other programs open: a Windows bitmap (.bmp) or a PNG image
// (.png). The file's extension decides the format, so a file never holds another format than
// its name says. Save, Export and `quadrelle render` all write through here.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <atomic>

#include "NpzArchive.h"  // EWriteStopped

class QImage;

// The types a picture is written as, for messages: ".bmp or .png".
QString PictureFileTypes();

// The format of a picture file named FileName, by its extension in any case: "BMP" for .bmp,
// "PNG" for .png, empty for any other name.
QByteArray PictureFormatOf(const QString& FileName);

// The failure of writing FileName: "Cannot write the file "<name>": <reason>".
QString PictureWriteError(const QString& FileName, const QString& Reason);
// Why an open, write or commit of File failed: the system's message for Errno (errno taken just
// after the failure, such as "No space left on device"), or File's own reason without one.
QString FileFailureReason(const QFileDevice& File, int Errno);

// Empty when PictureFormatOf has a format for FileName; else the refusal WritePicture raises
// for it (a caller checks the name before it makes the picture).
QString PictureNameError(const QString& FileName);

// The bytes of Picture's file in Format ("BMP" or "PNG"), as WritePicture writes them: a PNG
// of an opaque picture (QImage::Format_RGB32) by the program's own encoder (8-bit RGB, rows
// deflated by zlib at its fastest level, a band of rows at a time), any other through Qt's
// writer. Empty when Qt's writer fails.
QByteArray PictureFileBytes(const QImage& Picture, const QByteArray& Format);

// Writes Picture to FileName in the format of its extension through a temporary file that
// replaces the target only when complete, so a failed write leaves an existing file as it was.
// Raises std::runtime_error with PictureWriteError's text when the name has no format of
// PictureFormatOf, the picture is empty or the file cannot be written. A PNG of an opaque
// picture looks at Stop between bands of rows (a few MiB): once it is true the write ends with
// EWriteStopped, the temporary file removed and the target untouched.
void WritePicture(const QImage& Picture, const QString& FileName,
                  const std::atomic<bool>* Stop = nullptr);
