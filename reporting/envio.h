#pragma once
// Sending a prepared report by e-mail: the pages exported as a PDF into
// ~/Pravolin/Enviados, then the user's mail program opened with the file
// attached. The preview's "Enviar por e-mail" and `pravolin-cli recibo
// --email` both go through here.
#include "displaylist.h"

#include <QString>

namespace reporting {

// What the mail carries: the file's name (without ".pdf"), the subject and,
// when known, the recipient.
struct Envio {
    QString arquivo;
    QString assunto;
    QString destinatario;
};

// The text as a file name: characters a file name cannot hold on this or on
// a pen drive's file system ("/", "\", control characters, ":*?\"<>|") and
// leading dots become "-", blanks at the ends go, and a long name is cut.
QString nomeDeArquivo(const QString& texto);

// ~/Pravolin/Enviados, where the mails' files are kept.
QString pastaDeEnviados();

struct ResultadoDoEnvio {
    bool pdfGravado = false;     // the file is in the folder
    bool emailAberto = false;    // the mail program opened with it
    QString arquivo;             // the file written
    QString mensagem;            // for the user when something failed, in Portuguese
};

// Writes every page to pastaDeEnviados()/<arquivo>.pdf (replacing a file of
// the same name) and opens the mail program. The title goes into the PDF.
ResultadoDoEnvio enviarPorEmail(const PreparedReport& report, const Envio& envio, const QString& title);

}  // namespace reporting
