#pragma once
// Clients brought in from a spreadsheet's CSV or a phone's vCard file, and
// every client written out in the same columns. The window "IMPORTAR
// CLIENTES" and `pravolin-cli importar-clientes` / `exportar-clientes` go
// through here: the file is read and each line classified (new, already
// registered, or refused with its reason) before anything is written, and
// the new ones are written in one transaction, all or none.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace db {
class Connection;
}

namespace importacao {

// Why the import or the export stopped, as a Portuguese sentence the
// window and the command line show as it stands.
class Recusa : public std::runtime_error {
public:
    explicit Recusa(const QString& texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}
    QString texto() const { return texto_; }

private:
    QString texto_;
};

// A file that cannot be read at all (missing, unreadable, not a CSV with a
// header line nor a vCard).
class Ilegivel : public Recusa {
public:
    using Recusa::Recusa;
};

// A report or an export that could not be written (the folder refused, the
// disk full, the database unreadable); the sentence names the file.
class NaoGravado : public Recusa {
public:
    using Recusa::Recusa;
};

// An import refused because another computer registered some of the new
// clients after the file was classified: nothing was written. The caller
// classifies the lines again and shows them.
class CadastradosNoMeioTempo : public Recusa {
public:
    using Recusa::Recusa;
};

// One client as the file gives it, already in the register's form: the name
// in capitals, CPF and CNPJ as digits (a CNPJ may hold capital letters),
// CLASSIFICACAO "FÍSICA" with a CPF, "JURÍDICA" with a CNPJ, else empty.
struct Cliente {
    QString nome;            // CLIENTE
    QString cpf;             // CPF
    QString cnpj;            // CNPJ
    QString classificacao;   // CLASSIFICACAO
    QString email;           // EMAIL
    QString telefone;        // TELEFONE
    QString endereco;        // ENDERECO
    QString bairro;          // BAIRRO
    QString cidade;          // CIDADE
    QString uf;              // UF
    QString cep;             // CEP
    QDate nascimento;        // DATANASCIMENTO; null when the file has none
    QString obs;             // OBS
    QString email2;          // EMAIL2: a second e-mail column, or a vCard's second EMAIL
    QString telefone2;       // TELEFONE2: likewise
};

enum class Situacao { Novo, JaCadastrado, Erro };

struct Linha {
    int numero = 0;          // the line of the file (of a vCard: where its BEGIN stands)
    Cliente cliente;
    Situacao situacao = Situacao::Novo;
    QString motivo;          // why JaCadastrado or Erro, as the list and the report show it
};

struct Leitura {
    QString formato;                  // "CSV" or "vCard"
    QList<Linha> linhas;
    QStringList colunasIgnoradas;     // the header's titles that match no column
};

// Reads a CSV (`;` or `,`, quoted fields, UTF-8 with or without BOM, else
// Windows-1252) with a header line, or a vCard 3.0/4.0 file. Lines that
// cannot be imported (no name, an invalid CPF/CNPJ, a date that does not
// exist, a value too long for its column or outside Windows-1252) come back
// as Situacao::Erro with the reason. Throws Ilegivel.
Leitura ler(const QString& caminho);

// Marks as JaCadastrado every new line whose CPF/CNPJ (or, when neither it
// nor the client has one, whose name) is already registered or appears on
// an earlier line of the file. Reads the register through its indexes.
void classificar(db::Connection* conexao, Leitura& leitura);

struct Resumo {
    int novos = 0;
    int jaCadastrados = 0;
    int comErro = 0;
};
Resumo resumir(const Leitura& leitura);
// "120 novos, 3 já cadastrados, 2 com erro" (singular forms for one).
QString textoDoResumo(const Resumo& resumo);
// "novo", "já cadastrado", "com erro": the list's and the report's column.
QString textoDaSituacao(Situacao situacao);

// Writes every Novo line in one transaction of its own: all or none. Each is
// looked up again in that transaction first, as `classificar` did: one
// registered meanwhile (another desk, the same file imported twice) throws
// CadastradosNoMeioTempo. Answers how many were written. Database errors pass
// through (nothing written).
int importar(db::Connection* conexao, const Leitura& leitura);

// The list as a CSV (the program's spreadsheet format): line, situation,
// reason, then the client's columns. Throws NaoGravado.
void salvarRelatorio(const Leitura& leitura, const QString& caminho);

// Every client, ordered by name, in the columns `ler` reads (the two
// round-trip). Answers how many were written. Throws NaoGravado (the file
// is then left as it was).
int exportar(db::Connection* conexao, const QString& caminho);

}  // namespace importacao
