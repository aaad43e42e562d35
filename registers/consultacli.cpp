/*
 * Gives the client lookup window its look and its columns, and supplies the two statements the
 * client lookups share. One statement lists every client by name; the other keeps only those whose
 * name starts with the typed text.
 */
#include "registers/consultacli.h"

#include "data/datamodule.h"
#include "widgets/prefixsearch.h"

TFRconsultacli* FRconsultacli = nullptr;

// All clients, ordered by name.
QStringList todosOsClientes() { return {QStringLiteral("SELECT * FROM CLIENTES"), QStringLiteral("ORDER BY CLIENTE")}; }

QStringList clientesQueComecamCom() {
    // The prefix condition on CLIENTE is built by prefixCondition; the name ordering is added
    // after it.
    return {QStringLiteral("SELECT * FROM CLIENTES WHERE"),
            widgets::prefixCondition(QStringLiteral("CLIENTE")) + QStringLiteral(" ORDER BY CLIENTE")};
}

namespace {

widgets::LookupLook aparencia() {
    widgets::LookupLook look;
    look.name = QStringLiteral("FRconsultacli");
    look.area = QRect(153, 55, 790, 546);
    look.background = QColor(240, 240, 240);
    look.caption = QStringLiteral("CONSULTA DE CLIENTES");
    look.prompt = QStringLiteral("Digite o Nome ou Razão Social do Cliente/Fornecedor");
    look.footerHeight = 42;
    look.footerText = QStringLiteral("Selecione o CADASTRO com Duplo Clique");
    look.searchBorder = true;
    look.cellFamily = QStringLiteral("Segoe UI Symbol");
    look.titleFamily = QStringLiteral("Segoe UI");
    look.titleBold = false;
    look.focus = QColor(192, 192, 192);
    return look;
}

}  // namespace

// Two visible columns: name at 409 pixels wide and physical or legal classification at 334.
TFRconsultacli::TFRconsultacli()
    : LookupForm(aparencia(), Datamodule1->Clientes, Datamodule1->DSclientes,
                 {{QStringLiteral("CLIENTE"), QStringLiteral("Nome/Razão"), 409},
                  {QStringLiteral("CLASSIFICACAO"), QStringLiteral("Física/Jurídica"), 334}}) {
    setClientList(Datamodule1->Clientes);
}

QStringList TFRconsultacli::showSql() const { return todosOsClientes(); }
QStringList TFRconsultacli::searchSql() const { return clientesQueComecamCom(); }
