// Session files: a scene saved to a small JSON file (.quadrelle) and read back, so that a place
// found can be reopened, sent to someone or rendered. docs/sessions.md describes the file.
//
// Reading is strict: the whole file is parsed and checked into a TScene first; a missing,
// mistyped, unknown or out-of-range field refuses it with a message naming the field
// ("view.xmin: ..."), and the caller applies nothing.
#pragma once

#include <QByteArray>
#include <QString>

#include "KvStruct.h"
#include "Scene.h"

// The versions of the file: 2 adds the orbits found by Newton's method. A scene without them
// is written as version 1, so that files written before read and re-save byte for byte.
inline constexpr int SessionVersion = 2;
inline const QString SessionSuffix = QStringLiteral("quadrelle");

// The session as the file holds it (UTF-8 JSON, ending in a newline).
QByteArray SessionToJson(const TScene& Session);

// Parses and checks Json; on success fills Session and returns an empty string, else the
// refusal ("field: what is wrong") and Session is left as it was.
QString SessionFromJson(const QByteArray& Json, TScene& Session);

// What the file's fields allow but the session cannot show (manifolds of H at an angle where H
// is not hyperbolic): the refusal ("field: ...") or an empty string. The window and render
// refuse such a session alike.
QString SessionShowRefusal(const TScene& Session);

// Reads the file FileName; the refusal ("<file>: field: ...") or an empty string.
QString ReadSessionFile(const QString& FileName, TScene& Session);

// Writes the file through QSaveFile (replaced only when complete); the error naming the file
// and why, or an empty string.
QString WriteSessionFile(const QString& FileName, const TScene& Session);

// FileName with ".quadrelle" added when it has no suffix.
QString SessionFileName(const QString& FileName);

// Long double as the shortest decimal text that reads back to the same value (at most 21
// significant digits), and back; false for any text that is not a whole finite number.
QString ExtendedToText(TKvR Value);
bool TextToExtended(const QString& Text, TKvR& Value);
