#pragma once
#include <QPixmap>
#include <QString>

namespace widgets {

// The program's pictures, drawn at the asked size: "fechar", "minimizar",
// "recibo", "cadastro", "emitente", "senha", "manual", "relatorio",
// "pagamento", "recebimento", "usuario", "novo", "alterar", "excluir",
// "consultar", "salvar", "cancelar", "imprimir". An unknown name draws a
// plain frame.
QPixmap picture(const QString& name, int side);

}  // namespace widgets
