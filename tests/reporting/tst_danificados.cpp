// The corpus of damaged files in danificados/: prepared pages and report
// templates that are well formed but hold a number no page can mean
// (infinite, absurd, below what a page holds). The opener and the loader
// refuse every one; the undamaged "bom" of each opens. Pages at the limits
// still open and export.
#include "exports.h"
#include "preparedfile.h"
#include "templateloader.h"
#include "support/testmain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace reporting;

class TstDanificados : public QObject {
    Q_OBJECT

private slots:
    void corpus_data()
    {
        QTest::addColumn<QString>("file");
        const QDir folder(QStringLiteral(DANIFICADOS));
        const QStringList files = folder.entryList({QStringLiteral("*.prp"), QStringLiteral("*.json")}, QDir::Files);
        QVERIFY(files.size() > 20);
        for (const QString& f : files)
            QTest::newRow(qPrintable(f)) << folder.filePath(f);
    }

    void corpus()
    {
        QFETCH(QString, file);
        const bool good = QFileInfo(file).baseName() == QLatin1String("bom");
        QString error;
        if (file.endsWith(QLatin1String(".prp"))) {
            const auto opened = openPreparedReport(file, &error);
            QCOMPARE(bool(opened), good);
            if (good)
                QCOMPARE(opened->pages.size(), 1);
            else
                QCOMPARE(error, QStringLiteral("O arquivo \"%1\" está danificado.").arg(file));
            return;
        }
        const LoadResult loaded = loadTemplateFile(file);
        QCOMPARE(loaded.report.has_value(), good);
        if (!good) {
            QVERIFY2(loaded.error.startsWith(QStringLiteral("Modelo de relatório inválido")), qPrintable(loaded.error));
            QVERIFY2(loaded.error.contains(file), qPrintable(loaded.error));
        }
    }

    // A page of the largest paper, with items at the farthest places and the
    // largest font a file may hold: saved, opened again and exported.
    void limitsStillOpen()
    {
        PreparedPage page;
        page.widthMm = 2000;
        page.heightMm = 1;
        DrawItem text;
        text.kind = DrawItem::Kind::Text;
        text.rect = QRectF(-mmToPx(10000), 0, mmToPx(10000), mmToPx(10000));
        text.origin = QPointF(mmToPx(10000), -mmToPx(10000));
        text.text = QStringLiteral("Limite");
        text.font.setPixelSize(1000);
        text.color = Qt::black;
        DrawItem line;
        line.kind = DrawItem::Kind::Line;
        line.to = QPointF(mmToPx(10000), mmToPx(10000));
        line.penWidth = 0;
        page.items = {text, line};
        PreparedReport report;
        report.pages << page;

        QTemporaryDir out;
        QString error;
        const QString prp = out.filePath(QStringLiteral("limite.prp"));
        QVERIFY2(savePreparedReport(report, prp, &error), qPrintable(error));
        const auto opened = openPreparedReport(prp, &error);
        QVERIFY2(opened, qPrintable(error));
        QCOMPARE(opened->pages.first().widthMm, 2000.0);
        QVERIFY2(exportPdf(*opened, {0}, out.filePath(QStringLiteral("limite.pdf")), PdfExportFilter(), &error),
                 qPrintable(error));
        QVERIFY(!renderPageImage(opened->pages.first(), 0.1).isNull());
    }
};

PRAVOLIN_TEST_MAIN(TstDanificados)
#include "tst_danificados.moc"
