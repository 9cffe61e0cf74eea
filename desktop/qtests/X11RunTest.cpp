// The real program on a real X server (the test runs under its own Xvfb): it starts, shows its
// window, makes a barcode, reaches the desktop clipboard and ends with exit code 0; without an
// encoder library it shows its critical message and ends with exit code 1.
#include <quarry/Decode.h>
#include <quarry/ReadBack.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <dlfcn.h>

namespace {

QString Run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    if (exitCode != nullptr)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QByteArray RunBytes(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

// The ids of the mapped windows with this exact name, one a line; empty when there is none.
QString VisibleWindows(const QString& name) {
    return Run(QStringLiteral("xdotool"),
               {"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(name) + "$"});
}

// The id of the first window with this exact name, once it is mapped; empty when none appears.
// Waits up to 90 s by the clock: a sanitizer build on a busy machine can take long to map its window.
QString WaitForWindow(const QString& name) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 90000) {
        const QString ids = VisibleWindows(name);
        if (!ids.isEmpty())
            return ids.split('\n').first();
        QTest::qWait(100);
    }
    return QString();
}

void Click(const QString& window, int x, int y) {
    Run(QStringLiteral("xdotool"),
        {"mousemove", "--sync", "--window", window, QString::number(x), QString::number(y)});
    Run(QStringLiteral("xdotool"), {"click", "1"});
    QTest::qWait(300);
}

// The barcode string the encoder library gives for the data with the program's default choices.
QByteArray ExpectedBarcodeString(const QByteArray& data) {
    void* library =
        dlopen((qEnvironmentVariable("QUARRY_BIN_DIR") + "/libquarrycore4_x64.so").toLocal8Bit().constData(),
               RTLD_NOW);
    if (library == nullptr)
        return QByteArray();
    using Encode = int (*)(const char*, int, int, int, int, double, double, void**);
    using GetString = int (*)(void*, char*, int*, const char*);
    using Destroy = void (*)(void*);
    auto encode = reinterpret_cast<Encode>(dlsym(library, "PDF417Encode"));
    auto getString = reinterpret_cast<GetString>(dlsym(library, "PDF417ResultGetBarcodeString"));
    auto destroy = reinterpret_cast<Destroy>(dlsym(library, "DestroyPDF417EncodeResult"));
    QByteArray text;
    void* result = nullptr;
    if (encode != nullptr && encode(data.constData(), 0, 0, 9, 1, 0.0, 3.1, &result) == 0) {
        QByteArray buffer(9216, '\0');
        int size = buffer.size();
        if (getString(result, buffer.data(), &size, "\n") == 0)
            text = QByteArray(buffer.constData());
        destroy(result);
    }
    dlclose(library);
    return text;
}

// The content of the symbol in a PNG file, read with libpng and decoded with a quiet zone around
// it; an error text starting with "!" when nothing reads.
QByteArray DecodePngFile(const QString& path) {
    quarry::testsupport::GrayImage gray;
    if (!quarry::testsupport::ReadPngGray(path.toStdString(), gray))
        return QByteArrayLiteral("!unreadable PNG");
    return QByteArray::fromStdString(quarry::testsupport::DecodeBinarized(gray));
}

// Whether the preview area of the window shows a drawn symbol; the program draws on its own time
// after a click, so this looks again until it does or the time is up.
bool WaitForPreview(const QString& window, const QString& shot) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        Run(QStringLiteral("import"), {"-window", window, shot});
        const QImage image(shot);
        int dark = 0;
        for (int y = 210; y < 400 && y < image.height(); ++y)
            for (int x = 10; x < 260 && x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        if (dark > 50)
            return true;
        QTest::qWait(100);
    }
    return false;
}

// The types the clipboard offers now.
QStringList ClipboardTargets() {
    return Run(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "TARGETS", "-o"}).split('\n');
}

// Waits until the clipboard offers this type, which the program adds on its own time after a click.
bool WaitForClipboardType(const QString& type) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (ClipboardTargets().contains(type))
            return true;
        QTest::qWait(100);
    }
    return false;
}

// Starts the program from the build folder on the X server with its settings in `config`; the id
// of its main window once it shows, empty when it does not.
QString StartMainWindow(QProcess& program, const QTemporaryDir& config) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.start(qEnvironmentVariable("QUARRY_BIN_DIR") + "/quarrydesk", {});
    if (!program.waitForStarted())
        return QString();
    return WaitForWindow(QStringLiteral("Quarry Desk 4"));
}

// Waits until a window manager has taken the screen on; false when none does.
bool WaitForWindowManager() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"})
                .contains(QStringLiteral("window id")))
            return true;
        QTest::qWait(100);
    }
    return false;
}

// Waits until the window manager has taken the window on (it lists what the window may do).
QString AllowedActions(const QString& window) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString actions = Run(QStringLiteral("xprop"), {"-id", window, "_NET_WM_ALLOWED_ACTIONS"});
        if (actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")))
            return actions;
        QTest::qWait(100);
    }
    return QString();
}

