#pragma once
#include <QPixmap>
#include <QString>

namespace widgets {

// The program's pictures, drawn at the asked size: "fechar", "minimizar",
// "recibo", "mensal", "cadastro", "emitente", "importar", "senha", "manual", "relatorio",
// "pagamento", "recebimento", "resumo", "usuario", "novo", "alterar", "excluir",
// "consultar", "salvar", "cancelar", "imprimir" and, for the preview's
// toolbar, "abrir", "gravar", "exportar", "pdf", "zoommais", "zoommenos",
// "paginainteira", "localizar", "estrutura", "miniaturas", "configurarpagina",
// "ferramentas", "editar", "email", "primeira", "anterior", "proxima", "ultima",
// "fecharjanela", and "backup" and "restaurar" for the backup window. An
// unknown name draws a plain frame.
QPixmap picture(const QString& name, int side);

}  // namespace widgets
