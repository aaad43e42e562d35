/*
 * Makes a file name out of a report's text and sends the report. enviarPorEmail creates the
 * folder, writes the PDF, and only then opens the mail program. The result tells how far it got,
 * with a message for the first step that failed.
 */
#include "envio.h"

#include "exportfilters.h"
#include "exports.h"
#include "platform/paths.h"
#include "platform/shell.h"

#include <QDir>

namespace reporting {

QString nomeDeArquivo(const QString& texto) {
    static const QString proibidos = QStringLiteral("/\\:*?\"<>|");
    QString nome;
    // Each control character or forbidden character becomes one "-", so the name keeps its length.
    for (const QChar c : texto) nome += (c.category() == QChar::Other_Control || proibidos.contains(c)) ? QChar(u'-') : c;
    nome = nome.trimmed();
    // Leading dots are replaced after trimming, so "..x" becomes "--x". The file cannot become a
    // hidden file.
    for (int i = 0; i < nome.size() && nome.at(i) == u'.'; ++i) nome[i] = u'-';
    // Room for ".pdf" and a temporary name's suffix within the usual 255 bytes.
    while (nome.toUtf8().size() > 200) nome.chop(1);
    // A text left empty, such as one of only blanks, gets the name "Relatorio".
    return nome.isEmpty() ? QStringLiteral("Relatorio") : nome;
}

QString pastaDeEnviados() { return platform::pravolinFolder() + QStringLiteral("/Enviados"); }

ResultadoDoEnvio enviarPorEmail(const PreparedReport& report, const Envio& envio, const QString& title) {
    ResultadoDoEnvio r;
    const QString pasta = pastaDeEnviados();
    // The path is set before anything is tried, so every result, even a failed one, names the
    // intended file.
    r.arquivo = pasta + QLatin1Char('/') + nomeDeArquivo(envio.arquivo) + QStringLiteral(".pdf");
    if (!QDir().mkpath(pasta)) {
        r.mensagem = QStringLiteral("A pasta %1 não pôde ser criada; o e-mail não foi preparado. Verifique se há espaço e "
                                    "permissão de gravação na pasta Pravolin.")
                         .arg(pasta);
        return r;
    }
    QString erro;
    // The PDF gets every page and the shared PDF settings, and no progress callback.
    if (!exportPdf(report, allPages(report), r.arquivo, sharedPdfFilter(), &erro, {}, title)) {
        r.mensagem = QStringLiteral("O arquivo %1 não pôde ser gravado; o e-mail não foi preparado. %2").arg(r.arquivo, erro);
        return r;
    }
    r.pdfGravado = true;
    if (platform::composeEmail(r.arquivo, envio.assunto, envio.destinatario, &erro)) {
        r.emailAberto = true;
        return r;
    }
    // At this point the PDF exists, so pdfGravado stays true. The message tells the user where to
    // find the file to attach it by hand.
    r.mensagem = QStringLiteral("O programa de e-mail não pôde ser aberto: %1 O arquivo foi salvo em %2; anexe-o a um "
                                "e-mail pelo seu programa de e-mail ou pelo site do seu provedor.")
                     .arg(erro, r.arquivo);
    return r;
}

}  // namespace reporting
