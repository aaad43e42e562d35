/*
 * Reads a list of clients from a CSV or vCard file into lines shaped as the register stores them,
 * and marks each line as new, already registered or refused with its reasons. ler chooses the text
 * encoding and the format, then feeds the file piece by piece to Csv, which sits on LeitorCsv, or
 * to VCard; both turn each record into a Valores array and hand it to montar, which builds a
 * Linha. classificar then marks repeats within the file and clients the database already has, and
 * importar checks again in its own transaction before it takes keys and inserts. salvarRelatorio
 * writes the reading, with each line's situation, as a spreadsheet, and exportar writes the whole
 * register; both go through Planilha and the same columns, so an export can be read back.
 */
#include "data/importacao.h"

#include "data/schema.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/text1252.h"
#include "platform/filewriter.h"
#include "reporting/csv.h"
#include "rules/cpfcnpj.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace importacao {

namespace {

// What a column of the file or a property of a vCard may fill.
enum Campo {
    Nome,
    Cpf,
    Cnpj,
    CpfCnpj,  // one column holding either: told apart by its length
    Email,
    Email2,
    Telefone,
    Telefone2,
    Endereco,
    Bairro,
    Cidade,
    Uf,
    Cep,
    Nascimento,
    Obs,
    Classificacao,
    // Not a field: it counts the enumerators above it and sizes Valores and the column lists.
    kCampos
};
using Valores = std::array<QString, kCampos>;

// The export's titles, in its order; `ler` knows each of them.
struct Saida {
    Campo campo;
    const char* titulo;
};
// Each title here must map back to its own Campo through campoDoTitulo, or an export would lose
// that column when imported again; CpfCnpj is never written.
constexpr Saida kColunasExportadas[] = {
    {Nome, "Nome"},          {Cpf, "CPF"},         {Cnpj, "CNPJ"},       {Email, "E-mail"},
    {Telefone, "Telefone"},  {Endereco, "Endereço"}, {Bairro, "Bairro"},  {Cidade, "Cidade"},
    {Uf, "UF"},              {Cep, "CEP"},         {Nascimento, "Nascimento"}, {Obs, "Observações"},
    // The register's columns beyond the common ones, last, so that the
    // round trip keeps them too.
    {Email2, "E-mail 2"},    {Telefone2, "Telefone 2"}, {Classificacao, "Classificação"},
};

// The classification texts stored in the register; montar stores these or an empty text, never
// anything else.
const QString kFisica = QStringLiteral("FÍSICA");
const QString kJuridica = QStringLiteral("JURÍDICA");

// A title or a word as compared: lower case, without accents, blanks
// collapsed, none around "/".
QString chave(const QString& texto) {
    // Decomposing first splits each accented letter into its base letter and a combining mark, and
    // the mark is then dropped. Example: "  Razão  Social / Nome " becomes "razao social/nome".
    // U+FEFF is dropped too, so a byte order mark left at the start of the first title does not
    // spoil the match.
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    QString s;
    s.reserve(decomposto.size());
    for (const QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing && c != QChar(0xFEFF)) s += c.toLower();
    s = s.simplified();
    s.replace(QStringLiteral(" /"), QStringLiteral("/")).replace(QStringLiteral("/ "), QStringLiteral("/"));
    return s;
}

std::optional<Campo> campoDoTitulo(const QString& titulo) {
    // The table is built once, on the first call; every alias goes through chave, so "E-MAIL",
    // "email " and "E-mail" all find Email, while "Tel" and "Tel." are both listed because
    // punctuation other than the blanks around "/" is kept.
    static const QHash<QString, Campo> titulos = [] {
        QHash<QString, Campo> h;
        const auto poe = [&](Campo c, std::initializer_list<const char*> nomes) {
            for (const char* n : nomes) h.insert(chave(QString::fromUtf8(n)), c);
        };
        poe(Nome, {"Nome", "Razão Social", "Cliente", "Nome/Razão Social", "Nome ou Razão Social", "Nome Completo",
                   "Cliente/Fornecedor"});
        poe(Cpf, {"CPF"});
        poe(Cnpj, {"CNPJ"});
        poe(CpfCnpj, {"CPF/CNPJ", "CNPJ/CPF", "CPF ou CNPJ", "CNPJ ou CPF"});
        poe(Email, {"E-mail", "Email", "E mail", "Correio Eletrônico"});
        poe(Email2, {"E-mail 2", "Email 2", "E-mail2", "Email2"});
        poe(Telefone, {"Telefone", "Celular", "Fone", "Telefone 1", "Telefone1", "Tel", "Tel.", "WhatsApp"});
        poe(Telefone2, {"Telefone 2", "Telefone2"});
        poe(Endereco, {"Endereço", "Logradouro"});
        poe(Bairro, {"Bairro"});
        poe(Cidade, {"Cidade", "Município"});
        poe(Uf, {"UF", "Estado"});
        poe(Cep, {"CEP"});
        poe(Nascimento, {"Nascimento", "Data de Nascimento", "Data Nascimento", "Abertura", "Data de Abertura",
                         "Data Nascimento/Abertura", "Nascimento/Abertura"});
        poe(Obs, {"Observações", "Observação", "Obs", "Obs."});
        poe(Classificacao, {"Classificação", "Física/Jurídica", "Tipo de Pessoa", "Pessoa"});
        return h;
    }();
    const auto it = titulos.constFind(chave(titulo));
    // An unknown title gives nullopt, and Csv then lists it among the ignored columns.
    if (it == titulos.cend()) return std::nullopt;
    return it.value();
}

// The states by name, for a file that writes "São Paulo" where the register keeps "SP".
QString siglaDoEstado(const QString& texto) {
    // Built once, keyed through chave, so "sao paulo" and "SÃO PAULO" both give "SP"; a text that
    // names no state gives an empty text.
    static const QHash<QString, QString> estados = [] {
        QHash<QString, QString> h;
        const std::pair<const char*, const char*> lista[] = {
            {"Acre", "AC"},           {"Alagoas", "AL"},         {"Amapá", "AP"},          {"Amazonas", "AM"},
            {"Bahia", "BA"},          {"Ceará", "CE"},           {"Distrito Federal", "DF"}, {"Espírito Santo", "ES"},
            {"Goiás", "GO"},          {"Maranhão", "MA"},        {"Mato Grosso", "MT"},    {"Mato Grosso do Sul", "MS"},
            {"Minas Gerais", "MG"},   {"Pará", "PA"},            {"Paraíba", "PB"},        {"Paraná", "PR"},
            {"Pernambuco", "PE"},     {"Piauí", "PI"},           {"Rio de Janeiro", "RJ"}, {"Rio Grande do Norte", "RN"},
            {"Rio Grande do Sul", "RS"}, {"Rondônia", "RO"},     {"Roraima", "RR"},        {"Santa Catarina", "SC"},
            {"São Paulo", "SP"},      {"Sergipe", "SE"},         {"Tocantins", "TO"},
        };
        for (const auto& [nome, sigla] : lista) h.insert(chave(QString::fromUtf8(nome)), QString::fromLatin1(sigla));
        return h;
    }();
    return estados.value(chave(texto));
}

// ------------------------------------------------------------ one client

const schema::Table& tabelaDeClientes() { return schema::table(QStringLiteral("CLIENTES")); }

struct Destino {
    Campo campo;
    const char* coluna;
    const char* nome;  // as the reason names it
};
// The text columns, checked for their length and for Windows-1252.
constexpr Destino kColunasDeTexto[] = {
    {Nome, "CLIENTE", "Nome"},        {Email, "EMAIL", "E-mail"},       {Email2, "EMAIL2", "E-mail 2"},
    {Telefone, "TELEFONE", "Telefone"}, {Telefone2, "TELEFONE2", "Telefone 2"}, {Endereco, "ENDERECO", "Endereço"},
    {Bairro, "BAIRRO", "Bairro"},     {Cidade, "CIDADE", "Cidade"},     {Uf, "UF", "UF"},
    {Cep, "CEP", "CEP"},              {Obs, "OBS", "Observações"},
};

// The member of a client a text field goes to.
QString Cliente::*membro(Campo campo) {
    // Any Campo without a member of its own falls to the default; the callers pass only the fields
    // of kColunasDeTexto and the default branch of colunasDoCliente, which all have their own
    // members.
    switch (campo) {
    case Nome: return &Cliente::nome;
    case Cpf: return &Cliente::cpf;
    case Cnpj: return &Cliente::cnpj;
    case Email: return &Cliente::email;
    case Email2: return &Cliente::email2;
    case Telefone: return &Cliente::telefone;
    case Telefone2: return &Cliente::telefone2;
    case Endereco: return &Cliente::endereco;
    case Bairro: return &Cliente::bairro;
    case Cidade: return &Cliente::cidade;
    case Uf: return &Cliente::uf;
    case Cep: return &Cliente::cep;
    case Obs: return &Cliente::obs;
    default: return &Cliente::classificacao;
    }
}

// How many characters each text column holds, from the schema.
int cabeNaColuna(const char* coluna) {
    // Built once from the CLIENTES schema; a name the schema lacks gives 0.
    static const QHash<QString, int> tamanhos = [] {
        QHash<QString, int> h;
        for (const schema::Column& c : tabelaDeClientes().columns) h.insert(c.name, c.length);
        return h;
    }();
    return tamanhos.value(QLatin1String(coluna));
}

// Whether every character is one Windows-1252 holds for sure (ASCII and
// Latin-1's letters); the slow exact check runs only for the others.
QString foraDo1252(const QString& texto) {
    // Characters below 0x80 and from 0xA0 to 0xFF are taken as encodable at once; anything in
    // 0x80–0x9F or above 0xFF sends the whole text to the exact check, which returns the first
    // character it cannot encode. An empty result means every character fits.
    for (const QChar c : texto)
        if ((c.unicode() >= 0x80 && c.unicode() < 0xA0) || c.unicode() > 0xFF) return db::firstUnencodable1252(texto);
    return {};
}

bool soAlgarismos(const QString& s) {
    // An empty text is not all digits, so comZerosDevolvidos and cep never pad it.
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// A number a spreadsheet took for a number loses its leading zeros: given
// back when the number then holds.
QString comZerosDevolvidos(const QString& s, int tamanho, bool (*valido)(const QString&)) {
    // Only one or two missing zeros are given back, and only to pure digits. Example: the CPF
    // "1234567890" (10 digits) becomes "01234567890" if that passes the check digits; 8 digits, or
    // any text with letters, are returned unchanged.
    if (soAlgarismos(s) && s.size() < tamanho && s.size() >= tamanho - 2) {
        const QString completo = s.rightJustified(tamanho, u'0');
        if (valido(completo)) return completo;
    }
    return s;
}

// A CPF or a CNPJ as the file writes it: its characters, or why it is refused.
struct Documento {
    QString cpf;
    QString cnpj;
    QString motivo;
};
Documento documento(const QString& bruto, Campo campo) {
    Documento d;
    // Punctuation is stripped and letters upper-cased before any length test, so "123.456.789-09"
    // is measured as 11 characters.
    const QString s = cpfcnpj::semPontuacao(bruto).toUpper();
    if (campo == Cpf) {
        const QString cpf = comZerosDevolvidos(s, 11, cpfcnpj::cpfValido);
        // The length is tested after padding, so a 10-digit CPF that padding turned valid passes,
        // while one it could not fix is reported with its stripped length.
        if (cpf.size() != 11)
            d.motivo = QStringLiteral("CPF inválido (%1): tem %2 caracteres, e um CPF tem 11 dígitos").arg(bruto).arg(s.size());
        else if (!cpfcnpj::cpfValido(cpf))
            d.motivo = QStringLiteral("CPF inválido (%1)").arg(cpfcnpj::formatar(cpf));
        else
            d.cpf = cpf;
    } else if (campo == Cnpj) {
        const QString cnpj = comZerosDevolvidos(s, 14, cpfcnpj::cnpjValido);
        if (cnpj.size() != 14)
            d.motivo = QStringLiteral("CNPJ inválido (%1): tem %2 caracteres, e um CNPJ tem 14").arg(bruto).arg(s.size());
        else if (!cpfcnpj::cnpjValido(cnpj))
            d.motivo = QStringLiteral("CNPJ inválido (%1)").arg(cpfcnpj::formatar(cnpj));
        else
            d.cnpj = cnpj;
    } else if (s.size() == 11) {
        return documento(s, Cpf);
    } else if (s.size() == 14) {
        return documento(s, Cnpj);
    } else {
        d.motivo = QStringLiteral("CPF/CNPJ inválido (%1): tem %2 caracteres, e um CPF tem 11 dígitos, um CNPJ 14 caracteres")
                       .arg(bruto)
                       .arg(s.size());
    }
    return d;
}

bool numero(QStringView s, int& valor) {
    // At most four digits, so the value never exceeds 9999 and cannot overflow; on a false return
    // `valor` may already hold part of the digits.
    if (s.isEmpty() || s.size() > 4) return false;
    valor = 0;
    for (const QChar c : s) {
        if (c < u'0' || c > u'9') return false;
        valor = valor * 10 + (c.unicode() - u'0');
    }
    return true;
}

// A date as spreadsheets write it: DD/MM/AAAA (also with "-" or "."),
// DD/MM/AA, AAAA-MM-DD or AAAAMMDD, a time after it ignored. Sets *motivo
// when the text is no date or names a day that does not exist.
QDate data(const QString& texto, QString* motivo) {
    QString s = texto;
    // A "T" counts as the start of a time only where one follows a full date: at position 10 after
    // AAAA-MM-DD, or at 8 after AAAAMMDD.
    if (const qsizetype t = s.indexOf(u'T'); t == 10 || t == 8) s.truncate(t);  // 1980-03-15T00:00:00
    if (const qsizetype b = s.indexOf(u' '); b > 0) s.truncate(b);                // 15/03/1980 00:00:00
    int d = 0, m = 0, a = 0;
    bool lida = false, anoCurto = false;
    // The first separator that splits the text into exactly three parts wins, tried in the order
    // "/", "-", "."; when none does, the "." split is kept and fails the three-part test unless
    // the text is eight digits.
    const QList<QStringView> partes = QStringView(s).split(u'/').size() == 3 ? QStringView(s).split(u'/')
                                    : QStringView(s).split(u'-').size() == 3 ? QStringView(s).split(u'-')
                                                                             : QStringView(s).split(u'.');
    if (partes.size() == 3) {
        // A four-character first part means year first, and then month and day may have only one
        // or two digits each; otherwise day and month come first and the year must have two or
        // four digits.
        if (partes[0].size() == 4) lida = numero(partes[0], a) && numero(partes[1], m) && numero(partes[2], d) && partes[1].size() <= 2 &&
                                          partes[2].size() <= 2;
        else lida = partes[0].size() <= 2 && partes[1].size() <= 2 && (partes[2].size() == 4 || partes[2].size() == 2) &&
                    numero(partes[0], d) && numero(partes[1], m) && numero(partes[2], a);
        anoCurto = lida && partes[0].size() != 4 && partes[2].size() == 2;
    } else if (s.size() == 8 && soAlgarismos(s)) {
        // Eight digits with no separator read as AAAAMMDD, so "19800315" is 15 March 1980.
        lida = numero(QStringView(s).left(4), a) && numero(QStringView(s).mid(4, 2), m) && numero(QStringView(s).right(2), d);
    }
    if (!lida) {
        *motivo = QStringLiteral("data ilegível (%1): escreva-a como DD/MM/AAAA").arg(texto);
        return {};
    }
    if (anoCurto) {
        // A birth or a company's start: not in the future.
        const int hoje = QDate::currentDate().year() % 100;
        // Two-digit years are placed so that the date is never in a future year. Example: with
        // hoje = 25, "15/03/25" gives 2025 and "15/03/26" gives 1926.
        a += a <= hoje ? 2000 : 1900;
    }
    const QDate resultado(a, m, d);
    // A date read cleanly but naming no real day, such as 31/02/1990, or a year below 1, is
    // refused with its own reason.
    if (!resultado.isValid() || a < 1) {
        *motivo = QStringLiteral("data inexistente (%1)").arg(texto);
        return {};
    }
    return resultado;
}

// The CEP as the register's box stores it: 00000-000.
QString cep(const QString& texto) {
    QString digitos;
    for (const QChar c : texto) {
        // Any character other than a digit, ".", "-" or a blank gives the text back untouched, so
        // a CEP holding letters is kept as written.
        if (c >= u'0' && c <= u'9') digitos += c;
        else if (c != u'.' && c != u'-' && c != u' ') return texto;
    }
    // A spreadsheet that took the CEP for a number dropped its leading zero.
    if (digitos.size() == 7 && soAlgarismos(texto)) digitos.prepend(u'0');
    // Any count of digits other than eight returns the original text, punctuation included.
    if (digitos.size() != 8) return texto;
    return digitos.left(5) + u'-' + digitos.mid(5);
}

QString classificacao(const QString& texto) {
    // Compared through chave, so "Pessoa Física", "PESSOA FISICA" and "PF" all match; anything
    // else gives an empty classification rather than a refusal.
    const QString k = chave(texto);
    if (k == QLatin1String("fisica") || k == QLatin1String("pessoa fisica") || k == QLatin1String("pf")) return kFisica;
    if (k == QLatin1String("juridica") || k == QLatin1String("pessoa juridica") || k == QLatin1String("pj")) return kJuridica;
    return {};
}

// One line of the file made a client in the register's form, or refused
// with every reason found.
Linha montar(int numero, Valores v, const QString& erroDaLeitura = {}) {
    Linha linha;
    linha.numero = numero;
    Cliente& c = linha.cliente;
    QStringList motivos;
    if (!erroDaLeitura.isEmpty()) motivos << erroDaLeitura;
    for (int campo = 0; campo < kCampos; ++campo) {
        QString& s = v[size_t(campo)];
        // A line break inside a quoted cell: the register's boxes hold one
        // line, so it becomes a blank (the notes keep theirs).
        if (campo != Obs && (s.contains(u'\n') || s.contains(u'\r')))
            s.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
        s = s.trimmed();
    }

    // As the register's boxes keep them: capitals, the e-mail in small letters.
    c.nome = v[Nome].toUpper();
    c.email = v[Email].toLower();
    c.email2 = v[Email2].toLower();
    c.telefone = v[Telefone];
    c.telefone2 = v[Telefone2];
    c.endereco = v[Endereco].toUpper();
    c.bairro = v[Bairro].toUpper();
    c.cidade = v[Cidade].toUpper();
    // Only a text longer than two characters is looked up as a state's name; "sp" becomes "SP",
    // and an unknown long text is simply upper-cased.
    c.uf = v[Uf].size() > 2 && !siglaDoEstado(v[Uf]).isEmpty() ? siglaDoEstado(v[Uf]) : v[Uf].toUpper();
    c.cep = cep(v[Cep]);
    c.obs = v[Obs];

    if (c.nome.isEmpty()) motivos << QStringLiteral("sem nome");
    // A placeholder such as "-" is no number.
    const auto temAlgo = [](const QString& s) {
        for (const QChar ch : s)
            if (ch.isLetterOrNumber()) return true;
        return false;
    };
    QString cpfRecusado, cnpjRecusado;  // shown in the list as the file has them
    // Checked in the order CPF, CNPJ, combined column: the first valid value of each kind is kept,
    // and a later different one adds a reason.
    for (const Campo campo : {Cpf, Cnpj, CpfCnpj}) {
        if (!temAlgo(v[campo])) continue;
        const Documento d = documento(v[campo], campo);
        if (!d.motivo.isEmpty()) {
            motivos << d.motivo;
            (campo == Cnpj ? cnpjRecusado : cpfRecusado) = cpfcnpj::semPontuacao(v[campo]).toUpper();
            continue;
        }
        if (!d.cpf.isEmpty() && !c.cpf.isEmpty() && c.cpf != d.cpf) motivos << QStringLiteral("dois CPFs diferentes na linha");
        if (!d.cnpj.isEmpty() && !c.cnpj.isEmpty() && c.cnpj != d.cnpj) motivos << QStringLiteral("dois CNPJs diferentes na linha");
        if (c.cpf.isEmpty()) c.cpf = d.cpf;
        if (c.cnpj.isEmpty()) c.cnpj = d.cnpj;
    }
    // Both kinds valid on one line are refused, because the register keeps only one.
    if (!c.cpf.isEmpty() && !c.cnpj.isEmpty())
        motivos << QStringLiteral("a linha tem CPF e CNPJ, e o cadastro guarda um só: deixe o do cliente");
    // A valid CPF makes the client FÍSICA and a valid CNPJ JURÍDICA, whatever the file's
    // classification column says; only when neither is present does that column decide.
    c.classificacao = !c.cpf.isEmpty()                ? kFisica
                      : !c.cnpj.isEmpty()             ? kJuridica
                      : v[Classificacao].isEmpty()    ? QString()
                                                      : classificacao(v[Classificacao]);
    // Refused numbers are put back only after the classification, so a refused CPF never makes a
    // line FÍSICA.
    if (c.cpf.isEmpty()) c.cpf = cpfRecusado;
    if (c.cnpj.isEmpty()) c.cnpj = cnpjRecusado;

    if (!v[Nascimento].isEmpty()) {
        QString motivo;
        c.nascimento = data(v[Nascimento], &motivo);
        if (!motivo.isEmpty()) motivos << motivo;
    }

    for (const Destino& d : kColunasDeTexto) {
        const QString& valor = c.*membro(d.campo);
        if (valor.isEmpty()) continue;
        const QString nome = QString::fromUtf8(d.nome);
        // Checked on the values as montar stored them, upper-cased or lower-cased, since that is
        // the text the database will receive.
        if (const QString fora = foraDo1252(valor); !fora.isEmpty())
            motivos << QStringLiteral("%1 com o caractere \"%2\" (U+%3), que o banco de dados não guarda (Windows-1252)")
                           .arg(nome, fora, QString::number(fora.toUcs4().value(0), 16).toUpper().rightJustified(4, u'0'));
        const int cabe = cabeNaColuna(d.coluna);
        // Length is counted in UTF-16 units; the character-set test above has already refused any
        // character that would need two.
        if (valor.size() > cabe)
            motivos << QStringLiteral("%1 com %2 caracteres, e a coluna %3 guarda até %4").arg(nome).arg(valor.size()).arg(
                           QLatin1String(d.coluna)).arg(cabe);
    }

    // With no reasons the situation is left as Linha starts it; classificar later decides between
    // new and already registered.
    if (!motivos.isEmpty()) {
        linha.situacao = Situacao::Erro;
        linha.motivo = motivos.join(QStringLiteral("; "));
    }
    return linha;
}

// ------------------------------------------------------------------- CSV

// A CSV read a character at a time, so that the file goes through in pieces:
// each record comes out with the line it starts on. The separator is taken
// from the header line, outside quotes (or from Excel's "sep=;" line).
class LeitorCsv {
public:
    // The record's fields, the line it starts on, and whether a quote opened
    // in it never closed.
    std::function<void(const QStringList&, int, bool)> registro;

    // Keeps its state between calls, so a piece may end anywhere, even inside a quoted field or
    // between the CR and LF of one line break.
    void ler(QStringView pedaco) {
        for (const QChar c : pedaco) caractere(c);
    }
    // A file with no line break after its header still yields the header here; a file that was
    // only blank lines never learns its separator and yields no record at all.
    void terminar() {
        if (!separadorConhecido_) {
            if (!cabecalho_.trimmed().isEmpty()) fimDoCabecalho(aspasAbertas_);
            if (!separadorConhecido_) return;
        }
        // The last record is sent only if it has begun; a quote still open at the end marks it so.
        if (estado_ != Estado::Inicio || !campos_.isEmpty() || !campo_.isEmpty()) fimDoRegistro(estado_ == Estado::ComAspas);
    }
    QChar separador() const { return separador_; }

private:
    // Inicio is before any character of a field, SemAspas inside an unquoted field, ComAspas
    // inside quotes, AspaDentro just after a quote met inside quotes.
    enum class Estado { Inicio, SemAspas, ComAspas, AspaDentro };

    // Counts the lines (CR LF, LF or CR each end one).
    bool quebraDeLinha(QChar c) {
        // Example: in "a\r\nb" the CR raises the count and returns true; the LF adds nothing, sets
        // pularLf_ and also returns true, so the pair counts as one line break.
        if (c == u'\r') {
            ++linhaAtual_;
            crAntes_ = true;
            return true;
        }
        const bool lf = c == u'\n';
        if (lf && !crAntes_) ++linhaAtual_;
        const bool eraCr = crAntes_;
        crAntes_ = false;
        if (lf && eraCr) pularLf_ = true;
        return lf;
    }

    void caractere(QChar c) {
        const bool quebra = quebraDeLinha(c);
        // The LF of a CR LF is never a break of its own; it is kept only where the CR before it
        // was kept as text.
        if (pularLf_) {
            pularLf_ = false;
            // The LF of a CR LF: the CR ended the line; inside quotes it stays.
            if (!separadorConhecido_ ? aspasAbertas_ : estado_ == Estado::ComAspas) anexar(c);
            return;
        }
        // Until the separator is known, the first non-blank line is gathered whole, tracking
        // quotes only so that a break inside a quoted title does not end it.
        if (!separadorConhecido_) {
            if (c == u'"') aspasAbertas_ = !aspasAbertas_;
            if (quebra && !aspasAbertas_) {
                const int linha = linhaDoRegistro_;
                linhaDoRegistro_ = linhaAtual_ + 1;
                // Blank lines before the header are dropped, and the header's line number moves
                // past them.
                if (cabecalho_.trimmed().isEmpty()) {
                    cabecalho_.clear();
                    return;
                }
                primeiraLinha_ = linha;
                fimDoCabecalho(false);
                return;
            }
            cabecalho_ += c;
            return;
        }
        // The record's first line is fixed at its first character, so a record spanning quoted
        // breaks keeps the line it began on.
        if (estado_ == Estado::Inicio && campos_.isEmpty() && campo_.isEmpty()) primeiraLinha_ = linhaDoRegistro_;
        switch (estado_) {
        case Estado::Inicio:
            // An opening quote counts only at the start of a field, after any blanks; a quote in
            // the middle of an unquoted field is kept as a plain character.
            if (c == u'"') estado_ = Estado::ComAspas;
            else if (c == separador_) fimDoCampo();
            else if (quebra) fimDoRegistro(false);
            else if (c == u' ' || c == u'\t') break;  // blanks before an opening quote
            else {
                campo_ += c;
                estado_ = Estado::SemAspas;
            }
            break;
        case Estado::SemAspas:
            if (c == separador_) fimDoCampo();
            else if (quebra) fimDoRegistro(false);
            else campo_ += c;
            break;
        case Estado::ComAspas:
            if (c == u'"') estado_ = Estado::AspaDentro;
            else campo_ += c;
            break;
        case Estado::AspaDentro:
            // Two quotes in a row inside quotes stand for one literal quote, and the field stays
            // quoted.
            if (c == u'"') {
                campo_ += c;
                estado_ = Estado::ComAspas;
            } else if (c == separador_) {
                fimDoCampo();
            } else if (quebra) {
                fimDoRegistro(false);
            } else {
                // Text after the closing quote: kept, as the spreadsheets do.
                campo_ += c;
                estado_ = Estado::SemAspas;
            }
            break;
        }
        // Inside quotes a break belongs to the field, so the next record's line waits until the
        // quotes close.
        if (quebra && estado_ != Estado::ComAspas) linhaDoRegistro_ = linhaAtual_ + 1;
    }

    void anexar(QChar c) {
        // The header's LF of a CR LF goes into the header text, and fimDoCabecalho later copies it
        // into the title.
        if (!separadorConhecido_) cabecalho_ += c;
        else campo_ += c;
    }

    void fimDoCampo() {
        campos_ << campo_;
        campo_.clear();
        estado_ = Estado::Inicio;
    }
    void fimDoRegistro(bool aspasAbertas) {
        // The last field is closed first, so a record ending in a separator has a final empty
        // field.
        fimDoCampo();
        const QStringList campos = std::exchange(campos_, {});
        registro(campos, primeiraLinha_, aspasAbertas);
    }

    // The header line, read whole: its separator, then its fields.
    void fimDoCabecalho(bool aspasAbertas) {
        // Example: a first line "sep=," fixes the separator as "," and is consumed, so the next
        // non-blank line becomes the header; only the first line read is examined this way.
        const QString linha = std::exchange(cabecalho_, {});
        if (!excelOlhado_) {
            excelOlhado_ = true;
            if (linha.size() == 5 && linha.startsWith(QLatin1String("sep="), Qt::CaseInsensitive)) {
                separador_ = linha.at(4);
                separadorDado_ = true;
                return;
            }
        }
        // Separators inside quotes are not counted, so a title like "Nome; Razão" in quotes does
        // not vote.
        if (!separadorDado_) {
            int pontoEVirgula = 0, virgula = 0, tab = 0;
            bool dentro = false;
            for (const QChar c : linha) {
                if (c == u'"') dentro = !dentro;
                else if (!dentro) pontoEVirgula += c == u';', virgula += c == u',', tab += c == u'\t';
            }
            // Semicolons win ties: "a;b,c" gives ";", "a,b" gives ",", and a line with none of the
            // three is read with ";".
            separador_ = pontoEVirgula >= virgula && pontoEVirgula > 0 ? u';' : virgula > 0 ? u',' : tab > 0 ? u'\t' : u';';
        }
        separadorConhecido_ = true;
        // The header is replayed through caractere to split it into fields, so the line counters
        // and the CR state are saved first and restored after: the replay must not count lines a
        // second time or swallow the next real LF.
        const int linhaDoCabecalho = primeiraLinha_;
        const int seguinte = linhaDoRegistro_;
        const bool pular = std::exchange(pularLf_, false);
        const bool cr = std::exchange(crAntes_, false);
        const int atual = linhaAtual_;
        for (const QChar c : linha) {
            // Line breaks inside the header's quotes stay in the title.
            if (c == u'\r' || c == u'\n') campo_ += c;
            else caractere(c);
        }
        linhaAtual_ = atual;
        crAntes_ = cr;
        pularLf_ = pular;
        primeiraLinha_ = linhaDoCabecalho;
        // The header goes out as a record with its own first line, and the next record starts on
        // the line after it.
        fimDoRegistro(aspasAbertas);
        linhaDoRegistro_ = seguinte;
    }

    QChar separador_ = u';';
    bool separadorConhecido_ = false;
    bool separadorDado_ = false;  // by a "sep=" line
    bool excelOlhado_ = false;
    QString cabecalho_;
    bool aspasAbertas_ = false;
    Estado estado_ = Estado::Inicio;
    QString campo_;
    QStringList campos_;
    int linhaAtual_ = 0;       // line breaks seen
    int linhaDoRegistro_ = 1;  // where the next record starts
    int primeiraLinha_ = 1;    // where the current one started
    bool crAntes_ = false;
    bool pularLf_ = false;
};

// A formula guard the export put before a value ("'+55 11...") comes off.
QString semProtecao(const QString& s) {
    // Only a quote in front of a character that starts a formula or a break is taken off: "'=SOMA"
    // becomes "=SOMA", and "'abc" stays as it is.
    if (s.size() >= 2 && s.at(0) == u'\'' && QStringLiteral("=+-@\t\r\n").contains(s.at(1))) return s.mid(1);
    return s;
}

// The records of a CSV made lines of the reading: the first non-blank one
// is the header.
class Csv {
public:
    Csv(Leitura& leitura, const QString& caminho) : leitura_(leitura), caminho_(caminho) {
        // The callback holds this object's address, so a Csv must stay where it was built; ler
        // keeps it behind a unique_ptr for that reason.
        leitor_.registro = [this](const QStringList& campos, int linha, bool aspasAbertas) { registro(campos, linha, aspasAbertas); };
    }
    void ler(QStringView pedaco) { leitor_.ler(pedaco); }
    // Thrown here, after the last piece, when no header was ever read, which means the file was
    // blank.
    void terminar() {
        leitor_.terminar();
        if (!cabecalhoLido_)
            throw Ilegivel(QStringLiteral("O arquivo %1 não tem nada a importar: está em branco. Escolha a planilha salva como CSV, "
                                          "com os títulos das colunas na primeira linha.")
                               .arg(caminho_));
    }

private:
    void registro(const QStringList& campos, int linha, bool aspasAbertas) {
        // The first record the reader sends is always the header.
        if (!cabecalhoLido_) return cabecalho(campos);
        bool vazio = true;
        for (const QString& c : campos)
            if (!c.trimmed().isEmpty()) {
                vazio = false;
                break;
            }
        // Blank records are skipped, except one left with an open quote, which is kept to report
        // that the quote never closes.
        if (vazio && !aspasAbertas) return;
        Valores v;
        // When several columns feed one field, such as "Telefone" and "Celular", the first of them
        // in file order that is not blank wins; a short row simply gives empty values.
        for (int campo = 0; campo < kCampos; ++campo)
            for (const qsizetype coluna : colunas_[size_t(campo)]) {
                const QString valor = semProtecao(campos.value(coluna));
                if (!valor.trimmed().isEmpty()) {
                    v[size_t(campo)] = valor;
                    break;
                }
            }
        leitura_.linhas << montar(linha, std::move(v),
                                  aspasAbertas ? QStringLiteral("as aspas abertas nesta linha não se fecham até o fim do arquivo")
                                               : QString());
    }

    void cabecalho(const QStringList& titulos) {
        cabecalhoLido_ = true;
        for (qsizetype i = 0; i < titulos.size(); ++i) {
            const QString titulo = titulos[i].trimmed();
            if (titulo.isEmpty()) continue;
            // A title may repeat; every column with it is kept in order for the same field.
            if (const auto campo = campoDoTitulo(titulo)) colunas_[size_t(*campo)] << i;
            else leitura_.colunasIgnoradas << titulo;
        }
        // A file without a Nome column is refused whole, at the header, before any line is built.
        if (colunas_[Nome].isEmpty()) {
            QStringList lidos;
            for (const QString& t : titulos)
                if (!t.trimmed().isEmpty()) lidos << QStringLiteral("\"%1\"").arg(t.trimmed());
            throw Ilegivel(QStringLiteral("O arquivo %1 não tem a coluna do nome: a primeira linha deve trazer os títulos das "
                                          "colunas, um deles \"Nome\" (ou \"Razão Social\", ou \"Cliente\"). A primeira linha "
                                          "traz %2. Acrescente essa linha na planilha, salve-a de novo como CSV e importe outra vez.")
                               .arg(caminho_, lidos.isEmpty() ? QStringLiteral("só separadores") : lidos.join(QStringLiteral(", "))));
        }
    }

    Leitura& leitura_;
    QString caminho_;
    LeitorCsv leitor_;
    bool cabecalhoLido_ = false;
    std::array<QList<qsizetype>, kCampos> colunas_;
};

// ----------------------------------------------------------------- vCard

QByteArray decodificarQuotedPrintable(const QString& texto) {
    // Each character becomes one byte, so the bytes can be decoded in the charset the property
    // names. Example: "=C3=A9" becomes the two bytes C3 A9; an "=" not followed by two hexadecimal
    // digits is kept as written.
    const QByteArray b = texto.toLatin1();
    QByteArray out;
    out.reserve(b.size());
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (b[i] == '=' && i + 2 < b.size() && hex(b[i + 1]) >= 0 && hex(b[i + 2]) >= 0) {
            out += char(hex(b[i + 1]) * 16 + hex(b[i + 2]));
            i += 2;
        } else if (b[i] == '=' && i + 1 == b.size()) {
            // a soft break left at the very end
        } else {
            out += b[i];
        }
    }
    return out;
}

QString textoDosBytes(const QByteArray& bytes, const QString& charset) {
    const QString nome = charset.trimmed().toUpper();
    // No charset, or UTF-8, is tried as UTF-8 first, and bytes that are not valid UTF-8 are read
    // as Windows-1252.
    if (nome.isEmpty() || nome == QLatin1String("UTF-8") || nome == QLatin1String("UTF8")) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString texto = utf8.decode(bytes);
        if (!utf8.hasError()) return texto;
        return db::decode1252(bytes);
    }
    if (nome == QLatin1String("WINDOWS-1252") || nome == QLatin1String("CP1252") || nome == QLatin1String("ISO-8859-1") ||
        nome == QLatin1String("LATIN1"))
        return db::decode1252(bytes);
    // Any other charset is looked up by name; one Qt does not know also falls back to
    // Windows-1252.
    QStringDecoder outro(nome.toLatin1().constData());
    if (outro.isValid()) return outro.decode(bytes);
    return db::decode1252(bytes);
}

