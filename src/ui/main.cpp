/*
 * Starts the program: it sets up Qt and the style, reads the command line, builds one main window
 * and returns its result as the exit code. Normally the window is shown and the event loop runs.
 * With the screenshot option, the given operation is run and the window closed without entering
 * that loop here. The platform object is made first because the window keeps a pointer to it.
 */
#include "formats/file_scope.h"
#include "marlixu.h"
#include "qtext.h"
#include "qtplatform.h"
#include "screenshot.h"
#include "windowsstylesdialog.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include <cstdio>

int main(int argc, char** argv)
{
    // An interrupted or terminated window leaves no half-written file behind.
    marlix::InstallInterruptCleanup();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Marlix - file utilities");
    QApplication::setApplicationVersion(marlix::ui::toQString(marlix::ProgVersion));
    QApplication::setWindowIcon(QIcon(":/marlix/marlix.svg"));
    marlix::ui::setActiveStyle(marlix::ui::kDefaultStyleName);

    QStringList args = QApplication::arguments();
    marlix::ui::MarlixOptions options;
    // "-E" (any case) as the first argument keeps the settings beside the program.
    if (args.size() > 1 && args[1].toUpper() == "-E") {
        options.settingsBesideProgram = true;
        // The parser has no -E option and process would end the program on an unknown one, so it
        // is taken out first.
        args.removeAt(1);
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Marlix: file utilities for landmark-based morphometrics (LMK and QMX files).\n\n"
        "-E as the first argument keeps the settings file Marlix.ini beside the\n"
        "program instead of in the user's configuration folder (lmk/Marlix.ini).");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption screenshot(
        "screenshot",
        "Start with operation CODE (0-20) selected, choose INPUT and OUTPUT, run Compute "
        "(a dialog operation opens its dialog), save the main window and every open dialog to "
        "FILE.png (or FILE-1.png, FILE-2.png, ... for several windows) and exit. Exits 1 with "
        "the error message on stderr when the operation is refused. Works with "
        "QT_QPA_PLATFORM=offscreen.");
    parser.addOption(screenshot);
    parser.addPositionalArgument("CODE", "With --screenshot: the operation's code, 0 to 20.", "[CODE");
    parser.addPositionalArgument("INPUT", "With --screenshot: the input file.");
    parser.addPositionalArgument("OUTPUT", "With --screenshot: the output file.");
    parser.addPositionalArgument("FILE.png", "With --screenshot: the picture to write.", "FILE.png]");
    // Help, version and a wrong option end the program inside this call, before the window opens
    // its settings.
    parser.process(args);

    marlix::ui::QtPlatform platform;
    marlix::ui::setPlatform(&platform);
    int rc = 0;
    {
        // The inner block destroys the window while the platform still exists, since ~TMarlixF
        // calls it.
        marlix::ui::TMarlixF window(options, &platform);
        if (parser.isSet(screenshot)) {
            const QStringList pos = parser.positionalArguments();
            bool isNumber = false;
            // With a count other than four, isNumber stays false, so a wrong count and a code such
            // as "x" both end with exit code 2.
            const int code = pos.size() == 4 ? pos[0].toInt(&isNumber) : -1;
            if (!isNumber) {
                std::fputs("usage: marlix --screenshot CODE INPUT OUTPUT FILE.png\n", stderr);
                rc = 2;
            } else {
                platform.setUnattended(true);
                rc = marlix::ui::runScreenshot(window, code, pos[1], pos[2], pos[3]);
            }
            // Close events reach a window that is not shown too, so closeEvent saves the settings
            // here as well.
            window.close();
        } else {
            window.show();
            rc = QApplication::exec();
        }
    }
    marlix::ui::setPlatform(nullptr);
    return rc;
}
