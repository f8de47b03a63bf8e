/*
 * Rethrows a stored exception so that its type picks the text.
 */
#include "common/core/errors.h"

QString FailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& error) {
        // Exception derives from std::exception, so its handler must come first.
        return error.Message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("(a failure without a text)");
    }
}
