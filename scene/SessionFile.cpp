/*
 * Turns a TScene into indented JSON and back, and refuses bad input with one line of text that
 * names the wrong field. Reading goes from ReadSessionFile through SessionFromJson, where Qt
 * parses the text and a strict second pass checks it, to ReadSession, which takes the fields
 * through TReader objects. Inside, a refusal travels as an ERefused exception; the public
 * functions return it as text, with an empty string for success. The caller's scene is assigned
 * only once the whole document has been accepted. SessionToJson has to write the fields
 * ReadSession expects for the version it chose.
 */
#include "SessionFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include <unistd.h>

#include "ManifoldChoice.h"
#include "PeriodicOrbits.h"
#include "RegularFile.h"
#include "SceneLimits.h"
#include "StrictJson.h"
#include "TextExcerpt.h"

namespace {

using namespace SceneLimits;

const QString kFormat = QStringLiteral("quadrelle-session");

// A refusal: the field's path and what is wrong with it.
struct ERefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Text of the file as a message quotes it: a short excerpt, control characters escaped.
QString Excerpt(const QString& Text) {
  return QString::fromStdString(TextExcerpt(Text.toStdString()));
}

// The text goes out as UTF-8 and is read back with fromStdString. As this never returns, callers
// can use a checked value straight afterwards, as Indicator does. Both arguments are filled in by
// one call, so a "%1" inside Field or What stays as it is.
[[noreturn]] void Refuse(const QString& Field, const QString& What) {
  throw ERefused(QStringLiteral("%1: %2").arg(Field, What).toStdString());
}

QString TypeName(const QJsonValue& Value) {
  switch (Value.type()) {
    case QJsonValue::Null:
      return QStringLiteral("null");
    case QJsonValue::Bool:
      return QStringLiteral("a boolean");
    case QJsonValue::Double:
      return QStringLiteral("a number");
    case QJsonValue::String:
      return QStringLiteral("a string");
    case QJsonValue::Array:
      return QStringLiteral("an array");
    case QJsonValue::Object:
      return QStringLiteral("an object");
    case QJsonValue::Undefined:
      break;
  }
  return QStringLiteral("missing");
}

// An object of the file read field by field: each field is taken once, and what is left at
// the end is unknown and refused.
class TReader {
 public:
  TReader(const QJsonObject& Object, QString Path) : FObject(Object), FPath(std::move(Path)) {}

  // Gives "length" at the root and "deep.length" in the reader made for "deep".
  QString Field(const QString& Name) const {
    return FPath.isEmpty() ? Name : FPath + QLatin1Char('.') + Name;
  }

  // Removes what it returns, so a second take of the same name is refused as missing and End sees
  // only the fields nobody asked for. The value is copied out before the erase makes the iterator
  // invalid.
  QJsonValue Take(const QString& Name) {
    const auto found = FObject.find(Name);
    if (found == FObject.end()) Refuse(Field(Name), QStringLiteral("missing"));
    const QJsonValue value = found.value();
    FObject.erase(found);
    return value;
  }

  bool Has(const QString& Name) const { return FObject.contains(Name); }

  // A null is consumed, while another value stays for the typed getter that follows. An absent
  // field is refused, so a part the scene does not have must be written as an explicit null.
  bool IsNull(const QString& Name) {
    if (!FObject.contains(Name)) Refuse(Field(Name), QStringLiteral("missing"));
    if (!FObject.value(Name).isNull()) return false;
    FObject.remove(Name);
    return true;
  }

  void Expect(const QJsonValue& Value, QJsonValue::Type Type, const QString& Name,
              const QString& What) const {
    if (Value.type() != Type)
      Refuse(Field(Name), QStringLiteral("%1 expected, not %2").arg(What, TypeName(Value)));
  }

  double Real(const QString& Name, double Min, double Max) {
    const QJsonValue value = Take(Name);
    Expect(value, QJsonValue::Double, Name, QStringLiteral("a number"));
    const double x = value.toDouble();
    if (!std::isfinite(x)) Refuse(Field(Name), QStringLiteral("not a finite number"));
    // Both bounds are allowed. With 17 digits, a value just beyond a bound is printed differently
    // from the bound itself.
    if (x < Min || x > Max)
      Refuse(Field(Name), QStringLiteral("%1 is not from %2 to %3")
                              .arg(x, 0, 'g', 17)
                              .arg(Min, 0, 'g', 17)
                              .arg(Max, 0, 'g', 17));
    return x;
  }

