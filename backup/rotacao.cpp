/*
 * Reads and writes the moment in an automatic backup's name and plans which backups to keep.
 * planejar drops names that momentoDoNome rejects and sorts the rest newest first. Three passes
 * then mark the newest copy of each of the latest 7 days, 5 ISO weeks and 12 months. A copy marked
 * by any pass is kept, and every other parsed copy is removed.
 */
#include "backup/rotacao.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>

namespace backup::rotacao {

namespace {

constexpr int kDias = 7, kSemanas = 5, kMeses = 12;

}  // namespace

QDateTime momentoDoNome(const QString& nome) {
    static const QRegularExpression forma(QStringLiteral("^AUTO-(\\d{4})(\\d{2})(\\d{2})-(\\d{2})(\\d{2})(\\d{2})\\.gbk$"));
    const QRegularExpressionMatch m = forma.match(nome);
    if (!m.hasMatch()) return {};
    const QDate dia(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime hora(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // Each field is checked, so a name such as AUTO-20240230-120000.gbk or an hour of 25 gives an
    // invalid result.
    if (!dia.isValid() || !hora.isValid()) return {};
    return QDateTime(dia, hora);
}

QString nomeDoMomento(const QDateTime& momento) {
    return momento.toString(QStringLiteral("'AUTO-'yyyyMMdd-HHmmss'.gbk'"));
}

Plano planejar(const QStringList& nomes) {
    struct Copia {
        QString nome;
        QDateTime momento;
    };
    QList<Copia> copias;
    for (const QString& n : nomes)
        if (const QDateTime m = momentoDoNome(n); m.isValid()) copias << Copia{n, m};
    // Newest first; the name breaks a tie so that the plan never depends on
    // the order the folder listed them in.
    std::sort(copias.begin(), copias.end(), [](const Copia& a, const Copia& b) {
        return a.momento != b.momento ? a.momento > b.momento : a.nome > b.nome;
    });
    QSet<QString> manter;
    // The newest of each of the latest `quantos` periods that have a backup.
    const auto guardar = [&](int quantos, const std::function<qint64(const QDate&)>& periodo) {
        QSet<qint64> vistos;
        for (const Copia& c : copias) {
            const qint64 p = periodo(c.momento.date());
            if (vistos.contains(p)) continue;
            // Runs after the seen check, so copies of periods already counted are skipped and the
            // loop stops only at a new period beyond the limit.
            if (vistos.size() == quantos) break;
            vistos.insert(p);
            manter.insert(c.nome);
        }
    };
    guardar(kDias, [](const QDate& d) { return d.toJulianDay(); });
    guardar(kSemanas, [](const QDate& d) {
        int ano = 0;
        const int semana = d.weekNumber(&ano);
        // Uses the ISO week's own year: 2024-12-30 gives 202501 and shares a period with the first
        // days of January 2025.
        return qint64(ano) * 100 + semana;
    });
    guardar(kMeses, [](const QDate& d) { return qint64(d.year()) * 100 + d.month(); });
    Plano plano;
    // The copies are already sorted, so both lists come out newest first.
    for (const Copia& c : copias) (manter.contains(c.nome) ? plano.manter : plano.remover) << c.nome;
    return plano;
}

}  // namespace backup::rotacao