// Waits until the window manager has read every event queued for it before this call: it takes
// the window's new title only in turn and shows it as the visible name once read. False when it
// does not within the time.
bool WaitForWindowManagerTurn(const QString& window, const QString& mark) {
    Run(QStringLiteral("xdotool"), {"set_window", "--name", mark, window});
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Run(QStringLiteral("xprop"), {"-id", window, "_NET_WM_VISIBLE_NAME"}).contains(mark))
            return true;
        QTest::qWait(100);
    }
    return false;
}

// Waits until no window with this exact name shows any more; false when one still does.
bool WaitForWindowGone(const QString& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (VisibleWindows(name).isEmpty())
            return true;
        QTest::qWait(100);
    }
    return false;
}

// Presses Escape in the window once the window manager has made it the active one. Keys sent to a
// window that is not active go where the program's focus is, which after a dialog closes may not
// yet be the window meant.
void PressEscapeIn(const QString& window) {
    Run(QStringLiteral("xdotool"), {"windowactivate", "--sync", window});
    Run(QStringLiteral("xdotool"), {"key", "Escape"});
}

// Under openbox: the window manager offers the window no maximise action, and a double click on
// its title bar, openbox's gesture for maximising, leaves it as it is. The window's name is
// changed on the way.
void CheckCannotBeMaximised(const QString& window, const QString& name) {
    const QString actions = AllowedActions(window);
    QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")), qPrintable(name + ": " + actions));
    QVERIFY2(!actions.contains(QStringLiteral("MAXIMIZE")), qPrintable(name + ": " + actions));
    // Openbox has placed the window, and handled what the program asked of it, by its turn.
    QVERIFY2(WaitForWindowManagerTurn(window, name + " placed"), qPrintable(name));
    const QString before = Run(QStringLiteral("xdotool"), {"getwindowgeometry", window});
    const QRegularExpressionMatch at =
        QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)")).match(before);
    QVERIFY(at.hasMatch());
    Run(QStringLiteral("xdotool"), {"mousemove", "--sync", QString::number(at.captured(1).toInt() + 150),
                                    QString::number(at.captured(2).toInt() - 8)});
    Run(QStringLiteral("xdotool"), {"click", "--repeat", "2", "--delay", "80", "1"});
    // The clicks went to openbox before the title change, so it has acted on them once it shows
    // the new title: a check right after that sees any maximising it would do.
    QVERIFY2(WaitForWindowManagerTurn(window, name + " after clicks"), qPrintable(name));
    QVERIFY2(Run(QStringLiteral("xdotool"), {"getwindowgeometry", window}) == before, qPrintable(name));
    QVERIFY2(
        !Run(QStringLiteral("xprop"), {"-id", window, "_NET_WM_STATE"}).contains(QStringLiteral("MAXIMIZED")),
        qPrintable(name));
}

} // namespace

