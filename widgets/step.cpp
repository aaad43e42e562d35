/*
 * Runs a handler, catching any std::exception it throws and showing it in the error box.
 */
#include "widgets/step.h"

#include "db/error.h"
#include "platform/messages.h"

namespace widgets {

void runStep(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        showError(e);
    }
}

void showError(const std::exception& error) { platform::showErrorBox(db::userMessage(error)); }

}  // namespace widgets
