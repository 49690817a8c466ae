// The session file: its JSON round trip (exact angle and extended-precision edges) and the
// strict reading that refuses a damaged file naming the field.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <limits>

#include <sys/stat.h>

#include "SessionFile.h"

namespace {

// Every field away from its default, edges that need all 21 digits.
TScene FullSession() {
  // The tests use this scene twice over: as the source of the JSON they damage, and as the value a
  // refused read must leave as it was. NewtonOrbits and ColourBySteps are not set here, so the
  // scene is written as version 1. Setting either would change what the version cases below check.
  TScene s;
  // The double next above 1.3 is about 1.3000000000000003, which needs 17 digits. A writer that
  // stopped at 15 would give 1.3 and fail the exact comparison.
  s.Angle = std::nextafter(1.3, 2.0);
  s.Length = 777;
  s.Deep = TSceneDeep{123456, true};
  // The edges run xmin, xmax, ymin, ymax, and each minimum has to stay below its maximum or the
  // reader refuses the view.
  s.View = {-0.123456789012345678901L, std::nextafter(-0.12L, 0.0L), 0.1L / 3, 1.0L / 3};
  s.PlotWidth = 640;
  s.PlotHeight = 333;
  // The largest 32-bit unsigned value; one more, 4294967296, is among the refused cases below.
  s.Seed = 4294967295u;
  // The low byte is red: 0x123456 is written as "#563412", the text that the oversized colour case
  // searches for.
  s.OrbitColour = 0x123456;
  s.Fades = 2;
  s.SymmetryLine = true;
  s.DensityShading = true;
  // Two orbits, so that a case can damage the second and expect the index 1 in the refusal.
  s.Orbits = {{0.1, std::nextafter(-0.2, 0.0), 5000, 0x0000FF}, {0.3, 0.4, 10, 0xABCDEF}};
  s.ColourBy = Analysis::EIndicator::Digits;
  s.IndicatorMap = TSceneIndicatorMap{Analysis::EIndicator::Megno, 321};
  s.Periodic = TScenePeriodic{2, 7, {-1.1L, 1.0L / 7, -0.5L, 0.25L}};
  s.SymmetryCurves = true;
  s.Manifolds = TSceneManifolds{false, 0.25, -0.5, 5, 12.5, true, false};
  s.UnstableRgb = 0x010203;
  s.StableRgb = 0xFFFEFD;
  return s;
}

TEST(Session, JsonRoundTripIsExactAndStable) {
  for (const TScene& original : {TScene{}, FullSession()}) {
    const QByteArray json = SessionToJson(original);
    TScene read;
    // A fresh TScene already equals the default scene, so a reader that stored nothing would pass
    // the first round. The impossible length makes the two differ until the file has been read.
    read.Length = -1;
    ASSERT_EQ(SessionFromJson(json, read), QString()) << json.toStdString();
    EXPECT_TRUE(read == original) << json.toStdString();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(read.View[k], original.View[k]);  // bit for bit
    EXPECT_EQ(read.Angle, original.Angle);
    EXPECT_EQ(SessionToJson(read), json);  // written again: the same bytes
  }
}

TEST(Session, ExtendedTextReadsBackExactly) {
  // 0.1 and 1/3 have no finite binary form, the third value differs from 1 in its last bit only,
  // and the last two lie at the ends of the exponent range. With an 80-bit long double the
  // smallest normal value fills the allowed length: a sign, 21 digits, a point and "e-4932" make 1
  // + 21 + 1 + 6 = 29.
  const TKvR values[] = {0.1L, -1.0L / 3, std::nextafter(1.0L, 2.0L),
                         std::numeric_limits<TKvR>::max(), -std::numeric_limits<TKvR>::min()};
  for (const TKvR value : values) {
    const QString text = ExtendedToText(value);
    // At most 21 significant digits, a sign, a point and an exponent.
    EXPECT_LE(text.size(), 29) << text.toStdString();
    TKvR back = 0;
    ASSERT_TRUE(TextToExtended(text, back)) << text.toStdString();
    EXPECT_EQ(back, value) << text.toStdString();
  }
  // One variable serves all the refused texts, so its value afterwards shows that none of them
  // wrote to it.
  TKvR x = 5;
  // The C function strtold would take several of these: it skips the leading space, reads "nan",
  // "inf" and hexadecimal, and stops quietly at the x of "1.5x". The refusals therefore depend on
  // the whole text being checked, besides the overflow of "1e99999" and the decimal comma.
  for (const char* bad : {"", "nan", "inf", "-inf", "1e99999", "1,5", " 1", "0x10", "1.5x"})
    EXPECT_FALSE(TextToExtended(QString::fromLatin1(bad), x)) << bad;
  EXPECT_EQ(x, 5);
}

// The JSON of FullSession with Edit applied to its object.
QByteArray Damaged(const std::function<void(QJsonObject&)>& Edit) {
  // The edit works on the parsed object, so the result is always well-formed JSON with each key
  // once. Cases that need broken syntax or a repeated key have to supply their bytes directly.
  QJsonObject root = QJsonDocument::fromJson(SessionToJson(FullSession())).object();
  Edit(root);
  return QJsonDocument(root).toJson();
}

// Sets Path (a.b.c) in Root to Value; a Value of Undefined removes the field.
void SetField(QJsonObject& Root, const QString& Path, const QJsonValue& Value) {
  const QStringList parts = Path.split(QLatin1Char('.'));
  // The lambda calls itself through the std::function, which it captures by reference; that is
  // valid because it is used only before SetField returns. For "deep.length", step 0 takes out
  // "deep", step 1 sets "length" in it, and on the way back "deep" is stored in the root.
  std::function<void(QJsonObject&, int)> set = [&](QJsonObject& object, int k) {
    if (k == parts.size() - 1) {
      if (Value.isUndefined())
        object.remove(parts[k]);
      else
        object[parts[k]] = Value;
      return;
    }
    // toObject returns a copy, and an empty object if the field is absent or holds something else.
    // A path through such a field therefore creates the objects on its way.
    QJsonObject child = object[parts[k]].toObject();
    set(child, k + 1);
    // Without this line the change would stay in the copy and the file would remain undamaged.
    object[parts[k]] = child;
  };
  set(Root, 0);
}

TEST(Session, DamagedFilesAreRefusedNamingTheField) {
  struct TCase {
    const char* Field;  // the refusal starts with it
    QByteArray Json;
  };
  // The JSON type of the value matters as much as its size: 1 where a flag belongs, or "true" as a
  // string, is a damage of its own.
  auto with = [](const char* path, const QJsonValue& value) {
    return Damaged([&](QJsonObject& root) { SetField(root, QString::fromLatin1(path), value); });
  };
  // Undefined makes SetField remove the field. Null is different: it stays in the file as a value,
  // and the symmetryCurves case uses it for that.
  const QJsonValue missing = QJsonValue(QJsonValue::Undefined);
  // Each entry spoils one thing in a file that otherwise reads, so the refusal can name only that
  // field. The view's edges are strings, since a JSON number in Qt is a double and would lose
  // digits; hence the plain number -0.5 is refused for view.xmin, while the angle is a number and
  // refuses strings. Raising the version to 2 fails because the version 1 text lacks the fields
  // that version 2 requires.
  const TCase cases[] = {
      {"not a JSON file", "{\"format\": \"quadrelle-session\", "},
      {"not a JSON file", "\xEF\xBB\xBF garbage"},
      {"not a session", "[1, 2]"},
      {"format", with("format", QStringLiteral("something-else"))},
      {"version", with("version", 3)},
      // Version 2's fields are no part of version 1, and version 2 has them.
      {"newtonOrbits", with("newtonOrbits", QJsonArray{})},
      {"colourBySteps", with("version", 2)},
      {"version", with("version", 0)},
      {"version", with("version", QStringLiteral("1"))},
      {"version", with("version", missing)},
      {"angle", with("angle", missing)},
      {"angle", with("angle", QStringLiteral("NaN"))},
      {"angle", with("angle", QStringLiteral("inf"))},
      {"not a JSON file", "{\"format\":\"quadrelle-session\",\"version\":1,\"angle\":1e400}"},
      {"angle", with("angle", 1e300)},
      {"length", with("length", 2.5)},
      {"length", with("length", -1)},
      {"length", with("length", SceneLimits::MaxOrbitLength + 1)},
      {"length", with("length", true)},
      {"deep.length", with("deep.length", 1e300)},
      {"deep.clipped", with("deep.clipped", 1)},
      {"deep", with("deep", 5)},
      {"view", with("view", missing)},
      {"view.xmin", with("view.xmin", -0.5)},
      {"view.xmin", with("view.xmin", QStringLiteral("NaN"))},
      {"view.xmax", with("view.xmax", QStringLiteral("1e99999"))},
      {"view.ymax", with("view.ymax", QStringLiteral("0,5"))},
      {"view.ymin", with("view.ymin", QStringLiteral("2"))},  // not below ymax
      {"view", Damaged([](QJsonObject& root) {
         // Each edge is finite in the 80-bit format, whose largest value is about 1.19e4932, and
         // xmin lies below xmax. Their distance, 2e4932, overflows, so the fault belongs to the
         // view as a whole and not to one edge.
         SetField(root, QStringLiteral("view.xmin"), QStringLiteral("-1e4932"));
         SetField(root, QStringLiteral("view.xmax"), QStringLiteral("1e4932"));
       })},
      {"view.extra", with("view.extra", 1)},
      {"plot.width", with("plot.width", 0)},
      {"plot.height", with("plot.height", 16385)},
      {"seed", with("seed", 4294967296.0)},
      {"seed", with("seed", -1)},
      {"orbitColour", with("orbitColour", QStringLiteral("red"))},
      {"orbitColour", with("orbitColour", 255)},
      {"fades", with("fades", SceneLimits::MaxFades + 1)},
      {"symmetryLine", with("symmetryLine", QStringLiteral("true"))},
      {"densityShading", with("densityShading", missing)},
      {"orbits", with("orbits", QJsonObject{})},
      {"orbits[0]", with("orbits", QJsonArray{1})},
      {"orbits[1].x", Damaged([](QJsonObject& root) {
         // SetField walks through objects only, so an element of a list is changed by hand. Array
         // and element are both copies, and each has to be put back for the change to reach the
         // root.
         QJsonArray orbits = root[QStringLiteral("orbits")].toArray();
         QJsonObject second = orbits[1].toObject();
         second[QStringLiteral("x")] = 2e6;
         orbits[1] = second;
         root[QStringLiteral("orbits")] = orbits;
       })},
      {"orbits[0].length", Damaged([](QJsonObject& root) {
         QJsonArray orbits = root[QStringLiteral("orbits")].toArray();
         QJsonObject first = orbits[0].toObject();
         first[QStringLiteral("length")] = 0;
         orbits[0] = first;
         root[QStringLiteral("orbits")] = orbits;
       })},
      {"orbits", Damaged([](QJsonObject& root) {
         QJsonArray orbits;
         // The <= gives one orbit more than the limit. All are copies of a valid orbit, so only
         // their number can be refused.
         for (int k = 0; k <= SceneLimits::MaxPickedOrbits; ++k)
           orbits.append(root[QStringLiteral("orbits")].toArray()[0]);
         root[QStringLiteral("orbits")] = orbits;
       })},
      {"colourBy", with("colourBy", QStringLiteral("lyapunov"))},
      {"indicatorMap.steps", with("indicatorMap.steps", 0)},
      {"indicatorMap.indicator", with("indicatorMap.indicator", missing)},
      {"periodic.periodMax", with("periodic.periodMax", SceneLimits::MaxSearchPeriod + 1)},
      {"periodic.periodMin", with("periodic.periodMin", 9)},  // above periodMax
      {"periodic.window.xmin", with("periodic.window.xmin", QStringLiteral("2"))},
      {"symmetryCurves", with("symmetryCurves", QJsonValue(QJsonValue::Null))},
      {"manifolds.point", with("manifolds.point", QStringLiteral("O"))},
      {"manifolds.point.period", with("manifolds.point.period", 101)},
      {"manifolds.arc", with("manifolds.arc", 0)},
      {"manifolds.arc", with("manifolds.arc", 1000.5)},
      {"manifolds.stable", Damaged([](QJsonObject& root) {
         // One of the two flags may be false, as in FullSession, which reads back without
         // complaint. Only the pair is refused.
         SetField(root, QStringLiteral("manifolds.unstable"), false);
         SetField(root, QStringLiteral("manifolds.stable"), false);
       })},
      {"manifoldColours.stable", with("manifoldColours.stable", QStringLiteral("#12345"))},
      {"comment", with("comment", QStringLiteral("unknown fields are refused"))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Json.toStdString());
    // The scene starts away from the defaults, so a reader that reset it or filled in some fields
    // before refusing would be noticed.
    TScene session = FullSession();
    const QString error = SessionFromJson(c.Json, session);
    // Only the start is compared, which leaves the wording free while the path must be complete:
    // "deep.length: ..." does not pass for "length".
    EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.Field))) << error.toStdString();
    EXPECT_TRUE(session == FullSession());  // untouched
  }
}