  // JSON numbers arrive as doubles, so 3.0 passes as 3 and 3.5 is refused. The bounds should stay
  // within 2^53, up to which a double holds each whole number exactly.
  std::int64_t Integer(const QString& Name, std::int64_t Min, std::int64_t Max) {
    const QJsonValue value = Take(Name);
    Expect(value, QJsonValue::Double, Name, QStringLiteral("a whole number"));
    const double x = value.toDouble();
    if (!std::isfinite(x) || x != std::floor(x))
      Refuse(Field(Name), QStringLiteral("not a whole number"));
    // Checked before the cast, because converting a double that does not fit std::int64_t is
    // undefined.
    if (x < double(Min) || x > double(Max))
      Refuse(Field(Name),
             QStringLiteral("%1 is not from %2 to %3").arg(x, 0, 'g', 17).arg(Min).arg(Max));
    return std::int64_t(x);
  }

  bool Bool(const QString& Name) {
    const QJsonValue value = Take(Name);
    Expect(value, QJsonValue::Bool, Name, QStringLiteral("true or false"));
    return value.toBool();
  }

  QString String(const QString& Name) {
    const QJsonValue value = Take(Name);
    Expect(value, QJsonValue::String, Name, QStringLiteral("a string"));
    return value.toString();
  }

  // "#rrggbb" as 0xRRGGBB.
  std::uint32_t Rgb(const QString& Name) {
    const QString text = String(Name);
    bool ok = text.size() == 7 && text[0] == QLatin1Char('#');
    std::uint32_t rgb = 0;
    // The first bad digit ends the loop, and the refusal below drops the value. For "#1a2b3c" rgb
    // grows from 0x1 to 0x1a, 0x1a2 and so on up to 0x1a2b3c. Upper-case digits are accepted too;
    // RgbText writes lower case.
    for (int k = 1; ok && k < 7; ++k) {
      const int digit = QStringLiteral("0123456789abcdef").indexOf(text[k].toLower());
      ok = digit >= 0;
      rgb = rgb * 16 + std::uint32_t(digit);
    }
    if (!ok)
      Refuse(Field(Name), QStringLiteral("'%1' is not a colour #rrggbb").arg(Excerpt(text)));
    return rgb;
  }

  Analysis::EIndicator Indicator(const QString& Name) {
    const QString text = String(Name);
    const std::optional<Analysis::EIndicator> indicator =
        Analysis::IndicatorFromName(text.toStdString());
    if (!indicator)
      Refuse(Field(Name),
             QStringLiteral("'%1' is not fli, megno, digits, rotation or escape")
                 .arg(Excerpt(text)));
    return *indicator;
  }

  // The child holds its own copy of the object, and this reader counts the field as taken. Unknown
  // fields inside are noticed only if the caller ends the child with its own End.
  TReader Object(const QString& Name) {
    const QJsonValue value = Take(Name);
    Expect(value, QJsonValue::Object, Name, QStringLiteral("an object"));
    return TReader(value.toObject(), Field(Name));
  }

  QJsonArray Array(const QString& Name) {
    const QJsonValue value = Take(Name);
    Expect(value, QJsonValue::Array, Name, QStringLiteral("an array"));
    return value.toArray();
  }

  // XMIN < XMAX, YMIN < YMAX, extended-precision decimal strings.
  MainPicture::TView View(const QString& Name) {
    TReader view = Object(Name);
    MainPicture::TView edges{};
    const char* names[] = {"xmin", "xmax", "ymin", "ymax"};
    for (int k = 0; k < 4; ++k) {
      const QString edge = QString::fromLatin1(names[k]);
      const QString text = view.String(edge);
      if (!TextToExtended(text, edges[std::size_t(k)]))
        Refuse(view.Field(edge),
               QStringLiteral("'%1' is not a finite number written with '.'").arg(Excerpt(text)));
    }
    if (!(edges[0] < edges[1]))
      Refuse(view.Field(QStringLiteral("xmin")), QStringLiteral("must be less than xmax"));
    if (!(edges[2] < edges[3]))
      Refuse(view.Field(QStringLiteral("ymin")), QStringLiteral("must be less than ymax"));
    // Two finite edges can still have an infinite difference: from -1e4932 to 1e4932 the width
    // overflows an extended-precision number.
    if (!std::isfinite(edges[1] - edges[0]) || !std::isfinite(edges[3] - edges[2]))
      Refuse(Field(Name), QStringLiteral("the rectangle is too large"));
    view.End();
    return edges;
  }

