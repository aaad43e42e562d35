#include "app/aposqueda.h"

#include "backup/operacoes.h"
#include "backup/progresso.h"
#include "backup/recentes.h"
#include "platform/bancoaberto.h"
#include "platform/messages.h"
#include "platform/userlocale.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

namespace app {

namespace {

// The progress window has no window to stand over before the login: the
// middle of the screen.
void noMeioDaTela(QWidget* janela) {
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        janela->move(tela->availableGeometry().center() - janela->rect().center());
}

const QString kNaoTerminou = QStringLiteral("O Pravolin não terminou normalmente da última vez, com o banco de dados aberto.");
// A check of a database of millions of receipts takes minutes; one that has
// not ended in this time has hung on the damaged file.
constexpr int kLimiteMs = 30 * 60 * 1000;

struct Verificacao {
    enum class Resultado { Integro, Danificado, NaoVerificado } resultado;
    QString oQue;  // for the user: what was found, or why nothing was
    // The check itself failed (it could not run, it hung), rather than the
    // database being out of reach, which the program's own attach reports.
    bool avisar = false;
};

// pravolin-cli verificar in a process of its own, the progress window up
// meanwhile; the program's own event loop runs while it waits.
Verificacao verificar(const QString& linhaDeComando, const QString& banco) {
    QProcess processo;
    processo.setProgram(linhaDeComando);
    processo.setArguments({QStringLiteral("verificar")});
    bool esgotado = false;
    {
        backup::ProgressWindow janela(nullptr);
        noMeioDaTela(&janela);
        janela.mostrar(QStringLiteral("Verificando o banco de dados…"), kNaoTerminou.section(QLatin1Char(','), 0, 0) + QLatin1Char('.'));
        QEventLoop espera;
        QObject::connect(&processo, &QProcess::finished, &espera, &QEventLoop::quit);
        QObject::connect(&processo, &QProcess::errorOccurred, &espera, [&](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) espera.quit();
        });
        QTimer limite;
        limite.setSingleShot(true);
        QObject::connect(&limite, &QTimer::timeout, &espera, [&] {
            esgotado = true;
            processo.kill();
        });
        processo.start();
        limite.start(kLimiteMs);
        if (processo.state() != QProcess::NotRunning || processo.error() != QProcess::FailedToStart) espera.exec();
        if (processo.state() != QProcess::NotRunning) processo.waitForFinished(5000);
    }
    if (processo.error() == QProcess::FailedToStart)
        return {Verificacao::Resultado::NaoVerificado,
                QStringLiteral("O programa de verificação %1 não pôde ser executado: %2.").arg(linhaDeComando, processo.errorString()),
                true};
    if (esgotado)
        return {Verificacao::Resultado::NaoVerificado,
                QStringLiteral("A verificação do banco de dados não terminou em %1 minutos e foi interrompida.").arg(kLimiteMs / 60000),
                true};
    if (processo.exitStatus() == QProcess::CrashExit)
        return {Verificacao::Resultado::Danificado,
                QStringLiteral("O banco de dados %1 está danificado: ao lê-lo para a verificação, o Firebird parou de "
                               "funcionar, como pararia o programa.")
                    .arg(banco)};
    // Its first line says what it found; the rest is advice and the engine's text.
    QString disse = QString::fromUtf8(processo.readAllStandardError()).section(QLatin1Char('\n'), 0, 0);
    if (disse.startsWith(QLatin1String("pravolin-cli: "))) disse = disse.mid(14);
    switch (processo.exitCode()) {
    case 0: return {Verificacao::Resultado::Integro, {}};
    case 1: return {Verificacao::Resultado::Danificado, disse};
    default: return {Verificacao::Resultado::NaoVerificado, disse};
    }
}

// Offers the backup and restores it when the user says so.
AposQueda oferecerBackup(const backup::Banco& banco, const QString& oQue) {
    const std::optional<backup::BackupFeito> oferecido = backup::backupAOferecer(banco);
    const QString continuar = QStringLiteral("Se continuar sem restaurar, o programa abre o banco como está, e o que for "
                                             "gravado nele pode se perder.");
    if (!oferecido) {
        const QString onde = banco.nesteComputador
            ? QStringLiteral("Não há backup deste banco de dados na pasta dele nem em %1.").arg(QDir::toNativeSeparators(backup::pastaDeBackup()))
            : QStringLiteral("O banco de dados fica num servidor: os backups dele estão lá.");
        platform::showErrorBox(kNaoTerminou + QStringLiteral("\n\n") + oQue + QStringLiteral("\n\n") + onde +
                               QStringLiteral(" Restaure um backup guardado em outro lugar (um pen drive, outro computador) com "
                                              "\"pravolin-cli restaurar --arquivo ARQUIVO.gbk\". ") +
                               continuar);
        return AposQueda::Danificado;
    }
    const QLocale local = platform::userLocale();
    const QString pergunta =
        kNaoTerminou + QStringLiteral("\n\n") + oQue + QStringLiteral("\n\n") +
        QStringLiteral("Deseja restaurar o backup %1mais recente, %2, do dia %3 (gravado em %4)? O banco danificado fica "
                       "guardado ao lado com outro nome.\n\n")
            .arg(oferecido->conferido ? QStringLiteral("conferido ") : QString(), QDir::toNativeSeparators(oferecido->arquivo),
                 local.toString(oferecido->dia, QStringLiteral("dd/MM/yyyy")),
                 local.toString(oferecido->gravado, QStringLiteral("dd/MM/yyyy 'às' HH:mm"))) +
        continuar;
    if (!platform::ask(pergunta, QStringLiteral("Restaurar o backup"), QStringLiteral("Continuar sem restaurar")))
        return AposQueda::Danificado;
    backup::Restaurado feito;
    try {
        backup::ProgressWindow janela(nullptr);
        noMeioDaTela(&janela);
        feito = backup::restaurar(banco, oferecido->arquivo, janela.progresso());
    } catch (const backup::Falha& f) {
        platform::showErrorBox(f.texto());
        return AposQueda::Danificado;
    }
    platform::showInformation(QStringLiteral("Restauração realizada com sucesso !"));
    if (!feito.copiaDeSeguranca.isEmpty())
        platform::showMessage(QStringLiteral("O banco de dados danificado foi guardado em:\n%1").arg(QDir::toNativeSeparators(feito.copiaDeSeguranca)));
    return AposQueda::Restaurado;
}

}  // namespace