// What Qt's parser would take silently (a key given twice keeps the last) is refused naming the
// key, and whatever the file holds, a refusal quotes at most a short escaped excerpt of it.
TEST(Session, HostileFilesAreRefusedWithOneShortLine) {
  const QByteArray json = SessionToJson(FullSession());
  // Works on the bytes, since a QJsonObject cannot hold a key twice. Every occurrence is replaced,
  // so "xmin" is doubled in the periodic window as well as in the view. The check for the searched
  // text catches a change in the writer's spacing, which would otherwise leave the file undamaged.
  auto edited = [&](const char* from, const QByteArray& to) {
    QByteArray bytes = json;
    EXPECT_TRUE(bytes.contains(from)) << from;
    return bytes.replace(from, to);
  };
  // 3 << 20 is 3,145,728 bytes. A refusal quotes 40 characters and an ellipsis: 40 k's for the
  // key, but 39 where a newline or tab comes first, since that counts as one character though it
  // is shown as two.
  const QByteArray longKey(3 << 20, 'k');
  const struct {
    const char* Name;
    QByteArray Json;
    QString Refusal;
  } cases[] = {
      {"a key twice", edited("\"length\": 777", "\"length\": 5, \"length\": 777"),
       QStringLiteral("JSON: duplicate key \"length\"")},
      {"a key twice within the view", edited("\"xmin\"", "\"xmin\": \"0\", \"xmin\""),
       QStringLiteral("JSON: duplicate key \"xmin\"")},
      {"3 MB unknown key within deep", edited("\"length\"", "\"" + longKey + "\": 1, \"length\""),
       QStringLiteral("deep.") + QString(40, QLatin1Char('k')) + QStringLiteral("…: unknown field")},
      {"3 MB colour", edited("\"#563412\"", "\"\\n" + longKey + "\""),
       QStringLiteral("orbitColour: '\\n") + QString(39, QLatin1Char('k')) +
           QStringLiteral("…' is not a colour #rrggbb")},
      {"3 MB view edge", Damaged([&](QJsonObject& root) {
         SetField(root, QStringLiteral("view.ymin"), QString::fromLatin1("\t" + longKey));
       }),
       QStringLiteral("view.ymin: '\\t") + QString(39, QLatin1Char('k')) +
           QStringLiteral("…' is not a finite number written with '.'")},
  };
  for (const auto& c : cases) {
    TScene session = FullSession();
    // The whole message is compared, not just its start, because its length is what is being
    // tested.
    EXPECT_EQ(SessionFromJson(c.Json, session), c.Refusal) << c.Name;
    EXPECT_TRUE(session == FullSession()) << c.Name;
  }

  // Manifolds of a point where no hyperbolic orbit is found are refused before anything is
  // drawn, as `quadrelle manifold` refuses the point.
  TScene far = FullSession();
  // The scene is handed over directly, without JSON: whether an orbit exists near a point has to
  // be searched for and does not show in the file's text.
  far.Manifolds = TSceneManifolds{false, 50, 50, 3, 10, true, true};
  EXPECT_TRUE(SessionShowRefusal(far).startsWith(
      QStringLiteral("manifolds.point: no orbit of period 3 found near (50, 50)")))
      << SessionShowRefusal(far).toStdString();
}

