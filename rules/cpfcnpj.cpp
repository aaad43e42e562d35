#include "rules/cpfcnpj.h"

#include <QList>
#include <QStringView>

#include <iterator>

namespace cpfcnpj {

namespace {

// The characters of the text, a surrogate pair kept together as one.
QList<QStringView> caracteres(const QString& texto) {
    QList<QStringView> lista;
    const QStringView v(texto);
    for (qsizetype i = 0; i < v.size();) {
        const qsizetype n = v[i].isHighSurrogate() && i + 1 < v.size() && v[i + 1].isLowSurrogate() ? 2 : 1;
        lista.append(v.mid(i, n));
        i += n;
    }
    return lista;
}

bool pontuacao(QStringView c) {
    return c == u"." || c == u"-" || c == u"/";
}

}  // namespace

QString formatar(const QString& texto) {
    QList<QStringView> a;
    for (QStringView c : caracteres(texto))
        if (!pontuacao(c)) a.append(c);

    // After which character (counting from 1) each mark goes.
    struct Marca {
        int depois;
        char16_t sinal;
    };
    static constexpr Marca kCpf[] = {{3, u'.'}, {6, u'.'}, {9, u'-'}};
    static constexpr Marca kCnpj[] = {{2, u'.'}, {5, u'.'}, {8, u'/'}, {12, u'-'}};

    const Marca* marcas = nullptr;
    const Marca* fim = nullptr;
    if (a.size() == 11) {
        marcas = std::begin(kCpf);
        fim = std::end(kCpf);
    } else if (a.size() == 14) {
        marcas = std::begin(kCnpj);
        fim = std::end(kCnpj);
    }

    QString r;
    for (qsizetype i = 0; i < a.size(); ++i) {
        r += a[i];
        if (marcas != fim && marcas->depois == i + 1) {
            r += QChar(marcas->sinal);
            ++marcas;
        }
    }
    return r;
}

}  // namespace cpfcnpj
