/*
 * Runs the automatic backup at the close and the reminder after the login, both through
 * fazerComJanela, which releases the data module's database, shows a progress window and hands the
 * work to backup::automatico::fazer. backupAoFechar makes a backup only when the check says one is
 * due, and never asks. lembrarBackup compares the newest verified backup's day with LembreteDias
 * and asks first. Both pass the result to avisarSegundaPasta, whose session flag limits the
 * second-copy warning. Each backup::Falha ends in a message box or a warning, not in an exception
 * to the caller.
 */
#include "app/backupautomatico.h"

#include "backup/automatico.h"
#include "backup/progresso.h"
#include "data/datamodule.h"
#include "platform/messages.h"
#include "platform/userlocale.h"

#include <QDir>

namespace app {

namespace {

const QString kFazendo = QStringLiteral("Fazendo o backup automático…");

// The second copy's failure is said once in a session, though the reminder's
// backup and the close's may both meet the pen drive missing.
bool segundaPastaAvisada = false;

// Makes the backup behind its progress window: the stage of the backup, and
// the table being copied under it. The data module lets the database go
// first: the embedded engine backs up only a database nobody holds, and the
// next query connects again.
backup::automatico::Resultado fazerComJanela(QWidget* dono, const backup::Banco& banco, const data::BackupSettings& ajustes,
                                             const QDateTime& agora, bool mesmoSemMudanca) {
    if (Datamodule1) Datamodule1->Base->close();
    backup::ProgressWindow janela(dono);
    janela.setWindowTitle(kFazendo);
    janela.mostrar(kFazendo, QString());
    // The table being copied takes the place of the stage whenever there is one; an empty detail
    // leaves the stage on the window's second line.
    const backup::Progresso progresso = [&janela](const QString& etapa, const QString& detalhe) {
        janela.mostrar(kFazendo, detalhe.isEmpty() ? etapa : detalhe);
    };
    return backup::automatico::fazer(banco, ajustes, agora, progresso, mesmoSemMudanca);
}

void avisarSegundaPasta(const backup::automatico::Resultado& r) {
    // A missing second copy is reported in place of the rotation's warning. Only the missing copy
    // is held to once a session, so a rotation warning shows every time one comes.
    const QString aviso = !r.semSegundaCopia.isEmpty() ? r.semSegundaCopia : r.avisoDaRotacao;
    if (aviso.isEmpty() || (segundaPastaAvisada && !r.semSegundaCopia.isEmpty())) return;
    if (!r.semSegundaCopia.isEmpty()) segundaPastaAvisada = true;
    platform::showMessage(aviso);
}

}  // namespace

bool backupAoFechar(QWidget* dono, const QDateTime& agora) {
    const data::BackupSettings ajustes = data::readBackupSettings();
    if (!ajustes.automatico) return false;
    try {
        const backup::Banco banco = backup::bancoConfigurado();
        // The check costs a few milliseconds; the window shows only for a backup.
        if (backup::automatico::verificar(banco, ajustes, agora).situacao != backup::automatico::Situacao::Devido) return false;
        // An empty file name means no backup was made, so there is nothing to warn about.
        const backup::automatico::Resultado r = fazerComJanela(dono, banco, ajustes, agora, false);
        if (r.arquivo.isEmpty()) return false;
        avisarSegundaPasta(r);
        return true;
    } catch (const backup::Falha& f) {
        platform::showErrorBox(QStringLiteral("O backup automático não pôde ser feito; o sistema será fechado assim mesmo. "
                                              "Faça um backup pela janela BACKUP (menu RECURSOS) na próxima vez que entrar.\n\n") +
                               f.texto());
    }
    return false;
}

bool lembrarBackup(QWidget* dono, const QDateTime& agora) {
    const data::BackupSettings ajustes = data::readBackupSettings();
    // A LembreteDias of 0 turns the reminder off.
    if (ajustes.lembreteDias == 0) return false;
    std::optional<backup::Banco> banco;
    std::optional<QDateTime> ultimo;
    try {
        banco = backup::bancoConfigurado();
        ultimo = backup::automatico::ultimoConferido(*banco, ajustes);
    } catch (const backup::Falha& f) {
        qWarning("%s", qPrintable(f.texto()));
        return false;
    }
    QString texto;
    if (!ultimo) {
        texto = QStringLiteral("Nenhum backup conferido deste banco de dados foi encontrado. Sem backup, um defeito no disco ou "
                               "um computador perdido leva todos os recibos. Fazer um backup agora?");
    } else {
        // Calendar days, not hours, are counted: with LembreteDias 7, a backup made on the 1st is
        // not reminded on the 8th (7 days) but is on the 9th (8 days).
        const qint64 dias = ultimo->date().daysTo(agora.date());
        if (dias <= ajustes.lembreteDias) return false;
        texto = QStringLiteral("O último backup conferido deste banco de dados foi feito há %1 dias, em %2. Fazer um backup agora?")
                    .arg(dias)
                    .arg(platform::userLocale().toString(*ultimo, QStringLiteral("dd/MM/yyyy")));
    }
    // A declined offer still counts as shown, so the answer is true.
    if (!platform::askYesNo(texto)) return true;
    try {
        // Unlike the close, this passes true for mesmoSemMudanca, because the user asked for a
        // backup now.
        const backup::automatico::Resultado r = fazerComJanela(dono, *banco, ajustes, agora, true);
        // Here an empty file name is taken as another computer holding the backup, named by
        // reservadoPor.
        if (r.arquivo.isEmpty()) {
            platform::showMessage(QStringLiteral("Outro computador (%1) está fazendo o backup agora; nada foi feito neste.")
                                      .arg(r.verificacao.reservadoPor));
            return true;
        }
        platform::showInformation(QStringLiteral("Backup feito e conferido: %1").arg(banco->local.withPath(r.arquivo).name()));
        avisarSegundaPasta(r);
    } catch (const backup::Falha& f) {
        platform::showErrorBox(QStringLiteral("O backup não pôde ser feito. Tente pela janela BACKUP (menu RECURSOS).\n\n") + f.texto());
    }
    return true;
}

}  // namespace app
