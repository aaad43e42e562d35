#include "app/startup.h"

#include "app/principal.h"
#include "app/usuario.h"
#include "backup/backup.h"
#include "data/datamodule.h"
#include "dialogs/mensagens.h"
#include "platform/bancoaberto.h"
#include "platform/encerrar.h"
#include "platform/userlocale.h"
#include "receipts/consultarec.h"
#include "receipts/janelamensais.h"
#include "receipts/recibo.h"
#include "receipts/repetir.h"
#include "registers/cadastro.h"
#include "registers/cademitente.h"
#include "registers/cadusuarios.h"
#include "registers/consultacli.h"
#include "registers/consultacli2.h"
#include "registers/consultaemitente.h"
#include "registers/imagem.h"
#include "registers/importar.h"
#include "reports/abrerecibos.h"
#include "reports/janelaresumo.h"
#include "widgets/focushighlighter.h"
#include "widgets/fonts.h"
#include "widgets/mainform.h"
#include "widgets/step.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QTimer>
#include <QHash>
#include <QTranslator>

#include <cstdio>

// The icon's pictures live in a resource of this static library; nothing
// else would pull them into the program.
static void initIconResource() { Q_INIT_RESOURCE(icone); }

namespace app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Pravolin"));
    setApplicationDisplayName(QStringLiteral("Pravolin"));
    // Every window and dialog without an icon of its own takes the
    // application's: the window system gets each size drawn for it, the
    // small ones on their own pixel grid, instead of one picture scaled.
    initIconResource();
    QIcon icon;
    for (const QFileInfo& picture : QDir(QStringLiteral(":/pravolin/icone")).entryInfoList(QDir::Files))
        icon.addFile(picture.filePath());  // its size read from the picture
    setWindowIcon(icon);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        widgets::showError(e);
        return false;
    }
}

void prepareApplication(FontFiles files) {
    if (files == FontFiles::Now) widgets::installFonts();
    else widgets::installFontSubstitutes();
    platform::applyUserLocale();
    widgets::applyDisabledBoxLook();
    installQtTranslations();
}

namespace {

// Texts of Qt's file dialogs that Qt's Portuguese translation lacks (the
// kind of each file in the dialog's list).
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* /*disambiguation*/, int /*n*/) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        static const QHash<QByteArray, QString> texts = {
            {"Drive", QStringLiteral("Unidade")},       {"Folder", QStringLiteral("Pasta")},
            {"File Folder", QStringLiteral("Pasta")},   {"Alias", QStringLiteral("Atalho")},
            {"Shortcut", QStringLiteral("Atalho")},     {"File", QStringLiteral("Arquivo")},
            {"%1 File", QStringLiteral("Arquivo %1")},  {"Unknown", QStringLiteral("Desconhecido")},
        };
        return texts.value(QByteArray(source));
    }
};

}  // namespace

void installQtTranslations() {
    // The program speaks Portuguese whatever the system's language: Qt's
    // own dialogs in the user's Portuguese when Qt has it, else Brazil's.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), folder) ||
        translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    QCoreApplication::installTranslator(new MissingQtTexts(qApp));
}

template <typename T>
static void create(T*& instance) {
    instance = new T;
}

static void createLoginWindow() {
    create(FRusuario);
    widgets::setMainForm(FRusuario);
}

static void createOtherInstances() {
    widgets::installFonts();
    create(FRprincipal);
    create(frmBackup);
    create(Datamodule1);
    // From the first attach to the program's orderly end, a mark says that
    // the database is open: a start that finds it left behind has it checked.
    QObject::connect(Datamodule1->Base, &db::Connection::connectedChanged, Datamodule1, [](bool connected) {
        if (connected) platform::marcarBancoAberto(Datamodule1->Base->databaseName());
    });
    create(FRrecibo);
    create(FRrepetir);
    create(FRmensais);
    create(FRemitirmensais);
    create(FRabrerecibos1);
    create(FRabrerecibos2);
    create(FRabrerecibos3);
    create(FRresumo);
    create(FRcadastro);
    create(FRcademitente);
    create(FRconsultacli);
    create(FRconsultarec);
    create(FRimagem);
    create(FRconsultacli2);
    create(FRmensagem5);
    create(FRmensagem6);
    create(FRmensagem8);
    create(FRmensagem10);
    create(FRmensagem9);
    create(FRmensagem12);
    create(FRmensagem1);
    create(FRconsultaemitente);
    create(FRcadusuarios);
    create(FRimportar);
}

void createInstances() {
    createLoginWindow();
    createOtherInstances();
}

void showLoginFirst(const db::fb::AttachParams& banco) {
    createLoginWindow();
    reportFirstPaintIfAsked();
    // The engine's start (its plugins, the ICU libraries it looks for) runs
    // beside the creation of the other windows, but only after the paint: a
    // second busy thread slows the paint down by more than it saves.
    FRusuario->lerContasAposPintar([banco] {
        platform::marcarBancoAberto(banco.database);
        db::fb::attachAhead(banco);
        createOtherInstances();
    });
    FRusuario->show();
}

template <typename T>
static void destroy(T*& instance) {
    delete instance;
    instance = nullptr;
}

void destroyInstances() {
    destroy(FRimportar);
    destroy(FRcadusuarios);
    destroy(FRconsultaemitente);
    destroy(FRmensagem1);
    destroy(FRmensagem12);
    destroy(FRmensagem9);
    destroy(FRmensagem10);
    destroy(FRmensagem8);
    destroy(FRmensagem6);
    destroy(FRmensagem5);
    destroy(FRconsultacli2);
    destroy(FRimagem);
    destroy(FRconsultarec);
    destroy(FRconsultacli);
    destroy(FRcademitente);
    destroy(FRcadastro);
    destroy(FRresumo);
    destroy(FRabrerecibos3);
    destroy(FRabrerecibos2);
    destroy(FRabrerecibos1);
    destroy(FRemitirmensais);
    destroy(FRmensais);
    destroy(FRrepetir);
    destroy(FRrecibo);
    destroy(frmBackup);
    destroy(FRprincipal);
    destroy(FRusuario);
    destroy(Datamodule1);
}

namespace {
// The paint event reaches the filter before the window handles it; the
// queued step runs once the painted window has been handed to the screen.
class ReportAfterPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !reported_) {
            reported_ = true;
            QTimer::singleShot(0, this, [] {
                std::printf("pintada %ld\n", peakKb());
                std::fflush(stdout);
                FRusuario->concluirInicio();
                platform::terminarAplicacao();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static long peakKb() {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
        return 0;
    }
    bool reported_ = false;
};
}  // namespace

void reportFirstPaintIfAsked() {
    if (qEnvironmentVariableIsSet("PRAVOLIN_REPORT_FIRST_PAINT")) FRusuario->installEventFilter(new ReportAfterPaint(FRusuario));
}

}  // namespace app
