#include "widgets/cpfcnpjbox.h"

#include "platform/messages.h"
#include "rules/cpfcnpj.h"
#include "widgets/textbox.h"

#include <memory>

namespace widgets {

void warnOfInvalidCpfCnpj(TextBox* box) {
    auto ownStep = box->onExit;
    // The number last warned of: the same one left again is the user's
    // answer to the warning.
    auto warned = std::make_shared<QString>();
    box->onExit = [box, ownStep, warned] {
        if (ownStep) ownStep();
        const QString aviso = cpfcnpj::avisoDeInvalido(box->text());
        const QString number = cpfcnpj::semPontuacao(box->text());
        if (aviso.isEmpty() || number == *warned) return;
        *warned = number;
        platform::showWarning(aviso);
        box->setFocus(Qt::OtherFocusReason);
    };
}

}  // namespace widgets
