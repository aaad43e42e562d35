#include "receipts/consultarec.h"

#include "data/datamodule.h"
#include "receipts/recibo.h"
#include "widgets/prefixsearch.h"

TFRconsultarec* FRconsultarec = nullptr;

namespace {

widgets::LookupLook aparencia() {
    widgets::LookupLook look;
    look.name = QStringLiteral("FRconsultarec");
    look.area = QRect(153, 55, 970, 546);
    look.background = QColor(240, 240, 240);
    look.caption = QStringLiteral("CONSULTA DE RECIBOS");
    look.captionFamily = QStringLiteral("Segoe UI Semibold");
    look.prompt = QStringLiteral("Digite o Nome/Razão para localizar o Recibo");
    look.footerHeight = 36;
    look.footerText = QStringLiteral("Selecione o RECIBO com Duplo Clique");
    look.searchBorder = true;
    look.cellFamily = QStringLiteral("Segoe UI");
    look.titleFamily = QStringLiteral("Segoe UI");
    look.titlePixelSize = 11;
    look.focus = QColor(192, 192, 192);
    return look;
}

}  // namespace

TFRconsultarec::TFRconsultarec()
    : LookupForm(aparencia(), Datamodule1->Recibos, Datamodule1->DSrecibos,
                 {{QStringLiteral("TIPO"), QStringLiteral("Pagamento/Recebimento"), 140},
                  {QStringLiteral("ID_RECIBO"), QStringLiteral("nº"), 52},
                  {QStringLiteral("DATA"), QStringLiteral("Emissão"), 71},
                  {QStringLiteral("EMITENTE"), QStringLiteral("Nome/Razão Social"), 300},
                  {QStringLiteral("VALOR"), QStringLiteral("Valor do Recibo"), 112},
                  {QStringLiteral("CLIENTE"), QStringLiteral("EMITENTE"), 252}}) {
    setClientList(Datamodule1->Clientes);
}

QStringList TFRconsultarec::showSql() const {
    return {QStringLiteral("SELECT * FROM RECIBOS"), QStringLiteral("ORDER BY ID_RECIBO DESC")};
}

// The receipts whose issuer or other party begins with the typed text, by
// number. Few of them: each side of the OR through its own index, the two
// merged (a receipt both sides find is listed once) and sorted. Many: the
// receipts read by number, the first screenful found soon.
QStringList TFRconsultarec::searchSql() const {
    const QString cliente = QStringLiteral("CLIENTE"), emitente = QStringLiteral("EMITENTE");
    using widgets::prefixCondition;
    if (Datamodule1->prefixReach(QStringLiteral("RECIBOS"), {cliente, emitente}, localizar()) == widgets::Reach::Index)
        return {QStringLiteral("SELECT * FROM (SELECT * FROM RECIBOS WHERE ") + prefixCondition(cliente),
                QStringLiteral("UNION SELECT * FROM RECIBOS WHERE ") + prefixCondition(emitente) + QStringLiteral(")"),
                QStringLiteral("ORDER BY ID_RECIBO")};
    return {QStringLiteral("SELECT * FROM RECIBOS WHERE"),
            QStringLiteral("(") + prefixCondition(cliente, widgets::Reach::Scan) + QStringLiteral(") OR (") +
                prefixCondition(emitente, widgets::Reach::Scan) + QStringLiteral(") ORDER BY ID_RECIBO")};
}

// The caption of the editor's party label follows the chosen receipt's kind.
void TFRconsultarec::choose() {
    if (FRrecibo) FRrecibo->legenda();
}
