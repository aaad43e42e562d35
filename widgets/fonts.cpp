#include "widgets/fonts.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

namespace widgets {

namespace {

// The designed faces found so far, each with the installed face that stands
// for it; emptied when the substitutes are set and when a font file is loaded.
QHash<QString, QString>& installedFaces() {
    static QHash<QString, QString> faces;
    return faces;
}

// The designed face when it is installed, else the first of its substitutes
// that is. Qt finds the same face by itself, but only after asking
// fontconfig for the fallbacks of the missing face, a sort of every
// installed font.
QString installedFace(const QString& face) {
    auto known = installedFaces().constFind(face);
    if (known != installedFaces().cend()) return *known;
    const QStringList families = QFontDatabase::families();
    const auto installed = [&]() -> QString {
        for (const QString& candidate : QStringList{face} + QFont::substitutes(face))
            for (const QString& family : families)
                if (family.compare(candidate, Qt::CaseInsensitive) == 0) return family;
        return face;
    }();
    installedFaces().insert(face, installed);
    return installed;
}

}  // namespace

void installFontSubstitutes() {
    static bool done = false;
    if (done) return;
    done = true;
    QFont::insertSubstitutions(QStringLiteral("Segoe UI"), {QStringLiteral("Open Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Segoe UI Symbol"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Open Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    installedFaces().clear();
    QApplication::setFont(uiFont(QStringLiteral("Segoe UI"), 12));
}

void installFonts() {
    installFontSubstitutes();
    static bool done = false;
    if (done) return;
    done = true;
    QStringList tahoma;
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        if (id >= 0) tahoma << QFontDatabase::applicationFontFamilies(id);
    }
    tahoma.removeDuplicates();
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), tahoma + QStringList{QStringLiteral("DejaVu Sans")});
    installedFaces().clear();
}

QFont uiFont(const QString& family, int pixelSize, bool bold) {
    QString face = family;
    int weight = bold ? QFont::Bold : QFont::Normal;
    if (face.endsWith(QLatin1String(" Semibold"))) {
        face.chop(9);
        weight = bold ? QFont::Bold : QFont::DemiBold;
    }
    QFont f(installedFace(face));
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

QFont fittingFont(const QFont& font, const QString& caption, int width) {
    QString text = caption;
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    QFont f = font;
    // Point sizes (the menu buttons' 9 and 12 points) become pixels once, to step by pixels.
    if (f.pixelSize() <= 0) f.setPixelSize(QFontInfo(font).pixelSize());
    while (f.pixelSize() > 6 && QFontMetricsF(f).horizontalAdvance(text) > width) f.setPixelSize(f.pixelSize() - 1);
    return f;
}

}  // namespace widgets