// Orbits found by Newton's method and colour-by steps need version 2; a scene without them is
// written as version 1, as every file before them was.
TEST(Session, Version2HoldsNewtonOrbitsAndColourBySteps) {
  TScene scene = FullSession();
  ASSERT_TRUE(SessionToJson(scene).contains("\"version\": 1,"));
  // The second period, 100, is accepted, and the damaged copy below raises it to 101, which is
  // refused.
  scene.NewtonOrbits = {TSceneNewtonOrbit{-0.25, 0.125, 7}, TSceneNewtonOrbit{0.5, -1e-3, 100}};
  scene.ColourBySteps = 500;
  const QByteArray json = SessionToJson(scene);
  EXPECT_TRUE(json.contains("\"version\": 2,"));
  TScene back;
  ASSERT_EQ(SessionFromJson(json, back), QString());
  EXPECT_TRUE(back == scene);
  EXPECT_EQ(SessionToJson(back), json);

  const struct {
    const char* Field;
    const char* Text;
  } damaged[] = {
      {"newtonOrbits[1].period", "\"period\": 100"},
      {"newtonOrbits[0].x", "\"x\": -0.25"},
      {"colourBySteps", "\"colourBySteps\": 500"},
  };
  // Paired by index with the table above, so both must keep the same order and length.
  const QByteArray replacements[] = {"\"period\": 101", "\"x\": \"-0.25\"",
                                     "\"colourBySteps\": 1000001"};
  for (std::size_t k = 0; k < std::size(damaged); ++k) {
    QByteArray text = json;
    // If the searched text were absent, nothing would be replaced, the file would read without
    // error, and the comparison with the field's name would fail.
    text.replace(damaged[k].Text, replacements[k]);
    TScene refused = FullSession();
    const QString error = SessionFromJson(text, refused);
    EXPECT_TRUE(error.startsWith(QString::fromLatin1(damaged[k].Field))) << error.toStdString();
    EXPECT_TRUE(refused == FullSession());
  }
}

