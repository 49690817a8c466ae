// The command line as the commands' descriptions promise it: each command takes its own options
// and refuses every other in one line naming the option and the command; its --help lists its
// own options and no other.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <map>

#include "CommandTable.h"
#include "ProgramOptions.h"

namespace {

// Arguments each command parses without an error; an option added to them is the only one
// that can fail.
const std::map<QString, QStringList> kValidArguments = {
    {QString(), {}},
    {QStringLiteral("render"), {"render", "-o", "out.png"}},
    {QStringLiteral("merge"), {"merge", "part.npz", "-o", "out.png"}},
    {QStringLiteral("orbits"), {"orbits"}},
    {QStringLiteral("manifold"), {"manifold"}},
    {QStringLiteral("continue"), {"continue", "--angle", "1:2"}},
    {QStringLiteral("chart"), {"chart", "--angle", "1:2", "--line", "-1:1", "-o", "chart.png"}},
    {QStringLiteral("area"), {"area", "--angle", "1:2:3"}},
};

QString Parse(const QStringList& arguments) {
  return ParseProgramArguments(QStringList{QStringLiteral("quadrelle")} + arguments).Error;
}

QString LongName(const QCommandLineOption& option) { return option.names().last(); }

// Every option but -h and -v, as the parser knows it: with or without a value.
std::map<QString, bool> ParserOptions() {
  std::map<QString, bool> options;
  for (const QCommandLineOption& option : OverviewOptions())
    options[LongName(option)] = !option.valueName().isEmpty();
  for (const TCommandDescription& command : CommandDescriptions())
    for (const QCommandLineOption& option : command.Options)
      options.try_emplace(LongName(option), !option.valueName().isEmpty());
  options.erase(QStringLiteral("help"));
  options.erase(QStringLiteral("version"));
  return options;
}

// A command reads each option it takes: an empty value is refused with the option's name;
// an option it does not take is refused in one line naming it and the command.
TEST(ProgramOptions, EachCommandTakesItsOptionsAndRefusesTheOthers) {
  const std::map<QString, bool> parserOptions = ParserOptions();
  for (const auto& [name, hasValue] : parserOptions) {
    const bool taken = std::any_of(CommandDescriptions().begin(), CommandDescriptions().end(),
                                   [&](const TCommandDescription& c) { return c.Takes(name); });
    EXPECT_TRUE(taken) << "no command takes --" << name.toStdString();
  }
  for (const TCommandDescription& command : CommandDescriptions()) {
    ASSERT_TRUE(kValidArguments.count(command.Name)) << command.Name.toStdString();
    const QStringList valid = kValidArguments.at(command.Name);
    ASSERT_EQ(Parse(valid), QString()) << command.Name.toStdString();
    for (const QCommandLineOption& option : command.Options)
      EXPECT_EQ(!option.valueName().isEmpty(), parserOptions.at(LongName(option)))
          << command.Name.toStdString() << " --" << LongName(option).toStdString()
          << ": a value here and none in the parser, or the other way";
    for (const auto& [name, hasValue] : parserOptions) {
      const QString given = QStringLiteral("--") + name;
      SCOPED_TRACE((command.Name + QLatin1Char(' ') + given).toStdString());
      const QString error =
          Parse(valid + (hasValue ? QStringList{given, QString()} : QStringList{given}));
      EXPECT_FALSE(error.contains(QLatin1Char('\n')));
      const bool refused =
          error.startsWith(given + QStringLiteral(" applies only to the ")) ||
          (!command.Name.isEmpty() &&
           error.startsWith(given + QStringLiteral(" does not apply to ") + command.Name));
      if (!command.Takes(name)) {
        EXPECT_TRUE(refused) << error.toStdString();
      } else if (hasValue) {
        EXPECT_FALSE(refused) << error.toStdString();
        EXPECT_TRUE(error.contains(name == QLatin1String("output") ? QStringLiteral("-o") : given))
            << "the empty value was not read: " << error.toStdString();
      } else {
        EXPECT_EQ(error, QString());
      }
    }
  }
}

TEST(ProgramOptions, ARefusalNamesTheOptionAndTheCommand) {
  const struct {
    QStringList Arguments;
    const char* Error;
  } cases[] = {
      {{"manifold", "--seed", "1"}, "--seed does not apply to manifold"},
      {{"orbits", "--branch", "both"}, "--branch applies only to the manifold command"},
      {{"area", "--angle", "1:2:3", "--indicator", "fli"},
       "--indicator applies only to the chart command"},
      {{"orbits", "-o", "x.csv"}, "--output does not apply to orbits"},
      // The window names the commands that take it.
      {{"--size", "10x10"}, "--size applies only to the render, chart and area commands"},
      {{"merge", "p.npz", "-o", "m.png", "--length", "5"},
       "--length does not apply to merge (the parts carry their options)"},
      {{"merge", "p.npz", "-o", "m.png", "--frame"},
       "--frame does not apply to merge (the parts carry their options)"},
      // The first option given that does not apply is the one named.
      {{"orbits", "--size", "2x2", "--seed", "1"}, "--size does not apply to orbits"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Parse(c.Arguments), QString::fromUtf8(c.Error))
        << c.Arguments.join(' ').toStdString();
}

// The options an option line of a help text names (`  -o, --output <FILE>  ...`).
QSet<QString> HelpOptions(const QString& help) {
  static const QRegularExpression line(QStringLiteral("^  (?:-\\w, )?--([\\w-]+)"),
                                       QRegularExpression::MultilineOption);
  QSet<QString> names;
  for (auto match = line.globalMatch(help); match.hasNext();) names << match.next().captured(1);
  return names;
}

TEST(ProgramOptions, EachCommandsHelpListsExactlyItsOptions) {
  for (const TCommandDescription& command : CommandDescriptions()) {
    if (command.Name.isEmpty()) continue;
    SCOPED_TRACE(command.Name.toStdString());
    QSet<QString> expected{QStringLiteral("help")};
    for (const QCommandLineOption& option : command.Options) expected << LongName(option);
    const QString help = ProgramHelpText(command.Name);
    EXPECT_EQ(HelpOptions(help), expected) << help.toStdString();
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: quadrelle ") + command.Name));
  }
  // Without a command, every option of every command.
  QSet<QString> every{QStringLiteral("help"), QStringLiteral("version")};
  for (const auto& [name, hasValue] : ParserOptions()) every << name;
  EXPECT_EQ(HelpOptions(ProgramHelpText()), every);
}

}  // namespace
