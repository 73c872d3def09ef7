// The baseline of the start-up benchmark: a bare Qt Widgets program doing the
// visible work Settings does at start. It opens a maximized window with a menu
// bar and, 100 ms after that window is first activated, a second window titled
// as Settings' help window, so the probe stops both programs at the same sight.

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

namespace {

class MainWindow : public QMainWindow {
public:
    MainWindow()
    {
        setWindowTitle(QStringLiteral("Settings"));
        QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
        file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
        QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
        help->addAction(QStringLiteral("&Instructions"));
        help->addAction(QStringLiteral("&Technical Support"));
        m_second.setWindowTitle(QStringLiteral("Instructions for Settings utility"));
        m_second.resize(560, 420);
    }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_started) {
            m_started = true;
            QTimer::singleShot(100, &m_second, [this] { m_second.show(); });
        }
        QMainWindow::changeEvent(event);
    }

private:
    QWidget m_second;
    bool m_started = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    MainWindow window;
    window.showMaximized();
    return application.exec();
}
