/*
 * Runs OpenConnection on a worker thread and holds whatever it throws until Await joins that
 * thread, so logging and dialogs happen in the waiting thread. failure_ needs no lock, because the
 * join orders the worker's write before Await's read.
 */
#include "app/background_connection.h"

#include "app/connect.h"
#include "app/logging.h"
#include "common/core/errors.h"

#include <utility>

BackgroundConnection::BackgroundConnection(const QString& programDir)
    : programDir_(programDir), worker_([this, programDir] {
          try {
              OpenConnection(programDir);
          } catch (...) {
              // An exception leaving a thread's function would end the process through
              // std::terminate.
              failure_ = std::current_exception();
          }
      }) {}

void BackgroundConnection::Await() {
    if (!worker_.joinable()) return; // told at the first wait
    worker_.join();
    if (!failure_) {
        ShowIfReadOnly();
        return;
    }
    const std::exception_ptr failure = std::exchange(failure_, nullptr);
    // The log says why, for whoever has to find out.
    qCWarning(purso::lcApp).noquote() << "connecting at start-up failed:" << FailureText(failure);
    ShowConnectFailure(programDir_, failure);
}
