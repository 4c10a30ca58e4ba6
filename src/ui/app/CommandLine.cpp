/*
 * Decides from the command line alone whether the program starts. The raw arguments become a
 * string list, which a Qt parser checks against this program's own options and the ones Qt knows.
 * A parse error goes to stderr with the usage, and help or the version goes to stdout; each gives
 * an exit code, while an empty result lets start-up continue. No application object is needed on
 * this path, so it can run before one exists.
 */
#include "app/CommandLine.h"

#include "Version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

namespace CommandLine {

namespace {

// Qt reads these itself when the application object is made; the first group takes a value.
constexpr const char* kQtValueOptions[] = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "name",          "title",
    "style",           "stylesheet",         "qmljsdebugger"};
constexpr const char* kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

QString usage(const QString& program) {
    return QStringLiteral(
               "Usage: %1 [options]\n"
               "Manages one folder of MP3 files and the .m3u playlists made from them.\n"
               "\n"
               "Options:\n"
               "  -h, --help     Shows this help and ends.\n"
               "  -v, --version  Shows the version and ends.\n"
               "Qt's own options (-platform, -style, -display and the others) are passed on to Qt.\n"
               "\n"
               "Files:\n"
               "  The settings file tunedeck.ini lives beside the program file when that folder is\n"
               "  writable or already holds one; otherwise in the user's configuration folder,\n"
               "  $XDG_CONFIG_HOME/tunedeck/tunedeck.ini (~/.config/tunedeck/tunedeck.ini when\n"
               "  XDG_CONFIG_HOME is not set). It is read at start-up and written at shutdown.\n"
               "  The temporary playlist temp.m3u, handed to the player, lives beside the program\n"
               "  file when that folder is writable, otherwise in the same configuration folder.\n"
               "  A second copy started for the same settings file brings the first to the front\n"
               "  and ends.\n")
        .arg(program);
}

// Converts to the locale's 8-bit encoding, the reverse of how the arguments are read. The flush
// puts the text out at once, as the caller is about to end the program.
void write(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

std::optional<int> answer(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // An argc of 0 would leave the list empty, but the parser takes its first entry as the
    // program's name, and constFirst below needs one entry.
    if (arguments.isEmpty())
        arguments << QStringLiteral("tunedeck");

    QCommandLineParser parser;
    // Qt's options are words after one dash (-platform), so ours are read the same way.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    // Registered only so that parse does not reject them; their values are not read here. The
    // non-empty value name makes the parser take the next word too: "-style fusion" is one option,
    // and "-style" as the last word is an error.
    for (const char* name : kQtValueOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char* name : kQtFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    // Keeps what follows the last slash: "/usr/bin/tunedeck" gives "tunedeck", and a name without
    // a slash stays whole.
    const QString program = arguments.constFirst().section(QLatin1Char('/'), -1);
    // parse only reports a failure, where process would print and exit by itself. That leaves the
    // stream and the exit code to this function.
    if (!parser.parse(arguments)) {
        write(stderr,
              program + QStringLiteral(": ") + parser.errorText() + QStringLiteral("\n\n") + usage(program));
        return kUsageExit;
    }
    // Help is tested first, so "-v -h" prints the usage and not the version.
    if (parser.isSet(help)) {
        write(stdout, usage(program));
        return 0;
    }
    if (parser.isSet(version)) {
        write(stdout, QStringLiteral("%1 %2.%3\n")
                          .arg(QString::fromLatin1(tunedeck::kAppTitle))
                          .arg(tunedeck::kVersionMajor)
                          .arg(tunedeck::kVersionMinor));
        return 0;
    }
    return std::nullopt;
}

} // namespace CommandLine
