/*
 * Builds the logo window and stores or removes the current issuer's logo in FOTO_MARC. A chosen
 * file passes through lerLogo first: it must exist, be a regular file, be at most kMaiorLogo bytes
 * and decode as an image. Only after that does carregarArquivo edit, post, apply and commit the
 * issuer row. Each refusal or database error reaches the user through mostrarErro, with the path
 * in capitals. The file dialog carries a preview panel, and when it closes its completer is
 * detached.
 */
#include "registers/imagem.h"

#include "data/datamodule.h"
#include "db/error.h"
#include "platform/messages.h"
#include "widgets/accessible.h"
#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/dbimage.h"
#include "widgets/fonts.h"
#include "widgets/headerbar.h"
#include "widgets/placing.h"
#include "widgets/step.h"

#include <QBuffer>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QStandardPaths>

TFRimagem* FRimagem = nullptr;

using namespace widgets;

namespace {

const QColor kTeal(0, 128, 128);

// A file that cannot become a logo: the reason, in words the user can act on.
class LogoRecusado : public std::runtime_error {
public:
    explicit LogoRecusado(const QString& motivo) : std::runtime_error(motivo.toStdString()) {}
};

// The checks run from cheapest to costliest, and the file is only decoded after its size is known
// to be acceptable. The bytes are returned as read, not re-encoded.
QByteArray lerLogo(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) throw LogoRecusado(QStringLiteral("O arquivo não existe."));
    if (!info.isFile()) throw LogoRecusado(QStringLiteral("Não é um arquivo de imagem, e sim uma pasta ou um dispositivo."));
    // The size is shown rounded up to whole kilobytes. For example, a file of 2,100,000 bytes
    // gives (2,100,000 + 1023) / 1024 = 2051 KB.
    if (info.size() > TFRimagem::kMaiorLogo)
        throw LogoRecusado(QStringLiteral("O arquivo tem %1 KB; a logomarca pode ter no máximo 2 MB. Reduza a imagem e tente novamente.")
                               .arg((info.size() + 1023) / 1024));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LogoRecusado(QStringLiteral("Não foi possível ler o arquivo (%1). Verifique se ele pode ser aberto.").arg(file.errorString()));
    // Reads one byte more than the limit. A file that grew after the size check is then caught by
    // the length test below instead of being cut short silently.
    const QByteArray bytes = file.read(TFRimagem::kMaiorLogo + 1);
    if (file.error() != QFileDevice::NoError)
        throw LogoRecusado(QStringLiteral("Não foi possível ler o arquivo (%1).").arg(file.errorString()));
    if (bytes.size() > TFRimagem::kMaiorLogo)
        throw LogoRecusado(QStringLiteral("O arquivo passa de 2 MB, o máximo para a logomarca. Reduza a imagem e tente novamente."));
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // The image is decoded from the bytes already read, not from the path, so the bytes checked
    // are exactly the bytes stored.
    if (!reader.canRead() || reader.read().isNull())
        throw LogoRecusado(QStringLiteral("O arquivo não é uma imagem que o programa consiga ler. Use uma imagem BMP, PNG ou JPEG."));
    return bytes;
}

// The file's path as the error dialog names it: its ASCII letters in upper case.
QString caminhoEmMaiusculas(const QString& path) {
    QString out = path;
    // Only a to z change case; accented letters and all other characters stay as they are. For
    // example, "c:/fotos/logo.png" becomes "C:/FOTOS/LOGO.PNG".
    for (QChar& c : out)
        if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

void mostrarErro(const QString& path, const QString& motivo) {
    platform::beep();
    platform::showErrorBox(QStringLiteral("Erro ao carregar a imagem \"%1\" . ").arg(caminhoEmMaiusculas(path)) + motivo);
}

// The teal buttons have a fixed rectangle and a bold 13-point font.
PanelButton* tealButton(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* b = new PanelButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    b->setFont(uiFont(QStringLiteral("Segoe UI"), 13, true));
    b->setColors(kTeal, Qt::white);
    return b;
}

}  // namespace

