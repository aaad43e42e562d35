#include "app/startup.h"

#include "app/principal.h"
#include "app/usuario.h"
#include "backup/backup.h"
#include "data/datamodule.h"
#include "dialogs/mensagens.h"
#include "platform/userlocale.h"
#include "receipts/consultarec.h"
#include "receipts/recibo.h"
#include "registers/cadastro.h"
#include "registers/cademitente.h"
#include "registers/cadusuarios.h"
#include "registers/consultacli.h"
#include "registers/consultacli2.h"
#include "registers/consultaemitente.h"
#include "registers/imagem.h"
#include "reports/abrerecibos.h"
#include "widgets/fonts.h"
#include "widgets/mainform.h"
#include "widgets/step.h"

#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <unistd.h>

namespace app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Pravolin"));
    setApplicationDisplayName(QStringLiteral("Pravolin"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        widgets::showError(e);
        return false;
    }
}

void prepareApplication() {
    widgets::installFonts();
    platform::applyUserLocale();
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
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
    create(FRprincipal);
    create(frmBackup);
    create(Datamodule1);
    create(FRrecibo);
    create(FRabrerecibos1);
    create(FRabrerecibos2);
    create(FRabrerecibos3);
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
}

void createInstances() {
    createLoginWindow();
    createOtherInstances();
}

void showLoginFirst() {
    createLoginWindow();
    endAfterFirstPaintIfAsked(FRusuario);
    FRusuario->lerContasAposPintar(createOtherInstances);
    FRusuario->show();
}

template <typename T>
static void destroy(T*& instance) {
    delete instance;
    instance = nullptr;
}

void destroyInstances() {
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
    destroy(FRabrerecibos3);
    destroy(FRabrerecibos2);
    destroy(FRabrerecibos1);
    destroy(FRrecibo);
    destroy(frmBackup);
    destroy(FRprincipal);
    destroy(FRusuario);
    destroy(Datamodule1);
}

namespace {
// The paint event reaches the filter before the window handles it; the
// timer fires once the painted window has been handed to the screen.
class EndAfterPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) QTimer::singleShot(0, [] { _exit(0); });
        return false;
    }
};
}  // namespace

void endAfterFirstPaintIfAsked(QWidget* window) {
    if (qEnvironmentVariableIsSet("PRAVOLIN_EXIT_AFTER_FIRST_PAINT")) window->installEventFilter(new EndAfterPaint(window));
}

}  // namespace app