QString linhaDeComando() {
    const QString aqui = QCoreApplication::applicationDirPath();
    for (const QString& c : {aqui + QStringLiteral("/pravolin-cli"), aqui + QStringLiteral("/../tools/pravolin-cli")})
        if (QFileInfo(c).isExecutable()) return QDir::cleanPath(c);
    return QStandardPaths::findExecutable(QStringLiteral("pravolin-cli"));
}

AposQueda verificarAposQueda(const data::Settings& settings, const QString& linhaDeComando) {
    const QString nome = data::databaseName(settings);
    const QStringList marcas = platform::marcasDeQuedas(nome);
    if (marcas.isEmpty()) return AposQueda::NadaAVerificar;
    if (linhaDeComando.isEmpty()) {
        platform::showErrorBox(kNaoTerminou + QStringLiteral(" O banco de dados não pôde ser verificado: o programa "
                                                             "pravolin-cli não foi encontrado. Reinstale o Pravolin."));
        return AposQueda::NaoVerificado;
    }
    const Verificacao v = verificar(linhaDeComando, nome);
    AposQueda resultado = AposQueda::Integro;
    switch (v.resultado) {
    case Verificacao::Resultado::NaoVerificado:
        // When the database could not be reached (it is open elsewhere, the
        // server is down) the program's own attach says so. The next start
        // checks again.
        if (v.avisar) platform::showErrorBox(kNaoTerminou + QLatin1Char(' ') + v.oQue);
        return AposQueda::NaoVerificado;
    case Verificacao::Resultado::Integro:
        break;
    case Verificacao::Resultado::Danificado:
        try {
            resultado = oferecerBackup(backup::banco(nome), v.oQue);
        } catch (const backup::Falha& f) {
            platform::showErrorBox(kNaoTerminou + QStringLiteral("\n\n") + v.oQue + QStringLiteral("\n\n") + f.texto());
            resultado = AposQueda::Danificado;
        }
        break;
    }
    // Answered: this run's own mark stands for the database from now on.
    platform::apagarMarcas(marcas);
    return resultado;
}

}  // namespace app