TFRimagem::TFRimagem() : Form(QStringLiteral("FRimagem"), QRect(227, 116, 640, 408)) {
    setBackground(windowsColor(16119285));
    HeaderBar* header = addHeaderBar(QStringLiteral("ESCOLHER IMAGEM DA LOGOMARCA"), 34, 16, QStringLiteral("Segoe UI"));

    auto* moldura = new QFrame(this);
    moldura->setObjectName(QStringLiteral("Panel3"));
    moldura->setFrameShape(QFrame::Box);
    moldura->setGeometry(16, 50, 240, 300);
    DBImage1 = new DBImage(moldura);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setGeometry(12, 12, 216, 205);
    DBImage1->setAccessibleName(QStringLiteral("Logomarca"));
    // Disabled, the logo frame only shows the bound picture; changes go through the two buttons.
    DBImage1->setEnabled(false);
    DBImage1->bind(Datamodule1->DSemitente, QStringLiteral("FOTO_MARC"));
    Panel2 = tealButton(moldura, "Panel2", QStringLiteral("Excluir Logomarca"), QRect(12, 240, 216, 40));

    const QFont font = uiFont(QStringLiteral("Segoe UI"), 13);
    QLabel* dicas = placeLabel(this, QStringLiteral("DICAS:"), QPoint(276, 60), uiFont(QStringLiteral("Segoe UI"), 13, true));
    dicas->setObjectName(QStringLiteral("Label1"));
    const QStringList linhas = {QStringLiteral("Sua logomarca não deve ultrapassar 220 x 100 pixels"),
                                QStringLiteral("para não distorcer a imagem ! "),
                                QStringLiteral("Formatos aceitos: BMP, PNG e JPEG, de até 2 MB."),
                                QStringLiteral("Caso tenha uma imagem em outro formato pode entrar"),
                                QStringLiteral("em vários sites que convertem sua imagem sem custo.")};
    for (int i = 0; i < linhas.size(); ++i)
        placeLabel(this, linhas[i], QPoint(276, 90 + 22 * i), font)->setObjectName(QStringLiteral("Label%1").arg(i + 2));
    Panel1 = tealButton(this, "Panel1", QStringLiteral("Clique aqui e localize a LOGOMARCA"), QRect(280, 250, 340, 48));

    opdImagem = new QFileDialog(this);
    opdImagem->setObjectName(QStringLiteral("opdImagem"));
    // The grid layout the preview is added to below exists only in Qt's own dialog. If the layout
    // is not a grid, the cast fails and the dialog simply has no preview.
    opdImagem->setOption(QFileDialog::DontUseNativeDialog);
    opdImagem->setFileMode(QFileDialog::ExistingFile);
    opdImagem->setAcceptMode(QFileDialog::AcceptOpen);
    widgets::labelFileDialog(opdImagem);
    // No filter is selected explicitly, so the dialog opens on the first one, bitmaps only.
    opdImagem->setNameFilters({QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("Imagens (*.bmp *.png *.jpg *.jpeg)")});
    opdImagem->setWindowTitle(QStringLiteral("Localize a logomarca"));
    opdImagem->resize(820, 480);
    const QString imagens = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Falls back to the home folder when the pictures location is empty or not a folder.
    opdImagem->setDirectory(QFileInfo(imagens).isDir() ? imagens : QDir::homePath());
    // The preview of the picture selected in the dialog, beside its list.
    auto* previa = new QLabel(opdImagem);
    previa->setObjectName(QStringLiteral("previa"));
    previa->setFixedSize(220, 160);
    previa->setAlignment(Qt::AlignCenter);
    previa->setFrameShape(QFrame::StyledPanel);
    // The preview takes row 1 in a new column to the right of the existing ones.
    if (auto* grid = qobject_cast<QGridLayout*>(opdImagem->layout())) grid->addWidget(previa, 1, grid->columnCount(), 1, 1);
    connect(opdImagem, &QFileDialog::currentChanged, previa, [previa](const QString& path) {
        QImageReader reader(path);
        // Files larger than kMaiorLogo, and paths that are not regular files such as folders, are
        // not decoded; the preview is cleared instead.
        const QImage image = QFileInfo(path).isFile() && QFileInfo(path).size() <= kMaiorLogo ? reader.read() : QImage();
        previa->setPixmap(image.isNull() ? QPixmap()
                                         : QPixmap::fromImage(image.scaled(previa->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    });

    // The name box's completion list is a window of its own, and it opens
    // again by itself once the folder being typed has been read: after a
    // name typed quickly and Enter, that is when the dialog is already
    // gone, and the list would float over this window and swallow the next
    // click. Detached from the name box when the dialog closes, it no
    // longer can; the name box attaches it again when it next takes the focus.
    connect(opdImagem, &QDialog::finished, opdImagem, [this] {
        for (QCompleter* completer : opdImagem->findChildren<QCompleter*>()) completer->setWidget(nullptr);
    });

    connect(header, &HeaderBar::closeClicked, this, [this] { runStep([this] { BTfecharClick(); }); });
    onClick(Panel1, this, [this] { Panel1Click(); });
    onClick(Panel2, this, [this] { Panel2Click(); });
}

void TFRimagem::CarregarImagem() {
    // Clears any name left from the previous use, so the dialog does not offer it again.
    opdImagem->selectFile(QString());
    // Returns without a change when the dialog is cancelled or ends with no file selected.
    if (opdImagem->exec() != QDialog::Accepted || opdImagem->selectedFiles().isEmpty()) return;
    carregarArquivo(opdImagem->selectedFiles().constFirst());
}

void TFRimagem::carregarArquivo(const QString& path) {
    QByteArray bytes;
    try {
        bytes = lerLogo(path);
    } catch (const LogoRecusado& e) {
        mostrarErro(path, QString::fromStdString(e.what()));
        // A refused file never reaches the database; the issuer row is left as it was.
        return;
    }
    db::Query* emitente = Datamodule1->Emitente;
    try {
        // The row is edited, given the new bytes, posted, then its updates are applied and the
        // transaction committed with its context kept, so the logo is saved as soon as it is
        // chosen.
        emitente->edit();
        emitente->fieldByName(QStringLiteral("FOTO_MARC")).setAsBytes(bytes);
        emitente->post();
        emitente->applyUpdates();
        Datamodule1->Tra->commitRetaining();
    } catch (const std::exception& e) {
        // The row stays in edit with the picture loaded, unposted.
        mostrarErro(path, db::userMessage(e));
    }
}

void TFRimagem::Panel2Click() {
    db::Query* emitente = Datamodule1->Emitente;
    // With no issuer there is no logo to remove (an edit would add an empty issuer).
    if (!emitente->isEditing() && emitente->isEmpty()) return;
    emitente->edit();
    // Clearing FOTO_MARC leaves the field empty. The same edit, post, apply and commit sequence as
    // a new logo then saves it at once.
    emitente->fieldByName(QStringLiteral("FOTO_MARC")).clear();
    emitente->post();
    emitente->applyUpdates();
    Datamodule1->Tra->commitRetaining();
}
