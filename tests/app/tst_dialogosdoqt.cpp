// Qt's own dialogs speak Portuguese as the program does, whatever language
// the system speaks: every text a user sees in the file dialog (labels,
// buttons and their hints, the column titles and the kind of each file).
#include "support/dialogs.h"
#include "support/guitest.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

// Every text the dialog shows in its detailed view, with where it stands.
QStringList visibleTexts(QFileDialog* dialog) {
    QStringList texts{QStringLiteral("title: ") + dialog->windowTitle()};
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->isVisible()) texts << QStringLiteral("label: ") + l->text();
    // Only visible buttons count, and each adds its text and its tooltip, so an English hint is
    // caught even on a button whose text is empty.
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        if (!b->isVisible()) continue;
        texts << QStringLiteral("button: ") + b->text() << QStringLiteral("hint: ") + b->toolTip();
    }
    // Only the combo named fileTypeCombo is read, and all of its items, so both filters given to
    // the dialog show up as "type list" lines.
    for (QComboBox* c : dialog->findChildren<QComboBox*>())
        if (c->objectName() == QLatin1String("fileTypeCombo"))
            for (int i = 0; i < c->count(); ++i) texts << QStringLiteral("type list: ") + c->itemText(i);
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (tree && tree->isVisible()) {
        QAbstractItemModel* model = tree->model();
        // Hidden columns are skipped, so only the titles the user can see are checked.
        for (int c = 0; c < model->columnCount(); ++c)
            if (!tree->isColumnHidden(c)) texts << QStringLiteral("column: ") + model->headerData(c, Qt::Horizontal).toString();
        const QModelIndex root = tree->rootIndex();
        // Column 2 of each row under the shown folder gives that row's kind. With the test's
        // folder there are four rows, and the folder's row is expected to read "Pasta".
        for (int r = 0; r < model->rowCount(root); ++r)
            texts << QStringLiteral("kind: ") + model->index(r, 2, root).data().toString();
    }
    return texts;
}

}  // namespace

class TestDialogosDoQt : public QObject {
    Q_OBJECT
private slots:
    void theFileDialogSpeaksPortuguese() {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("recibos antigos")));
        // One folder and three files make the four rows that the wait below counts on.
        for (const char* name : {"logomarca.png", "BKP131226.gbk", "leiame"}) {
            QFile f(folder.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList texts;
        // Any other modal is closed at once, so it cannot hold up the call below.
        testenv::whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            // Detail mode shows the tree with its columns. Without it, visibleTexts finds the tree
            // hidden and reads no column or kind.
            if (auto* detail = dialog->findChild<QAbstractButton*>(QStringLiteral("detailModeButton"))) detail->click();
            // The list is read in a thread of its own: wait for its four rows.
            auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QElapsedTimer clock;
            clock.start();
            while (tree && tree->model()->rowCount(tree->rootIndex()) < 4 && clock.elapsed() < 5000) QTest::qWait(20);
            QTest::qWait(100);
            texts = visibleTexts(dialog);
            // Rejecting ends the modal loop, so getOpenFileName returns with the texts already
            // gathered.
            dialog->reject();
        });
        QFileDialog::getOpenFileName(nullptr, QStringLiteral("Escolher arquivo"), folder.path(),
                                     QStringLiteral("Imagens (*.png *.jpg);;Todos os arquivos (*)"));
        // More than ten texts guards against a pass in which nothing was read.
        QVERIFY2(texts.size() > 10, qPrintable(texts.join('\n')));
        QVERIFY2(texts.contains(QStringLiteral("kind: Pasta")), qPrintable(texts.join('\n')));
        static const QRegularExpression english(
            QStringLiteral("\\b(Folder|File|Files|Open|Cancel|Look in|Name|Size|Type|Date Modified|Back|Forward|Parent Directory|"
                           "Create New Folder|List View|Detail View|Recent Places|Computer|Drive|Unknown)\\b"));
        QStringList inEnglish;
        for (const QString& t : texts)
            if (QString(t).remove(QLatin1Char('&')).contains(english)) inEnglish << t;
        QVERIFY2(inEnglish.isEmpty(), qPrintable(inEnglish.join('\n')));
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestDialogosDoQt)
#include "tst_dialogosdoqt.moc"