// A value's backslash escapes undone: "\n" a line break, "\," "\;" "\\" the character.
QString semEscapes(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A lone backslash at the very end is kept; any other escaped character stands for itself,
        // so "\," gives "," and "\\" gives one backslash.
        if (s[i] == u'\\' && i + 1 < s.size()) {
            const QChar n = s[++i];
            out += (n == u'n' || n == u'N') ? QChar(u'\n') : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The components of a structured value (N, ADR), split at the ";" not escaped.
QStringList componentes(const QString& valor) {
    QStringList partes;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < valor.size(); ++i) {
        // An escaped character is skipped over, so "\;" never splits. Example: "Silva;Maria;;;"
        // gives five parts: "Silva", "Maria" and three empty ones.
        if (valor[i] == u'\\') ++i;
        else if (valor[i] == u';') {
            partes << semEscapes(QStringView(valor).mid(inicio, i - inicio));
            inicio = i + 1;
        }
    }
    partes << semEscapes(QStringView(valor).mid(inicio));
    return partes;
}

struct Propriedade {
    QString nome;                     // upper case, without its group ("item1.")
    QHash<QString, QString> parametros;  // names upper case; a bare 2.1 type under TYPE
    QString valor;                    // decoded when quoted-printable, escapes kept
};

Propriedade propriedade(const QString& linha) {
    Propriedade p;
    qsizetype dois = -1;
    bool aspas = false;
    // The first colon outside quotes ends the name and parameters, so a quoted parameter value may
    // hold colons; with no such colon the property comes back with an empty name and is ignored.
    for (qsizetype i = 0; i < linha.size(); ++i) {
        if (linha[i] == u'"') aspas = !aspas;
        else if (linha[i] == u':' && !aspas) {
            dois = i;
            break;
        }
    }
    if (dois < 0) return p;
    const QStringList partes = linha.left(dois).split(u';');
    p.nome = partes.value(0).trimmed().toUpper();
    // The group is cut at the last dot, so "item1.EMAIL" is treated as EMAIL.
    if (const qsizetype ponto = p.nome.lastIndexOf(u'.'); ponto >= 0) p.nome = p.nome.mid(ponto + 1);
    for (qsizetype i = 1; i < partes.size(); ++i) {
        const qsizetype igual = partes[i].indexOf(u'=');
        // A bare parameter is a type, except the bare encodings of version 2.1. Example:
        // "TEL;CELL;VOICE" gives TYPE "CELL,VOICE", since repeated names are joined with commas.
        QString chaveP = igual < 0 ? QStringLiteral("TYPE") : partes[i].left(igual).trimmed().toUpper();
        QString valorP = igual < 0 ? partes[i].trimmed() : partes[i].mid(igual + 1).trimmed();
        if (valorP.size() >= 2 && valorP.startsWith(u'"') && valorP.endsWith(u'"')) valorP = valorP.mid(1, valorP.size() - 2);
        if (igual < 0 && (valorP.compare(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive) == 0 ||
                          valorP.compare(QLatin1String("BASE64"), Qt::CaseInsensitive) == 0))
            chaveP = QStringLiteral("ENCODING");
        const QString antes = p.parametros.value(chaveP);
        p.parametros.insert(chaveP, antes.isEmpty() ? valorP : antes + u',' + valorP);
    }
    p.valor = linha.mid(dois + 1);
    const QString codificacao = p.parametros.value(QStringLiteral("ENCODING")).toUpper();
    // Only quoted-printable values are decoded here; base64 values are left as they are, and
    // logica skips them.
    if (codificacao == QLatin1String("QUOTED-PRINTABLE"))
        p.valor = textoDosBytes(decodificarQuotedPrintable(p.valor), p.parametros.value(QStringLiteral("CHARSET")));
    return p;
}

bool quotedPrintable(const QString& linha) {
    // Only the text before the first colon is searched, so a value that merely contains the word
    // does not count.
    const qsizetype dois = linha.indexOf(u':');
    return dois > 0 && linha.left(dois).contains(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive);
}

// A vCard file read a line at a time: folded lines unfolded, quoted-printable
// values joined across their soft breaks, each card made a line of the reading.
class VCard {
public:
    VCard(Leitura& leitura, const QString& caminho) : leitura_(leitura), caminho_(caminho) {}

    void ler(QStringView pedaco) {
        for (const QChar c : pedaco) {
            // CR, LF and CR LF each end one line; the LF after a CR is skipped so the pair makes
            // one break.
            if (c == u'\n' && crAntes_) {
                crAntes_ = false;
                continue;
            }
            crAntes_ = c == u'\r';
            if (c == u'\r' || c == u'\n') {
                ++linhaAtual_;
                fisica(std::exchange(linha_, {}));
            } else {
                linha_ += c;
            }
        }
    }
    void terminar() {
        // A last line without a break is still read, then the pending logical line is finished
        // before the checks.
        if (!linha_.isEmpty()) {
            ++linhaAtual_;
            fisica(std::exchange(linha_, {}));
        }
        logica();
        // A card left open at the end is still made a line, with this reason.
        if (dentro_) fimDoCartao(QStringLiteral("o cartão não termina (falta END:VCARD)"));
        if (!algumCartao_)
            throw Ilegivel(QStringLiteral("O arquivo %1 não tem nenhum contato (nenhuma linha BEGIN:VCARD). Exporte os contatos "
                                          "do telefone ou do programa de e-mail como vCard (.vcf) e importe esse arquivo.")
                               .arg(caminho_));
    }

private:
    void fisica(const QString& linha) {
        const int numero = linhaAtual_;
        // A quoted-printable line ending in "=" continues on the next line whole: the "=" is
        // dropped and nothing is removed from the next line, not even a leading blank. This test
        // comes before the unfolding test below.
        if (!pendente_.isEmpty() && pendenteQp_ && pendente_.endsWith(u'=')) {
            pendente_.chop(1);
            pendente_ += linha;
            return;
        }
        // A folded line drops exactly its one leading blank or tab and joins the pending line.
        if (!pendente_.isEmpty() && !linha.isEmpty() && (linha[0] == u' ' || linha[0] == u'\t')) {
            pendente_ += QStringView(linha).mid(1);
            return;
        }
        // Any other line finishes the pending one and becomes pending itself, remembering its line
        // number and whether it is quoted-printable.
        logica();
        pendente_ = linha;
        linhaDoPendente_ = numero;
        pendenteQp_ = quotedPrintable(linha);
    }

    void logica() {
        const QString linha = std::exchange(pendente_, {});
        if (linha.trimmed().isEmpty()) return;
        const Propriedade p = propriedade(linha);
        if (p.nome == QLatin1String("BEGIN") && p.valor.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            // A new card beginning inside an open one closes the open one with a reason, so no
            // card is lost or merged.
            if (dentro_) fimDoCartao(QStringLiteral("o cartão não termina (falta END:VCARD)"));
            dentro_ = true;
            algumCartao_ = true;
            cartao_ = {};
            numero_ = linhaDoPendente_;
            return;
        }
        // Properties outside BEGIN and END are ignored.
        if (!dentro_) return;
        if (p.nome == QLatin1String("END")) return fimDoCartao({});
        if (p.parametros.value(QStringLiteral("ENCODING")).compare(QLatin1String("B"), Qt::CaseInsensitive) == 0 ||
            p.parametros.value(QStringLiteral("ENCODING")).compare(QLatin1String("BASE64"), Qt::CaseInsensitive) == 0)
            return;  // a photo or a key
        // The first value goes to field `a`, the second to `b`, and any further ones are dropped.
        const auto primeiro = [&](Campo a, Campo b, const QString& valor) {
            if (valor.trimmed().isEmpty()) return;
            if (cartao_.v[a].isEmpty()) cartao_.v[a] = valor;
            else if (cartao_.v[b].isEmpty()) cartao_.v[b] = valor;
        };
        if (p.nome == QLatin1String("FN")) {
            if (cartao_.v[Nome].isEmpty()) cartao_.v[Nome] = semEscapes(p.valor);
        } else if (p.nome == QLatin1String("N")) {
            const QStringList n = componentes(p.valor);
            QStringList partes;
            // Example: N "Silva;Maria;José;;Jr." gives "Maria José Silva Jr."; the prefix,
            // component 3, is left out.
            for (const int i : {1, 2, 0, 4})  // given, additional, family, suffix
                if (!n.value(i).trimmed().isEmpty()) partes << n.value(i).trimmed();
            cartao_.n = partes.join(u' ');
        } else if (p.nome == QLatin1String("ORG")) {
            cartao_.org = componentes(p.valor).value(0).trimmed();
        } else if (p.nome == QLatin1String("EMAIL")) {
            primeiro(Email, Email2, semEscapes(p.valor));
        } else if (p.nome == QLatin1String("TEL")) {
            QString tel = semEscapes(p.valor).trimmed();
            if (tel.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) tel = tel.mid(4);
            primeiro(Telefone, Telefone2, tel);
        } else if (p.nome == QLatin1String("ADR")) {
            // Only the first address is read; its street, or else component 0, fills Endereco, and
            // components 1, 3, 4 and 5 fill Bairro, Cidade, UF and CEP.
            if (cartao_.endereco) return;
            cartao_.endereco = true;
            const QStringList a = componentes(p.valor);
            cartao_.v[Endereco] = a.value(2).trimmed().isEmpty() ? a.value(0) : a.value(2);
            cartao_.v[Bairro] = a.value(1);
            cartao_.v[Cidade] = a.value(3);
            cartao_.v[Uf] = a.value(4);
            cartao_.v[Cep] = a.value(5);
        } else if (p.nome == QLatin1String("NOTE")) {
            if (cartao_.v[Obs].isEmpty()) cartao_.v[Obs] = semEscapes(p.valor);
        } else if (p.nome == QLatin1String("BDAY")) {
            const QString d = semEscapes(p.valor).trimmed();
            // "--0315": a birthday without its year; Apple writes the year
            // it leaves out as X-APPLE-OMIT-YEAR.
            const QString omitido = p.parametros.value(QStringLiteral("X-APPLE-OMIT-YEAR"));
            // A birthday without a year is skipped, so no false year reaches data().
            if (d.startsWith(QLatin1String("--")) || (!omitido.isEmpty() && d.startsWith(omitido))) return;
            cartao_.v[Nascimento] = d;
        }
    }

    void fimDoCartao(const QString& erro) {
        dentro_ = false;
        Valores v = std::move(cartao_.v);
        // A card without FN takes the name built from N, and one with neither takes ORG.
        if (v[Nome].trimmed().isEmpty()) v[Nome] = !cartao_.n.isEmpty() ? cartao_.n : cartao_.org;
        bool vazio = true;
        for (const QString& s : v) vazio = vazio && s.trimmed().isEmpty();
        // A card with nothing in it is dropped, unless it carries an error, which must be
        // reported.
        if (vazio && erro.isEmpty()) return;
        leitura_.linhas << montar(numero_, std::move(v), erro);
    }

    struct Cartao {
        Valores v;
        QString n;    // N, for a card without FN
        QString org;  // ORG, for a card with neither
        bool endereco = false;
    };
    Leitura& leitura_;
    QString caminho_;
    QString linha_;
    bool crAntes_ = false;
    int linhaAtual_ = 0;
    QString pendente_;
    int linhaDoPendente_ = 0;
    bool pendenteQp_ = false;
    bool dentro_ = false;
    bool algumCartao_ = false;
    Cartao cartao_;
    int numero_ = 0;
};

// ------------------------------------------------------------- the file

enum class Codificacao { Utf8, Win1252, Utf16LE, Utf16BE };

// Files are read and decoded 1 MiB at a time.
constexpr qint64 kPedaco = 1 << 20;

}  // namespace

