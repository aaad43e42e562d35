#include "widgets/step.h"

#include "platform/messages.h"

#include <QString>
#include <exception>

namespace widgets {

void runStep(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        platform::showErrorBox(QString::fromUtf8(e.what()));
    }
}

}  // namespace widgets
