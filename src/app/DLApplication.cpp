/*
 * Creates the process's one application object on first request, and logs an exception handed to
 * it before raising the same one again.
 */
#include "app/DLApplication.h"

#include "platform/Assert.h"

DL_DEFINE_CLASS(DLApplication)


const std::shared_ptr<DLApplication>& DLApplication::sharedApplication()
{
    static const std::shared_ptr<DLApplication> application = std::make_shared<DLApplication>();
    return application;
}

void DLApplication::reportException(std::exception_ptr exception)
{
    // Stays in the log line when the thrown value does not derive from std::exception.
    QString description = QStringLiteral("unknown exception");
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        description = QString::fromUtf8(e.what());
    } catch (...) {
    }
    // No symbolised call stack is available in this build; the line keeps its shape.
    platform::logLine(QStringLiteral("CRASH due to this exception: %1\n%2").arg(description, QString()));
    std::rethrow_exception(exception);
}
