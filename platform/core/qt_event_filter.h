#pragma once

// Platform-internal: the application-wide event filters.

#include <QApplication>
#include <QPointer>

// Installs one application-wide event filter of this kind, once, owned by
// the application; answers the one installed.
template <typename Filter>
Filter* InstallApplicationFilter()
{
    static QPointer<Filter> installed;
    if (!installed) {
        installed = new Filter(qApp);
        qApp->installEventFilter(installed);
    }
    return installed;
}
