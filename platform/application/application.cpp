// The application object: it starts the toolkit on the display chosen, and
// it is the one place that knows every room of the platform, so it fills in
// the hooks through which the lower rooms tell the higher ones.

#include "platform/forms.h"

#include "platform/accessibility/accessibility.h"
#include "platform/controls/control_hooks.h"
#include "platform/dialogs.h"
#include "platform/forms/form_hooks.h"
#include "platform/graphics/qt_font.h"
#include "platform/input/focus_entry.h"
#include "platform/input/qt_input.h"
#include "platform/windowing/display_session.h"
#include "platform/windowing/qt_windowing.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// The toolkit keeps the arguments it is given for as long as it runs; a
// program started with none gives it a name.
std::unique_ptr<QApplication> StartToolkit(int& argc, char** argv)
{
    static int noArgc = 1;
    static char name[] = "settings";
    static char* noArgv[] = { name, nullptr };
    return argc > 0 ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QApplication>(noArgc, noArgv);
}

void FillInHooks()
{
    SetExceptionReport([] {
        if (Application)
            Application->HandleCurrentException();
    });
    TControlHooks& controls = ControlHooks();
    controls.Changed = NotifyAccessibleChange;
    controls.WindowlessFocused = NotifyAccessibleFocus;
    controls.Gone = AccessibleControlGone;
    controls.Focused = [](TWinControl* control) { FocusEntry::The().MovedTo(control); };
    TFormHooks& forms = FormHooks();
    forms.ShownOrHidden = [](TForm*) { UpdatePointerWatchTimer(); };
    forms.PointerWatchChanged = PointerWatchChanged;
    forms.MainForm = []() -> TForm* { return Application ? Application->MainForm() : nullptr; };
    forms.MainFormClosed = [](TForm*) {
        if (Application)
            Application->Terminate();
    };
}

} // namespace

TApplication::TApplication(int& argc, char** argv, TDisplayUse use)
    : TComponent(nullptr)
{
    if (!QApplication::instance() && use == duNone) {
        // The toolkit's offscreen platform connects to no display server.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Work from a terminal succeeds quietly and reports its own failures;
        // the toolkit's notes about the desktop that is not there (no
        // XDG_RUNTIME_DIR over SSH, say) would only be noise. Its errors
        // still reach standard error.
        static QtMessageHandler toolkitHandler = nullptr;
        toolkitHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                toolkitHandler(type, context, text);
        });
        m_qapp = StartToolkit(argc, argv);
    }
    if (!QApplication::instance()) {
        TDisplayChoice display = ChooseDisplay(DisplayEnvironmentFromProcess());
        if (!display.Platform.empty())
            setenv("QT_QPA_PLATFORM", display.Platform.c_str(), 1);
        if (!display.Warning.empty())
            std::fprintf(stderr, "%s\n", display.Warning.c_str());
        if (!display.Error.empty())
            std::fprintf(stderr, "%s\n", display.Error.c_str());
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        // Without the toolkit's Wayland plugin no box can be shown: what went
        // to standard error must do.
        if (!display.Error.empty()
            && (!display.CanShowError
                || QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms").entryList({ "*wayland*" }).isEmpty()))
            std::exit(EXIT_FAILURE);
        // After the environment is settled: the reading looks at it.
        ReadFontConfigurationAhead();
        m_qapp = StartToolkit(argc, argv);
        if (!display.Error.empty()) {
            QMessageBox::critical(nullptr, QString::fromStdString(m_title), QString::fromStdString(display.Error));
            m_qapp.reset();
            std::exit(EXIT_FAILURE);
        }
    }
    QApplication::setQuitOnLastWindowClosed(false);
    Application = this;
    if (!Screen)
        Screen = new TScreen;
    FillInHooks();
    InstallPlatformHooks();
    InstallAccessibility();
    InstallModalStacking();
    InstallMenuKeys();
}

TApplication::~TApplication()
{
    BeginDestroy();
    DestroyComponents();
    if (Application == this)
        Application = nullptr;
    delete Screen;
    Screen = nullptr;
}

void TApplication::SetDesktopId(const std::string& id)
{
    const QString name = QString::fromStdString(id);
    QGuiApplication::setDesktopFileName(name);
    // The icon stands where the package puts it. Asking the icon theme for it
    // instead reads every theme's index first, a sixth of the start-up time.
    QIcon icon;
    for (const int size : { 48, 256 }) {
        const QString file = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
            QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(name));
        if (!file.isEmpty())
            icon.addFile(file, QSize(size, size));
    }
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
}

void TApplication::Run()
{
    if (!m_mainForm)
        return;
    m_mainForm->Show();
    // Without a display the run script asks for a picture of the running
    // program instead of a session: take it once everything has settled.
    if (const char* shot = std::getenv("SETTINGS_SCREENSHOT"); shot && *shot) {
        QTimer::singleShot(2000, [path = QString::fromLocal8Bit(shot), this] {
            if (QScreen* screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(path);
            Terminate();
        });
    }
    if (!m_terminated)
        QApplication::exec();
}

void TApplication::Terminate()
{
    m_terminated = true;
    // Not quit(): that asks every window to close first, and our windows
    // answer a close by hiding or by asking the main form.
    QCoreApplication::exit(0);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleException(const std::exception& e)
{
    if (OnException)
        OnException(this, e);
    else
        ShowException(e);
}

void TApplication::HandleCurrentException()
{
    try {
        throw;
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (const std::string& text) {
        HandleException(Exception(text));
    } catch (const char* text) {
        HandleException(Exception(text ? text : ""));
    } catch (...) {
        HandleException(Exception("An unexpected error occurred"));
    }
}

void TApplication::ShowException(const std::exception& e)
{
    std::string text = e.what();
    if (!text.empty() && text.back() != '.')
        text += '.';
    MessageBox(text, m_title, MB_OK | MB_ICONERROR);
}

