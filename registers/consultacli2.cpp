/*
 * Defines the look shared by the selection lookups and the receipt editor's client lookup. When a
 * client is chosen, that client's name and tax number are written into the receipt row being
 * edited. Listing and searching reuse the client register's two statements.
 */
#include "registers/consultacli2.h"

#include "data/datamodule.h"
#include "registers/consultacli.h"
#include "widgets/colors.h"

TFRconsultacli2* FRconsultacli2 = nullptr;

widgets::LookupLook aparenciaDeSelecao(const QString& name, const QString& caption) {
    widgets::LookupLook look;
    look.name = name;
    look.area = QRect(152, 53, 792, 547);
    // Unlike the client register's lookup, the search box here has no border and the title is bold
    // Semibold.
    look.background = QColor(200, 200, 200);  // the scroll-bar grey
    look.caption = caption;
    look.footerHeight = 42;
    look.footerText = QStringLiteral("Selecione o CADASTRO com Duplo Clique");
    look.searchBorder = false;
    look.cellFamily = QStringLiteral("Segoe UI");
    look.titleFamily = QStringLiteral("Segoe UI Semibold");
    look.titleBold = true;
    look.focus = widgets::windowsColor(16776176);
    look.focusBorder = Qt::gray;
    return look;
}

// The CPF column is given width 0, while CNPJ is 181 pixels wide.
TFRconsultacli2::TFRconsultacli2()
    : LookupForm(aparenciaDeSelecao(QStringLiteral("FRconsultacli2"), QStringLiteral("SELECIONE O NOME NO CADASTRO PARA O RECIBO")),
                 Datamodule1->Clientes, Datamodule1->DSclientes,
                 {{QStringLiteral("CLIENTE"), QStringLiteral("Nome/Razão"), 321},
                  {QStringLiteral("CLASSIFICACAO"), QStringLiteral("Física/Jurídica"), 117},
                  {QStringLiteral("CPF"), QStringLiteral("CPF"), 0},
                  {QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), 181}}) {
    setClientList(Datamodule1->Clientes);
}

QStringList TFRconsultacli2::showSql() const { return todosOsClientes(); }
QStringList TFRconsultacli2::searchSql() const { return clientesQueComecamCom(); }

void TFRconsultacli2::choose() {
    db::Query* recibos = Datamodule1->Recibos;
    db::Query* clientes = Datamodule1->Clientes;
    // Puts the receipt row in edit only when it is not already, so an edit in progress is kept and
    // not restarted.
    if (!recibos->isEditing()) recibos->edit();
    QString nome, cpfcnpj;
    // With the client list closed or empty, both strings stay empty and the receipt's issuer
    // fields are cleared.
    if (clientes->isOpen() && !clientes->isEmpty()) {
        nome = clientes->fieldByName(QStringLiteral("CLIENTE")).asString();
        // Only the exact text "FÍSICA" selects CPF. Any other classification, for example
        // "JURÍDICA", takes the CNPJ field.
        const bool fisica = clientes->fieldByName(QStringLiteral("CLASSIFICACAO")).asString() == QStringLiteral("FÍSICA");
        cpfcnpj = clientes->fieldByName(fisica ? QStringLiteral("CPF") : QStringLiteral("CNPJ")).asString();
    }
    recibos->fieldByName(QStringLiteral("EMITENTE")).setAsString(nome);
    recibos->fieldByName(QStringLiteral("CPFCNPJEMITENTE")).setAsString(cpfcnpj);
}