  // Every field has been read: any other is unknown.
  void End() const {
    // Names one leftover field, even when there are several. The key is text from the file, so it
    // is quoted as an excerpt like a value.
    if (!FObject.isEmpty())
      Refuse(Field(Excerpt(FObject.begin().key())), QStringLiteral("unknown field"));
  }

 private:
  QJsonObject FObject;
  QString FPath;
};

// Drops the top byte and pads with zeros to six digits: 0xFF becomes "#0000ff".
QString RgbText(std::uint32_t Rgb) {
  return QStringLiteral("#%1").arg(Rgb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

// TColor (0x00BBGGRR) and 0xRRGGBB, both ways.
std::uint32_t SwapRedBlue(std::uint32_t Colour) {
  // Swapping twice gives the colour back, which is why one function serves both reading and
  // writing: 0x112233 becomes 0x332211 and returns. The top byte is cleared.
  return ((Colour & 0xFFu) << 16) | (Colour & 0xFF00u) | ((Colour >> 16) & 0xFFu);
}

// The edges are strings because a JSON number is read as a double here and would lose the last
// bits of a TKvR.
QJsonObject ViewObject(const MainPicture::TView& View) {
  return QJsonObject{{QStringLiteral("xmin"), ExtendedToText(View[0])},
                     {QStringLiteral("xmax"), ExtendedToText(View[1])},
                     {QStringLiteral("ymin"), ExtendedToText(View[2])},
                     {QStringLiteral("ymax"), ExtendedToText(View[3])}};
}

// Fills a default scene field by field and throws at the first refusal. The version is settled
// before anything that depends on it: a field only version 2 has is not taken from a version 1
// file, so the final End refuses it as unknown.
TScene ReadSession(const QJsonObject& Root) {
  TReader r(Root, QString());
  TScene s;
  if (r.String(QStringLiteral("format")) != kFormat)
    Refuse(QStringLiteral("format"), QStringLiteral("not '%1'").arg(kFormat));
  // The range reaches beyond the known versions, so a file of a later one gets the message below
  // instead of a range refusal.
  const std::int64_t version = r.Integer(QStringLiteral("version"), 0, 1 << 30);
  if (version < 1 || version > SessionVersion)
    Refuse(QStringLiteral("version"),
           QStringLiteral("version %1 is not known (this program reads versions 1 to %2)")
               .arg(version)
               .arg(SessionVersion));
  s.Angle = r.Real(QStringLiteral("angle"), -MaxAngle, MaxAngle);
  s.Length = int(r.Integer(QStringLiteral("length"), 0, SceneLimits::MaxOrbitLength));
  if (!r.IsNull(QStringLiteral("deep"))) {
    TReader deep = r.Object(QStringLiteral("deep"));
    TSceneDeep d;
    d.Length = int(deep.Integer(QStringLiteral("length"), 0, SceneLimits::MaxStreamedLength));
    d.Clipped = deep.Bool(QStringLiteral("clipped"));
    deep.End();
    s.Deep = d;
  }
  s.View = r.View(QStringLiteral("view"));
  {
    TReader plot = r.Object(QStringLiteral("plot"));
    s.PlotWidth = int(plot.Integer(QStringLiteral("width"), 1, MaxPlotSide));
    s.PlotHeight = int(plot.Integer(QStringLiteral("height"), 1, MaxPlotSide));
    plot.End();
  }
  s.Seed = std::uint32_t(r.Integer(QStringLiteral("seed"), 0, 4294967295LL));
  // The scene keeps this colour as a TColor, so the file's red and blue change places.
  s.OrbitColour = SwapRedBlue(r.Rgb(QStringLiteral("orbitColour")));
  s.Fades = int(r.Integer(QStringLiteral("fades"), 0, SceneLimits::MaxFades));
  s.SymmetryLine = r.Bool(QStringLiteral("symmetryLine"));
  s.DensityShading = r.Bool(QStringLiteral("densityShading"));
  const QJsonArray orbits = r.Array(QStringLiteral("orbits"));
  if (orbits.size() > MaxPickedOrbits)
    Refuse(QStringLiteral("orbits"),
           QStringLiteral("%1 orbits, more than %2").arg(orbits.size()).arg(MaxPickedOrbits));
  for (qsizetype k = 0; k < orbits.size(); ++k) {
    // Array elements have no name to take, so the path is built here, counting from 0: a bad x in
    // the third orbit is reported as "orbits[2].x".
    const QString field = QStringLiteral("orbits[%1]").arg(k);
    if (!orbits[k].isObject())
      Refuse(field, QStringLiteral("an object expected, not %1").arg(TypeName(orbits[k])));
    TReader o(orbits[k].toObject(), field);
    TSceneOrbit orbit;
    orbit.X = o.Real(QStringLiteral("x"), -MaxStart, MaxStart);
    orbit.Y = o.Real(QStringLiteral("y"), -MaxStart, MaxStart);
    orbit.Length = int(o.Integer(QStringLiteral("length"), 1, SceneLimits::MaxOrbitLength));
    orbit.Colour = SwapRedBlue(o.Rgb(QStringLiteral("colour")));
    o.End();
    s.Orbits.push_back(orbit);
  }
  if (!r.IsNull(QStringLiteral("colourBy"))) s.ColourBy = r.Indicator(QStringLiteral("colourBy"));
  if (version >= 2)
    s.ColourBySteps = int(r.Integer(QStringLiteral("colourBySteps"), 0, MaxIndicatorSteps));
  if (!r.IsNull(QStringLiteral("indicatorMap"))) {
    TReader m = r.Object(QStringLiteral("indicatorMap"));
    TSceneIndicatorMap map;
    map.Indicator = m.Indicator(QStringLiteral("indicator"));
    map.Steps = int(m.Integer(QStringLiteral("steps"), 1, MaxIndicatorSteps));
    m.End();
    s.IndicatorMap = map;
  }
  if (!r.IsNull(QStringLiteral("periodic"))) {
    TReader p = r.Object(QStringLiteral("periodic"));
    TScenePeriodic periodic;
    periodic.PeriodMin =
        int(p.Integer(QStringLiteral("periodMin"), 1, SceneLimits::MaxSearchPeriod));
    periodic.PeriodMax =
        int(p.Integer(QStringLiteral("periodMax"), 1, SceneLimits::MaxSearchPeriod));
    if (periodic.PeriodMin > periodic.PeriodMax)
      Refuse(p.Field(QStringLiteral("periodMin")), QStringLiteral("greater than periodMax"));
    periodic.Window = p.View(QStringLiteral("window"));
    p.End();
    s.Periodic = periodic;
  }
  if (version >= 2) {
    // A version 2 file must have this list, even when it is empty.
    const QJsonArray found = r.Array(QStringLiteral("newtonOrbits"));
    if (found.size() > MaxNewtonOrbits)
      Refuse(QStringLiteral("newtonOrbits"),
             QStringLiteral("%1 orbits, more than %2").arg(found.size()).arg(MaxNewtonOrbits));
    for (qsizetype k = 0; k < found.size(); ++k) {
      const QString field = QStringLiteral("newtonOrbits[%1]").arg(k);
      if (!found[k].isObject())
        Refuse(field, QStringLiteral("an object expected, not %1").arg(TypeName(found[k])));
      TReader o(found[k].toObject(), field);
      TSceneNewtonOrbit orbit;
      orbit.X = o.Real(QStringLiteral("x"), -MaxStart, MaxStart);
      orbit.Y = o.Real(QStringLiteral("y"), -MaxStart, MaxStart);
      orbit.Period = int(o.Integer(QStringLiteral("period"), 1, MaxNewtonPeriod));
      o.End();
      s.NewtonOrbits.push_back(orbit);
    }
  }
  // Version 2 files written before framed axes existed have none.
  if (version >= 2 && r.Has(QStringLiteral("framedAxes")))
    s.FramedAxes = r.Bool(QStringLiteral("framedAxes"));
  s.SymmetryCurves = r.Bool(QStringLiteral("symmetryCurves"));
  if (!r.IsNull(QStringLiteral("manifolds"))) {
    TReader m = r.Object(QStringLiteral("manifolds"));
    TSceneManifolds manifolds;
    // Taken without a type check, because both a string and an object are valid here; the branches
    // below decide. A string other than "H" falls through to the refusal.
    const QJsonValue point = m.Take(QStringLiteral("point"));
    if (point.isString() && point.toString() == QLatin1String("H")) {
      manifolds.OfH = true;
    } else if (point.isObject()) {
      // The value is already out of m, so this reader is built by hand with the path
      // "manifolds.point".
      TReader p(point.toObject(), m.Field(QStringLiteral("point")));
      manifolds.OfH = false;
      manifolds.X = p.Real(QStringLiteral("x"), -MaxStart, MaxStart);
      manifolds.Y = p.Real(QStringLiteral("y"), -MaxStart, MaxStart);
      manifolds.Period = int(p.Integer(QStringLiteral("period"), 1, MaxNewtonPeriod));
      p.End();
    } else {
      Refuse(m.Field(QStringLiteral("point")),
             QStringLiteral("\"H\" or an object {x, y, period} expected, not %1")
                 .arg(TypeName(point)));
    }
    const double arc = m.Real(QStringLiteral("arc"), 0, MaxManifoldArc);
    // Real lets both bounds through, so a zero arc is turned away here.
    if (!(arc > 0)) Refuse(m.Field(QStringLiteral("arc")), QStringLiteral("must be above 0"));
    manifolds.Arc = arc;
    manifolds.Unstable = m.Bool(QStringLiteral("unstable"));
    manifolds.Stable = m.Bool(QStringLiteral("stable"));
    if (!manifolds.Unstable && !manifolds.Stable)
      Refuse(m.Field(QStringLiteral("stable")), QStringLiteral("no branch is drawn"));
    m.End();
    s.Manifolds = manifolds;
  }
  {
    // Wanted even when manifolds is null. These colours are kept as 0xRRGGBB, so unlike the
    // orbits' colours they are not swapped.
    TReader c = r.Object(QStringLiteral("manifoldColours"));
    s.UnstableRgb = c.Rgb(QStringLiteral("unstable"));
    s.StableRgb = c.Rgb(QStringLiteral("stable"));
    c.End();
  }
  // Has to stay after the last take: a field still waiting to be read would be refused as unknown.
  r.End();
  return s;
}

}  // namespace

// to_chars ignores the locale, so the decimal sign is '.' everywhere. An empty string means
// failure; 64 characters are ample for the shortest form, which needs at most a sign, 21 digits, a
// point and an exponent such as e-4932.
QString ExtendedToText(TKvR Value) {
  char buffer[64];
  // The shortest text that reads back exactly (at most 21 significant digits for the
  // 64-bit mantissa).
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, Value);
  if (error != std::errc()) return QString();
  return QString::fromLatin1(buffer, end - buffer);
}

bool TextToExtended(const QString& Text, TKvR& Value) {
  const QByteArray bytes = Text.toLatin1();
  if (bytes.isEmpty() || Text.size() != bytes.size()) return false;
  const char* first = bytes.constData();
  const char* last = first + bytes.size();
  TKvR value = 0;
  // Accepts no leading space or plus sign, and no locale's comma: "1,5" stops at the comma, so end
  // is not last and the text is refused. "inf" and "nan" are read without an error, hence the
  // isfinite test. A number too large, such as 1e99999, comes back as an error.
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (error != std::errc() || end != last || !std::isfinite(value)) return false;
  Value = value;
  return true;
}

QByteArray SessionToJson(const TScene& Session) {
  const TScene& s = Session;
  // QJsonObject keeps its keys sorted, so the order of the assignments below does not show in the
  // file.
  QJsonObject root;
  root[QStringLiteral("format")] = kFormat;
  // Version 1 while nothing needs version 2: such files stay readable by earlier programs and
  // re-save byte for byte.
  const bool version2 = !s.NewtonOrbits.empty() || s.ColourBySteps != 0 || s.FramedAxes;
  root[QStringLiteral("version")] = version2 ? 2 : 1;
  root[QStringLiteral("angle")] = s.Angle;
  root[QStringLiteral("length")] = s.Length;
  // An absent part is written as null, not left out, because the reader refuses a missing field.
  // The same holds for colourBy, indicatorMap, periodic and manifolds.
  root[QStringLiteral("deep")] =
      s.Deep ? QJsonValue(QJsonObject{{QStringLiteral("length"), s.Deep->Length},
                                      {QStringLiteral("clipped"), s.Deep->Clipped}})
             : QJsonValue(QJsonValue::Null);
  root[QStringLiteral("view")] = ViewObject(s.View);
  root[QStringLiteral("plot")] =
      QJsonObject{{QStringLiteral("width"), s.PlotWidth}, {QStringLiteral("height"), s.PlotHeight}};
  // A seed above 2147483647 does not fit an int; qint64 holds the whole range of the seed.
  root[QStringLiteral("seed")] = qint64(s.Seed);
  root[QStringLiteral("orbitColour")] = RgbText(SwapRedBlue(s.OrbitColour));
  root[QStringLiteral("fades")] = s.Fades;
  root[QStringLiteral("symmetryLine")] = s.SymmetryLine;
  root[QStringLiteral("densityShading")] = s.DensityShading;
  QJsonArray orbits;
  for (const TSceneOrbit& orbit : s.Orbits)
    orbits.append(QJsonObject{{QStringLiteral("x"), orbit.X},
                              {QStringLiteral("y"), orbit.Y},
                              {QStringLiteral("length"), orbit.Length},
                              {QStringLiteral("colour"), RgbText(SwapRedBlue(orbit.Colour))}});
  root[QStringLiteral("orbits")] = orbits;
  root[QStringLiteral("colourBy")] =
      s.ColourBy ? QJsonValue(QString::fromLatin1(Analysis::IndicatorName(*s.ColourBy)))
                 : QJsonValue(QJsonValue::Null);
  root[QStringLiteral("indicatorMap")] =
      s.IndicatorMap
          ? QJsonValue(QJsonObject{
                {QStringLiteral("indicator"),
                 QString::fromLatin1(Analysis::IndicatorName(s.IndicatorMap->Indicator))},
                {QStringLiteral("steps"), s.IndicatorMap->Steps}})
          : QJsonValue(QJsonValue::Null);
  root[QStringLiteral("periodic")] =
      s.Periodic
          ? QJsonValue(QJsonObject{{QStringLiteral("periodMin"), s.Periodic->PeriodMin},
                                   {QStringLiteral("periodMax"), s.Periodic->PeriodMax},
                                   {QStringLiteral("window"), ViewObject(s.Periodic->Window)}})
          : QJsonValue(QJsonValue::Null);
  // The three fields go together: a scene with one Newton orbit and ColourBySteps 0 still writes
  // colourBySteps, as the reader demands it in version 2. In a version 1 file the reader would
  // refuse them as unknown.
  if (version2) {
    root[QStringLiteral("colourBySteps")] = s.ColourBySteps;
    QJsonArray found;
    for (const TSceneNewtonOrbit& orbit : s.NewtonOrbits)
      found.append(QJsonObject{{QStringLiteral("x"), orbit.X},
                               {QStringLiteral("y"), orbit.Y},
                               {QStringLiteral("period"), orbit.Period}});
    root[QStringLiteral("newtonOrbits")] = found;
    root[QStringLiteral("framedAxes")] = s.FramedAxes;
  }
  root[QStringLiteral("symmetryCurves")] = s.SymmetryCurves;
  if (s.Manifolds) {
    const TSceneManifolds& m = *s.Manifolds;
    root[QStringLiteral("manifolds")] =
        QJsonObject{{QStringLiteral("point"),
                     m.OfH ? QJsonValue(QStringLiteral("H"))
                           : QJsonValue(QJsonObject{{QStringLiteral("x"), m.X},
                                                    {QStringLiteral("y"), m.Y},
                                                    {QStringLiteral("period"), m.Period}})},
                    {QStringLiteral("arc"), m.Arc},
                    {QStringLiteral("unstable"), m.Unstable},
                    {QStringLiteral("stable"), m.Stable}};
  } else {
    root[QStringLiteral("manifolds")] = QJsonValue(QJsonValue::Null);
  }
  root[QStringLiteral("manifoldColours")] =
      QJsonObject{{QStringLiteral("unstable"), RgbText(s.UnstableRgb)},
                  {QStringLiteral("stable"), RgbText(s.StableRgb)}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString SessionFromJson(const QByteArray& Json, TScene& Session) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(Json, &error);
  if (error.error != QJsonParseError::NoError)
    return QStringLiteral("not a JSON file (%1 at byte %2)")
        .arg(error.errorString())
        .arg(error.offset);
  if (!document.isObject()) return QStringLiteral("not a session: the JSON is not an object");
  // Qt's parser keeps the last of a key given twice: the strict reading refuses it, naming it.
  try {
    // Must run before ReadSession, since the document has already lost the repeated key. The view
    // borrows Json's bytes, which outlive the call.
    ParseStrictJson(std::string_view(Json.constData(), std::size_t(Json.size())), 64);
  } catch (const std::exception& refusal) {
    return QString::fromStdString(refusal.what());
  }
  // Only refusals become text; another exception, such as std::bad_alloc, goes on to the caller.
  try {
    Session = ReadSession(document.object());
  } catch (const ERefused& refusal) {
    return QString::fromStdString(refusal.what());
  }
  return QString();
}

QString ReadSessionFile(const QString& FileName, TScene& Session) {
  const QString name = QDir::toNativeSeparators(FileName);
  // Only a regular file: a FIFO or a device could block the read or never end.
  std::string why;
  std::int64_t size = 0;
  const int fd = OpenRegularFile(QFile::encodeName(FileName).toStdString(), why, size);
  if (fd < 0) {
    // The comparison depends on the exact wording OpenRegularFile uses; with any other wording its
    // own text is shown.
    if (why == "a folder, not a file") why = "a folder, not a session file";
    return QStringLiteral("%1: %2").arg(name, QString::fromStdString(why));
  }
  QFile file;
  // AutoCloseHandle passes the descriptor to file, which closes it on each return below. When the
  // open fails the descriptor still belongs to this function and has to be closed by hand.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return QStringLiteral("%1: cannot be read (%2)").arg(name, file.errorString());
  }
  if (size > SceneLimits::MaxSessionFileBytes)
    return QStringLiteral("%1: %2 bytes, too large for a session (at most %3)")
        .arg(name)
        .arg(size)
        .arg(SceneLimits::MaxSessionFileBytes);
  // The file may grow while it is read: one byte past the limit tells.
  const QByteArray bytes = file.read(SceneLimits::MaxSessionFileBytes + 1);
  if (bytes.size() > SceneLimits::MaxSessionFileBytes)
    return QStringLiteral("%1: too large for a session (at most %2 bytes)")
        .arg(name)
        .arg(SceneLimits::MaxSessionFileBytes);
  // The byte array from read cannot report a failure itself; without this test a read error would
  // show up as broken JSON.
  if (file.error() != QFileDevice::NoError)
    return QStringLiteral("%1: cannot be read (%2)").arg(name, file.errorString());
  const QString error = SessionFromJson(bytes, Session);
  return error.isEmpty() ? error : QStringLiteral("%1: %2").arg(name, error);
}

QString WriteSessionFile(const QString& FileName, const TScene& Session) {
  const QString name = QDir::toNativeSeparators(FileName);
  // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed save
  // leaves the earlier session as it was.
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly))
    return QStringLiteral("%1 could not be written: %2").arg(name, file.errorString());
  const QByteArray bytes = SessionToJson(Session);
  // A short write skips the commit, and the destructor then discards the temporary file.
  if (file.write(bytes) != bytes.size() || !file.commit())
    return QStringLiteral("%1 could not be written: %2").arg(name, file.errorString());
  return QString();
}

