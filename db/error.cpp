#include "db/error.h"

#include "db/bancoausente.h"

#include <ibase.h>

#include <cerrno>

namespace db {

Error::Error(const QString& message, long gdsCode, int sqlCode)
    : std::runtime_error(message.toStdString()), message_(message), gdsCode_(gdsCode), sqlCode_(sqlCode) {}

namespace {

// The engine's common failures, in the order they are tried: the first whose
// codes (and system error, when given) the status carries explains it.
struct Known {
    QList<long> codes;  // all must be present
    int systemError;    // 0: any
    const char* sentence;
    const char* engineText = nullptr;  // when given, the engine's text must contain it
    bool damage = false;               // the database itself is damaged (saysDamaged)
};

// What the user does with a damaged database: the check says what is damaged,
// the newest backup brings the data back (the damaged file is kept beside it).
constexpr const char* kDanificado =
    "O banco de dados está danificado: o Firebird encontrou nele dados que não consegue ler. Feche o programa, "
    "confira o banco com \"pravolin-cli verificar\" e restaure o backup mais recente (janela BACKUP, aba "
    "Restauração, ou \"pravolin-cli restaurar\"); o banco danificado fica guardado ao lado.";

const Known kKnown[] = {
    {{isc_io_error, 335545107L /* already opened with another engine instance */}, 0,
     "O banco de dados está aberto em outro programa. Feche-o e tente novamente."},
    {{isc_io_error}, ENOSPC, "Não há espaço livre no disco do banco de dados. Libere espaço no disco e tente novamente."},
    {{isc_io_error}, EDQUOT, "A cota de disco do usuário acabou. Libere espaço no disco e tente novamente."},
    {{isc_io_error}, EFBIG, "O arquivo do banco de dados atingiu o tamanho máximo permitido. Libere espaço ou peça "
                            "ao responsável pelo computador que aumente o limite, e tente novamente."},
    {{isc_io_error}, ENOENT, "O banco de dados não foi encontrado. Verifique o caminho (CaminhoBD em Arquivo.ini) ou "
                             "crie o banco com \"pravolin-cli criar-banco\"."},
    {{isc_io_error}, EACCES, "Não há permissão para abrir o arquivo do banco de dados. Peça ao responsável pelo "
                             "computador acesso ao arquivo e à sua pasta e tente novamente."},
    {{isc_io_error}, EPERM, "Não há permissão para abrir o arquivo do banco de dados. Peça ao responsável pelo "
                            "computador acesso ao arquivo e à sua pasta e tente novamente."},
    {{isc_io_error}, EISDIR, "O caminho do banco de dados é uma pasta, não um arquivo. Verifique CaminhoBD em Arquivo.ini."},
    {{isc_io_error}, EROFS, "O banco de dados está num disco que só pode ser lido. Copie-o para um disco gravável e "
                            "tente novamente."},
    {{isc_no_priv}, 0, "Não há permissão para gravar no banco de dados: o arquivo (ou a sua pasta) só pode ser lido. "
                       "Peça ao responsável pelo computador permissão de escrita e tente novamente.", "read-write"},
    {{isc_no_priv}, 0, "O usuário do banco de dados não tem permissão para esta operação. Verifique UsuarioBD em "
                       "Arquivo.ini."},
    {{isc_read_only_database}, 0, "O banco de dados está marcado como somente leitura e não aceita alterações."},
    {{isc_bad_db_format}, 0, "O arquivo não é um banco de dados válido ou está danificado. Verifique o caminho do banco "
                             "ou restaure uma cópia de segurança.", nullptr, true},
    {{isc_wrong_ods}, 0, "O banco de dados foi gravado por outra versão do Firebird e não pode ser aberto por esta. "
                         "Restaure uma cópia de segurança feita nesta versão."},
    // A page of the wrong kind, or that fails its checksum.
    {{isc_db_corrupt}, 0, kDanificado, nullptr, true},
    {{isc_bad_checksum}, 0, kDanificado, nullptr, true},
    {{isc_page_type_err}, 0, kDanificado, nullptr, true},
    {{isc_badpage}, 0, kDanificado, nullptr, true},
    // A page whose header is garbage looks encrypted to the engine; the program encrypts nothing.
    {{isc_decrypt_error}, 0, kDanificado, nullptr, true},
    // "internal Firebird consistency check": a record that does not decompress,
    // a wrong record length, and every statement after it.
    {{isc_bug_check}, 0, kDanificado, nullptr, true},
    // A column's name in the system tables that is no longer text.
    {{isc_malformed_string}, 0, kDanificado, nullptr, true},
    {{kValidationErrors}, 0, kDanificado, nullptr, true},
    {{isc_io_error, isc_random}, 0, "O arquivo do banco de dados está incompleto ou danificado: é menor do que as páginas "
                                    "que ele mesmo registra. Confira o banco com \"pravolin-cli verificar\" e restaure o "
                                    "backup mais recente (janela BACKUP, aba Restauração, ou \"pravolin-cli restaurar\").",
     nullptr, true},
    {{isc_deadlock}, 0, "O registro está sendo alterado por outro usuário ou programa. Aguarde um instante e tente novamente."},
    {{isc_update_conflict}, 0, "O registro está sendo alterado por outro usuário ou programa. Aguarde um instante e tente novamente."},
    {{isc_lock_conflict}, 0, "O registro está sendo alterado por outro usuário ou programa. Aguarde um instante e tente novamente."},
    {{isc_lock_timeout}, 0, "O registro está sendo alterado por outro usuário ou programa. Aguarde um instante e tente novamente."},
    {{isc_unique_key_violation}, 0, "Já existe um registro com este código. Verifique os dados e tente novamente."},
    {{isc_string_truncation}, 0, "Um texto é longo demais para o seu campo no banco de dados. Encurte-o e tente novamente."},
    {{isc_login}, 0, "O usuário ou a senha do banco de dados não foram aceitos. Verifique UsuarioBD e SenhaBD em Arquivo.ini."},
    {{isc_network_error}, 0, "Não foi possível falar com o servidor do banco de dados. Verifique se ele está ligado e "
                             "acessível pela rede e tente novamente."},
    {{isc_conn_lost}, 0, "A conexão com o servidor do banco de dados caiu. Feche o programa e abra-o novamente."},
    {{isc_unavailable}, 0, "O banco de dados não está disponível. Verifique o caminho (CaminhoBD em Arquivo.ini) e se o "
                           "servidor do banco de dados está funcionando."},
    {{isc_shutdown}, 0, "O banco de dados está fechado para manutenção. Tente novamente mais tarde."},
    {{isc_att_shutdown}, 0, "A conexão com o banco de dados foi encerrada pelo servidor. Feche o programa e abra-o novamente."},
    {{isc_lock_dir_access}, 0, "O Firebird não pôde usar a sua pasta de travas. Verifique a permissão da pasta indicada "
                               "abaixo e tente novamente."},
};

// The first row of the table that explains the error, or none.
const Known* known(const Error& e) {
    const QList<long> codes = e.codes();
    if (codes.isEmpty()) return nullptr;  // one of our own, already in Portuguese
    for (const Known& k : kKnown) {
        bool all = (k.systemError == 0 || k.systemError == e.systemError()) &&
                   (!k.engineText || e.message().contains(QLatin1String(k.engineText)));
        for (long c : k.codes) all = all && codes.contains(c);
        if (all) return &k;
    }
    return nullptr;
}

QString withEngineText(const QString& sentence, const Error& e) {
    return QStringLiteral("%1\n\nMensagem do Firebird:\n%2").arg(sentence, e.message());
}

}  // namespace

QString userMessage(const std::exception& error) {
    const auto* e = dynamic_cast<const Error*>(&error);
    if (!e) return QString::fromUtf8(error.what());
    const Known* k = known(*e);
    if (!k) return e->message();
    // A database file that is gone but left the program's safety copies or
    // backups beside it: which one holds the data, never "create a new one".
    if (k->systemError == ENOENT && !e->databaseFile().isEmpty())
        if (const QString restos = bancoAusente(e->databaseFile()); !restos.isEmpty()) return withEngineText(restos, *e);
    return withEngineText(QString::fromUtf8(k->sentence), *e);
}

bool saysDamaged(const std::exception& error) {
    const auto* e = dynamic_cast<const Error*>(&error);
    const Known* k = e ? known(*e) : nullptr;
    return k && k->damage;
}

}  // namespace db