class X11RunTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (run under xvfb-run)");
    }

    void programRunsMakesCopiesAndCloses() {
        QTemporaryDir config;
        QTemporaryDir work;
        QProcess program;
        const QString window = StartMainWindow(program, config);
        QVERIFY2(!window.isEmpty(), "the main window did not show");

        Click(window, 60, 100); // into the data box
        Run(QStringLiteral("xdotool"), {"type", "--delay", "20", "Hello X11"});
        Click(window, 219, 53); // Make Barcode
        QVERIFY2(WaitForPreview(window, work.filePath(QStringLiteral("window.png"))), "no preview was drawn");

        Click(window, 70, 183); // Copy (RTF)
        QVERIFY2(WaitForClipboardType(QStringLiteral("text/rtf")),
                 "the RTF copy did not reach the clipboard");
        const QByteArray expected = ExpectedBarcodeString("Hello X11");
        QVERIFY(!expected.isEmpty());
        const QByteArray text =
            RunBytes(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "text/plain", "-o"});
        QCOMPARE(text, expected);
        const QByteArray rtf =
            RunBytes(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "text/rtf", "-o"});
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{"
                               "\\f0\\fnil\\fcharset0 ZTK PDF417 N3;}}"));
        QVERIFY(rtf.contains("\\fs16 "));
        QVERIFY(rtf.endsWith("}\r\n"));

        Click(window, 219, 183); // Copy (EMF)
        QVERIFY2(WaitForClipboardType(QStringLiteral("image/emf")),
                 "the EMF copy did not reach the clipboard");
        const QByteArray emf =
            RunBytes(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/emf", "-o"});
        QVERIFY(emf.size() > 88);
        QCOMPARE(emf.mid(40, 4), QByteArray(" EMF"));
        const QString emfFile = work.filePath(QStringLiteral("copy.emf"));
        QFile file(emfFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(emf);
        file.close();
        const QString svg = work.filePath(QStringLiteral("copy.svg"));
        const QString png = work.filePath(QStringLiteral("copy.png"));
        Run(QStringLiteral("emf2svg-conv"), {"-i", emfFile, "-o", svg});
        Run(QStringLiteral("rsvg-convert"), {"-b", "white", "-z", "4", "-o", png, svg});
        QCOMPARE(DecodePngFile(png), QByteArray("Hello X11"));

        // The same picture as PNG for programs that read no EMF: 600 dots per inch, the
        // default target resolution, and a module of 22 hundredths of a millimetre (N3 at 8
        // points) is 5 dots wide there.
        const QStringList targets = ClipboardTargets();
        QVERIFY2(targets.contains(QStringLiteral("image/png")), qPrintable(targets.join(' ')));
        const QByteArray pasted =
            RunBytes(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-o"});
        const QString pastedFile = work.filePath(QStringLiteral("pasted.png"));
        QFile pastedOut(pastedFile);
        QVERIFY(pastedOut.open(QIODevice::WriteOnly));
        pastedOut.write(pasted);
        pastedOut.close();
        const QImage pastedImage(pastedFile);
        QCOMPARE(qRound(pastedImage.dotsPerMeterX() * 0.0254), 600);
        QCOMPARE(pastedImage.width() % 5, 0);
        QCOMPARE(DecodePngFile(pastedFile), QByteArray("Hello X11"));

        Run(QStringLiteral("xdotool"), {"mousemove", "--window", window, "250", "20"});
        Run(QStringLiteral("xdotool"), {"key", "Escape"});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QFile settings(config.filePath(QStringLiteral("zentrik/quarrydesk.conf")));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains("\"FontName\"=\"ZTK PDF417 N3\""));
    }

    void windowsCannotBeMaximised() {
        // Under a window manager the main window can be moved, minimised and closed, not maximised;
        // nor can the dialogs that it opens.
        QProcess manager;
        manager.start(QStringLiteral("openbox"), {"--sm-disable"});
        QVERIFY(manager.waitForStarted());
        QVERIFY2(WaitForWindowManager(), manager.readAllStandardError().constData());
        QTemporaryDir config;
        QProcess program;
        const QString window = StartMainWindow(program, config);
        QVERIFY2(!window.isEmpty(), "the main window did not show");
        QVERIFY2(AllowedActions(window).contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE")),
                 "the main window");
        CheckCannotBeMaximised(window, QStringLiteral("Quarry Desk 4"));
        if (QTest::currentTestFailed())
            return;

        struct Case {
            const char* title;
            int buttonX; // the button that opens the dialog, in the main window
            int buttonY;
        };
        const Case cases[] = {
            {"Program Options", 328, 417},       // Options
            {"About PDF417 Typerune", 432, 417}, // About...
        };
        for (const Case& c : cases) {
            const QString title = QString::fromLatin1(c.title);
            Click(window, c.buttonX, c.buttonY);
            const QString dialog = WaitForWindow(title);
            QVERIFY2(!dialog.isEmpty(), c.title);
            CheckCannotBeMaximised(dialog, title);
            if (QTest::currentTestFailed())
                return;
            PressEscapeIn(dialog);
            QVERIFY2(WaitForWindowGone(title + " after clicks"), c.title);
        }

        PressEscapeIn(window);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        manager.terminate();
        QVERIFY(manager.waitForFinished(30000));
    }

    void withoutEncoderLibraryEndsWithOne() {
        QTemporaryDir config;
        QTemporaryDir folder;
        const QString bin = qEnvironmentVariable("QUARRY_BIN_DIR");
        QVERIFY(QFile::copy(bin + "/quarrydesk", folder.filePath(QStringLiteral("quarrydesk"))));
        QVERIFY(QFile::copy(bin + "/libquarryplatform.so",
                            folder.filePath(QStringLiteral("libquarryplatform.so"))));
        QDir().mkpath(config.filePath(QStringLiteral("zentrik")));
        const QByteArray before = "[main] \n\"FontName\"=\"ZTK PDF417 N4\"\n";
        {
            QFile settings(config.filePath(QStringLiteral("zentrik/quarrydesk.conf")));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write(before);
        }
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
        program.setProcessEnvironment(environment);
        program.start(folder.filePath(QStringLiteral("quarrydesk")), {});
        QVERIFY(program.waitForStarted());
        const QString box = WaitForWindow(QStringLiteral("Quarry Desk"));
        QVERIFY2(!box.isEmpty(),
                 ("the critical message did not show: " + program.readAllStandardError()).constData());
        Run(QStringLiteral("xdotool"), {"mousemove", "--window", box, "10", "10"});
        Run(QStringLiteral("xdotool"), {"key", "Return"});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QFile settings(config.filePath(QStringLiteral("zentrik/quarrydesk.conf")));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QCOMPARE(settings.readAll(), before);
    }
};

QTEST_GUILESS_MAIN(X11RunTest)
#include "X11RunTest.moc"