QString SessionFileName(const QString& FileName) {
  // Any suffix counts, so "run.1" is kept as it is, while "run" gets a dot and SessionSuffix.
  if (!QFileInfo(FileName).suffix().isEmpty()) return FileName;
  return FileName + QLatin1Char('.') + SessionSuffix;
}

// Checks what ReadSession cannot tell from ranges alone: whether the manifolds' point is usable at
// the session's angle. The angle goes in through a TMap of its own, and SetAngle is not called
// here. A session without manifolds passes.
QString SessionShowRefusal(const TScene& Session) {
  if (Session.Manifolds && Session.Manifolds->OfH &&
      !Analysis::HIsHyperbolic(Analysis::TMap(Session.Angle)))
    return QStringLiteral("manifolds.point: H is not a hyperbolic point at the angle %1")
        .arg(Session.Angle, 0, 'g', 17);
  // The orbit of a point is found at the session's angle as `quadrelle manifold` finds it.
  if (Session.Manifolds && !Session.Manifolds->OfH) {
    const TSceneManifolds& m = *Session.Manifolds;
    Analysis::TPeriodicOrbit orbit;
    std::string why;
    // Only the success and the reason matter here; the orbit found is dropped.
    if (!ChooseManifoldOrbit(Analysis::TMap(Session.Angle), false, m.X, m.Y, m.Period, orbit, why))
      return QStringLiteral("manifolds.point: %1").arg(QString::fromStdString(why));
  }
  return QString();
}
