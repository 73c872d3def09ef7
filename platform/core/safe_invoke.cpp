/*
 * Runs a handler and swallows what it throws; the installed report is called inside the catch
 * block, where std::current_exception still sees it.
 */
#include "platform/classes.h"

namespace {

std::function<void()>& ExceptionReport()
{
    static std::function<void()> report;
    return report;
}

} // namespace

void SetExceptionReport(std::function<void()> report) { ExceptionReport() = std::move(report); }

void SafeInvoke(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        if (const auto& report = ExceptionReport())
            report();
    }
}
