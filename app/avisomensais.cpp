#include "app/avisomensais.h"

#include "data/datamodule.h"
#include "db/error.h"
#include "platform/filewriter.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "receipts/janelamensais.h"
#include "receipts/mensais.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace app {

QString arquivoDoAvisoMensal() { return platform::systemFolder() + QStringLiteral("/aviso-mensais"); }

namespace {

bool mostradoHoje(const QDate& hoje) {
    QFile f(arquivoDoAvisoMensal());
    if (!f.open(QIODevice::ReadOnly)) return false;
    return QDate::fromString(QString::fromLatin1(f.read(32)).trimmed(), Qt::ISODate) == hoje;
}

// A computer that cannot keep the day shows the notice at the next login
// again: a nuisance, never a fault to stop the user for.
void guardarDia(const QDate& hoje) {
    QDir().mkpath(platform::systemFolder());
    platform::FileWriter escritor;
    QFile* f = escritor.open(arquivoDoAvisoMensal());
    if (!f) return;
    f->write(hoje.toString(Qt::ISODate).toLatin1() + '\n');
    escritor.commit();
}

}  // namespace

bool avisarMensais(const QDate& hoje) {
    if (mostradoHoje(hoje) || Datamodule1->missingTables().contains(QStringLiteral("RECIBOS_MENSAIS"))) return false;
    int quantos = 0;
    try {
        quantos = mensais::aEmitirHoje(Datamodule1->Base, hoje);
    } catch (const db::Error& e) {
        // The login goes on; the window itself says what is wrong when opened.
        qWarning("%s", qPrintable(db::userMessage(e)));
        return false;
    }
    if (quantos == 0) return false;
    guardarDia(hoje);
    const QString mes = mensal::Mes::de(hoje).porExtenso();
    const QString texto = quantos == 1 ? QStringLiteral("Há 1 recibo mensal a emitir em %1. Abrir agora?").arg(mes)
                                       : QStringLiteral("Há %1 recibos mensais a emitir em %2. Abrir agora?").arg(quantos).arg(mes);
    if (platform::askYesNo(texto)) FRmensais->mostrarEmitindo();
    return true;
}

}  // namespace app