Leitura ler(const QString& caminho) {
    const QFileInfo info(caminho);
    if (!info.exists())
        throw Ilegivel(QStringLiteral("O arquivo %1 não existe. Confira o nome e a pasta e escolha-o de novo.").arg(caminho));
    if (info.isDir())
        throw Ilegivel(QStringLiteral("%1 é uma pasta. Escolha o arquivo CSV ou vCard (.vcf) que está dentro dela.").arg(caminho));
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Ilegivel(QStringLiteral("O arquivo %1 não pôde ser lido (%2). Confira se ele pode ser aberto por você e tente de novo.")
                           .arg(caminho, arquivo.errorString()));
    const auto falhaDeLeitura = [&] {
        return Ilegivel(QStringLiteral("O arquivo %1 não pôde ser lido até o fim (%2). Copie-o para uma pasta do computador e "
                                       "tente de novo.")
                            .arg(caminho, arquivo.errorString()));
    };

    // The first piece is kept for the whole call: it decides the encoding, and each retry starts
    // again from it.
    QByteArray inicio = arquivo.read(kPedaco);
    if (inicio.isNull() && arquivo.error() != QFileDevice::NoError) throw falhaDeLeitura();
    if (inicio.isEmpty())
        throw Ilegivel(QStringLiteral("O arquivo %1 está vazio. Escolha a planilha salva como CSV ou o arquivo de contatos (.vcf).")
                           .arg(caminho));
    Codificacao codificacao = Codificacao::Utf8;
    // A UTF-16 byte order mark chooses that encoding; anything else begins as UTF-8.
    if (inicio.startsWith("\xFF\xFE")) codificacao = Codificacao::Utf16LE;
    else if (inicio.startsWith("\xFE\xFF")) codificacao = Codificacao::Utf16BE;
    // The zip signature that .xlsx and .ods files start with gets its own message.
    if (inicio.startsWith("PK\x03\x04"))
        throw Ilegivel(QStringLiteral("O arquivo %1 é uma planilha do Excel ou do LibreOffice (.xlsx, .ods), não um CSV. Abra-a e "
                                      "salve-a como \"CSV (separado por vírgulas ou ponto e vírgula)\", e importe esse arquivo.")
                           .arg(caminho));
    // NUL bytes are tested only outside UTF-16, where they are normal in text.
    if (codificacao == Codificacao::Utf8 && inicio.contains('\0'))
        throw Ilegivel(QStringLiteral("O arquivo %1 não é um texto (é um programa, uma imagem ou outro arquivo binário). Escolha a "
                                      "planilha salva como CSV ou o arquivo de contatos (.vcf).")
                           .arg(caminho));

    for (;;) {
        // The reading is made new on every pass, so lines from a failed UTF-8 attempt are thrown
        // away.
        Leitura leitura;
        std::unique_ptr<QStringDecoder> decoder;
        switch (codificacao) {
        case Codificacao::Utf8: decoder = std::make_unique<QStringDecoder>(QStringDecoder::Utf8); break;
        case Codificacao::Utf16LE: decoder = std::make_unique<QStringDecoder>(QStringDecoder::Utf16LE); break;
        case Codificacao::Utf16BE: decoder = std::make_unique<QStringDecoder>(QStringDecoder::Utf16BE); break;
        case Codificacao::Win1252: break;
        }
        // The decoder keeps its state across pieces, so a character split between two pieces
        // decodes whole.
        const auto decodificar = [&](const QByteArray& bytes) { return decoder ? decoder->decode(bytes) : db::decode1252(bytes); };

        QByteArray bytes = inicio;
        // Reading as Windows-1252, the UTF-8 byte order mark would otherwise become three
        // characters in front of the first title.
        if (codificacao == Codificacao::Win1252 && bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
        QString texto = decodificar(bytes);
        // An error already in the first piece restarts at once; the file still stands after that
        // piece, which is where the retry must resume.
        if (decoder && decoder->hasError() && codificacao == Codificacao::Utf8) {
            codificacao = Codificacao::Win1252;
            continue;
        }
        // The format: the file's name, or a vCard's first line.
        const QString comeco = texto.left(200).trimmed();
        // The extension decides, or else a first line of BEGIN:VCARD; everything else is read as
        // CSV.
        const bool vcard = info.suffix().compare(QLatin1String("vcf"), Qt::CaseInsensitive) == 0 ||
                           info.suffix().compare(QLatin1String("vcard"), Qt::CaseInsensitive) == 0 ||
                           comeco.startsWith(QLatin1String("BEGIN:VCARD"), Qt::CaseInsensitive);
        leitura.formato = vcard ? QStringLiteral("vCard") : QStringLiteral("CSV");
        std::unique_ptr<Csv> csv;
        std::unique_ptr<VCard> cartoes;
        if (vcard) cartoes = std::make_unique<VCard>(leitura, caminho);
        else csv = std::make_unique<Csv>(leitura, caminho);

        bool recomecar = false;
        for (;;) {
            if (csv) csv->ler(texto);
            else cartoes->ler(texto);
            const QByteArray mais = arquivo.read(kPedaco);
            if (mais.isNull() && arquivo.error() != QFileDevice::NoError) throw falhaDeLeitura();
            if (mais.isEmpty()) break;
            texto = decodificar(mais);
            // A UTF-8 error in a later piece means the whole file is read again from its start.
            if (decoder && decoder->hasError() && codificacao == Codificacao::Utf8) {
                recomecar = true;
                break;
            }
        }
        if (!recomecar && decoder) {
            // A sequence cut at the end of the file.
            texto = decoder->decode(QByteArrayView());
            if (decoder->hasError() && codificacao == Codificacao::Utf8) recomecar = true;
        }
        if (recomecar) {
            // Not UTF-8 after all: read again, every byte a Windows-1252 character.
            codificacao = Codificacao::Win1252;
            // The first piece is still in memory, so the file goes back only to just after it.
            if (!arquivo.seek(inicio.size())) throw falhaDeLeitura();
            continue;
        }
        // Either terminar may throw Ilegivel, which then leaves ler with no reading.
        if (csv) csv->terminar();
        else cartoes->terminar();
        return leitura;
    }
}

// ------------------------------------------------------- classification

namespace {

// A read-only transaction of its own and the lookups by index, each prepared once.
struct Consultas {
    // In a read-only transaction of its own, or in the caller's.
    explicit Consultas(db::Connection* conexao, db::Transaction* daChamada = nullptr) {
        // With a transaction from the caller, the lookups see that transaction's view; the
        // object's own transaction is then never started.
        db::Transaction* t = daChamada;
        if (!t) {
            transacao.setConnection(conexao);
            transacao.setParams(db::Transaction::readOnlyParams());
            transacao.start();
            t = &transacao;
        }
        const auto prepara = [&](db::Query& q, const char* condicao) {
            q.setDatabase(conexao);
            q.setTransaction(t);
            // "+ 0": ordered by the key itself, the engine would walk the key's
            // index in order and test every client against the condition.
            q.setSql({QStringLiteral("SELECT FIRST 1 ID_CLIENTE, CLIENTE FROM CLIENTES WHERE ") + QLatin1String(condicao) +
                      QStringLiteral(" ORDER BY ID_CLIENTE + 0")});
        };
        // The register stores the bare characters; older data may keep the punctuation.
        prepara(cpf, "CPF = :bruto OR CPF = :formatado");
        prepara(cnpj, "CNPJ = :bruto OR CNPJ = :formatado");
        // The name must match exactly, as montar stored it in capitals.
        prepara(nome, "CLIENTE = :nome");
    }
    // "MARIA DA SILVA (nº 12)" of the first client found, or empty.
    QString achar(db::Query& q, const QString& valor) {
        // Closing first lets the same prepared query run again with new parameters.
        q.close();
        if (&q == &nome) {
            q.setParam(QStringLiteral("nome"), valor);
        } else {
            q.setParam(QStringLiteral("bruto"), valor);
            // Looked up both bare and formatted, so older rows that kept the punctuation are found
            // too.
            q.setParam(QStringLiteral("formatado"), cpfcnpj::formatar(valor));
        }
        q.open();
        if (q.eof()) return {};
        return QStringLiteral("%1 (nº %2)").arg(q.field(1).asString()).arg(q.field(0).asInteger());
    }
    // The registered client a line of the file is: by its CPF, else its
    // CNPJ, else (with neither) its name.
    QString cadastrado(const Cliente& c) {
        // Only one key is used for each line: a client with a CPF is never matched by name, even
        // when no client has that CPF.
        if (!c.cpf.isEmpty()) return achar(cpf, c.cpf);
        if (!c.cnpj.isEmpty()) return achar(cnpj, c.cnpj);
        return achar(nome, c.nome);
    }
    db::Transaction transacao;
    db::Query cpf, cnpj, nome;
};

}  // namespace

void classificar(db::Connection* conexao, Leitura& leitura) {
    Consultas consultas(conexao);
    // Each value maps to the first line that had it, and the key a line is checked by is chosen as
    // in cadastrado.
    QHash<QString, int> cpfs, cnpjs, nomes;  // each value's first line
    for (Linha& l : leitura.linhas) {
        // Refused lines are neither checked nor recorded, so a refused CPF does not mark a later
        // line as a repeat.
        if (l.situacao == Situacao::Erro) continue;
        const Cliente& c = l.cliente;
        if (l.situacao == Situacao::Novo) {
            QHash<QString, int>* vistos = !c.cpf.isEmpty() ? &cpfs : !c.cnpj.isEmpty() ? &cnpjs : &nomes;
            const QString& chaveDaLinha = !c.cpf.isEmpty() ? c.cpf : !c.cnpj.isEmpty() ? c.cnpj : c.nome;
            if (const auto antes = vistos->constFind(chaveDaLinha); antes != vistos->cend()) {
                l.situacao = Situacao::JaCadastrado;
                l.motivo = QStringLiteral("repetido da linha %1").arg(antes.value());
            } else {
                if (const QString quem = consultas.cadastrado(c); !quem.isEmpty()) {
                    l.situacao = Situacao::JaCadastrado;
                    l.motivo = QStringLiteral("já cadastrado: %1").arg(quem);
                }
            }
        }
        // All three values of every checked line are recorded, including lines found in the
        // database, so later lines are compared against them too.
        const auto primeira = [&](QHash<QString, int>& vistos, const QString& valor) {
            if (!valor.isEmpty() && !vistos.contains(valor)) vistos.insert(valor, l.numero);
        };
        primeira(cpfs, c.cpf);
        primeira(cnpjs, c.cnpj);
        primeira(nomes, c.nome);
    }
}

Resumo resumir(const Leitura& leitura) {
    Resumo r;
    for (const Linha& l : leitura.linhas) {
        switch (l.situacao) {
        case Situacao::Novo: ++r.novos; break;
        case Situacao::JaCadastrado: ++r.jaCadastrados; break;
        case Situacao::Erro: ++r.comErro; break;
        }
    }
    return r;
}

QString textoDoResumo(const Resumo& r) {
    // Example: 1 new, 2 registered and 0 refused give "1 novo, 2 já cadastrados, 0 com erro".
    return QStringLiteral("%1 %2, %3 %4, %5 com erro")
        .arg(r.novos)
        .arg(r.novos == 1 ? QStringLiteral("novo") : QStringLiteral("novos"))
        .arg(r.jaCadastrados)
        .arg(r.jaCadastrados == 1 ? QStringLiteral("já cadastrado") : QStringLiteral("já cadastrados"))
        .arg(r.comErro);
}

QString textoDaSituacao(Situacao situacao) {
    switch (situacao) {
    case Situacao::Novo: return QStringLiteral("novo");
    case Situacao::JaCadastrado: return QStringLiteral("já cadastrado");
    case Situacao::Erro: return QStringLiteral("com erro");
    }
    return {};
}

// ---------------------------------------------------------------- writing

int importar(db::Connection* conexao, const Leitura& leitura) {
    int novos = 0;
    for (const Linha& l : leitura.linhas) novos += l.situacao == Situacao::Novo;
    // With nothing new, no transaction is started and no key is taken.
    if (novos == 0) return 0;

    // Built once, on the first import, from the CLIENTES schema.
    static const db::UpdateSql escrita = schema::updateSql(tabelaDeClientes());
    db::Transaction transacao;
    transacao.setConnection(conexao);
    transacao.start();
    {
        // What another desk registered since the file was classified.
        Consultas consultas(conexao, &transacao);
        QStringList meioTempo;
        for (const Linha& l : leitura.linhas)
            if (l.situacao == Situacao::Novo)
                if (const QString quem = consultas.cadastrado(l.cliente); !quem.isEmpty()) meioTempo << quem;
        if (!meioTempo.isEmpty()) {
            const qsizetype n = meioTempo.size();
            // At most three names are listed, then "…".
            throw CadastradosNoMeioTempo(
                QStringLiteral("%1 depois da leitura do arquivo (%2); nenhum cliente foi importado. A lista foi conferida "
                               "de novo: confira-a e clique em Importar outra vez.")
                    .arg(n == 1 ? QStringLiteral("Um dos clientes novos foi cadastrado")
                                : QStringLiteral("%1 dos clientes novos foram cadastrados").arg(n),
                         (n > 3 ? meioTempo.mid(0, 3) << QStringLiteral("…") : meioTempo).join(QStringLiteral(", "))));
        }
    }
    // The keys, taken from the generator at once: as many as there are clients.
    qint64 id = 0;
    {
        db::Query gerador;
        gerador.setDatabase(conexao);
        gerador.setTransaction(&transacao);
        // GEN_ID advances the generator by the number of new clients and returns the last key.
        // Example: a generator at 100 and 3 new clients return 103, so id starts at 100 and the
        // clients get 101, 102 and 103.
        gerador.setSql({QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(tabelaDeClientes().generator).arg(novos)});
        gerador.open();
        id = gerador.field(0).asInteger() - novos;
    }
    db::Query clientes;
    clientes.setDatabase(conexao);
    clientes.setTransaction(&transacao);
    // Selects no rows: the open result set serves only to insert into.
    clientes.setSql({QStringLiteral("SELECT * FROM CLIENTES WHERE ID_CLIENTE IS NULL")});
    clientes.setUpdateSql(&escrita);
    schema::describeColumns(&clientes, tabelaDeClientes());
    clientes.open();
    const auto texto = [&](const char* coluna, const QString& valor) {
        // Empty values leave the field unset instead of writing an empty text.
        if (!valor.isEmpty()) clientes.fieldByName(QLatin1String(coluna)).setAsString(valor);
    };
    int escritos = 0;
    for (const Linha& l : leitura.linhas) {
        if (l.situacao != Situacao::Novo) continue;
        const Cliente& c = l.cliente;
        clientes.insert();
        clientes.fieldByName(QStringLiteral("ID_CLIENTE")).setAsInteger(++id);
        texto("CLIENTE", c.nome);
        texto("CPF", c.cpf);
        texto("CNPJ", c.cnpj);
        texto("CLASSIFICACAO", c.classificacao);
        texto("EMAIL", c.email);
        texto("EMAIL2", c.email2);
        texto("TELEFONE", c.telefone);
        texto("TELEFONE2", c.telefone2);
        texto("ENDERECO", c.endereco);
        texto("BAIRRO", c.bairro);
        texto("CIDADE", c.cidade);
        texto("UF", c.uf);
        texto("CEP", c.cep);
        texto("OBS", c.obs);
        if (c.nascimento.isValid()) clientes.fieldByName(QStringLiteral("DATANASCIMENTO")).setAsDate(c.nascimento);
        clientes.post();
        // The query keeps each row posted; let go of them now and then.
        if (++escritos % 512 == 0) {
            clientes.close();
            clientes.open();
        }
    }
    clientes.close();
    // One commit at the end writes every new client together.
    transacao.commit();
    return escritos;
}

namespace {

// A spreadsheet's line of a client, in the export's columns.
QStringList colunasDoCliente(const Cliente& c) {
    QStringList s;
    for (const Saida& saida : kColunasExportadas) {
        switch (saida.campo) {
        // CPF and CNPJ are written formatted and the date as dd/MM/yyyy, forms that documento and
        // data() read back.
        case Cpf: s << (c.cpf.isEmpty() ? QString() : cpfcnpj::formatar(c.cpf)); break;
        case Cnpj: s << (c.cnpj.isEmpty() ? QString() : cpfcnpj::formatar(c.cnpj)); break;
        case Nascimento: s << (c.nascimento.isValid() ? c.nascimento.toString(QStringLiteral("dd/MM/yyyy")) : QString()); break;
        case Classificacao: s << c.classificacao; break;
        default: s << c.*membro(saida.campo); break;
        }
    }
    return s;
}

QStringList titulosExportados() {
    QStringList t;
    for (const Saida& s : kColunasExportadas) t << QString::fromUtf8(s.titulo);
    return t;
}

// Writes through the program's one writer: a temporary file renamed over
// the target once complete.
class Planilha {
public:
    explicit Planilha(const QString& caminho) : caminho_(caminho) {
        // The target is checked before anything is opened, and a refused target throws with the
        // refusal's own text.
        if (const QString recusa = platform::refuseTarget(caminho); !recusa.isEmpty()) throw NaoGravado(recusa);
        arquivo_ = escritor_.open(caminho);
        if (!arquivo_) falhou(escritor_.errorString());
        // The file begins with the CSV byte order mark.
        escrever(reporting::kCsvByteOrderMark);
    }
    void linha(const QStringList& celulas) { escrever(reporting::csvLine(celulas)); }
    void concluir() {
        arquivo_->close();
        // Only a successful commit puts the file at the target; a failure throws NaoGravado with
        // the writer's reason.
        if (!escritor_.commit()) falhou(escritor_.errorString());
    }

private:
    void escrever(const QByteArray& bytes) {
        // A short write counts as a failure and throws.
        if (arquivo_->write(bytes) != bytes.size()) falhou(arquivo_->errorString());
    }
    [[noreturn]] void falhou(const QString& motivo) {
        throw NaoGravado(QStringLiteral("O arquivo %1 não foi gravado: %2. Escolha outra pasta ou libere espaço e tente de novo.")
                             .arg(caminho_, motivo));
    }
    QString caminho_;
    platform::FileWriter escritor_;
    QFile* arquivo_ = nullptr;
};

}  // namespace

void salvarRelatorio(const Leitura& leitura, const QString& caminho) {
    Planilha planilha(caminho);
    // The report puts three columns before the export's, so each line shows its number, situation
    // and reasons next to the values read.
    planilha.linha(QStringList{QStringLiteral("Linha"), QStringLiteral("Situação"), QStringLiteral("Motivo")} + titulosExportados());
    for (const Linha& l : leitura.linhas)
        planilha.linha(QStringList{QString::number(l.numero), textoDaSituacao(l.situacao), l.motivo} + colunasDoCliente(l.cliente));
    planilha.concluir();
}

int exportar(db::Connection* conexao, const QString& caminho) {
    Planilha planilha(caminho);
    planilha.linha(titulosExportados());
    db::Transaction transacao;
    transacao.setConnection(conexao);
    transacao.setParams(db::Transaction::readOnlyParams());
    db::Query q;
    q.setDatabase(conexao);
    q.setTransaction(&transacao);
    q.setForwardOnly(true);
    // Ordered by name and then by key, so clients with the same name always come out in the same
    // order; each value is written as the register stores it.
    q.setSql({QStringLiteral("SELECT CLIENTE, CPF, CNPJ, CLASSIFICACAO, EMAIL, EMAIL2, TELEFONE, TELEFONE2, ENDERECO, BAIRRO, "
                             "CIDADE, UF, CEP, DATANASCIMENTO, OBS FROM CLIENTES ORDER BY CLIENTE, ID_CLIENTE")});
    int n = 0;
    q.open();
    for (; !q.eof(); q.next()) {
        Cliente c;
        c.nome = q.field(0).asString();
        c.cpf = q.field(1).asString();
        c.cnpj = q.field(2).asString();
        c.classificacao = q.field(3).asString();
        c.email = q.field(4).asString();
        c.email2 = q.field(5).asString();
        c.telefone = q.field(6).asString();
        c.telefone2 = q.field(7).asString();
        c.endereco = q.field(8).asString();
        c.bairro = q.field(9).asString();
        c.cidade = q.field(10).asString();
        c.uf = q.field(11).asString();
        c.cep = q.field(12).asString();
        c.nascimento = q.field(13).asDate();
        c.obs = q.field(14).asString();
        planilha.linha(colunasDoCliente(c));
        ++n;
    }
    q.close();
    transacao.commit();
    planilha.concluir();
    // Returns the number of clients written, not counting the title line.
    return n;
}

}  // namespace importacao
