#include "platform/shell.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace platform {

// xdg-open itself rather than the window system's service, which the
// offscreen and other minimal platforms do not offer.
void openInDesktop(const QString& path) {
    QProcess::startDetached(QStringLiteral("xdg-open"), {QUrl::fromLocalFile(path).toString()});
}

bool isPlainEmailAddress(const QString& address) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._%+][A-Za-z0-9._%+-]*@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    return address.size() <= 254 && plain.match(address).hasMatch();
}

bool composeEmail(const QString& attachment, const QString& subject, const QString& recipient, QString* error) {
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--attach"), attachment};
    if (isPlainEmailAddress(recipient)) args << recipient;
    auto* mailer = new QProcess;
    mailer->setProgram(QStringLiteral("xdg-email"));
    mailer->setArguments(args);
    mailer->setProcessChannelMode(QProcess::ForwardedChannels);
    mailer->start();
    if (!mailer->waitForStarted(10000)) {
        if (error) *error = QStringLiteral("O programa xdg-email, que abre o programa de e-mail, não foi encontrado (pacote xdg-utils).");
        delete mailer;
        return false;
    }
    // A mail program that stays open is left running; one that gives up at
    // once says so through its exit code.
    if (!mailer->waitForFinished(15000)) {
        QObject::connect(mailer, &QProcess::finished, mailer, &QObject::deleteLater);
        mailer->setParent(QCoreApplication::instance());
        return true;
    }
    const int code = mailer->exitStatus() == QProcess::NormalExit ? mailer->exitCode() : -1;
    delete mailer;
    if (code == 0) return true;
    if (error)
        *error = code == 3 ? QStringLiteral("Nenhum programa de e-mail está instalado ou configurado neste computador.")
                           : QStringLiteral("O programa de e-mail não pôde ser aberto (xdg-email terminou com o código %1).").arg(code);
    return false;
}

}  // namespace platform
