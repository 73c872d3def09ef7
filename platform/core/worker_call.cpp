#include "platform/core/worker_call.h"

#include <QCursor>
#include <QGuiApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

void CallOnWorker(const std::function<void()>& call)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        call();
        return;
    }
    std::exception_ptr raised;
    const std::unique_ptr<QThread> worker(QThread::create([&call, &raised] {
        try {
            call();
        } catch (...) {
            raised = std::current_exception();
        }
    }));
    // A program without windows has no pointer to show busy.
    const bool windows = qobject_cast<QGuiApplication*>(application) != nullptr;
    QEventLoop loop;
    // Queued to this thread, so an end before the loop runs is not missed.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    if (windows)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    if (windows)
        QGuiApplication::restoreOverrideCursor();
    if (raised)
        std::rethrow_exception(raised);
}