TEST(Session, FilesAreWrittenWholeAndReadWithinLimits) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.quadrelle"));
  ASSERT_EQ(WriteSessionFile(path, FullSession()), QString());
  TScene read;
  ASSERT_EQ(ReadSessionFile(path, read), QString());
  EXPECT_TRUE(read == FullSession());
  // No temporary file is left beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.quadrelle"});

  // A folder that does not exist: the file is named with the reason.
  const QString nowhere = dir.filePath(QStringLiteral("no/such/dir/b.quadrelle"));
  const QString writeError = WriteSessionFile(nowhere, FullSession());
  EXPECT_TRUE(writeError.contains(QStringLiteral("b.quadrelle"))) << writeError.toStdString();

  struct TCase {
    const char* Name;
    QString Path;
    const char* Says;
  };
  const QString big = dir.filePath(QStringLiteral("big.quadrelle"));
  {
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte over the limit. Blanks are no JSON either, so the answer "too large" shows that the
    // size is judged before the content. The block closes the file, which flushes it before it is
    // read.
    file.write(QByteArray(SceneLimits::MaxSessionFileBytes + 1, ' '));
  }
  const QString locked = dir.filePath(QStringLiteral("locked.quadrelle"));
  ASSERT_TRUE(QFile::copy(path, locked));
  QFile::setPermissions(locked, QFileDevice::Permissions());
  // Opening the file is the real test of whether the permissions hold. Where it still opens, the
  // unreadable case is left out instead of failing.
  const bool unreadable = !QFile(locked).open(QIODevice::ReadOnly);  // root reads anything
  QDir(dir.path()).mkdir(QStringLiteral("folder.quadrelle"));
  // A FIFO would block the read until something writes to it: refused as it is opened.
  const QString fifo = dir.filePath(QStringLiteral("fifo.quadrelle"));
  // Mode 0600 lets the owner read it, so the refusal comes from the kind of file and not from its
  // permissions.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  std::vector<TCase> cases = {
      {"too large", big, "too large"},
      {"a folder", dir.filePath(QStringLiteral("folder.quadrelle")), "a folder, not a session file"},
      {"a FIFO", fifo, ": not a regular file (a FIFO)"},
      {"a device", QStringLiteral("/dev/zero"), ": not a regular file (a character device)"},
      {"missing", dir.filePath(QStringLiteral("gone.quadrelle")), "cannot be read"},
  };
  if (unreadable) cases.push_back({"unreadable", locked, "cannot be read"});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScene session = FullSession();
    const QString error = ReadSessionFile(c.Path, session);
    EXPECT_TRUE(error.startsWith(QDir::toNativeSeparators(c.Path))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.Says))) << error.toStdString();
    EXPECT_TRUE(session == FullSession());
  }
}

// The suffix is added only to a name that has none; a different one, such as .json, is kept and
// not extended.
TEST(Session, NamesWithoutSuffixGetTheSessionOne) {
  EXPECT_EQ(SessionFileName(QStringLiteral("/a/b/place")), QStringLiteral("/a/b/place.quadrelle"));
  EXPECT_EQ(SessionFileName(QStringLiteral("place.quadrelle")), QStringLiteral("place.quadrelle"));
  EXPECT_EQ(SessionFileName(QStringLiteral("place.json")), QStringLiteral("place.json"));
}

}  // namespace
